/*
 * Checks how colours are packed, stored in styles and files, offered in the menu and turned into
 * hue, saturation and luminance. A packed colour keeps red in its low byte, then green, then blue,
 * and the expected values throughout rest on that order. The menu's list and current colour are
 * state shared by the whole program, so the menu tests put them back before they end.
 */
#include "core/foundation/colours.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/foundation/text_style.h"
#include "core/startup/core_state.h"
#include "tests/support/failing_allocator.h"

namespace {

TEST(ColourTriplets, StylesKeepEachChannelPlusOne) {
  TextStyle style;
  TextStyleInit(&style, 0);
  // Red is the low byte, 0xC0, and is stored as 0xC1. The added one keeps a black channel apart
  // from an unset field, which is 0.
  ColorToRgbTriplet(0x4A85C0, &style);
  EXPECT_EQ(style.fields[kStyleRed], 0xC0 + 1);
  EXPECT_EQ(style.fields[kStyleGreen], 0x85 + 1);
  EXPECT_EQ(style.fields[kStyleBlue], 0x4A + 1);
  PackedColor color = 0;
  RgbTripletToColor(&style, &color);
  EXPECT_EQ(color, 0x4A85C0u);
  // A field of 0 or less means no channel is set. One such field is enough to make the whole
  // colour kNoColor, though green and blue still hold values.
  for (const std::int16_t red : {0, -3}) {
    style.fields[kStyleRed] = red;
    RgbTripletToColor(&style, &color);
    EXPECT_EQ(color, kNoColor) << red;
  }
}

TEST(ColourBytes, FilesKeepRedGreenBlue) {
  std::uint8_t bytes[3] = {};
  PackColor24(bytes, 0x123456);
  // The file's first byte is red, the low byte of 0x123456.
  EXPECT_EQ(bytes[0], 0x56);
  EXPECT_EQ(bytes[1], 0x34);
  EXPECT_EQ(bytes[2], 0x12);
  PackedColor color = 0;
  UnpackColor24(&color, bytes);
  EXPECT_EQ(color, 0x123456u);
  // The top byte takes no part in the comparison; a difference of one in red does.
  EXPECT_TRUE(SameRgb(0x01123456, 0x123456));
  EXPECT_FALSE(SameRgb(0x123457, 0x123456));
}

TEST(ColourMenu, DefaultListSetAndFreed) {
  ColorMenuList* list = NewDefaultColorMenuList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 16);
  EXPECT_EQ(list->colors[0], 0x000000u);
  EXPECT_EQ(list->colors[2], 0x0080FFu);  // orange
  EXPECT_EQ(list->colors[15], 0x808080u);
  list->colors[3] = 0x010203;
  // The list is handed over, not copied: the getter returns the same pointer. From here on the
  // menu frees it, so the test must not.
  SetColorMenuColors(list);
  EXPECT_EQ(GetColorMenuList(), list);
  EXPECT_EQ(ActiveMenuColors()[3], 0x010203u);
  ColorMenuList* other = NewDefaultColorMenuList();
  ASSERT_NE(other, nullptr);
  SetColorMenuColors(other);  // frees the first
  EXPECT_EQ(ActiveMenuColors()[3], 0x00FFFFu);
  // Null drops the second list too, which leaves the menu without a list of its own.
  SetColorMenuColors(nullptr);
  EXPECT_EQ(GetColorMenuList(), nullptr);
  const PackedColor current = 0xFF;
  SetColorMenuCurrentColor(&current);
  EXPECT_EQ(ColorMenuCurrentColor(), 0xFFu);
  // A null pointer stands for no current colour, which is different from black.
  SetColorMenuCurrentColor(nullptr);
  EXPECT_EQ(ColorMenuCurrentColor(), kNoColor);
}

// The colour menu's list and its marks are the core's state: a reset frees the list and shows the
// built-in colours again, so that one test's custom colours never reach the next.
TEST(ColourMenu, TheCoreResetFreesTheListAndShowsTheBuiltInColours) {
  ColorMenuList* list = NewDefaultColorMenuList();
  ASSERT_NE(list, nullptr);
  list->colors[1] = 0xABCDEF;
  SetColorMenuColors(list);
  const PackedColor current = 0x123456;
  SetColorMenuCurrentColor(&current);
  ASSERT_EQ(ActiveMenuColors()[1], 0xABCDEFu);

  ResetCoreState();
  EXPECT_EQ(GetColorMenuList(), nullptr);
  EXPECT_EQ(ActiveMenuColors()[1], 0x0000FFu);
  EXPECT_EQ(ColorMenuCurrentColor(), kNoColor);
}

TEST(ColourMenu, NoListWithoutMemory) {
  FailingAllocator failing;
  // The next allocation fails, and the function must answer null and not a list it could not fill.
  failing.FailNext(1);
  EXPECT_EQ(NewDefaultColorMenuList(), nullptr);
}

TEST(ColourCopies, AtMostSixteenColours) {
  PackedColor source[20];
  // The source starts at 1, so a 0 in the destination can only be an entry that was not copied.
  for (int i = 0; i < 20; ++i) source[i] = static_cast<PackedColor>(i + 1);
  PackedColor destination[20] = {};
  CopyColorEntries(source, destination, 20);
  // Twenty are asked for and sixteen copied: index 15 holds 16, and index 16 is untouched.
  EXPECT_EQ(destination[15], 16u);
  EXPECT_EQ(destination[16], 0u);
}

TEST(HueSaturationLuminance, OnTheTwoHundredFortyScale) {
  struct Row {
    std::int32_t red, green, blue, hue, saturation, luminance;
  };
  // The full circle is 240, so a third of it is 80: green lies at 80 and blue at 160. Pure colours
  // have half luminance, 120, and greys have hue and saturation 0.
  constexpr Row kRows[] = {
      {255, 0, 0, 0, 240, 120},      // red
      {0, 255, 0, 80, 240, 120},     // green
      {0, 0, 255, 160, 240, 120},    // blue
      {255, 0, 255, 200, 240, 120},  // magenta
      {0, 255, 255, 120, 240, 120},  // cyan
      {128, 128, 128, 0, 0, 120},    // grey: no hue
      {0, 0, 0, 0, 0, 0},            // black
      {255, 255, 255, 0, 0, 240},    // white
  };
  for (const Row& row : kRows) {
    // Starting from -1, which no row expects, shows that the function wrote each output, even
    // where the answer is 0.
    std::int32_t hue = -1;
    std::int32_t saturation = -1;
    std::int32_t luminance = -1;
    RgbToHueSatLum(row.red, row.green, row.blue, &hue, &saturation, &luminance);
    EXPECT_EQ(hue, row.hue) << row.red << "," << row.green << "," << row.blue;
    EXPECT_EQ(saturation, row.saturation);
    EXPECT_EQ(luminance, row.luminance);
  }
  std::int32_t luminance = 0;
  RgbToHueSatLum(255, 0, 0, nullptr, nullptr, &luminance);  // the outputs are optional
  EXPECT_EQ(luminance, 120);
}

TEST(SelectionColours, ToolTargetIsTheHueFarthestFromBackgroundAndSelection) {
  struct Row {
    PackedColor background, selection, contrast, toolTarget;
    const char* what;
  };
  // The contrast is white where the background's channels add up to less than 288: black gives 0,
  // red 255 and dark blue 0x5F = 95. White gives 765 and gets black.
  constexpr Row kRows[] = {
      {0xFFFFFF, 0xFF00FF, 0x000000, 0xFFFF00, "white, magenta selection: red 30, magenta 1205, cyan 25"},
      {0xFFFFFF, 0x808080, 0x000000, 0x0000FF, "white, grey selection: base penalties alone"},
      {0x000000, 0x808080, 0xFFFFFF, 0x0000FF, "black background: white contrast"},
      {0x0000FF, 0x808080, 0xFFFFFF, 0xFFFF00, "red background (sum below 288): the opposite hue"},
      {0x5F0000, 0x808080, 0xFFFFFF, 0x0000FF, "dark blue background: white contrast, red farthest"},
  };
  for (const Row& row : kRows) {
    const SelectionColors colors = SelectionColorsFor(row.background, row.selection);
    EXPECT_EQ(colors.contrast, row.contrast) << row.what;
    EXPECT_EQ(colors.toolTarget, row.toolTarget) << row.what;
  }
}

}  // namespace
