// Texts drawn into pixels: a caption's markup inside its margins, at print scale in its scaled
// bounds; selected texts over the box halfway between the background and the selection colour,
// with the resize handle that only a caption the user placed shows; and labels at their boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/model/drawing/label_drawing.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_text_layout.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/expr/calculation_objects.h"
#include "core/expr/expression_tokens.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/object_label_block.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/text_object_markup.h"
#include "platform/render/draw_routines.h"
#include "platform/render/renderer_state.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/platform/drawn_sketch.h"

namespace {

constexpr winapi::COLORREF kBlack = winapi::RGB(0, 0, 0);

// A text record without markup: its box and handle are what is drawn.
struct TextRecord {
  explicit TextRecord(std::int32_t objectClass, std::int32_t construction)
      : bytes(sizeof(ObjectRecord) + sizeof(MeasurementData)) {
    object = reinterpret_cast<ObjectRecord*>(bytes.data());
    object->objectClass = static_cast<std::uint8_t>(objectClass);
    object->constructionIndex = construction;
    object->bounds = ShortRect{20, 20, 80, 40};
    object->selectionLink = nullptr;  // selected
    object->selectable = 1;
    object->next = kNotLinked;
  }
  std::vector<std::uint8_t> bytes;
  ObjectRecord* object;
};

class HighlightText : public ::testing::Test {
 protected:
  void SetUp() override { UseInstalledFonts(); }
};

TEST_F(HighlightText, HandleOnlyOnSelectedCaptionsOfTheirOwn) {
  struct Case {
    const char* what;
    std::int32_t objectClass;
    std::int32_t construction;
    bool selected;
    bool handle;
  };
  const Case cases[] = {
      {"caption", kTextObjectClass, 0, true, true},
      {"caption not selected", kTextObjectClass, 0, false, false},
      {"measurement", kMeasurementClass, 40, true, false},
      {"calculation", kCalculationClass, 52, true, false},
      {"caption of a construction", kTextObjectClass, 53, true, false},
  };
  for (const Case& c : cases) {
    DrawnSketch s(100, 60);
    TextRecord text(c.objectClass, c.construction);
    if (!c.selected) text.object->selectionLink = kNotLinked;
    HighlightTextObject(&s.port, text.object);
    // Halfway between white and red inside the box, a contrast frame around it.
    EXPECT_EQ(s.canvas.At(30, 30), winapi::RGB(255, 127, 127)) << c.what;
    EXPECT_EQ(s.canvas.At(19, 30), kBlack) << c.what;
    EXPECT_EQ(s.canvas.At(78, 38) == kBlack, c.handle) << c.what;
    EXPECT_EQ(s.canvas.At(75, 35), winapi::RGB(255, 127, 127)) << c.what;
  }
}

class DrawnTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    UseInstalledFonts();
    InstallTextObjectMarkup();
    InstallObjectLabelHooks();
  }
  // A caption at (20, 20), or where given, in black 16-pixel DejaVu Sans, laid out.
  static ObjectRecord* Caption(const char* markup, std::int16_t h = 20, std::int16_t v = 20) {
    TextObjectSettings settings{};
    EXPECT_EQ(MarkupParse(&settings.markup, markup, nullptr), kMarkupParseOk);
    settings.style = InstalledStyle("DejaVu Sans", 16);
    settings.h = h;
    settings.v = v;
    ObjectTemplate objectTemplate{};
    objectTemplate.objectClass = kTextObjectClass;
    objectTemplate.category = kCaptionCategory;
    ObjectRecord* caption =
        ConstructObjectFromTemplate(&objectTemplate, &settings, 0, 0, nullptr, true).object;
    EXPECT_NE(caption, nullptr);
    caption->defined = 1;
    caption->colour = 0;
    RelayoutObjectText(caption, false);
    return caption;
  }
  static bool Inside(const QRect& ink, const ShortRect& box) {
    return ink.left() >= box.left && ink.top() >= box.top && ink.right() < box.right && ink.bottom() < box.bottom;
  }
};

TEST_F(DrawnTexts, ACaptionsTextIsDrawnInsideItsMarginsAndNothingOutside) {
  DrawnSketch s(200, 100);
  ObjectRecord* caption = Caption("<T5xHello>");
  const ShortRect b = caption->bounds;
  EXPECT_GT(b.right - b.left, 2 * DisplayMetrics.captionMargins[0] + 20);
  EXPECT_GT(b.bottom - b.top, 2 * DisplayMetrics.captionMargins[1] + 10);
  s.Draw(caption);
  const QRect ink = InkBounds(s.canvas);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_TRUE(Inside(ink, b)) << ink.left() << "," << ink.top() << " " << ink.right() << "," << ink.bottom();
  EXPECT_GE(ink.left(), b.left + DisplayMetrics.captionMargins[0]);
  EXPECT_GE(ink.top(), b.top + DisplayMetrics.captionMargins[1]);
}

// A calculation's value text is laid out into its bounds and drawn there, as a measurement's is.
TEST_F(DrawnTexts, ACalculationsValueTextIsDrawnInsideItsBounds) {
  InstalledCalculationClass installed;
  DrawnSketch s(200, 100);
  CalculationSettings settings = CalculationSettingsOf({2, kTokenPlus, 3});
  settings.measurement.text.h = 20;
  settings.measurement.text.v = 20;
  settings.measurement.text.style = InstalledStyle("DejaVu Sans", 16);
  ObjectRecord* sum = s.Make(CalculationOfValuesConstruction, {}, &settings);
  FreeCalculationSettings(&settings);
  ASSERT_NE(sum, nullptr);
  sum->colour = 0;
  UpdateObject(sum, nullptr, true);
  const ShortRect b = sum->bounds;
  EXPECT_GT(b.right - b.left, 2 * DisplayMetrics.valueTextMargins[0] + 20);
  s.Draw(sum);
  const QRect ink = InkBounds(s.canvas);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_TRUE(Inside(ink, b)) << ink.left() << "," << ink.top() << " " << ink.right() << "," << ink.bottom();
}

// The darkest channel of any pixel: black ink gives 0, ink dimmed toward white stays lighter.
int DarkestChannel(const PixelCanvas& canvas) {
  int darkest = 255;
  for (winapi::COLORREF c : canvas.Pixels()) {
    for (int shift : {0, 8, 16}) darkest = std::min(darkest, static_cast<int>((c >> shift) & 0xFF));
  }
  return darkest;
}

TEST_F(DrawnTexts, GhostAndFlashingCaptionsDrawTheirTextDimmed) {
  struct Case {
    const char* what;
    std::uint16_t flags;
    std::int32_t dimLevel;
    int darkestAtLeast;
    int darkestAtMost;
  };
  // A ghost dims at level 15 of 20: black becomes 255 * 15 / 20 = 191 over white. A flashing
  // caption dims by the renderers' current level: 10 gives 127, 0 keeps its black.
  const Case cases[] = {
      {"plain", 0, 10, 0, 0},
      {"ghost", kDrawGhost, 0, 191, 191},
      {"flashing at level 10", kDrawFlashing, 10, 127, 127},
      {"flashing at level 0", kDrawFlashing, 0, 0, 0},
  };
  for (const Case& c : cases) {
    DrawnSketch s(200, 100);
    ObjectRecord* caption = Caption("<T5xHello>");
    caption->drawFlags = c.flags;
    SetDimLevel(c.dimLevel);
    s.Draw(caption);
    SetDimLevel(0);
    ASSERT_FALSE(InkBounds(s.canvas).isEmpty()) << c.what;
    const int darkest = DarkestChannel(s.canvas);
    EXPECT_GE(darkest, c.darkestAtLeast) << c.what;
    EXPECT_LE(darkest, c.darkestAtMost) << c.what;
  }
}

TEST_F(DrawnTexts, ASelectedCaptionShowsItsTextOverTheHalfwayBoxWithTheHandle) {
  DrawnSketch s(200, 100);
  ObjectRecord* caption = Caption("<T5xHello>");
  s.Select(caption);
  s.Highlight(caption);
  const ShortRect b = caption->bounds;
  // The margin strip below the text is box colour; the handle sits at the corner.
  EXPECT_EQ(s.canvas.At(b.left + 2, b.bottom - 2), winapi::RGB(255, 127, 127));
  EXPECT_EQ(s.canvas.At(b.right - 1, b.bottom - 1), kBlack);
  EXPECT_EQ(s.canvas.At(b.left - 1, b.top + 3), kBlack);
  int dark = 0;
  for (int x = b.left + 1; x < b.right - 5; ++x) {
    for (int y = b.top + 1; y < b.bottom - 1; ++y) dark += s.canvas.At(x, y) == kBlack ? 1 : 0;
  }
  EXPECT_GT(dark, 20);  // the letters
}

// The screen pass leaves out the texts that a selected text's box paints over: the pixels are
// those of drawing every one of them. Captions stacked on one place (some selected, one not), one
// not selected partly under the others' box, and one selected apart.
TEST_F(DrawnTexts, TextsUnderASelectedTextsBoxAreLeftOutWithThePixelsUnchanged) {
  const auto paint = [](bool covers) {
    auto s = std::make_unique<DrawnSketch>(200, 100);  // installs the renderers
    ClassDrawRoutines routines[kObjectClassCount];
    for (std::int32_t i = 0; i < kObjectClassCount; ++i) {
      routines[i] = InstalledClassDrawRoutines(i);
      if (!covers) routines[i].highlightCoversBounds = false;
    }
    const ClassDrawRoutines* installed = InstallClassDrawRoutines(routines);
    std::vector<ObjectRecord*> stacked;
    for (int i = 0; i < 4; ++i) stacked.push_back(Caption("<T9xAB = 1.25>"));
    (void)Caption("<T9xAB = 1.25>", 50, 28);  // not selected, partly under the box
    ObjectRecord* apart = Caption("<T4xnote>", 20, 60);
    for (ObjectRecord* object : {stacked[1], stacked[2], stacked[3], apart}) s->Select(object);
    s->DrawArea(ShortRect{0, 0, 200, 100});
    std::vector<winapi::COLORREF> pixels = s->canvas.Pixels();
    InstallClassDrawRoutines(installed);
    return pixels;
  };
  const std::vector<winapi::COLORREF> drawnWhole = paint(false);
  const std::vector<winapi::COLORREF> leftOut = paint(true);
  EXPECT_EQ(leftOut, drawnWhole);
  EXPECT_GT(std::count(drawnWhole.begin(), drawnWhole.end(), winapi::RGB(255, 127, 127)), 200);  // the boxes
  EXPECT_GT(std::count(drawnWhole.begin(), drawnWhole.end(), kBlack), 20);                        // the letters
}

TEST_F(DrawnTexts, APrintedCaptionIsDrawnTwiceAsLargeInItsScaledBounds) {
  DrawnSketch s(300, 200);
  ObjectRecord* caption = Caption("<T5xHello>");
  s.Draw(caption);
  const QRect screen = InkBounds(s.canvas);
  s.canvas.Fill(winapi::RGB(255, 255, 255));
  const ScaledDrawState saved = ScaledDrawing;
  ScaledDrawing = ScaledDrawState{1, 0, 2.0, ShortPoint{10, 0}};
  ObjectClassTable[kTextObjectClass].scaledDraw(&s.port, caption);
  const ShortRect scaled = ScaleRect(caption->bounds);
  ScaledDrawing = saved;
  const QRect printed = InkBounds(s.canvas);
  ASSERT_FALSE(printed.isEmpty());
  EXPECT_TRUE(Inside(printed, scaled)) << printed.left() << "," << printed.top() << " " << printed.right() << ","
                                       << printed.bottom() << " in " << scaled.left << "," << scaled.top << " "
                                       << scaled.right << "," << scaled.bottom;
  EXPECT_GE(printed.width(), screen.width() * 17 / 10);
  EXPECT_LE(printed.width(), screen.width() * 23 / 10);
  EXPECT_EQ(caption->bounds.left, 20);  // the screen bounds are back
}

TEST_F(DrawnTexts, AShownLabelIsDrawnInItsBoxAndPrintedAtItsScaledCorner) {
  DrawnSketch s(300, 200);
  ObjectRecord* a = s.Free(40, 40);
  ASSERT_EQ(SetLabelText(a, "A", false), kResultSuccess);
  MutableObjectTextStyle(a)->style = InstalledStyle("DejaVu Sans", 16);
  ASSERT_EQ(SetLabelShown(a, true, false), kResultSuccess);
  ShortRect box;
  ASSERT_TRUE(GetLabelRect(a, &box));
  DrawLabel(&s.port, a);
  const QRect ink = InkBounds(s.canvas);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_TRUE(ink.left() >= box.left && ink.right() <= box.right + 2 && ink.top() >= box.top &&
              ink.bottom() <= box.bottom)
      << ink.left() << "," << ink.top() << " " << ink.right() << "," << ink.bottom();
  s.canvas.Fill(winapi::RGB(255, 255, 255));
  const ScaledDrawState saved = ScaledDrawing;
  ScaledDrawing = ScaledDrawState{1, 0, 2.0, ShortPoint{0, 0}};
  DrawLabel(&s.port, a);
  ScaledDrawing = saved;
  const QRect printed = InkBounds(s.canvas);
  ASSERT_FALSE(printed.isEmpty());
  EXPECT_GE(printed.left(), box.left * 2);
  EXPECT_GE(printed.top(), box.top * 2);
  EXPECT_GE(printed.height(), ink.height() * 17 / 10);
}

}  // namespace
