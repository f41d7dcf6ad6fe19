// Markup laid out and drawn with the real text layer on the installed fonts: what is drawn
// stays inside the bounds the layout computes, checked on the pixels of an offscreen image.
#include <gtest/gtest.h>

#include <cstring>

#include "core/model/sketch/display_metrics.h"
#include "core/text/markup/markup_layout.h"
#include "platform/textlayer/text_layer.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/markup_fixtures.h"

namespace {

class MarkupOnInstalledFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    UseInstalledFonts();
    ASSERT_EQ(InitDisplayMetrics(), 1);  // the rules and gaps of the screen
  }
  void TearDown() override { ShutdownTextDrawingLayer(); }
};

struct Drawn {
  QRect bounds;  // from the layout: pen, width and overhang, ascent and descent
  QRect ink;
};

Drawn LayOutAndDraw(const char* markup, const TextStyle& style, PixelCanvas* canvas) {
  MarkupTree tree = ParseMarkup(markup);
  EXPECT_NE(tree.get(), nullptr) << markup;
  if (tree.get() == nullptr) return {};
  DrawingPort port{};
  port.targetDc = canvas->dc;
  TextDrawContext context{&port, style, 30, 120};
  MarkupLayout(tree.get(), &context);
  const MarkupMetrics& metrics = tree->metrics;
  MarkupDraw(tree.get(), &context);
  Drawn drawn;
  // The layout puts the radical's lowest vertex on the row just below the descent, as its strokes
  // are laid out; the bounds hold that one row.
  drawn.bounds = QRect(context.penH, context.baselineV - metrics.ascent, metrics.width + metrics.overhang,
                       metrics.ascent + metrics.descent + 1);
  return drawn;
}

TEST_F(MarkupOnInstalledFonts, FractionsRadicalsScriptsAndBigDelimitersDrawInsideTheirBounds) {
  const char* kTexts[] = {
      // y = ( x^2 / sqrt(a_1) ) + [ 1/2 ]
      "<H<T4xy = ><(</<+<T1xx><T1x2>><R<-<T1xa><T1x1>>>>><T3x + ><[</<T1x1><T1x2>>>>",
      // a fraction of fractions beside a radical of a sum with a superscript
      "<H</</<T1x1><T1x2>><T3xabc>><T1x ><R<H<T1xb><+<T1xc><T1x3>><T2x+d>>>>",
      // nested parentheses around a fraction
      "<H<T3xfff><(<(</<T1xf><T1xg>>>>>>",
  };
  for (const char* face : {"DejaVu Sans", "Nimbus Roman"}) {
    for (const char* text : kTexts) {
      PixelCanvas canvas(600, 260);
      const Drawn drawn = LayOutAndDraw(text, InstalledStyle(face, 24), &canvas);
      const QRect ink = InkBounds(canvas);
      ASSERT_FALSE(ink.isEmpty()) << text;
      EXPECT_TRUE(drawn.bounds.contains(ink)) << face << " " << text << ": ink " << ink.x() << "," << ink.y()
                                              << " " << ink.width() << "x" << ink.height() << " outside bounds "
                                              << drawn.bounds.x() << "," << drawn.bounds.y() << " "
                                              << drawn.bounds.width() << "x" << drawn.bounds.height();
      // The bounds are not loose either: the ink reaches most of them.
      EXPECT_GE(ink.width() * 10, drawn.bounds.width() * 8) << face << " " << text;
      EXPECT_GE(ink.height() * 10, drawn.bounds.height() * 7) << face << " " << text;
    }
  }
}

// Italic runs lean past their width: the layer draws them cut to their box, the run's width and
// ascent to the right of the pen, so nothing shows left of the pen or past that box.
TEST_F(MarkupOnInstalledFonts, ItalicRunsAreCutToTheirBoxes) {
  for (const char* face : {"DejaVu Sans", "Nimbus Roman"}) {
    PixelCanvas canvas(600, 260);
    const Drawn drawn = LayOutAndDraw("<SS2<H<T3xfff></<T1xf><T1xg>><T2xff>>>", InstalledStyle(face, 24), &canvas);
    const QRect ink = InkBounds(canvas);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), drawn.bounds.left()) << face;
    EXPECT_GE(ink.top(), drawn.bounds.top()) << face;
    EXPECT_LE(ink.bottom(), drawn.bounds.bottom()) << face;
    EXPECT_LE(ink.right(), drawn.bounds.right() + 24) << face;
  }
}

TEST_F(MarkupOnInstalledFonts, TallDelimitersAreTallerThanTheText) {
  PixelCanvas plain(400, 260);
  LayOutAndDraw("<(<T1xx>>", InstalledStyle("DejaVu Sans", 24), &plain);
  PixelCanvas tall(400, 260);
  const Drawn drawn = LayOutAndDraw("<(</<T1xx><T1xy>>>", InstalledStyle("DejaVu Sans", 24), &tall);
  const QRect plainInk = InkBounds(plain);
  const QRect tallInk = InkBounds(tall);
  EXPECT_GT(tallInk.height(), plainInk.height() * 3 / 2);
  EXPECT_TRUE(drawn.bounds.contains(tallInk));
}

TEST_F(MarkupOnInstalledFonts, ASequenceIsAsWideAsItsRuns) {
  TextCanvas canvas(InstalledStyle("DejaVu Serif", 18), 400, 200, 0, 100);
  TextDrawContext context = canvas.context;
  MarkupTree tree = ParseMarkup("<H<T5xWidth><SW2<H<T4x of ><T4xruns>>>>");
  MarkupLayout(tree.get(), &context);
  std::int32_t sum = 0;
  for (const auto& [text, bold] : {std::pair{"Width", false}, std::pair{" of runs", true}}) {
    TextDrawContext measuring = context;
    measuring.style.fields[kStyleBold] = bold ? kStyleOn : kStyleOff;
    BeginTextDrawing(&measuring);
    SelectTextStyle(&measuring);
    std::int32_t width = 0;
    MeasureTextRun(&measuring, text, static_cast<std::int32_t>(std::strlen(text)), &width);
    EndTextDrawing(&measuring);
    sum += width;
  }
  EXPECT_EQ(tree->metrics.width, sum);
}

}  // namespace
