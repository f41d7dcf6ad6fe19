#include <QGlyphRun>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/services/text_drawing.h"
#include "platform/textlayer/font_faces_qt.h"
#include "platform/textlayer/image_text_port_qt.h"
#include "platform/textlayer/text_layer.h"
#include "platform/textlayer/text_target_qt.h"
#include "tests/platform/installed_fonts.h"

namespace {

// An offscreen image with a port over it and a context at a pen position.
struct Canvas {
  explicit Canvas(const TextStyle& style, int width = 240, int height = 80)
      : image(WhiteImage(width, height)), port(new ImageTextPort(&image)), context{port->port(), style, 10, 50} {}
  ~Canvas() { delete port; }
  // The image as drawn so far (the painter's work is flushed by ending it).
  QImage Finished() {
    delete port;
    port = nullptr;
    return image;
  }
  QImage image;
  ImageTextPort* port;
  TextDrawContext context;
};

std::int32_t Width(TextDrawContext* context, const std::string& text) {
  std::int32_t width = -1;
  MeasureTextRun(context, text.data(), static_cast<std::int32_t>(text.size()), &width);
  return width;
}

class TextLayerTest : public ::testing::Test {
 protected:
  void SetUp() override { UseInstalledFonts(); }
  void TearDown() override { ShutdownTextDrawingLayer(); }
};

TEST_F(TextLayerTest, PartialWidthsAddUpToTheWidthOfEachPrefix) {
  const std::string text = "Figurette measures 1,234 widths: AVA Wy\xE9\x80";
  for (const auto& [face, size, bold, italic] : {std::tuple{"DejaVu Sans", 12, false, false},
                                                  std::tuple{"DejaVu Serif", 17, true, false},
                                                  std::tuple{"Nimbus Sans", 23, false, true}}) {
    TextStyle style = InstalledStyle(face, static_cast<std::int16_t>(size));
    if (bold) style.fields[kStyleBold] = kStyleOn;
    if (italic) style.fields[kStyleItalic] = kStyleOn;
    Canvas canvas(style);
    TextDrawContext* context = &canvas.context;
    BeginTextDrawing(context);
    SelectTextStyle(context);
    std::int32_t sum = 0;
    for (std::size_t k = 0; k <= text.size(); ++k) {
      const std::int32_t prefix = Width(context, text.substr(0, k));
      EXPECT_EQ(prefix, sum) << face << " prefix " << k;
      // An offset at the end of a prefix holds exactly that prefix.
      std::int32_t characters = -1;
      std::int32_t cut = -1;
      HitTestTextRun(text.data(), static_cast<std::int32_t>(text.size()), context, prefix, &characters, &cut);
      EXPECT_EQ(characters, static_cast<std::int32_t>(k)) << face << " prefix " << k;
      if (k < text.size()) sum += Width(context, text.substr(k, 1));
    }
    EXPECT_GT(sum, static_cast<std::int32_t>(text.size()) * size / 4) << face;
    EndTextDrawing(context);
  }
}

TEST_F(TextLayerTest, ACharacterCountsWhenMoreThanHalfOfItLiesBeforeTheOffset) {
  // A character exactly 10 pixels wide in DejaVu Sans at some size.
  Canvas canvas(InstalledStyle("DejaVu Sans", 12));
  TextDrawContext* context = &canvas.context;
  BeginTextDrawing(context);
  char wide = 0;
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
  EndTextDrawing(context);
}

TEST_F(TextLayerTest, SymbolWidthsOfCodesAndDrawnGlyphs) {
  Canvas canvas(InstalledStyle("DejaVu Sans", 24));
  TextDrawContext* context = &canvas.context;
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
  EXPECT_EQ(CharCodeToByte(0x70), 0x70);
  EXPECT_EQ(CharCodeToByte(254), 254);
  EXPECT_EQ(CharCodeToByte(255), 0);
  EXPECT_EQ(CharCodeToByte(kSymbolCircleGlyph), 0);
}

TEST_F(TextLayerTest, CodeTwoFiftyFiveIsDrawnAsAQuestionMark) {
  QImage drawn[2];
  const std::int32_t codes[] = {255, '?'};
  for (int i = 0; i < 2; ++i) {
    Canvas canvas(InstalledStyle("DejaVu Sans", 24));
    DrawSymbolChar(&canvas.context, codes[i], 24);
    drawn[i] = canvas.Finished();
  }
  EXPECT_FALSE(InkBounds(drawn[1]).isEmpty());
  EXPECT_EQ(drawn[0], drawn[1]);
}

TEST_F(TextLayerTest, DrawnGlyphsStayInTheirSquare) {
  for (const std::int32_t code : {kSymbolCircleGlyph, kSymbolParallelGlyph, kSymbolTriangleGlyph}) {
    Canvas canvas(InstalledStyle("DejaVu Sans", 27));
    const std::int32_t size = 20;
    DrawSymbolChar(&canvas.context, code, size);
    const QRect ink = InkBounds(canvas.Finished());
    ASSERT_FALSE(ink.isEmpty()) << code;
    EXPECT_GE(ink.left(), 10) << code;
    EXPECT_LE(ink.right(), 10 + SymbolCharWidth(&canvas.context, code, size)) << code;
    EXPECT_GE(ink.top(), 50 - size) << code;
    EXPECT_LE(ink.bottom(), 50) << code;
  }
}

TEST_F(TextLayerTest, ACaretDrawnTwiceLeavesTheImageUnchanged) {
  Canvas canvas(InstalledStyle("DejaVu Sans", 20));
  TextDrawContext* context = &canvas.context;
  BeginTextDrawing(context);
  SelectTextStyle(context);
  DrawTextRun(context, "Caret", 5, 15, 5);
  EndTextDrawing(context);
  const QImage before = canvas.image.copy();
  SetEditorCaretPort(context->port);
  ShortPoint top{12, 30};
  ShortPoint bottom{12, 55};
  SlantCaretForItalic(&top, &bottom, &context->style);
  DrawCaretLine(nullptr, top, bottom, 0);
  EXPECT_NE(canvas.image, before);
  DrawCaretLine(context, top, bottom, 1);
  EXPECT_EQ(canvas.image, before);
  // Into another port than the caret's, a context's caret is not drawn.
  QImage other = WhiteImage(40, 40);
  ImageTextPort otherPort(&other);
  TextDrawContext elsewhere{otherPort.port(), context->style, 0, 0};
  DrawCaretLine(&elsewhere, top, bottom, 1);
  EXPECT_EQ(canvas.image, before);
  SetEditorCaretPort(nullptr);
  DrawCaretLine(nullptr, top, bottom, 0);
  EXPECT_EQ(canvas.image, before);
}

TEST_F(TextLayerTest, RunsInOneStyleDifferingInColourShareTheirFont) {
  TextStyle red = InstalledStyle("DejaVu Sans", 14);
  ColorToRgbTriplet(0x0000FF, &red);
  TextStyle blue = red;
  ColorToRgbTriplet(0xFF0000, &blue);
  Canvas canvas(red);
  TextDrawContext* context = &canvas.context;
  TextTarget* target = PortTextTarget(context->port);
  BeginTextDrawing(context);
  SelectTextStyle(context);
  const FontFace* font = target->state.font;
  EXPECT_EQ(target->state.textColor, QColor(255, 0, 0));
  context->style = blue;
  SelectTextStyle(context);
  EXPECT_EQ(target->state.font, font);
  EXPECT_EQ(target->state.textColor, QColor(0, 0, 255));
  EndTextDrawing(context);
  EXPECT_EQ(target->state.font, nullptr);  // the target has its own font again
}

TEST_F(TextLayerTest, PoppingALevelGivesBackTheFontOfTheLevelBelow) {
  Canvas canvas(InstalledStyle("DejaVu Sans", 12));
  TextDrawContext* context = &canvas.context;
  TextTarget* target = PortTextTarget(context->port);
  BeginTextDrawing(context);
  SelectTextStyle(context);
  const FontFace* outer = target->state.font;
  std::int32_t outerAscent = 0;
  std::int32_t descent = 0;
  GetTextAscentDescent(context, &outerAscent, &descent, nullptr);
  TextContextPushState(context);
  context->style = InstalledStyle("DejaVu Serif", 30);
  SelectTextStyle(context);
  std::int32_t innerAscent = 0;
  GetTextAscentDescent(context, &innerAscent, &descent, nullptr);
  EXPECT_GT(innerAscent, outerAscent);
  TextContextPopState(context);
  EXPECT_EQ(target->state.font, outer);
  std::int32_t ascent = 0;
  GetTextAscentDescent(context, &ascent, &descent, nullptr);
  EXPECT_EQ(ascent, outerAscent);
  EndTextDrawing(context);
}

TEST_F(TextLayerTest, RunsDrawAtThePenOnTheBaseline) {
  TextStyle style = InstalledStyle("DejaVu Sans", 20);
  Canvas canvas(style);
  TextDrawContext* context = &canvas.context;
  BeginTextDrawing(context);
  SelectTextStyle(context);
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  GetTextAscentDescent(context, &ascent, &descent, nullptr);
  const std::int32_t width = Width(context, "HHH");
  DrawTextRun(context, "HHH", 3, ascent, descent);
  EndTextDrawing(context);
  const QRect ink = InkBounds(canvas.Finished());
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_EQ(ink.bottom(), 49);  // capitals stand on the baseline
  EXPECT_GE(ink.left(), 10);
  EXPECT_LE(ink.right(), 10 + width);
  EXPECT_GE(ink.top(), 50 - ascent);
}

TEST_F(TextLayerTest, NarrowAndWideWidths) {
  TextStyle style = InstalledStyle("DejaVu Sans", 20);
  Canvas canvas(style);
  TextDrawContext* context = &canvas.context;
  BeginTextDrawing(context);
  std::int32_t widths[3] = {};
  for (int mode = 1; mode <= 3; ++mode) {
    context->style.fields[kStyleWidth] = static_cast<std::int16_t>(mode);
    SelectTextStyle(context);
    widths[mode - 1] = Width(context, "mmmmmmmmmm");
  }
  EndTextDrawing(context);
  EXPECT_NEAR(widths[1], widths[0] * 4 / 5, 10);
  EXPECT_NEAR(widths[2], widths[0] * 5 / 4, 10);
}

TEST_F(TextLayerTest, InvertedSelectionsAndOutlineFills) {
  Canvas canvas(InstalledStyle("DejaVu Sans", 20));
  TextDrawContext* context = &canvas.context;
  ColorToRgbTriplet(0x00FF00, &context->style);
  const ShortRect bar{20, 10, 30, 14};
  BeginTextDrawing(context);
  BeginOutlineDrawing(context);
  FillRectWithOutlineColor(context, &bar);
  EndOutlineDrawing(context);
  const ShortRect selection{0, 0, 5, 5};
  InvertTextRect(context, &selection);
  EndTextDrawing(context);
  const QImage image = canvas.Finished();
  EXPECT_EQ(InkBounds(image.copy(15, 5, 40, 20)), QRect(5, 5, 10, 4));
  EXPECT_EQ(image.pixel(25, 12) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(image.pixel(4, 4) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(TextLayerTest, ContextsWithoutAPortDrawAndBreakNothing) {
  TextDrawContext context{nullptr, InstalledStyle("DejaVu Sans", 12), 0, 0};
  BeginTextDrawing(&context);
  SelectTextStyle(&context);
  DrawTextRun(&context, "x", 1, 10, 3);
  DrawSymbolChar(&context, kSymbolCircleGlyph, 12);
  std::int32_t width = 0;
  MeasureTextRun(&context, "xx", 2, &width);
  EXPECT_GT(width, 0);  // measured in the default face
  EndTextDrawing(&context);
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

}  // namespace

namespace {

// The layer blends its glyphs into 32-bit images itself; the pixels are those Qt draws.
int LargestChannelDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return largest;
}

TEST_F(TextLayerTest, BlendedGlyphsMatchQtsOwnDrawing) {
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    TextStyle style = InstalledStyle("DejaVu Serif", 19);
    ColorToRgbTriplet(0x2060C0, &style);
    const std::string text = "Quartz glyphs: 0.5 \xB0 \xE9t\xE9";
    QImage ours(260, 60, format);
    ours.fill(QColor(250, 240, 200));
    QImage theirs = ours.copy();
    {
      ImageTextPort port(&ours);
      TextDrawContext context{port.port(), style, 5, 40};
      BeginTextDrawing(&context);
      SelectTextStyle(&context);
      std::int32_t ascent = 0;
      std::int32_t descent = 0;
      GetTextAscentDescent(&context, &ascent, &descent, nullptr);
      DrawTextRun(&context, text.data(), static_cast<std::int32_t>(text.size()), ascent, descent);
      EndTextDrawing(&context);
    }
    {
      const FontFace* face = StyleFace(&style, false);
      QPainter painter(&theirs);
      painter.setPen(QColor(0xC0, 0x60, 0x20));
      std::vector<quint32> glyphs;
      std::vector<QPointF> positions;
      std::int32_t x = 5;
      for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        glyphs.push_back(face->glyphs[byte]);
        positions.emplace_back(x, 40);
        x += face->advances[byte];
      }
      QGlyphRun run;
      run.setRawFont(face->raw);
      run.setRawData(glyphs.data(), positions.data(), static_cast<int>(glyphs.size()));
      painter.drawGlyphRun(QPointF(0, 0), run);
    }
    EXPECT_FALSE(InkBounds(ours).isEmpty());
    EXPECT_LE(LargestChannelDifference(ours, theirs), 2) << format;
  }
}

TEST_F(TextLayerTest, AClippedPainterStillGetsItsText) {
  QImage image = WhiteImage(200, 60);
  ImageTextPort port(&image);
  TextTarget* target = PortTextTarget(port.port());
  target->painter->setClipRect(QRect(0, 0, 40, 60));
  TextDrawContext context{port.port(), InstalledStyle("DejaVu Sans", 20), 5, 40};
  BeginTextDrawing(&context);
  SelectTextStyle(&context);
  DrawTextRun(&context, "WWWWWWWW", 8, 15, 5);
  EndTextDrawing(&context);
  target->painter->end();
  const QRect ink = InkBounds(image);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LE(ink.right(), 39);
}

}  // namespace
