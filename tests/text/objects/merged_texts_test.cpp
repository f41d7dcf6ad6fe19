// Merged texts built from the selection: side by side, through a template caption, merged to a
// point; splitting them; and their live references, which follow the objects they show.
#include "core/text/objects/merged_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/objects/caption_editing.h"
#include "core/text/markup/choice.h"
#include "core/text/objects/live_references.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/text_object_markup.h"
#include "tests/support/fixed_text_layer.h"
#include "tests/support/caption_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/recording_drawing_port.h"

namespace {

// The fixture's object pointers stay null until a test calls Triangle(), so tests that need only
// captions leave them unset. Merge, Shown and Value carry most checks: the first runs the real
// command on a fresh selection, the other two turn the markup of the result and of its sources
// into strings that can be compared.
class MergedTexts : public CaptionSketchTest {
 protected:
  // A triangle ABC and the measurement of its area.
  void Triangle() {
    a_ = Point(0, 0);
    b_ = Point(100, 0);
    c_ = Point(0, 100);
    // A is listed again at the end to close the outline; the label still names each corner once,
    // "Triangle ABC".
    triangle_ = Build(PolygonInteriorConstruction, {a_, b_, c_, a_});
    area_ = Build(MeasureAreaConstruction, {triangle_});
    ASSERT_NE(area_, nullptr);
  }
  // Selection order is the order of the items in a merged text and the order in which a template
  // numbers them, so the list given here decides the expected string.
  static void SelectInOrder(std::initializer_list<ObjectRecord*> objects) {
    DeselectAll();
    for (ObjectRecord* object : objects) SelectObject(object);
  }
  // Null unless exactly one object is selected. A refusal that leaves a single source selected
  // would return that source, so a test of that case has to compare page->lastObject instead.
  static ObjectRecord* NewestSelected() { return SelectionCount() == 1 ? CurrentSketch->selectionHead : nullptr; }
  // Merges the objects, selected in this order; the new text, the selection's only object.
  static ObjectRecord* Merge(std::initializer_list<ObjectRecord*> objects, bool toPoint = false) {
    SelectInOrder(objects);
    MergeTextCommand(toPoint);
    // When a merge of several objects is refused, the selection does not shrink to one new text,
    // and the result is null.
    return NewestSelected();
  }
  // Writes only the chosen branch of each choice, so alternatives that a number keeps but does not
  // show stay out of the comparison.
  static std::string Shown(const ObjectRecord* text) {
    return PlainText(TextData(text)->markup, kMarkupWriteChosenOnly);
  }
  // The value part of a measurement's text: what follows its " = ".
  static std::string Value(const ObjectRecord* measurement) {
    const std::string text = Shown(measurement);
    const std::size_t equals = text.find(" = ");
    // The 3 is the length of " = ". For "m = 5.0" the match is at 1 and the value starts at 4,
    // giving "5.0"; a text without the separator is returned whole.
    return equals == std::string::npos ? text : text.substr(equals + 3);
  }

  ObjectRecord* a_ = nullptr;
  ObjectRecord* b_ = nullptr;
  ObjectRecord* c_ = nullptr;
  ObjectRecord* triangle_ = nullptr;
  ObjectRecord* area_ = nullptr;
  RecordingDrawingPort port_;
};

// A second number of 0 is left out together with its dot: 1 and 0 give "{1}", while 2 and 1 give
// "{2.1}". The return value is the count of characters without the terminator, 5 for "{2.1}".
TEST(ReferencePlaceholders, AreWrittenWithAndWithoutBraces) {
  struct Case {
    std::int32_t n, m;
    bool braces;
    const char* text;
  };
  const Case cases[] = {{1, 0, true, "{1}"}, {2, 1, true, "{2.1}"}, {12, 3, false, "12.3"}, {3, 0, false, "3"}};
  for (const Case& c : cases) {
    char out[32] = {};
    EXPECT_EQ(FormatReferencePlaceholder(out, c.n, c.m, c.braces), static_cast<std::int32_t>(std::strlen(c.text)));
    EXPECT_STREQ(out, c.text);
  }
}

TEST_F(MergedTexts, AMeasurementAndACaptionMergeSideBySideAndUndoShowsThemAgain) {
  Triangle();
  // In the text form the count after T is hexadecimal and covers the characters after the x: 5 for
  // "note:" here, and 15, meaning 21, for the template "=Area of {1} is {2.1}" further down.
  ObjectRecord* caption = Caption("<T5xnote:>");
  ObjectRecord* merged = Merge({area_, caption});
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->constructionIndex, MergedTextConstruction);
  EXPECT_EQ(merged->category, kMergedTextCategory);
  // Item 0 of a measurement is its value.
  EXPECT_EQ(Shown(merged), Value(area_) + "note:");
  // One reference for each source, the caption included: its text is shown through a reference
  // too.
  EXPECT_EQ(LiveReferenceCount(merged), 2);
  EXPECT_EQ(area_->hidden, kHiddenInMergedText);
  EXPECT_EQ(caption->hidden, kHiddenInMergedText);
  EXPECT_EQ(UndoRecordNameId(page->undoHead), kUndoNameMergeText);

  // True undoes and false redoes. The step covers both the new object and the hiding of its
  // sources, so one undo must reverse all of it.
  EXPECT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_FALSE(IsInSketch(merged));
  EXPECT_EQ(area_->hidden, kShown);
  EXPECT_EQ(caption->hidden, kShown);
  EXPECT_EQ(UndoOrRedo(false), kResultSuccess);
  // Redo brings back the same record, so the pointer taken before the undo still identifies the
  // merged text.
  EXPECT_TRUE(IsInSketch(merged));
  EXPECT_EQ(area_->hidden, kHiddenInMergedText);
}

// A caption nested as deep as a text may be, merged, and the merged text merged again: each text
// that shows it keeps within the limit, flattening below it, and shows the same characters.
TEST_F(MergedTexts, ACaptionAtTheDeepestNestingMergesWithinTheLimit) {
  std::string nested;
  // The loop opens one sequence fewer than the limit and the text run supplies the last level.
  // With a limit of 4 that would be three sequences around one run, a height of exactly 4.
  for (std::int32_t i = 1; i < kMarkupMaxDepth; ++i) nested += "<(";
  nested += "<T1xz>";
  for (std::int32_t i = 1; i < kMarkupMaxDepth; ++i) nested += ">";
  ObjectRecord* deep = Caption(nested.c_str());
  ASSERT_NE(deep, nullptr);
  ASSERT_EQ(MarkupTreeHeight(TextData(deep)->markup), kMarkupMaxDepth);
  const std::string shown = Shown(deep);
  ObjectRecord* note = Caption("<T5xnote:>");
  // A merged text puts its own markup around what it shows, so a caption already at the limit
  // would exceed it unless its deepest part were flattened.
  ObjectRecord* merged = Merge({note, deep});
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(MarkupTreeHeight(TextData(merged)->markup), kMarkupMaxDepth) << "flattened just below the limit";
  EXPECT_EQ(Shown(merged), "note:" + shown);
  // Merging the result once more checks that the extra levels do not add up from one merge to the
  // next.
  ObjectRecord* again = Merge({merged, Caption("<T1x!>")});
  ASSERT_NE(again, nullptr);
  EXPECT_LE(MarkupTreeHeight(TextData(again)->markup), kMarkupMaxDepth);
  EXPECT_EQ(Shown(again), "note:" + shown + "!");
}

TEST_F(MergedTexts, GeometricObjectsOfferTheirLabelsAndStayVisible) {
  Triangle();
  // The expected "Triangle ABCA" is two labels side by side, "Triangle ABC" and then "A". Unlike
  // captions and measurements, the sources are not hidden, because they are drawn as shapes and
  // not just as text.
  ObjectRecord* merged = Merge({triangle_, a_});
  ASSERT_NE(merged, nullptr);
  // Labels as they show, the polygon's with its mark.
  EXPECT_EQ(Shown(merged), "Triangle ABCA");
  EXPECT_EQ(triangle_->hidden, kShown);
  EXPECT_EQ(a_->hidden, kShown);
}

TEST_F(MergedTexts, ATemplateNamesItsItemsAndDropsTheRest) {
  Triangle();
  ObjectRecord* unused = Point(50, 50);
  // The leading "=" makes the caption a template and is not shown in the result. In {2.1} the 2
  // picks the second object selected after the template and the 1 picks its item 1; {1} alone
  // means item 0 of the first.
  ObjectRecord* form = Caption("<T15x=Area of {1} is {2.1}>");
  ASSERT_NE(form, nullptr);
  ObjectRecord* merged = Merge({form, triangle_, area_, unused});
  ASSERT_NE(merged, nullptr);
  // Only objects that a placeholder names become parents. The extra point and the template itself
  // are left out, so neither is tied to the merged text.
  ASSERT_EQ(PointerListLength(merged->parents), 2);
  EXPECT_EQ(ObjectParent(merged, 0), triangle_);
  EXPECT_EQ(ObjectParent(merged, 1), area_);
  EXPECT_TRUE(MergedTextHasOwnText(merged));
  // The polygon's label (item 0) and the measurement's own text (item 1).
  EXPECT_EQ(Shown(merged), "Area of Triangle ABC is " + Shown(area_));
  // A template merge hides nothing.
  EXPECT_EQ(area_->hidden, kShown);
  EXPECT_EQ(form->hidden, kShown);
}

TEST_F(MergedTexts, APlaceholderBeyondTheItemsStaysText) {
  Triangle();
  // Two objects follow the template, so {3} has nothing to stand for and is kept as typed. The
  // measurement is second but no placeholder names it, which leaves the triangle as the only
  // parent.
  ObjectRecord* form = Caption("<T11x=Area {1} and {3}>");
  ObjectRecord* merged = Merge({form, triangle_, area_});
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(Shown(merged), "Area Triangle ABC and {3}");
  EXPECT_EQ(PointerListLength(merged->parents), 1);
}

TEST_F(MergedTexts, ATemplateThatNamesNothingBeepsAndMakesNothing) {
  ObjectRecord* form = Caption("<TAx=Total {1}>");
  ObjectRecord* last = page->lastObject;
  // The command is run directly here, since Merge would hand back the still selected template as
  // if it were a new text.
  SelectInOrder({form});
  MergeTextCommand(false);
  EXPECT_EQ(BeepCount(), 1);
  EXPECT_EQ(page->lastObject, last);
  EXPECT_EQ(form->hidden, kShown);
}

// A reference names its part in 16 bits: more texts than that cannot all be shown, and are not
// merged (a merged text of them would show other parts in their places).
TEST_F(MergedTexts, MoreTextsThanAReferenceCanNameBeepAndMakeNothing) {
  DeselectAll();
  std::vector<ObjectRecord*> texts;
  // The bound is inclusive, so this makes kLastReferencedParent + 1 texts, just enough for the
  // command to refuse.
  for (std::uint32_t i = 0; i <= kLastReferencedParent; ++i) {
    ObjectRecord* text = Caption("<T1xa>");
    ASSERT_NE(text, nullptr);
    SelectObject(text);
    texts.push_back(text);
  }
  ObjectRecord* last = page->lastObject;
  UndoRecord* head = page->undoHead;
  MergeTextCommand(false);
  EXPECT_EQ(BeepCount(), 1);
  EXPECT_EQ(page->lastObject, last);
  // An unchanged undo head shows that the refusal came before any step was recorded; otherwise the
  // user would find an empty step to undo.
  EXPECT_EQ(page->undoHead, head);
  EXPECT_EQ(SelectionCount(), texts.size());
  // ASSERT stops at the first wrong text, where EXPECT could print a failure for each of the many
  // thousands.
  for (ObjectRecord* text : texts) ASSERT_EQ(text->hidden, kShown);
}

TEST_F(MergedTexts, ASplitDeletesTheTextOrHidesItWhenSomethingDependsOnIt) {
  Triangle();
  ObjectRecord* caption = Caption("<T2xhi>");
  ObjectRecord* merged = Merge({area_, caption});
  ASSERT_NE(merged, nullptr);
  SplitMergedText(merged);
  EXPECT_FALSE(IsInSketch(merged));
  EXPECT_EQ(area_->hidden, kShown);
  EXPECT_EQ(caption->hidden, kShown);
  // The sources come back selected, so the user can merge them again at once.
  EXPECT_TRUE(IsSelected(area_));
  EXPECT_EQ(UndoRecordNameId(page->undoHead), kUndoNameSplitText);
  EXPECT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_TRUE(IsInSketch(merged));
  EXPECT_EQ(area_->hidden, kHiddenInMergedText);

  // A text merged from this one depends on it: the split hides it instead of deleting it.
  ObjectRecord* outer = Merge({merged});
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(ObjectParent(outer, 0), merged);
  // Merging into the outer text hid this one. Showing it again gives the split a visible text to
  // hide, and gives the undo below a state that differs from kHiddenInMergedText.
  SetObjectHidden(merged, kShown);
  SplitMergedText(merged);
  EXPECT_TRUE(IsInSketch(merged));
  // It is hidden as if by the user, not as part of a merge, while its own sources are shown again.
  // Deleting it would take away the parent of the outer text.
  EXPECT_EQ(merged->hidden, kHiddenByUser);
  EXPECT_EQ(area_->hidden, kShown);
  EXPECT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(merged->hidden, kShown);
  EXPECT_EQ(area_->hidden, kHiddenInMergedText);
}

TEST_F(MergedTexts, SplittingAskFirst) {
  Triangle();
  // The words of a template live on in the merged text alone and a split loses them, which is why
  // the user is asked.
  ObjectRecord* form = Caption("<T8x=Now {1}>");
  ObjectRecord* merged = Merge({form, area_});
  ASSERT_NE(merged, nullptr);
  RecordingAlerts alerts;
  alerts.Press(kAlertButtonNo);
  // Merge left the new text as the only selected object, and the command acts on that selection.
  // The answer No must leave the text in the sketch.
  SplitMergedTextCommand();
  EXPECT_TRUE(IsInSketch(merged));
  ASSERT_EQ(alerts.Calls().size(), 1u);
  EXPECT_EQ(alerts.Calls()[0].code, kMessageSplitLosesTemplate);
  alerts.Press(kAlertButtonYes);
  // This entry asks the same question with a different message, and on Yes it carries out the
  // split itself.
  ConfirmSplitMergedText(merged);
  ASSERT_EQ(alerts.Calls().size(), 2u);
  EXPECT_EQ(alerts.Calls()[1].code, kMessageSplitLosesTemplateToEdit);
  EXPECT_FALSE(IsInSketch(merged));
}

TEST_F(MergedTexts, ATextMergedToAPointFollowsIt) {
  Triangle();
  ObjectRecord* caption = Caption("<T4xnote>");
  ObjectRecord* onPoint = Merge({caption, b_}, true);
  ASSERT_NE(onPoint, nullptr);
  EXPECT_EQ(onPoint->constructionIndex, TextMergedToPointConstruction);
  EXPECT_EQ(Shown(onPoint), "note");
  EXPECT_EQ(caption->hidden, kHiddenInMergedText);
  // Reads the bounds afresh at each call, so the same lambda serves before and after the move.
  // Halving whole coordinates can drop half a unit, hence the tolerance of 1 in the checks.
  const auto centre = [onPoint] {
    return ShortPoint{static_cast<std::int16_t>((onPoint->bounds.left + onPoint->bounds.right) / 2),
                      static_cast<std::int16_t>((onPoint->bounds.top + onPoint->bounds.bottom) / 2)};
  };
  EXPECT_LE(std::abs(centre().h - 100), 1);
  EXPECT_LE(std::abs(centre().v - 0), 1);
  SetPointPosition(b_, RealPoint{200, 150}, 1, nullptr);
  // Moving B is followed by an explicit update of the text, which recomputes its bounds around the
  // new position.
  UpdateObject(onPoint, nullptr, true);
  EXPECT_LE(std::abs(centre().h - 200), 1);
  EXPECT_LE(std::abs(centre().v - 150), 1);
  ObjectRecord* value = nullptr;
  // The text shows a caption, so there is no measurement behind it to find.
  EXPECT_FALSE(FindValueBehindMergedText(onPoint, &value));
}

// Two points do not make a text on a point: the construction refuses, and nothing is made.
TEST_F(MergedTexts, APointMergedToAPointIsRefused) {
  Triangle();
  ObjectRecord* last = page->lastObject;
  EXPECT_EQ(Merge({a_, b_}, true), nullptr);
  EXPECT_EQ(page->lastObject, last);
  EXPECT_EQ(BeepCount(), 1);
}

TEST_F(MergedTexts, LiveValuesFollowTheirSourceAndLeadToIt) {
  Triangle();
  ObjectRecord* merged = Merge({area_});
  ASSERT_NE(merged, nullptr);
  const std::string before = Shown(merged);
  // Moving B from 100 to 200 doubles the base while the height stays 100, so the area goes from
  // 5000 to 10000 square units and the text has to change.
  SetPointPosition(b_, RealPoint{200, 0}, 1, nullptr);
  // The updates run from source to dependent: polygon, area, merged text. In another order a later
  // object would be computed from an old value.
  UpdateObject(triangle_, nullptr, true);
  UpdateObject(area_, nullptr, true);
  UpdateObject(merged, nullptr, true);
  // Comparing with the old text as well guards against the case where neither the measurement nor
  // the merged text was updated and the two still agree.
  EXPECT_NE(Shown(merged), before);
  EXPECT_EQ(Shown(merged), Value(area_));
  ObjectRecord* value = nullptr;
  ASSERT_TRUE(FindValueBehindMergedText(merged, &value));
  EXPECT_EQ(value, area_);
}

TEST(LiveReferenceCopies, DropFontsAndLinesWhenAsked) {
  MarkupTree tree = ParseMarkup("<VL<SP2#18<T2xab>><?1x2<T2xcd>>>");
  // Both flags are set, so the P2 and #18 settings and the line structure all go. The work is done
  // on a separate tree, because the source still has to be shown in its own style.
  MarkupTree copy(CopyMarkupWithoutFontStyle(tree.get(), true, true));
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_EQ(SerializeMarkup(copy.get()).find("P2"), std::string::npos) << SerializeMarkup(copy.get());
  EXPECT_EQ(SerializeMarkup(copy.get()).find("#18"), std::string::npos);
  EXPECT_EQ(PlainText(copy.get()), "ab cd");  // one line: the lines joined by a space
  EXPECT_EQ(SerializeMarkup(tree.get()), "<VL<SP2#18<T2xab>><?1x2<T2xcd>>>");  // the source keeps its spans
}

}  // namespace

namespace {

// A merge that runs out of memory at any allocation makes nothing and hides nothing, or makes
// the whole step; the sketch stays whole either way.
TEST_F(MergedTexts, RunningOutOfMemoryWhileMergingLeavesTheSketchWhole) {
  Triangle();
  ObjectRecord* caption = Caption("<T2xhi>");
  bool completed = false;
  // Each round fails one later allocation than the round before. The search ends at the first
  // round in which nothing failed, since the merge then made fewer requests than the number
  // chosen; 80 is only a cap, and the last check reports if it was too low.
  for (int failing = 1; failing < 80 && !completed; ++failing) {
    ObjectRecord* last = page->lastObject;
    // The sources are selected again in each round, because a finished merge and its undo change
    // the selection.
    SelectInOrder({area_, caption});
    FailingAllocator allocator;
    allocator.FailOnlyRequest(failing);
    MergeTextCommand(false);
    // Allocation must work again before the checks, as the undo further down may need memory.
    allocator.Heal();
    completed = allocator.Failures() == 0;
    // An unchanged last object means that the merge made nothing, so the sources must still be
    // visible and there is no step to undo.
    if (page->lastObject == last) {
      EXPECT_EQ(area_->hidden, kShown) << failing;
      EXPECT_EQ(caption->hidden, kShown) << failing;
      continue;
    }
    ObjectRecord* merged = page->lastObject;
    EXPECT_EQ(merged->constructionIndex, MergedTextConstruction) << failing;
    EXPECT_EQ(area_->hidden, kHiddenInMergedText) << failing;
    EXPECT_EQ(UndoRecordNameId(page->undoHead), kUndoNameMergeText) << failing;
    // Undoing a completed merge shows the sources again, which gives the next round the same
    // starting point.
    ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
    EXPECT_EQ(area_->hidden, kShown) << failing;
  }
  EXPECT_TRUE(completed);
}

}  // namespace
