// The style sample button: the styled text it owns is drawn centred, shrunk one step at a time
// until it fits, five attempts at most.
#include "shell/dialogs/style_sample_button.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cstring>
#include <string>

#include "core/model/sketch/current_sketch.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "shell/dialogs/markup_canvas.h"
#include "tests/shell/shell_fixture.h"

namespace {

// The caller owns the returned tree: it either frees it with MarkupNodeFree or hands it to
// SetSample, after which the button owns it.
MarkupNode* Text(const std::string& text) {
  return MarkupFromPlainText(text.c_str(), static_cast<std::int32_t>(text.size()), false);
}

// How many pixels of the picture differ from its corner's.
int InkedPixels(const QImage& image) {
  // The corner stands for the background, so the count means something only while nothing is drawn
  // there. A picture of one colour gives 0.
  const QRgb corner = image.pixel(0, 0);
  int inked = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) inked += image.pixel(x, y) != corner ? 1 : 0;
  }
  return inked;
}

// The window is the parent of the buttons under test. It is declared after the program so that it
// is destroyed first, while the program still exists.
struct SampleProgram {
  SampleProgram() {
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    EXPECT_TRUE(PumpUntil([] { return FrontSketch != nullptr; }));
  }
  RunningProgram program;
  QWidget window;
};

TEST(MarkupCanvas, LaysOutAndDrawsATextInItsStyle) {
  SampleProgram t;
  MarkupCanvas canvas(QSize(100, 30), Qt::white, Qt::black);
  ASSERT_TRUE(canvas.Ready());
  MarkupNode* text = Text("Wide");
  TextStyle style{};
  TextStyleInit(&style, 1);
  style.fields[kStyleSize] = 14;
  style.fields[kStyleScriptLevel] = 0;
  canvas.LayOut(text, style);
  EXPECT_GT(text->metrics.width, 10);
  EXPECT_GT(text->metrics.ascent, 5);
  // Counted after LayOut and before Draw, so the 0 expected below also shows that laying out
  // measures the text without painting it.
  const int before = InkedPixels(canvas.Image());
  canvas.Draw(text, style, 2, 20);
  EXPECT_EQ(before, 0);
  EXPECT_GT(InkedPixels(canvas.Image()), 20);
  MarkupNodeFree(text);
}

TEST(StyleSampleButton, AShortTextIsDrawnAtItsSizeAndALongOneShrinksAtMostFourSteps) {
  SampleProgram t;
  // The script level counts the shrinking steps taken: 0 is the text's own size and 4 the fifth
  // and last attempt. The middle case allows 1 to 4 because the exact step depends on the font's
  // widths, while at 20 pixels the text stays too wide and is drawn at level 4 anyway.
  struct Case {
    const char* text;
    int width;
    int smallestLevel;
    int largestLevel;
  };
  const Case cases[] = {
      {"x", 200, 0, 0},
      {"a rather long sample text that cannot fit at its own size", 120, 1, 4},
      {"a text far too long for any of the five sizes the button tries, drawn at the last", 20, 4, 4},
  };
  for (const Case& c : cases) {
    StyleSampleButton button(1285, &t.window);
    button.resize(c.width, 30);
    EXPECT_TRUE(button.SetSample(Text(c.text)));
    // Grabbing makes the button paint itself, and painting is what settles the size, so DrawnStyle
    // is read after this.
    const QImage shown = button.grab().toImage();
    EXPECT_GT(InkedPixels(shown), 0) << c.text;
    EXPECT_GE(button.DrawnStyle().fields[kStyleScriptLevel], c.smallestLevel) << c.text;
    EXPECT_LE(button.DrawnStyle().fields[kStyleScriptLevel], c.largestLevel) << c.text;
  }
}

TEST(StyleSampleButton, ANewSampleReplacesTheOldAndNoneDrawsOnlyTheFace) {
  SampleProgram t;
  StyleSampleButton button(1285, &t.window);
  button.resize(120, 30);
  // Taken before there is a sample, as the reference for the bare button. Removing the sample at
  // the end must give back exactly this picture.
  const QImage face = button.grab().toImage();
  EXPECT_TRUE(button.SetSample(Text("first")));
  const QImage first = button.grab().toImage();
  EXPECT_TRUE(button.SetSample(Text("second")));  // the first tree is freed: the sanitizer checks
  const QImage second = button.grab().toImage();
  EXPECT_NE(first, face);
  EXPECT_NE(second, first);
  EXPECT_FALSE(button.SetSample(nullptr));
  EXPECT_EQ(button.Sample(), nullptr);
  EXPECT_EQ(button.grab().toImage(), face);
}

}  // namespace
