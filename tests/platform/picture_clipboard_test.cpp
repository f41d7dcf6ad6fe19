// The clipboard's image becomes a 32-bit bottom-up packed bitmap; no image, no picture.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cmath>
#include <vector>

#include "core/foundation/little_endian.h"
#include "core/model/objects/picture_images.h"
#include "core/model/sketch/preferences.h"
#include "core/services/picture_clipboard.h"
#include "platform/clipboard/picture_forms.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/platform/hand_built_metafile.h"

namespace {

TEST(PictureClipboard, AnImageComesAsABottomUpBitmap) {
  UseInstalledFonts();
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(qRgb(255, 255, 255));
  image.setPixel(0, 0, qRgb(10, 20, 30));  // the top-left pixel
  QGuiApplication::clipboard()->setImage(image);
  void* words[2] = {};
  ASSERT_TRUE(ReadPictureFromClipboard(words));
  const auto* dib = static_cast<PictureBits*>(words[kPictureDibWord]);
  ASSERT_NE(dib, nullptr);
  const std::uint8_t* bytes = PictureBitsData(dib);
  EXPECT_EQ(dib->size, 40u + 3 * 2 * 4);
  EXPECT_EQ(GetLittleU32(bytes + 4), 3u);
  EXPECT_EQ(GetLittleU32(bytes + 8), 2u);
  EXPECT_EQ(GetLittleU16(bytes + 14), 32);
  // The top row is stored last: blue, green, red.
  const std::uint8_t* top = bytes + 40 + 12;
  EXPECT_EQ(top[0], 30);
  EXPECT_EQ(top[1], 20);
  EXPECT_EQ(top[2], 10);
  std::int32_t width = 0;
  std::int32_t height = 0;
  EXPECT_TRUE(PictureImageSize(words, &width, &height));
  EXPECT_EQ(width, 3);
  FreePictureData(words);
  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(ReadPictureFromClipboard(words));
  EXPECT_EQ(words[0], nullptr);
  EXPECT_EQ(words[1], nullptr);
}

// A metafile from another program becomes a picture of its frame's size at the screen's
// resolution; a frame smaller than a pixel makes a picture of one pixel, not one of no size.
TEST(PictureClipboard, AMetafileIsAsLargeAsItsFrameAndAtLeastOnePixel) {
  UseInstalledFonts();
  Preferences.screenResolution = 96;
  const double resolution = Preferences.screenResolution;
  struct Case {
    std::int32_t frame;  // hundredths of a millimetre, across and down
    std::int32_t pixels;
  } const cases[] = {
      {2540, static_cast<std::int32_t>(std::lround(resolution * 2539 / 2540))},
      {200, static_cast<std::int32_t>(std::lround(resolution * 199 / 2540))},
      {10, 1},
      {2, 1},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes = HandBuiltMetafile(c.frame, c.frame).Rectangle(0, 0, 1, 1).Bytes();
    auto* data = new QMimeData;
    data->setData(kEnhancedMetafileType, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size())));
    QGuiApplication::clipboard()->setMimeData(data);
    void* words[2] = {};
    ASSERT_TRUE(ReadPictureFromClipboard(words)) << c.frame;
    std::int32_t width = 0;
    std::int32_t height = 0;
    EXPECT_TRUE(PictureImageSize(words, &width, &height)) << c.frame;
    EXPECT_EQ(width, c.pixels) << c.frame;
    EXPECT_EQ(height, c.pixels) << c.frame;
    FreePictureData(words);
  }
  QGuiApplication::clipboard()->clear();
}

}  // namespace
