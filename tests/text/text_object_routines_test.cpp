// Text-carrying objects beyond their records: the layout of their text into their bounds, scaled
// drawing, which changes refresh their live texts, what a caption offers to merged texts, and
// the translation of texts written by the other platform's edition.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/little_endian.h"
#include "core/foundation/platform_text.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_text_layout.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/markup/choice.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/text_object_markup.h"
#include "core/text/markup/text_run.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/fixed_text_layer.h"
#include "tests/support/labelled_sketch.h"

namespace {

// Drives text-carrying objects through their class routines and checks layout, drawing,
// refreshing, the text offered to others and translation. The fixture installs the markup routines
// before the sketch is set up and replaces the global display margins with small known numbers,
// which it puts back afterwards. With the fixed text layer every expected size can be worked out
// by hand: characters times their width, plus the margin on both sides. Captions are built from a
// markup string, measurements without parents, so both can be changed directly.
class TextObjectRoutines : public LabelledSketchTest {
 protected:
  void SetUp() override {
    InstallTextObjectMarkup();
    LabelledSketchTest::SetUp();
    ResetFixedTextLayer();
    savedMetrics_ = DisplayMetrics;
    DisplayMetrics.captionMargins[0] = 4;
    DisplayMetrics.captionMargins[1] = 2;
    DisplayMetrics.valueTextMargins[0] = 3;
    DisplayMetrics.valueTextMargins[1] = 1;
  }
  void TearDown() override {
    DisplayMetrics = savedMetrics_;
    LabelledSketchTest::TearDown();
  }
  // A caption at (20, 30) holding the markup, in a plain 12-point style (6 pixels a character,
  // 12 high in the fixed text layer).
  ObjectRecord* Caption(const char* markup, std::int32_t category = kCaptionCategory) {
    // The parsed markup goes to the new object with the settings and is not freed here. The object
    // is marked as defined by hand afterwards, as it is built straight from a template.
    TextObjectSettings settings{};
    EXPECT_EQ(MarkupParse(&settings.markup, markup, nullptr), kMarkupParseOk);
    settings.style = PlainStyle(12);
    settings.h = 20;
    settings.v = 30;
    ObjectTemplate objectTemplate{};
    objectTemplate.objectClass = kTextObjectClass;
    objectTemplate.category = static_cast<std::uint8_t>(category);
    ObjectRecord* caption = ConstructObjectFromTemplate(&objectTemplate, &settings, 0, 0, nullptr, false).object;
    EXPECT_NE(caption, nullptr);
    if (caption != nullptr) caption->defined = 1;
    return caption;
  }
  ObjectRecord* ValueObject() {
    ObjectTemplate objectTemplate{};
    objectTemplate.objectClass = kMeasurementClass;
    objectTemplate.category = kMeasurementCategory;
    objectTemplate.constructionIndex = IndependentObjectConstruction;
    ObjectRecord* value = ConstructObjectFromTemplate(&objectTemplate, nullptr, 0, 0, nullptr, false).object;
    EXPECT_NE(value, nullptr);
    return value;
  }

  DisplayMetricsRecord savedMetrics_{};
};

// A text shown inside another without its leading live name: the copy shows what the text shows,
// each choice replaced by its shown alternative (or nothing), and the original keeps its choice.
TEST_F(TextObjectRoutines, ACopyWithoutTheLeadingReferenceShowsTheRestAsShown) {
  // The second choice shows its alternative 2, a sequence that itself holds a choice. The copy has
  // to resolve both levels, so q disappears and the inner bracket becomes a plain run. The leading
  // name is replaced by an empty element and not removed, so the sequence keeps its number of
  // children.
  std::string text = "<H<?1<T1xA>><T3x(1,><?2<T1xq><H<T1x2><?1<T1x)>>>>";
  // A thousand further runs add 6000 characters, and the copy must keep them all in their order.
  for (int i = 0; i < 1000; ++i) text += "<T1x.>";
  text += ">";
  MarkupNode* root = nullptr;
  ASSERT_EQ(MarkupParse(&root, text.c_str(), nullptr), kMarkupParseOk);
  ASSERT_NE(TextMarkup().copyWithoutLeadingReference, nullptr);
  MarkupNode* copy = TextMarkup().copyWithoutLeadingReference(root);
  ASSERT_NE(copy, nullptr);
  const std::string expected = "<H<0><T3x(1,><H<T1x2><T1x)>>" + text.substr(text.find("<T1x.>"));
  // The first call has no buffer and returns the length; the second writes into a string of that
  // length.
  std::string written(static_cast<std::size_t>(MarkupSerialize(copy, nullptr, nullptr)), '\0');
  MarkupSerialize(copy, written.data(), nullptr);
  EXPECT_EQ(written, expected);
  EXPECT_EQ(MarkupPrivate<ChoiceNode>(root->firstChild)->selected, 1) << "the original keeps showing its name";
  MarkupNodeFree(copy);
  MarkupNodeFree(root);
}

TEST_F(TextObjectRoutines, ACaptionsBoundsHoldItsTextAndTheCaptionMargins) {
  ObjectRecord* caption = Caption("<T3xabc>");
  RelayoutObjectText(caption, false);
  EXPECT_EQ(caption->bounds.left, 20);
  EXPECT_EQ(caption->bounds.top, 30);
  // Three characters of 6 pixels and the margin of 4 on both sides put the right edge at 46. The
  // bottom is 30 + 12 + 4, also 46.
  EXPECT_EQ(caption->bounds.right, 20 + 3 * 6 + 2 * 4);
  EXPECT_EQ(caption->bounds.bottom, 30 + 12 + 2 * 2);
}

TEST_F(TextObjectRoutines, ANewStyleIsKeptTwiceAndTheNextLayoutFollowsIt) {
  ObjectRecord* caption = Caption("<T3xabc>");
  RelayoutObjectText(caption, false);
  TextStyle bigger = PlainStyle(24);
  SetTextObjectStyle(caption, &bigger, 7);
  // The style is held in the text part and again in the object's own style record, and the font
  // slot likewise. A change has to reach both places, or one of them would go on describing the
  // old text.
  EXPECT_EQ(TextObjectStyleField(caption)->fields[kStyleSize], 24);
  EXPECT_EQ(ObjectTextStyle(caption)->style.fields[kStyleSize], 24);
  EXPECT_EQ(TextData(caption)->styleExtra, 7);
  EXPECT_EQ(ObjectTextStyle(caption)->fontSlot, 7);
  // Marking the markup as no longer clean is what makes the next layout measure it again. The
  // caption then reaches from 20 to 64 across and from 30 to 58 down, with characters 12 wide and
  // 24 high.
  EXPECT_NE(TextData(caption)->markup->dirty, kMarkupClean);
  RefreshTextObjectText(caption);
  EXPECT_EQ(caption->bounds.right, 20 + 3 * 12 + 2 * 4);
  EXPECT_EQ(caption->bounds.bottom, 30 + 24 + 2 * 2);
}

TEST_F(TextObjectRoutines, AValueBoxTakesTheValueMargins) {
  ObjectRecord* value = ValueObject();
  TextObjectPart* text = &Measurement(value)->text;
  // The text part owns its markup, so the old tree is freed before another takes its place.
  MarkupNodeFree(text->markup);
  ASSERT_EQ(MarkupParse(&text->markup, "<T2x12>", nullptr), kMarkupParseOk);
  text->style = PlainStyle(12);
  const std::int16_t left = value->bounds.left;
  const std::int16_t top = value->bounds.top;
  RelayoutObjectText(value, false);
  // The box is 12 + 6 = 18 wide and 12 + 2 = 14 high. The edges are compared relative to the
  // corner because the measurement was created without a position.
  EXPECT_EQ(value->bounds.right, left + 2 * 6 + 2 * 3);
  EXPECT_EQ(value->bounds.bottom, top + 12 + 2 * 1);
}

TEST_F(TextObjectRoutines, TheMarkupTextComesThroughTheCallersWriteOptions) {
  ObjectRecord* caption = Caption("<H<T2xab><T1xc>>");
  const MarkupWriteOptions plain{nullptr, nullptr, kMarkupWritePlainText};
  char buffer[16] = {};
  ASSERT_EQ(TextObjectMarkupText(caption, &plain, nullptr), 3);
  EXPECT_EQ(TextObjectMarkupText(caption, &plain, buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
}

// Records what the draw routine saw.
struct SeenDraw {
  ShortRect bounds;
  std::int32_t width;
};
// The draw routine is a plain function pointer without room for context, so what it sees goes into
// one shared list. The test empties the list before drawing.
std::vector<SeenDraw>& SeenDraws() {
  static std::vector<SeenDraw> seen;
  return seen;
}
void RecordDraw(DrawingPort*, ObjectRecord* object) {
  SeenDraws().push_back({object->bounds, TextData(object)->markup->metrics.width});
}

TEST_F(TextObjectRoutines, AScaledDrawingLaysTheTextOutAtScaleAndDrawsInScaledBoundsThenPutsThemBack) {
  ObjectRecord* caption = Caption("<T3xabc>");
  RelayoutObjectText(caption, false);
  const ShortRect screen = caption->bounds;
  // The table needs a slot for every object class because it is indexed by class number. Only the
  // text class gets a routine, and the previous table is put back after the drawing.
  std::vector<ClassDrawRoutines> routines(kObjectClassCount, ClassDrawRoutines{nullptr, nullptr});
  routines[kTextObjectClass].draw = RecordDraw;
  const ClassDrawRoutines* previous = InstallClassDrawRoutines(routines.data());
  const ScaledDrawState savedScale = ScaledDrawing;
  // The offset is added before scaling. The screen bounds 20, 30, 46, 46 thus become 50, 40, 102,
  // 72, taken as left, top, right and bottom.
  ScaledDrawing = ScaledDrawState{1, 1, 2.0, ShortPoint{5, -10}};
  SeenDraws().clear();

  ObjectClassTable[kTextObjectClass].scaledDraw(nullptr, caption);

  // The global scale and the draw routines are restored before the checks, so a failed check
  // cannot leave them changed for later tests.
  ScaledDrawing = savedScale;
  InstallClassDrawRoutines(previous);
  ASSERT_EQ(SeenDraws().size(), 1u);
  const ShortRect scaled{static_cast<std::int16_t>((screen.left + 5) * 2), static_cast<std::int16_t>((screen.top - 10) * 2),
                         static_cast<std::int16_t>((screen.right + 5) * 2),
                         static_cast<std::int16_t>((screen.bottom - 10) * 2)};
  EXPECT_EQ(SeenDraws()[0].bounds, scaled);
  EXPECT_EQ(SeenDraws()[0].width, 3 * 12);  // 24-point characters at twice the scale
  EXPECT_EQ(caption->bounds, screen);
  // The screen layout is made again before the next screen drawing.
  EXPECT_NE(TextData(caption)->markup->dirty, kMarkupClean);
}

// Which changes a text-carrying object's live text follows.
TEST_F(TextObjectRoutines, ARefreshIsNeededByKindOfObjectAndChange) {
  ObjectRecord* caption = Caption("<T1xa>");
  ObjectRecord* coordinates = Caption("<T1xa>", kCoordinatesCategory);
  ObjectRecord* value = ValueObject();
  // The expectations for the coordinates text rest on this kinship: its own change and a change of
  // shown text do not concern it, while a parent's label does.
  ASSERT_TRUE(CategoryIsA(kCoordinatesCategory, kAnalyticMeasureCategory));
  struct Case {
    ObjectRecord* object;
    std::int32_t captionMode;
    bool self, parentLabel, shownText;
  };
  const Case cases[] = {
      {caption, 0, true, true, true},
      {coordinates, 0, false, true, false},            // only its parents' names show
      {value, kCaptionTemplateName, true, true, true},  // its caption names its parents
      {value, kCaptionNoName, true, false, false},      // it names nothing
      {value, kCaptionLabel, true, false, false},
  };
  for (const Case& c : cases) {
    // The last three cases share one measurement, so its mode is set just before it is asked. The
    // other two objects have no such mode to set.
    if (c.object == value) Measurement(value)->captionMode = c.captionMode;
    EXPECT_EQ(TextObjectNeedsRefresh(c.object, kTextChangeSelf), c.self) << c.object->category << " " << c.captionMode;
    EXPECT_EQ(TextObjectNeedsRefresh(c.object, kTextChangeParentLabel), c.parentLabel) << c.captionMode;
    EXPECT_EQ(TextObjectNeedsRefresh(c.object, kTextChangeShownText), c.shownText) << c.captionMode;
  }
}

TEST_F(TextObjectRoutines, FrozenTextsToolStepsAndToolsBeingReadAreNeverRefreshed) {
  ObjectRecord* caption = Caption("<T1xa>");
  TextData(caption)->frozen = 1;
  EXPECT_FALSE(TextObjectNeedsRefresh(caption, kTextChangeSelf));
  TextData(caption)->frozen = 0;
  caption->evaluationOverride = 3;
  EXPECT_FALSE(TextObjectNeedsRefresh(caption, kTextChangeSelf));
  caption->evaluationOverride = kNoEvaluationOverride;
  for (std::int32_t mode : {kCreationReadingTool, kCreationBuildingStored}) {
    page->creationMode = mode;
    EXPECT_FALSE(TextObjectNeedsRefresh(caption, kTextChangeSelf)) << mode;
  }
  page->creationMode = kCreationOrdinary;
  // With each obstacle lifted the same question is answered with yes. This shows that the refusals
  // above came from the freezing, the override and the creation modes, not from a caption that had
  // nothing to refresh.
  EXPECT_TRUE(TextObjectNeedsRefresh(caption, kTextChangeSelf));
}

TEST_F(TextObjectRoutines, AFrozenCaptionKeepsItsCacheWhenAReferencedValueChanges) {
  // An independent caption of the measurement category keeps a cache of six references.
  ObjectRecord* value = Caption("<T1xa>", kMeasurementCategory);
  TextObjectPart* text = TextData(value);
  ASSERT_NE(text->references, 0u);
  std::uint32_t count = 0;
  void** slots = PointerListItems(text->references, &count);
  ASSERT_GT(count, 0);
  int cached = 0;
  // The address of a local variable serves as a recognisable cache entry. A frozen text leaves it
  // in place, while an ordinary refresh clears the slot to null so that the reference is looked up
  // afresh.
  slots[0] = &cached;
  text->frozen = 1;
  RefreshLiveText(value);
  EXPECT_EQ(PointerListItems(text->references, &count)[0], &cached);
  text->frozen = 0;
  RefreshLiveText(value);
  EXPECT_EQ(PointerListItems(text->references, &count)[0], nullptr);
}

TEST_F(TextObjectRoutines, ACaptionOffersItsOwnTextAsItsOneItem) {
  ObjectRecord* caption = Caption("<T2xhi>");
  const TextProviderTable* providers = ObjectClassTable[kTextObjectClass].valueTextProviders;
  ASSERT_EQ(providers, &TextObjectTextProviders);
  EXPECT_TRUE(providers->hasItems(caption));
  EXPECT_EQ(providers->itemCount(caption), 1);
  std::int32_t refresh = 0;
  std::int32_t drop = 0;
  providers->itemInfo(caption, 0, &refresh, &drop);
  EXPECT_EQ(refresh, 1);
  EXPECT_EQ(drop, 1);
  std::int32_t dropFont = -1, oneLine = -1, wrap = -1, fresh = -1;
  TextStyle style{};
  MarkupNode* item = providers->itemMarkup(caption, 0, &dropFont, &oneLine, &wrap, &style, &fresh);
  // The caption hands out its own tree, not a copy. Fresh is 0 to say so, and the caller must not
  // free it.
  EXPECT_EQ(item, TextData(caption)->markup);
  EXPECT_EQ(fresh, 0);
  EXPECT_EQ(dropFont + oneLine + wrap, 0);
  EXPECT_EQ(style.fields[kStyleSize], 12);
}

TEST_F(TextObjectRoutines, ACoordinateTextOffersItsValueWithoutItsLeadingName) {
  ObjectRecord* coordinates = Caption("<H<?1<T1xA>><T5x(1,2)>>", kCoordinatesCategory);
  MarkupNode* own = TextData(coordinates)->markup;
  std::int32_t dropFont, oneLine, wrap, fresh = 0;
  TextStyle style{};
  MarkupNode* item = CaptionItemMarkup(coordinates, 0, &dropFont, &oneLine, &wrap, &style, &fresh);
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item, own);
  // Leaving out the leading name takes a new tree, so fresh is 1 and the caller owns the item.
  // That is why it is freed at the end of the test, while the object's own markup is not.
  EXPECT_EQ(fresh, 1);
  const MarkupWriteOptions shown{nullptr, nullptr, kMarkupWritePlainText | kMarkupWriteChosenOnly};
  char buffer[32] = {};
  // The returned length is the place for the closing zero, which this test sets itself before
  // comparing the buffer as a string.
  buffer[MarkupSerialize(item, buffer, &shown)] = 0;
  EXPECT_STREQ(buffer, "(1,2)");
  buffer[MarkupSerialize(own, buffer, &shown)] = 0;
  EXPECT_STREQ(buffer, "A(1,2)");  // the object's own text still names its point
  EXPECT_EQ(MarkupPrivate<ChoiceNode>(own->firstChild)->selected, 1);
  MarkupNodeFree(item);
}

TEST_F(TextObjectRoutines, TextsOfTheOtherEditionAreTranslatedRunByRunAndThenTheLabel) {
  ObjectRecord* caption = Caption("<H<T2xa\x8E><T1x\x8A>>");
  ASSERT_EQ(SetObjectLabelText(caption, "\x8E", 1), kResultSuccess);
  // The label must count as typed for its text to be translated; a label without that level is
  // left alone.
  MutableObjectLabel(caption)->level = kLabelTyped;
  ObjectClassTable[kTextObjectClass].translateTexts(caption, kPlatformOtherEdition, kPlatformThisEdition);
  // One byte is replaced by one byte, so the run lengths 2 and 1 stay valid and the sequence keeps
  // its shape.
  EXPECT_EQ(MarkupTextOf(TextData(caption)->markup), "<H<T2xa\xE9><T1x\xE4>>");
  EXPECT_STREQ(ObjectLabelText(caption), "\xE9");
  // Between the same platform nothing changes.
  ObjectClassTable[kTextObjectClass].translateTexts(caption, kPlatformThisEdition, kPlatformThisEdition);
  EXPECT_STREQ(ObjectLabelText(caption), "\xE9");
}

TEST_F(TextObjectRoutines, ARunWhoseTranslationFindsNoMemoryKeepsItsText) {
  ObjectRecord* caption = Caption("<T2xa\x8E>");
  {
    FailingAllocator allocator;
    // Makes just the next request fail. The translation reports false and the run still has its
    // old bytes, so the same call can be repeated once memory is there again.
    allocator.FailNext(1);
    EXPECT_FALSE(TranslateMarkupText(TextData(caption)->markup, kPlatformOtherEdition, kPlatformThisEdition));
    EXPECT_EQ(MarkupTextOf(TextData(caption)->markup), "<T2xa\x8E>");
  }
  EXPECT_TRUE(TranslateMarkupText(TextData(caption)->markup, kPlatformOtherEdition, kPlatformThisEdition));
  EXPECT_EQ(MarkupTextOf(TextData(caption)->markup), "<T2xa\xE9>");
}

TEST_F(TextObjectRoutines, ALabelWithoutTextOrTooLongATranslationStaysAsItIs) {
  ObjectRecord* a = Point(0, 0);
  const std::string longLabel(90, '\x8E');
  // The label is set and typed, so the length of its translation is the one thing that stands in
  // the way. It stays whole and is not cut to fit.
  ASSERT_EQ(SetObjectLabelText(a, longLabel.data(), 90), kResultSuccess);
  MutableObjectLabel(a)->level = kLabelTyped;
  ObjectClassTable[kPointClass].translateTexts(a, kPlatformOtherEdition, kPlatformThisEdition);
  EXPECT_EQ(std::string(ObjectLabelText(a)), longLabel);
  ASSERT_EQ(SetObjectLabelText(a, "\x8E", 1), kResultSuccess);
  // The single byte would translate without trouble, as it does in a typed label. Here the level
  // alone keeps it unchanged.
  MutableObjectLabel(a)->level = kLabelNone;
  ObjectClassTable[kPointClass].translateTexts(a, kPlatformOtherEdition, kPlatformThisEdition);
  EXPECT_STREQ(ObjectLabelText(a), "\x8E");
}

TEST(StoredTextEnds, TrailingBlanksAndEqualsSignsAreCut) {
  struct Case {
    const char* text;
    std::int32_t kept;
  };
  // Blanks and equals signs are cut from the end in any mixture: "Length AB = " has 12 characters
  // and loses three. The sign inside "a=b" stays because a letter follows it, and a text made up
  // of nothing else shrinks to 0.
  const Case cases[] = {{"Length AB = ", 9}, {"m1=", 2}, {" = ", 0}, {"", 0}, {"a=b", 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(TrimmedStoredTextLength(c.text, static_cast<std::int32_t>(std::strlen(c.text))), c.kept) << c.text;
  }
}

}  // namespace
