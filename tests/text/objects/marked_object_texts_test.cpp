// Texts that name marked objects, and the Label command on several objects.
#include "core/text/objects/marked_object_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/model/graph/marks.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/auto_label_counters.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/dialogs.h"
#include "core/text/markup/markup_node.h"
#include "tests/support/labelled_sketch.h"
#include "tests/support/scripted_dialogs.h"

namespace {

// Checks the texts made from marked objects and the relabelling of a selection through a scripted
// dialog. The text tests set mark roles on labelled points and segments, then compare the
// serialized markup; TextOf frees the tree it reads and turns a null one into "(null)". The
// relabelling tests select objects and queue an answer that edits the dialog record in place, both
// before RelabelSelectedObjects runs. The labels, and the page's next automatic label, then show
// what the sequence changed.
std::string TextOf(MarkupNode* root) {
  const std::string text = root != nullptr ? MarkupTextOf(root) : "(null)";
  if (root != nullptr) MarkupNodeFree(root);
  return text;
}

class MarkedTexts : public LabelledSketchTest {
 protected:
  // A label that cannot be set fails the test, but the point is still returned because EXPECT does
  // not stop.
  ObjectRecord* Named(double h, double v, const char* label) {
    ObjectRecord* point = Point(h, v);
    EXPECT_EQ(SetLabelText(point, label, false), kResultSuccess);
    return point;
  }
};

TEST_F(MarkedTexts, RatioAndAngleFromTheMarkedObjects) {
  ObjectRecord* a = Named(0, 0, "A");
  ObjectRecord* b = Named(40, 0, "B");
  ObjectRecord* c = Named(0, 30, "C");
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* ac = Build(SegmentThroughTwoPointsConstruction, {a, c});
  EXPECT_EQ(TextOf(MarkedObjectMarkup(4, nullptr)), "(null)");  // no ratio marked
  EXPECT_EQ(TextOf(MarkedObjectMarkup(3, nullptr)), "(null)");
  // Role 12 supplies the fraction's first operand and role 13 its second, so swapping them would
  // turn AB over AC into AC over AB.
  ASSERT_TRUE(SetMarkedRole(12, ab, false));
  ASSERT_TRUE(SetMarkedRole(13, ac, false));
  EXPECT_EQ(TextOf(MarkedObjectMarkup(4, nullptr)), "<SO2</<T2xAB><T2xAC>>>");
  // Roles 6, 7 and 8 are read in that order with the vertex in the middle: B, A and C give BAC.
  ASSERT_TRUE(SetMarkedRole(6, b, false));
  ASSERT_TRUE(SetMarkedRole(7, a, false));
  ASSERT_TRUE(SetMarkedRole(8, c, false));
  EXPECT_EQ(TextOf(MarkedObjectMarkup(3, nullptr)), "<H<!D0><T3xBAC>>");
  ASSERT_TRUE(SetMarkedRole(0, a, false));
  EXPECT_EQ(TextOf(MarkedObjectMarkup(7, nullptr)), "<TExAbout Center A>");
  EXPECT_EQ(TextOf(MarkedObjectMarkup(10, nullptr)), "(null)");
  EXPECT_EQ(TextOf(MarkedObjectMarkup(0, nullptr)), "(null)");
}

TEST_F(MarkedTexts, TheTypedExample) {
  // The typed text is the first of five labels in the example, so P1 counts on to P5.
  const MarkedTextRequest request{nullptr, "P1"};
  EXPECT_EQ(TextOf(MarkedObjectMarkup(9, &request)),
            "<H<SW2<T9xExample: >><H<T2xP1><T2x, ><T2xP2><T2x, ><T2xP3><T2x, ><T2xP4><T2x, ><T2xP5>><T3x...>>");
}

TEST_F(MarkedTexts, TheDialogCallbackFollowsTheText) {
  char text[256] = "Q";
  // The record points at the buffer, so the later strcpy changes what the callback reads without
  // touching the record.
  LabelSequenceRecord record{3, text, 2, 1};
  EXPECT_EQ(LabelSequenceDialogCallback(&record), 1);
  EXPECT_EQ(record.state, 3);
  EXPECT_EQ(LabelSequenceDialogCallback(&record), 0);  // unchanged
  std::strcpy(text, "   ");
  EXPECT_EQ(LabelSequenceDialogCallback(&record), 1);
  EXPECT_EQ(record.state, 2);  // a blank text disables OK
}

TEST_F(MarkedTexts, RelabellingFollowsTheSequenceAndTheAutomaticLabels) {
  ObjectRecord* p = Named(0, 0, "P");
  ObjectRecord* q = Named(10, 0, "Q");
  ObjectRecord* r = Named(20, 0, "R");
  for (ObjectRecord* each : {p, q, r}) SelectObject(each);
  ScriptedDialogs dialogs;
  LabelSequenceRecord seen{};
  // Copying the record before typing keeps the states the dialog opened with. The copy shares the
  // text pointer, not the characters, so the checks below read its numbers alone.
  dialogs.Answer(1, [&seen](LabelSequenceRecord* dialog) {
    seen = *dialog;
    std::strcpy(dialog->text, "A");
  });
  RelabelSelectedObjects();
  ASSERT_EQ(dialogs.Calls().size(), 1u);
  EXPECT_EQ(dialogs.Calls()[0].kind, kLabelSequenceDialog.number);
  EXPECT_EQ(seen.state, 3);
  EXPECT_EQ(seen.checkState, 3);  // the labels were not shown
  EXPECT_EQ(std::string(GetLabelText(p, 0, nullptr)), "A");
  EXPECT_EQ(std::string(GetLabelText(q, 0, nullptr)), "B");
  EXPECT_EQ(std::string(GetLabelText(r, 0, nullptr)), "C");
  EXPECT_TRUE(IsLabelShown(p) && IsLabelShown(q) && IsLabelShown(r));
  // The sequence followed the automatic letters, so they go on after it.
  char next[16];
  NextAutoLabel(page, 1, next, sizeof next);
  EXPECT_STREQ(next, "D");
}

TEST_F(MarkedTexts, ASequenceOffTheAlphabetLeavesTheAutomaticLabelsAlone) {
  ObjectRecord* p = Named(0, 0, "P");
  ObjectRecord* q = Named(10, 0, "Q");
  for (ObjectRecord* each : {p, q}) SelectObject(each);
  ScriptedDialogs dialogs;
  dialogs.Answer(1, [](LabelSequenceRecord* dialog) {
    // A lone "z" is continued with numbers, so two objects become z1 and z2.
    std::strcpy(dialog->text, "z");
    dialog->showLabels = 0;
  });
  RelabelSelectedObjects();
  EXPECT_EQ(std::string(GetLabelText(p, 0, nullptr)), "z1");
  EXPECT_EQ(std::string(GetLabelText(q, 0, nullptr)), "z2");
  EXPECT_FALSE(IsLabelShown(p));
  char next[16];
  NextAutoLabel(page, 1, next, sizeof next);
  // Neither the names P and Q nor z1 and z2 moved the automatic letters, which still start at A.
  EXPECT_STREQ(next, "A");
}

TEST_F(MarkedTexts, CancelLeavesTheLabels) {
  ObjectRecord* p = Named(0, 0, "P");
  SelectObject(p);
  ScriptedDialogs dialogs;
  // The answer 0 stands for Cancel: the "A" written into the record must be dropped.
  dialogs.Answer(0, [](LabelSequenceRecord* record) { std::strcpy(record->text, "A"); });
  RelabelSelectedObjects();
  EXPECT_EQ(std::string(GetLabelText(p, 0, nullptr)), "P");
  DeselectAll();
  RelabelSelectedObjects();  // nothing selected: no dialog
  EXPECT_EQ(dialogs.Calls().size(), 1u);
}

}  // namespace
