// The measurement fonts: their heights for a resolution, and a device's pair taking the screen's
// place while a printout is made and giving it back without leaving a font behind.
#include <gtest/gtest.h>

#include "core/services/measurement_fonts.h"
#include "platform/textlayer/measurement_fonts.h"
#include "platform/winapi/gdi.h"
#include "tests/platform/installed_fonts.h"

namespace {

std::int32_t HeightOf(winapi::HFONT font) {
  winapi::LOGFONT logical{};
  EXPECT_EQ(winapi::GetObject(font, sizeof logical, &logical), static_cast<int>(sizeof logical));
  return logical.lfHeight;
}

struct HeightCase {
  std::int32_t resolution;
  std::int32_t first;
  std::int32_t second;
};

TEST(MeasurementFonts, HeightsFollowTheResolution) {
  UseInstalledFonts();
  const HeightCase cases[] = {
      {96, -10, -8}, {600, -62, -50}, {300, -31, -25}, {72, -7, -6}, {20, -2, -1},
  };
  for (const HeightCase& c : cases) {
    MeasurementFontPair pair{};
    ASSERT_TRUE(CreateMeasurementFonts(c.resolution, &pair)) << c.resolution;
    EXPECT_EQ(HeightOf(pair.first), c.first) << c.resolution;
    EXPECT_EQ(HeightOf(pair.second), c.second) << c.resolution;
    winapi::DeleteObject(pair.first);
    winapi::DeleteObject(pair.second);
  }
  MeasurementFontPair none{};
  EXPECT_FALSE(CreateMeasurementFonts(5, &none));  // a first font of no height
  EXPECT_FALSE(none.first);
}

TEST(MeasurementFonts, APrinterPairTakesTheScreensPlaceUntilItIsRestored) {
  UseInstalledFonts();
  std::int32_t height = 0;
  std::int32_t width = 0;
  ASSERT_TRUE(MeasureSampleValueWidth(&height, &width));
  EXPECT_GT(width, height);
  const MeasurementFontPair screen = CurrentMeasurementFonts();
  ASSERT_TRUE(screen.first);
  const std::size_t live = winapi::LiveGdiObjectCount();

  ASSERT_TRUE(SelectPictureMeasurementFonts(600));
  const MeasurementFontPair printer = CurrentMeasurementFonts();
  EXPECT_EQ(HeightOf(printer.first), -62);
  EXPECT_EQ(HeightOf(printer.second), -50);
  RestoreScreenMeasurementFonts();
  EXPECT_EQ(CurrentMeasurementFonts().first, screen.first);
  EXPECT_EQ(CurrentMeasurementFonts().second, screen.second);
  EXPECT_EQ(winapi::LiveGdiObjectCount(), live);

  // A restore without a selection, and a selection that cannot be made, leave the screen's.
  RestoreScreenMeasurementFonts();
  EXPECT_FALSE(SelectPictureMeasurementFonts(5));
  EXPECT_EQ(CurrentMeasurementFonts().first, screen.first);
  EXPECT_EQ(winapi::LiveGdiObjectCount(), live);
}

}  // namespace
