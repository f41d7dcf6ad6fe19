// The tools' glyphs from the toolbox strip, and one variant cell drawn raised and pressed: the
// face, the glyph at its offset with the face showing through, and the two bevels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QToolButton>

#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "resources/pictures.h"
#include "shell/app/main_frame.h"
#include "shell/bars/tool_glyphs.h"
#include "shell/bars/toolbox_bar.h"
#include "tests/shell/shell_fixture.h"

namespace {

// A tool id and its place in the strip, one less than the id; -1 stands for an id without a glyph,
// such as 0 or 14 on either side of the range.
struct GlyphCase {
  std::int32_t toolId;
  int index;
};

TEST(ToolGlyphs, GlyphNOfTheStripIsToolIdNPlusOne) {
  TestQtApplication();
  const ResourcePicture* strip = FindResourcePicture(kToolboxStripPicture);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->width, kToolboxGlyphWidth * kToolboxGlyphCount);
  EXPECT_EQ(strip->height, kToolboxGlyphHeight);
  const GlyphCase cases[] = {
      {kToolTranslateArrow, 0}, {kToolPoint, 3}, {kToolLine, 7}, {kToolInformation, 8},
      {kToolText, 9},           {kToolCustomEntry, 10}, {kToolCustomInUse, 12}, {0, -1}, {14, -1},
  };
  for (const GlyphCase& c : cases) {
    EXPECT_EQ(ToolGlyphIndex(c.toolId), c.index) << c.toolId;
    const QImage glyph = ToolGlyphImage(c.toolId);
    // An id without a glyph must give a null image. The loop skips the pixel checks, where an
    // index of -1 would read 20 pixels before the row.
    if (c.index < 0) {
      EXPECT_TRUE(glyph.isNull()) << c.toolId;
      continue;
    }
    ASSERT_EQ(glyph.size(), QSize(20, 19)) << c.toolId;
    // The glyph is the strip's 20 pixels at 20 n, and a drawn tool has some ink on its face.
    int ink = 0;
    for (int y = 0; y < 19; ++y) {
      for (int x = 0; x < 20; ++x) {
        // The strip is stored row by row at its full width, so glyph 3 takes columns 60 to 79 of
        // each row.
        const std::uint32_t own = strip->pixels[y * strip->width + c.index * 20 + x];
        ASSERT_EQ(glyph.pixel(x, y), own) << c.toolId << " at " << x << ", " << y;
        if (qAlpha(own) != 0) ++ink;
      }
    }
    // Guards against an empty cell in the strip, which the pixel comparison alone would accept.
    EXPECT_GT(ink, 10) << c.toolId;
  }
}

TEST(ToolGlyphs, EachToolboxButtonShowsTheGlyphOfItsEntrysTool) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  ToolboxBar* toolbox = program.app.MainFrame()->Toolbox();
  ASSERT_NE(toolbox, nullptr);
  const std::int32_t count = ToolboxGroupEntryCount(0);
  ASSERT_GT(count, 0);
  // Entries count from 1, so the last one is count itself.
  for (std::int32_t entry = 1; entry <= count; ++entry) {
    std::int32_t toolId = 0;
    bool current = false;
    bool choices = false;
    std::int32_t custom = 0;
    ASSERT_TRUE(GetToolboxEntry(0, entry, &toolId, &current, &choices, &custom));
    QToolButton* button = toolbox->ButtonOf(entry);
    ASSERT_NE(button, nullptr) << entry;
    // Both images are brought to one format first, because QImage holds images of different
    // formats unequal even when they look the same.
    const QImage shown = button->icon().pixmap(QSize(20, 19)).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, ToolGlyphImage(toolId).convertToFormat(QImage::Format_ARGB32)) << "entry " << entry;
  }
}

TEST(ToolGlyphs, ACellShowsItsGlyphAtTheRaisedOrPressedOffsetWithinTwoBevels) {
  TestQtApplication();
  // Each role gets a colour of its own, different from the background too, so a swapped edge
  // cannot pass and the desktop's theme has no say.
  QPalette colours;
  colours.setColor(QPalette::Button, QColor(0xC0, 0xC0, 0xC0));
  colours.setColor(QPalette::Light, QColor(0xFF, 0xFF, 0xFF));
  colours.setColor(QPalette::Midlight, QColor(0xE0, 0xE0, 0xE0));
  colours.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
  colours.setColor(QPalette::Shadow, QColor(0x00, 0x00, 0x40));
  const QImage glyph = ToolGlyphImage(kToolPoint);
  const QRgb background = qRgb(0x12, 0x34, 0x56);
  struct Case {
    bool pressed;
    int offset;
    QRgb outerTopLeft;
    QRgb outerBottomRight;
    QRgb innerTopLeft;
    QRgb innerBottomRight;
  };
  // Pressing moves the glyph one pixel right and down, from 3 to 4, and turns both bevels round:
  // light trades places with shadow, and midlight with dark.
  const Case cases[] = {
      {false, 3, qRgb(0xFF, 0xFF, 0xFF), qRgb(0, 0, 0x40), qRgb(0xE0, 0xE0, 0xE0), qRgb(0x80, 0x80, 0x80)},
      {true, 4, qRgb(0, 0, 0x40), qRgb(0xFF, 0xFF, 0xFF), qRgb(0x80, 0x80, 0x80), qRgb(0xE0, 0xE0, 0xE0)},
  };
  // A cell away from the origin also shows whether the drawing follows the given point.
  const QPoint at(29, 1);  // the second cell of a strip opening to the right
  for (const Case& c : cases) {
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(background);
    {
      // The inner block ends the painter before the image is read.
      QPainter painter(&image);
      DrawToolCell(&painter, at, kToolPoint, c.pressed, colours);
    }
    const int left = at.x() + kToolCellGlyphLeft + c.offset;
    const int top = at.y() + kToolCellGlyphTop + c.offset;
    for (int y = 0; y < 19; ++y) {
      for (int x = 0; x < 20; ++x) {
        const QRgb own = glyph.pixel(x, y);
        // A transparent glyph pixel shows the button face. The others are expected unblended,
        // which holds only for glyphs whose alpha is either 0 or full; RGB32 reads back as opaque,
        // hence the forced alpha.
        const QRgb expected = qAlpha(own) == 0 ? qRgb(0xC0, 0xC0, 0xC0) : (own | 0xFF000000u);
        ASSERT_EQ(image.pixel(left + x, top + y), expected) << c.pressed << " glyph pixel " << x << ", " << y;
      }
    }
    // The bevels: outer (x + 2, y + 3) 28 by 29, inner (x + 3, y + 4) 26 by 27.
    const int x = at.x();
    const int y = at.y();
    // The samples lie along the edges, 10 in from the cell's corner, clear of the corners where
    // two colours meet.
    EXPECT_EQ(image.pixel(x + 2, y + 10), c.outerTopLeft) << c.pressed;
    EXPECT_EQ(image.pixel(x + 10, y + 3), c.outerTopLeft) << c.pressed;
    // The last column of the outer bevel is 2 + 28 - 1 = 29, and its last row 3 + 29 - 1 = 31.
    EXPECT_EQ(image.pixel(x + 29, y + 10), c.outerBottomRight) << c.pressed;
    EXPECT_EQ(image.pixel(x + 10, y + 31), c.outerBottomRight) << c.pressed;
    EXPECT_EQ(image.pixel(x + 3, y + 10), c.innerTopLeft) << c.pressed;
    EXPECT_EQ(image.pixel(x + 10, y + 4), c.innerTopLeft) << c.pressed;
    // Likewise for the inner bevel: 3 + 26 - 1 = 28 across and 4 + 27 - 1 = 30 down.
    EXPECT_EQ(image.pixel(x + 28, y + 10), c.innerBottomRight) << c.pressed;
    EXPECT_EQ(image.pixel(x + 10, y + 30), c.innerBottomRight) << c.pressed;
    // Nothing outside the outer bevel.
    EXPECT_EQ(image.pixel(x + 1, y + 10), background) << c.pressed;
    // One past the last column, 29, so a bevel drawn a pixel too wide fails here.
    EXPECT_EQ(image.pixel(x + 30, y + 10), background) << c.pressed;
    EXPECT_EQ(image.pixel(x + 10, y + 2), background) << c.pressed;
  }
}

}  // namespace
