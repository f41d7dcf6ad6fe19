/*
 * Checks the colours SetDefaultObjectColors writes into an array of kColourGroupCount entries. The
 * result depends on the global ScreenSettings.windowColour, so each test sets that first and then
 * passes a zeroed array. Groups 0 to 6 and 8 are fixed, group 7 copies the window, and those from
 * 9 up turn black or white by the window's brightness.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/model/sketch/preferences.h"
#include "core/services/screen_settings.h"
#include "tests/support/screen_settings_double.h"

namespace {

class DefaultObjectColours : public ::testing::Test {
 protected:
  // The window colour is global, so white is put back after each test; a dark one would otherwise
  // carry over into later tests.
  void TearDown() override { ScreenSettings.windowColour = 0xFFFFFF; }
};

TEST_F(DefaultObjectColours, FixedGroupsKeepTheirColoursAndTheBackgroundIsTheWindow) {
  ScreenSettings.windowColour = 0x336699;
  std::uint32_t colours[kColourGroupCount] = {};
  SetDefaultObjectColors(colours);
  const std::uint32_t fixed[] = {0x0000FF, 0x800000, 0x008000, 0x00FFFF, 0x800080, 0x000080, 0xFF00FF};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(colours[i], fixed[i]) << "group " << i;
  EXPECT_EQ(colours[7], 0x336699u);
  EXPECT_EQ(colours[8], 0xC0C0C0u);
}

// The text groups take black from a window whose channels sum to 288 upward, else white.
TEST_F(DefaultObjectColours, TextGroupsContrastWithTheWindow) {
  struct Case {
    std::uint32_t window;
    std::uint32_t text;
  };
  const Case cases[] = {
      {0xFFFFFF, 0x000000},  // white window
      {0x000000, 0xFFFFFF},  // black window
      {0x606060, 0x000000},  // 96 * 3 = 288, just light enough
      {0x60605F, 0xFFFFFF},  // 287, just too dark
      {0x0000FF, 0xFFFFFF},  // one full channel is 255
      {0x00FF21, 0x000000},  // 255 + 33
  };
  for (const Case& each : cases) {
    ScreenSettings.windowColour = each.window;
    std::uint32_t colours[kColourGroupCount] = {};
    SetDefaultObjectColors(colours);
    for (int group = 9; group < kColourGroupCount; ++group) {
      EXPECT_EQ(colours[group], each.text) << std::hex << "window " << each.window << " group " << group;
    }
  }
}

}  // namespace
