/*
 * Exercises the text drawing layer on small canvases and judges it by the pixels drawn, the widths
 * and counts returned, and the number of live GDI objects. Most tests follow one path: a canvas
 * supplies a context with a port, BeginTextDrawing opens the text, SelectTextStyle puts the
 * style's font and colour into the DC, runs are measured or drawn, and EndTextDrawing gives the DC
 * its own font back. Fonts made on the way stay in a cache shared between texts, which is why
 * object counts are compared and the cache is emptied after each fixture test. The last test needs
 * no fonts and checks the colours chosen for a port.
 */
#include <QGlyphRun>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <string>
#include <tuple>
#include <cstring>
#include <vector>

#include "core/services/text_drawing.h"
#include "core/services/fonts.h"
#include "platform/strings_fonts_colours/selection_colours.h"
#include "platform/strings_fonts_colours/style_fonts.h"
#include "platform/textlayer/text_layer.h"
#include "platform/winapi/font_faces_qt.h"
#include "platform/winapi/gdi.h"
#include "platform/winapi/text_out.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/platform/drawing_fixture.h"

namespace {

// The width starts at -1 so that a measurement that writes nothing cannot pass for an empty run.
std::int32_t Width(TextDrawContext* context, const std::string& text) {
  std::int32_t width = -1;
  MeasureTextRun(context, text.data(), static_cast<std::int32_t>(text.size()), &width);
  return width;
}

// Shutting the layer down after each test deletes the fonts it kept, so one test's cache does not
// shift the object counts of the next.
class TextLayerTest : public ::testing::Test {
 protected:
  void SetUp() override { UseInstalledFonts(); }
  void TearDown() override { ShutdownTextDrawingLayer(); }
};

TEST_F(TextLayerTest, PartialWidthsAddUpToTheWidthOfEachPrefix) {
  // The pair "AV" would be drawn closer with kerning, which would make a prefix narrower than the
  // sum of its characters. The last two bytes lie above 0x7F, so they also check that bytes are
  // not taken as negative table indexes.
  const std::string text = "Figurette measures 1,234 widths: AVA Wy\xE9\x80";
  for (const auto& [face, size, bold, italic] : {std::tuple{"DejaVu Sans", 12, false, false},
                                                  std::tuple{"DejaVu Serif", 17, true, false},
                                                  std::tuple{"Nimbus Sans", 23, false, true}}) {
    TextStyle style = InstalledStyle(face, static_cast<std::int16_t>(size));
    if (bold) style.fields[kStyleBold] = kStyleOn;
    if (italic) style.fields[kStyleItalic] = kStyleOn;
    TextCanvas canvas(style);
    TextDrawContext* context = &canvas.context;
    BeginTextDrawing(context);
    SelectTextStyle(context);
    std::int32_t sum = 0;
    for (std::size_t k = 0; k <= text.size(); ++k) {
      const std::int32_t prefix = Width(context, text.substr(0, k));
      // The sum holds the single widths of the k characters before this point; at k = 0 both sides
      // are 0.
      EXPECT_EQ(prefix, sum) << face << " prefix " << k;
      // An offset at the end of a prefix holds exactly that prefix.
      std::int32_t characters = -1;
      std::int32_t cut = -1;
      HitTestTextRun(text.data(), static_cast<std::int32_t>(text.size()), context, prefix, &characters, &cut);
      EXPECT_EQ(characters, static_cast<std::int32_t>(k)) << face << " prefix " << k;
      if (k < text.size()) sum += Width(context, text.substr(k, 1));
    }
    // Zero widths would satisfy the equalities on prefixes, so the total must also be plausible:
    // 41 characters at size 12 must exceed 41 * 12 / 4 = 123 pixels.
    EXPECT_GT(sum, static_cast<std::int32_t>(text.size()) * size / 4) << face;
    EndTextDrawing(context);
  }
}

TEST_F(TextLayerTest, ACharacterCountsWhenMoreThanHalfOfItLiesBeforeTheOffset) {
  // A character exactly 10 pixels wide in DejaVu Sans at some size.
  TextCanvas canvas(InstalledStyle("DejaVu Sans", 12));
  TextDrawContext* context = &canvas.context;
  BeginTextDrawing(context);
  char wide = 0;
  // Both loops stop at the first character found, and the style is not set again after that, so
  // the context still has the size at which the character is 10 pixels wide.
  for (std::int16_t size = 10; size <= 24 && wide == 0; ++size) {
    context->style = InstalledStyle("DejaVu Sans", size);
    SelectTextStyle(context);
    for (char c = 'A'; c <= 'z' && wide == 0; ++c) {
      if (Width(context, std::string(1, c)) == 10) wide = c;
    }
  }
  ASSERT_NE(wide, 0) << "no 10-pixel character";
  const std::string text = std::string("ab") + wide + "c";
  const std::int32_t before = Width(context, "ab");
  struct Case {
    std::int32_t offset, characters, cut;
  };
  // The third value is 1 when the character at the offset is left out of the count, and 0 when it
  // is counted or the offset lies past the text. So 6 pixels into the wide character gives 3 and
  // 0, while its far edge gives 3 and 1, because the offset then touches the uncounted "c".
  const Case kCases[] = {
      {before + 3, 2, 1},    // 3 pixels into the 10-pixel character: it does not count
      {before + 5, 2, 1},    // exactly half: still not
      {before + 6, 3, 0},    // 6 pixels in: it counts
      {before + 10, 3, 1},   // its whole width: the next one does not count
      {10000, 4, 0},         // past the end: every character, not cut
      {0, 0, 1},             // before the first
  };
  for (const Case& c : kCases) {
    std::int32_t characters = -1;
    std::int32_t cut = -1;
    HitTestTextRun(text.data(), static_cast<std::int32_t>(text.size()), context, c.offset, &characters, &cut);
    EXPECT_EQ(characters, c.characters) << "offset " << c.offset;
    EXPECT_EQ(cut, c.cut) << "offset " << c.offset;
  }
  // A run of 300 characters takes its widths from a buffer of its own.
  const std::string longRun(300, wide);
  std::int32_t characters = -1;
  std::int32_t cut = -1;
  // The offset is 2506: 250 whole characters, then 6 of the 10 pixels of the next, which is over
  // half, so 251 count.
  HitTestTextRun(longRun.data(), 300, context, 10 * 250 + 6, &characters, &cut);
  EXPECT_EQ(characters, 251);
  EXPECT_EQ(cut, 0);
  EndTextDrawing(context);
}

TEST_F(TextLayerTest, SymbolWidthsOfCodesAndDrawnGlyphs) {
  TextCanvas canvas(InstalledStyle("DejaVu Sans", 24));
  TextDrawContext* context = &canvas.context;
  // The width of the question mark is measured rather than written down, as it depends on the
  // installed face; codes with no character must match it.
  const std::int32_t question = SymbolCharWidth(context, '?', 24);
  ASSERT_GT(question, 0);
  struct Case {
    std::int32_t code, size, width;
  };
  const Case kCases[] = {
      {255, 24, question},                 // no character of the face: "?"
      {300, 24, question},
      {-5, 24, question},
      {kSymbolCircleGlyph, 24, 24},
      {kSymbolTriangleGlyph, 24, 24},
      {kSymbolParallelGlyph, 24, 21},      // seven eighths
      {kSymbolParallelGlyph, 16, 14},
  };
  for (const Case& c : kCases) EXPECT_EQ(SymbolCharWidth(context, c.code, c.size), c.width) << c.code;
  EXPECT_NE(SymbolCharWidth(context, 0x70, 24), 0);  // pi
  TextDrawContext unported{nullptr, context->style, 0, 0};
  EXPECT_EQ(SymbolCharWidth(&unported, 255, 24), question);  // measured without a port too
}

TEST_F(TextLayerTest, CodeTwoFiftyFiveIsDrawnAsAQuestionMark) {
  TextCanvas drawn255(InstalledStyle("DejaVu Sans", 24));
  DrawSymbolChar(&drawn255.context, 255, 24);
  TextCanvas drawnQuestion(InstalledStyle("DejaVu Sans", 24));
  DrawSymbolChar(&drawnQuestion.context, '?', 24);
  // Without this check two blank canvases would compare equal and the test would pass with nothing
  // drawn.
  EXPECT_FALSE(InkBounds(drawnQuestion.canvas).isEmpty());
  EXPECT_EQ(drawn255.canvas.Pixels(), drawnQuestion.canvas.Pixels());
}

TEST_F(TextLayerTest, DrawnGlyphsStayInTheirSquare) {
  for (const std::int32_t code : {kSymbolCircleGlyph, kSymbolParallelGlyph, kSymbolTriangleGlyph}) {
    TextCanvas canvas(InstalledStyle("DejaVu Sans", 27));
    // The pen stands at (10, 50), so a glyph of size 20 must keep to the rows from 30 to 50 and
    // start no further left than column 10. The size given to the call governs here, not the 27 of
    // the style.
    const std::int32_t size = 20;
    DrawSymbolChar(&canvas.context, code, size);
    const QRect ink = InkBounds(canvas.canvas);
    ASSERT_FALSE(ink.isEmpty()) << code;
    EXPECT_GE(ink.left(), 10) << code;
    EXPECT_LE(ink.right(), 10 + SymbolCharWidth(&canvas.context, code, size)) << code;
    EXPECT_GE(ink.top(), 50 - size) << code;
    EXPECT_LE(ink.bottom(), 50) << code;
  }
}

// Drawing the same line a second time is how a caret is removed, so the second drawing must
// restore each pixel it touched.
TEST_F(TextLayerTest, ACaretDrawnTwiceLeavesTheImageUnchanged) {
  TextCanvas canvas(InstalledStyle("DejaVu Sans", 20));
  TextDrawContext* context = &canvas.context;
  BeginTextDrawing(context);
  SelectTextStyle(context);
  DrawTextRun(context, "Caret", 5, 15, 5);
  EndTextDrawing(context);
  const std::vector<winapi::COLORREF> before = canvas.canvas.Pixels();
  // A caret drawn with no context goes to the port set here, so this must come before the first
  // DrawCaretLine.
  SetEditorCaretPort(context->port);
  ShortPoint top{12, 30};
  ShortPoint bottom{12, 55};
  SlantCaretForItalic(&top, &bottom, &context->style);
  DrawCaretLine(nullptr, top, bottom, 0);
  // Shows that the first call did draw; otherwise the comparison after the second would prove
  // nothing.
  EXPECT_NE(canvas.canvas.Pixels(), before);
  // This time the context is given, and its port is the caret's port, so the line lands on the
  // first one and cancels it.
  DrawCaretLine(context, top, bottom, 1);
  EXPECT_EQ(canvas.canvas.Pixels(), before);
  // Into another port than the caret's, a context's caret is not drawn.
  TextCanvas other(context->style, 40, 40);
  DrawCaretLine(&other.context, top, bottom, 1);
  EXPECT_TRUE(InkBounds(other.canvas).isEmpty());
  EXPECT_EQ(canvas.canvas.Pixels(), before);
  // With no caret port set, a call without a context has nowhere to draw. Clearing it also keeps
  // the layer from holding a port that ends with this canvas.
  SetEditorCaretPort(nullptr);
  DrawCaretLine(nullptr, top, bottom, 0);
  EXPECT_EQ(canvas.canvas.Pixels(), before);
}

TEST_F(TextLayerTest, RunsInOneStyleDifferingInColourShareTheirFont) {
  TextStyle red = InstalledStyle("DejaVu Sans", 14);
  // Colours are in COLORREF order with red in the low byte, so 0x0000FF is red and 0xFF0000 is
  // blue.
  ColorToRgbTriplet(0x0000FF, &red);
  TextStyle blue = red;
  ColorToRgbTriplet(0xFF0000, &blue);
  TextCanvas canvas(red);
  TextDrawContext* context = &canvas.context;
  const winapi::HDC dc = canvas.canvas.dc;
  const std::size_t objectsBefore = winapi::LiveGdiObjectCount();
  BeginTextDrawing(context);
  SelectTextStyle(context);
  const winapi::HGDIOBJ font = winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kFont);
  EXPECT_EQ(winapi::GetTextColor(dc), 0x0000FFu);
  context->style = blue;
  SelectTextStyle(context);
  // The font is compared by handle: a second font with the same look would fail here.
  EXPECT_EQ(winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kFont), font);
  EXPECT_EQ(winapi::GetTextColor(dc), 0xFF0000u);
  EXPECT_EQ(winapi::LiveGdiObjectCount(), objectsBefore + 1);  // one font for both
  EndTextDrawing(context);
  // The DC has its own font again; the one made is kept for the next text in its style.
  EXPECT_FALSE(winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kFont) == font);
  EXPECT_EQ(winapi::LiveGdiObjectCount(), objectsBefore + 1);
  BeginTextDrawing(context);
  SelectTextStyle(context);
  // The same handle comes back in a second text, with no object added, so the font was taken from
  // the cache and not made again.
  EXPECT_EQ(winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kFont), font);
  EXPECT_EQ(winapi::LiveGdiObjectCount(), objectsBefore + 1);
  EndTextDrawing(context);
}

// Texts measured one after another in many styles keep only a few fonts, each the one its
// style makes: a text in a style kept draws as a text in a font just made.
TEST_F(TextLayerTest, FontsKeptFromTextToTextAreFewAndMatchTheirStyle) {
  TextCanvas canvas(InstalledStyle("DejaVu Sans", 12));
  TextDrawContext* context = &canvas.context;
  const winapi::HDC dc = canvas.canvas.dc;
  const std::size_t objectsBefore = winapi::LiveGdiObjectCount();
  // Each call is a complete text of its own, from begin to end. It measures through the DC itself,
  // so the result depends on the font really selected there.
  const auto widthIn = [&](std::int16_t size) {
    context->style = InstalledStyle("DejaVu Sans", size);
    BeginTextDrawing(context);
    SelectTextStyle(context);
    winapi::SIZE extent{};
    winapi::GetTextExtentPoint32(dc, "Length", 6, &extent);
    EndTextDrawing(context);
    return extent.cx;
  };
  std::vector<std::int32_t> first;
  // The 32 sizes from 8 to 39 are far more than the cache may hold, so fonts must be dropped along
  // the way; at most four may remain.
  for (std::int16_t size = 8; size < 40; ++size) first.push_back(widthIn(size));
  EXPECT_LE(winapi::LiveGdiObjectCount(), objectsBefore + 4);
  // Going backwards meets the latest sizes first, when their fonts may still be kept, and then
  // sizes whose fonts have gone. Kept or made anew, a font must give the width of the first pass;
  // size 39 is compared with entry 31.
  for (std::int16_t size = 39; size >= 8; --size) EXPECT_EQ(widthIn(size), first[static_cast<std::size_t>(size - 8)]) << size;
  EXPECT_LE(winapi::LiveGdiObjectCount(), objectsBefore + 4);
  // Guards against one font serving every size, which would also make the two passes agree.
  EXPECT_LT(first.front(), first.back());
  ShutdownTextDrawingLayer();
  EXPECT_EQ(winapi::LiveGdiObjectCount(), objectsBefore);
}

TEST_F(TextLayerTest, PoppingALevelGivesBackTheFontOfTheLevelBelow) {
  TextCanvas canvas(InstalledStyle("DejaVu Sans", 12));
  TextDrawContext* context = &canvas.context;
  const winapi::HDC dc = canvas.canvas.dc;
  BeginTextDrawing(context);
  SelectTextStyle(context);
  const winapi::HGDIOBJ outer = winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kFont);
  std::int32_t outerAscent = 0;
  std::int32_t descent = 0;
  GetTextAscentDescent(context, &outerAscent, &descent, nullptr);
  // Saves the level with the outer font selected. Each push needs its pop before EndTextDrawing.
  TextContextPushState(context);
  context->style = InstalledStyle("DejaVu Serif", 30);
  SelectTextStyle(context);
  std::int32_t innerAscent = 0;
  GetTextAscentDescent(context, &innerAscent, &descent, nullptr);
  // Proves that the inner level really used the larger font, so that the equal ascent after the
  // pop means something was restored.
  EXPECT_GT(innerAscent, outerAscent);
  TextContextPopState(context);
  EXPECT_EQ(winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kFont), outer);
  std::int32_t ascent = 0;
  GetTextAscentDescent(context, &ascent, &descent, nullptr);
  EXPECT_EQ(ascent, outerAscent);
  // The outer font is the cached one again: selecting its style makes no new font.
  const std::size_t objects = winapi::LiveGdiObjectCount();
  // The style is set again by hand so that the check concerns the cached font alone and not
  // whether the pop restores the style.
  context->style = InstalledStyle("DejaVu Sans", 12);
  SelectTextStyle(context);
  EXPECT_EQ(winapi::LiveGdiObjectCount(), objects);
  EndTextDrawing(context);
}

// A style level inside a level puts back the font, the colour and the cached font of its start
// and deletes the fonts made in it, nested levels too; outside any level it saves the port whole,
// as a push does.
TEST_F(TextLayerTest, AStyleLevelGivesBackTheFontAndColourAndDeletesTheFontsMadeInIt) {
  TextCanvas canvas(InstalledStyle("DejaVu Sans", 12));
  TextDrawContext* context = &canvas.context;
  const winapi::HDC dc = canvas.canvas.dc;
  const std::size_t objectsBefore = winapi::LiveGdiObjectCount();
  const winapi::HGDIOBJ portFont = winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kFont);
  // No text has been begun here, so this push opens the port's level, and its matching pop at the
  // end closes it.
  TextContextPushStyle(context);  // the first level: a whole push
  SelectTextStyle(context);
  const winapi::HGDIOBJ outer = winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kFont);
  const winapi::COLORREF colour = winapi::GetTextColor(dc);
  const std::size_t outerObjects = winapi::LiveGdiObjectCount();
  // The outer loop runs with one inner level and then with two, and the second round starts from
  // the state the first left, so a font lost or leaked by a pop would show there too.
  for (int nested : {1, 2}) {
    SCOPED_TRACE(nested);
    for (int level = 0; level < nested; ++level) {
      TextContextPushStyle(context);
      context->style = InstalledStyle(level == 0 ? "DejaVu Serif" : "Nimbus Sans", static_cast<std::int16_t>(30 + level));
      // Changes the colour inside the level, so that finding the old colour after the pops shows
      // it was put back.
      context->style.fields[kStyleRed] = 200;
      SelectTextStyle(context);
      EXPECT_NE(winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kFont), outer);
    }
    for (int level = 0; level < nested; ++level) TextContextPopStyle(context);
    EXPECT_EQ(winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kFont), outer);
    EXPECT_EQ(winapi::GetTextColor(dc), colour);
    // The count returns to that of the outer level: fonts made inside an inner level are deleted
    // at its pop instead of staying in the cache.
    EXPECT_EQ(winapi::LiveGdiObjectCount(), outerObjects);
    // The outer font is the cached one again: its style makes no new font.
    context->style = InstalledStyle("DejaVu Sans", 12);
    SelectTextStyle(context);
    EXPECT_EQ(winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kFont), outer);
    EXPECT_EQ(winapi::LiveGdiObjectCount(), outerObjects);
  }
  TextContextPopStyle(context);
  EXPECT_EQ(winapi::GetCurrentObject(dc, winapi::GdiObjectKind::kFont), portFont);
  // The outer font may stay cached after the last pop, so the count is compared with the start
  // only once the cache is emptied.
  ShutdownTextDrawingLayer();
  EXPECT_EQ(winapi::LiveGdiObjectCount(), objectsBefore);
}

TEST_F(TextLayerTest, RunsDrawAtThePenOnTheBaseline) {
  TextCanvas canvas(InstalledStyle("DejaVu Sans", 20));
  TextDrawContext* context = &canvas.context;
  BeginTextDrawing(context);
  SelectTextStyle(context);
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  GetTextAscentDescent(context, &ascent, &descent, nullptr);
  const std::int32_t width = Width(context, "HHH");
  DrawTextRun(context, "HHH", 3, ascent, descent);
  EndTextDrawing(context);
  const QRect ink = InkBounds(canvas.canvas);
  ASSERT_FALSE(ink.isEmpty());
  // The baseline is at y = 50 and the strokes end just above it, so the last inked row is 49.
  EXPECT_EQ(ink.bottom(), 49);  // capitals stand on the baseline
  EXPECT_GE(ink.left(), 10);
  EXPECT_LE(ink.right(), 10 + width);
  EXPECT_GE(ink.top(), 50 - ascent);
  // Transparent: the background stays white between the strokes.
  EXPECT_EQ(canvas.canvas.At(ink.left() + width / 6, ink.top() + 3), winapi::RGB(255, 255, 255));
}

TEST_F(TextLayerTest, NarrowAndWideWidths) {
  TextCanvas canvas(InstalledStyle("DejaVu Sans", 20));
  TextDrawContext* context = &canvas.context;
  BeginTextDrawing(context);
  std::int32_t widths[3] = {};
  // Mode 1 is the normal width, 2 the narrow and 3 the wide; the result of each goes into the
  // entry one below its number.
  for (int mode = 1; mode <= 3; ++mode) {
    context->style.fields[kStyleWidth] = static_cast<std::int16_t>(mode);
    SelectTextStyle(context);
    widths[mode - 1] = Width(context, "mmmmmmmmmm");
  }
  EndTextDrawing(context);
  // The glyphs scale so that the average width becomes the asked one; 'm' is near it.
  EXPECT_NEAR(widths[1], widths[0] * 4 / 5, widths[0] / 10);
  // For a normal width of 200 pixels the narrow run should be near 160 and the wide one near 250,
  // each within 20.
  EXPECT_NEAR(widths[2], widths[0] * 5 / 4, widths[0] / 10);
  EXPECT_LT(widths[1], widths[0]);
  EXPECT_GT(widths[2], widths[0]);
}

TEST_F(TextLayerTest, InvertedSelectionsAndOutlineFills) {
  TextCanvas canvas(InstalledStyle("DejaVu Sans", 20));
  TextDrawContext* context = &canvas.context;
  ColorToRgbTriplet(0x00FF00, &context->style);
  // The order is left, top, right, bottom, and the right and bottom edges are outside the fill:
  // column 29 is green and column 30 stays white.
  const ShortRect bar{20, 10, 30, 14};
  const std::size_t objects = winapi::LiveGdiObjectCount();
  BeginTextDrawing(context);
  BeginOutlineDrawing(context);
  FillRectWithOutlineColor(context, &bar);
  EndOutlineDrawing(context);
  const ShortRect selection{0, 0, 5, 5};
  InvertTextRect(context, &selection);
  EndTextDrawing(context);
  // No text style is selected in this test, so no font is cached and whatever was made for the
  // fill must be gone again.
  EXPECT_EQ(winapi::LiveGdiObjectCount(), objects);
  // The bounds join the inverted square at the origin and the bar, whose far corner is (30, 14).
  EXPECT_EQ(InkBounds(canvas.canvas), QRect(0, 0, 30, 14));
  EXPECT_EQ(canvas.canvas.At(25, 12), 0x00FF00u);
  EXPECT_EQ(canvas.canvas.At(29, 13), 0x00FF00u);
  EXPECT_EQ(canvas.canvas.At(30, 13), winapi::RGB(255, 255, 255));
  EXPECT_EQ(canvas.canvas.At(4, 4), winapi::RGB(0, 0, 0));
  EXPECT_EQ(canvas.canvas.At(5, 5), winapi::RGB(255, 255, 255));
}

TEST_F(TextLayerTest, ContextsWithoutAPortDrawAndBreakNothing) {
  TextDrawContext context{nullptr, InstalledStyle("DejaVu Sans", 12), 0, 0};
  BeginTextDrawing(&context);
  SelectTextStyle(&context);
  DrawTextRun(&context, "x", 1, 10, 3);
  DrawSymbolChar(&context, kSymbolCircleGlyph, 12);
  std::int32_t width = -1;
  MeasureTextRun(&context, "xx", 2, &width);
  // Without a port the width is still written, as 0 instead of the -1 it held, so callers can add
  // it up.
  EXPECT_EQ(width, 0);
  EndTextDrawing(&context);
  // The screen port stands in when there is no view: it can measure text, and drawing through it
  // is accepted too.
  DrawingPort* screen = AcquireScreenDC(nullptr, nullptr);
  ASSERT_NE(screen, nullptr);
  TextDrawContext measuring{screen, InstalledStyle("DejaVu Sans", 12), 0, 0};
  BeginTextDrawing(&measuring);
  SelectTextStyle(&measuring);
  std::int32_t measured = 0;
  MeasureTextRun(&measuring, "xx", 2, &measured);
  EXPECT_GT(measured, 0);
  DrawTextRun(&measuring, "xx", 2, 10, 3);
  EndTextDrawing(&measuring);
  ReleaseScreenDC(nullptr, screen);
  EXPECT_EQ(BeginEditorPort(nullptr), 101);  // no view port
}

// A document being read has no view, and each text borrows the screen port to measure itself:
// the port is kept from one loan to the next, each loan starting from the state it was made with.
TEST_F(TextLayerTest, TheScreenPortIsKeptAndEachLoanStartsAfresh) {
  DrawingPort* first = AcquireScreenDC(nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  const winapi::HDC dc = first->targetDc;
  const winapi::COLORREF made = winapi::GetTextColor(dc);
  DrawingPort* inner = AcquireScreenDC(nullptr, nullptr);  // a loan inside a loan
  EXPECT_EQ(inner, first);
  // A colour unlike the starting one marks the DC, so the checks below can tell when its state is
  // put back: not at the inner release, but by the next loan after the last release.
  winapi::SetTextColor(dc, winapi::RGB(1, 2, 3));
  ReleaseScreenDC(nullptr, inner);
  EXPECT_EQ(winapi::GetTextColor(dc), winapi::RGB(1, 2, 3)) << "the outer loan still holds the port";
  ReleaseScreenDC(nullptr, first);
  ReleaseScreenDC(nullptr, first);  // one release too many changes nothing
  DrawingPort* again = AcquireScreenDC(nullptr, nullptr);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->targetDc, dc);
  EXPECT_EQ(winapi::GetTextColor(dc), made);
  // A kept DC that went away is replaced.
  ReleaseScreenDC(nullptr, again);
  ASSERT_TRUE(winapi::DeleteDC(dc));
  DrawingPort* replaced = AcquireScreenDC(nullptr, nullptr);
  ASSERT_NE(replaced, nullptr);
  // SaveDC returns 0 when it fails, so this shows the new DC is alive. Comparing handles would
  // not, since a new DC might get the old value.
  EXPECT_NE(winapi::SaveDC(replaced->targetDc), 0);
  ReleaseScreenDC(nullptr, replaced);
}

TEST_F(TextLayerTest, TextStaysInsideTheClipOfTheDc) {
  TextCanvas canvas(InstalledStyle("DejaVu Sans", 20), 200, 60, 5, 40);
  // The clip ends before column 40, so 39 is the last column that may hold ink. Eight capitals of
  // size 20 starting at column 5 would run well past it.
  winapi::IntersectClipRect(canvas.canvas.dc, 0, 0, 40, 60);
  BeginTextDrawing(&canvas.context);
  SelectTextStyle(&canvas.context);
  DrawTextRun(&canvas.context, "WWWWWWWW", 8, 15, 5);
  EndTextDrawing(&canvas.context);
  const QRect ink = InkBounds(canvas.canvas);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LE(ink.right(), 39);
  // Ink must also come close to the edge; text cut off too early, or a single letter, would meet
  // the upper limit alone.
  EXPECT_GE(ink.right(), 30);
}

TEST_F(TextLayerTest, OpaqueTextFillsItsCell) {
  TextCanvas canvas(InstalledStyle("DejaVu Sans", 20), 100, 40);
  // The DC is used directly, without BeginTextDrawing, so the text is drawn with the opaque
  // background that a GDI DC starts with.
  const winapi::HDC dc = canvas.canvas.dc;
  winapi::LOGFONT description{};
  // A negative height asks for the em height of the characters; a positive one would mean the
  // whole cell, internal leading included.
  description.lfHeight = -20;
  // Twelve bytes are the eleven letters and the closing zero, which the face name needs.
  std::memcpy(description.lfFaceName, "DejaVu Sans", 12);
  const winapi::HFONT font = winapi::CreateFontIndirect(&description);
  const winapi::HFONT previous = winapi::SelectObject(dc, font);
  winapi::SetBkColor(dc, winapi::RGB(0, 0, 255));
  winapi::TEXTMETRIC metrics{};
  ASSERT_TRUE(winapi::GetTextMetrics(dc, &metrics));
  winapi::SIZE size{};
  ASSERT_TRUE(winapi::GetTextExtentPoint32(dc, "ab", 2, &size));
  winapi::TextOut(dc, 3, 4, "ab", 2);
  char face[winapi::LF_FACESIZE] = {};
  EXPECT_EQ(winapi::GetTextFace(dc, winapi::LF_FACESIZE, face), 11);
  EXPECT_STREQ(face, "DejaVu Sans");
  // The old font goes back first, because a font should not be deleted while a DC has it selected.
  winapi::SelectObject(dc, previous);
  winapi::DeleteObject(font);
  // The cell starts at the point given to TextOut, its top left corner, and is as wide as the
  // measured text and as high as the font's cell. The blue background counts as ink because it is
  // not white.
  EXPECT_EQ(InkBounds(canvas.canvas), QRect(3, 4, size.cx, metrics.tmHeight));
  EXPECT_EQ(canvas.canvas.At(3, 4), winapi::RGB(0, 0, 255));
}

}  // namespace

namespace {

TEST_F(TextLayerTest, AContextForAShellControlTakesTheFontOfItsDc) {
  PixelCanvas canvas(60, 30);
  winapi::LOGFONT description{};
  description.lfHeight = -16;
  std::memcpy(description.lfFaceName, "DejaVu Serif", 13);
  const winapi::HFONT font = winapi::CreateFontIndirect(&description);
  const winapi::HFONT previous = winapi::SelectObject(canvas.dc, font);
  winapi::TEXTMETRIC metrics{};
  winapi::GetTextMetrics(canvas.dc, &metrics);
  for (const bool bold : {false, true}) {
    TextDrawContext context{};
    // The context keeps a pointer to this port, so the port must live as long as the context is
    // used.
    DrawingPort port{};
    InitTextContextFromDC(&context, &port, canvas.dc, bold);
    EXPECT_EQ(context.port, &port);
    EXPECT_TRUE(port.targetDc == canvas.dc);
    // The style stores the font's table entry plus one.
    EXPECT_EQ(context.style.fields[kStyleFont], FindFontEntry("DejaVu Serif") + 1);
    // Cell height less internal leading is the em height, which for a GDI height of -16 is 16;
    // bold makes it two larger, 18.
    EXPECT_EQ(context.style.fields[kStyleSize], metrics.tmHeight - metrics.tmInternalLeading + (bold ? 2 : 0));
    EXPECT_EQ(context.style.fields[kStyleBold], bold ? kStyleOn : kStyleOff);
    EXPECT_EQ(context.style.fields[kStyleRed], kStyleOff);  // explicitly black
    EXPECT_EQ(context.style.fields[kStyleScriptLevel], 0);
  }
  winapi::SelectObject(canvas.dc, previous);
  winapi::DeleteObject(font);
}

// The glyphs blended into the DC's pixels are those Qt draws for the same glyphs and positions.
TEST_F(TextLayerTest, BlendedGlyphsMatchQtsOwnDrawing) {
  TextStyle style = InstalledStyle("DejaVu Serif", 19);
  // In COLORREF order 0x2060C0 has red 0xC0, green 0x60 and blue 0x20, the same colour as the pen
  // given to Qt below.
  ColorToRgbTriplet(0x2060C0, &style);
  const std::string text = "Quartz glyphs: 0.5 \xB0 \xE9t\xE9";
  TextCanvas canvas(style, 260, 60, 5, 40);
  // The three background channels differ, so a mix-up of channels in the blending would show. Qt's
  // image is filled with the same colour.
  canvas.canvas.Fill(winapi::RGB(250, 240, 200));
  BeginTextDrawing(&canvas.context);
  SelectTextStyle(&canvas.context);
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  GetTextAscentDescent(&canvas.context, &ascent, &descent, nullptr);
  DrawTextRun(&canvas.context, text.data(), static_cast<std::int32_t>(text.size()), ascent, descent);
  EndTextDrawing(&canvas.context);

  QImage theirs(260, 60, QImage::Format_RGB32);
  theirs.fill(QColor(250, 240, 200));
  winapi::LOGFONT description{};
  StyleToLogFont(&style, &description);
  const winapi::FontFace* face = winapi::FaceForLogFont(description);
  {
    // The painter lives in a block of its own so that it has finished with the image before the
    // pixels are read.
    QPainter painter(&theirs);
    painter.setPen(QColor(0xC0, 0x60, 0x20));
    std::vector<quint32> glyphs;
    std::vector<QPointF> positions;
    // Positions start at the canvas's pen, (5, 40), and advance by the face's own whole-pixel
    // widths. Letting Qt lay out the text could place the glyphs elsewhere and compare spacing
    // instead of blending.
    std::int32_t x = 5;
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      glyphs.push_back(face->glyphs[byte]);
      positions.emplace_back(x, 40);
      x += face->advances[byte];
    }
    QGlyphRun run;
    run.setRawFont(face->raw);
    // setRawData does not copy the arrays, so both vectors must stay alive and unchanged until the
    // run is drawn.
    run.setRawData(glyphs.data(), positions.data(), static_cast<int>(glyphs.size()));
    painter.drawGlyphRun(QPointF(0, 0), run);
  }
  int largest = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 260; ++x) {
      const winapi::COLORREF ours = canvas.canvas.At(x, y);
      const QRgb qt = theirs.pixel(x, y);
      // Keeps the largest difference found in one colour channel of one pixel, so a single bad
      // pixel is not averaged away.
      largest =
          std::max({largest, std::abs(winapi::GetRValue(ours) - qRed(qt)),
                    std::abs(winapi::GetGValue(ours) - qGreen(qt)), std::abs(winapi::GetBValue(ours) - qBlue(qt))});
    }
  }
  EXPECT_FALSE(InkBounds(canvas.canvas).isEmpty());
  // Two steps out of 255 leave room for rounding in the blending, but not for a shifted or
  // differently smoothed glyph.
  EXPECT_LE(largest, 2);
}

}  // namespace

namespace {

TEST(SelectionColoursOfAPort, FollowTheSketchsBackgroundAndSelection) {
  struct Row {
    std::uint32_t background, selection, contrast, toolTarget;
  };
  // Colours are in COLORREF order, so 0xFFFF00 is blue and green together, cyan, and 0x0000FF is
  // red.
  const Row kRows[] = {
      {0xFFFFFF, 0xFF00FF, 0x000000, 0xFFFF00},  // magenta selection on white: cyan
      {0x000000, 0x808080, 0xFFFFFF, 0x0000FF},  // black background: white contrast, red
  };
  for (const Row& row : kRows) {
    // The sketch is made anew for each row and lasts until the end of that pass, so the colours of
    // one row do not carry over to the next.
    CurrentSketchWithColours sketch(row.background, row.selection);
    DrawingPort port{};
    ChooseSelectionColors(sketch.get(), &port);
    EXPECT_EQ(port.contrastColor, row.contrast);
    EXPECT_EQ(port.toolTargetColor, row.toolTarget);
  }
  ChooseSelectionColors(nullptr, nullptr);  // nothing to do
}

}  // namespace
