// Picking objects for a dialog: the candidate under the mouse and its highlight, clicks handed to
// the dialog, refusals, the picked object shown with its label, and objects leaving the sketch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/graph/object_membership.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_draw_flags.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/object_picking.h"
#include "tests/support/sketch_harness.h"

namespace {

// A dialog that takes points only and writes down what it is told.
struct PointDialog {
  std::vector<std::string> events;
  std::vector<ObjectRecord*> objects;

  void Note(const char* what, ObjectRecord* object) {
    events.emplace_back(what);
    objects.push_back(object);
  }
  static bool Accept(ObjectRecord* object, PickAcceptReason reason, void* user) {
    auto* dialog = static_cast<PointDialog*>(user);
    static constexpr const char* kReasons[] = {"offered", "none", "ended"};
    dialog->Note(kReasons[reason], object);
    return object != nullptr && object->objectClass == kPointClass;
  }
  static void Picked(ObjectRecord* object, void* user) { static_cast<PointDialog*>(user)->Note("picked", object); }
  static void Refused(ObjectRecord* object, void* user) { static_cast<PointDialog*>(user)->Note("refused", object); }
  void Clear() {
    events.clear();
    objects.clear();
  }
};

bool Highlighted(const ObjectRecord* object) { return (object->drawFlags & kObjectHighlightBit) != 0; }

struct PickingSketch {
  SketchHarness view;
  ObjectRecord* a = view.Point(100, 100);
  ObjectRecord* b = view.Point(300, 100);
  ObjectRecord* ab = view.Build(SegmentThroughTwoPointsConstruction, {a, b});
  PointDialog dialog;

  PickingSketch() {
    EXPECT_EQ(a->objectClass, kPointClass);
    EXPECT_NE(ab->objectClass, kPointClass);
  }
  void Begin(bool withRefused = true) {
    BeginObjectPicking(PointDialog::Accept, PointDialog::Picked, withRefused ? PointDialog::Refused : nullptr,
                       &dialog);
  }
};

TEST(ObjectPicking, TheCandidateFollowsTheMouseWithItsHighlight) {
  PickingSketch s;
  s.Begin();
  EXPECT_TRUE(ObjectPickingActive());
  EXPECT_EQ(s.dialog.events, (std::vector<std::string>{"none"}));  // the dialog resets
  s.dialog.Clear();

  struct Step {
    const char* name;
    ShortPoint point;
    bool candidate;
    std::vector<std::string> told;
  };
  const Step steps[] = {
      {"onto a", {100, 100}, true, {"offered"}},
      {"still on a", {101, 100}, true, {"offered"}},
      {"into empty space", {100, 300}, false, {"none"}},
      {"empty space again", {100, 310}, false, {}},
      {"onto b", {300, 100}, true, {"offered"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    s.dialog.Clear();
    EXPECT_EQ(PickObjectAt(step.point), step.candidate);
    EXPECT_EQ(s.dialog.events, step.told);
  }
  EXPECT_EQ(PickCandidate(), s.b);
  EXPECT_TRUE(Highlighted(s.b));
  EXPECT_FALSE(Highlighted(s.a));

  s.dialog.Clear();
  ObjectRecord* picked = nullptr;
  EXPECT_TRUE(PickObjectClick({300, 100}, &picked));
  EXPECT_EQ(picked, s.b);
  EXPECT_EQ(s.dialog.events, (std::vector<std::string>{"offered", "picked"}));
  EXPECT_EQ(s.dialog.objects.back(), s.b);

  s.dialog.Clear();
  ClearPickCandidate();
  EXPECT_EQ(PickCandidate(), nullptr);
  EXPECT_FALSE(Highlighted(s.b));
  EXPECT_EQ(s.dialog.events, (std::vector<std::string>{"none"}));

  EXPECT_TRUE(PickObjectAt({100, 100}));
  s.dialog.Clear();
  EndObjectPicking();
  EXPECT_FALSE(ObjectPickingActive());
  EXPECT_FALSE(Highlighted(s.a));
  EXPECT_EQ(s.dialog.events, (std::vector<std::string>{"ended"}));
  // Nothing reaches the dialog once picking has ended.
  s.dialog.Clear();
  EXPECT_FALSE(PickObjectAt({100, 100}));
  EXPECT_FALSE(PickObjectClick({100, 100}, nullptr));
  EXPECT_TRUE(s.dialog.events.empty());
}

TEST(ObjectPicking, AClickWithoutACandidateReportsWhatWasRefused) {
  PickingSketch s;
  s.Begin();
  struct Case {
    const char* name;
    ShortPoint point;
    ObjectRecord* refused;
  };
  const Case cases[] = {
      {"on the segment, which the dialog refuses", {200, 100}, s.ab},
      {"on nothing at all", {200, 300}, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    s.dialog.Clear();
    ObjectRecord* picked = s.a;
    EXPECT_TRUE(PickObjectClick(k.point, &picked));
    EXPECT_EQ(picked, nullptr);
    ASSERT_FALSE(s.dialog.events.empty());
    EXPECT_EQ(s.dialog.events.back(), "refused");
    EXPECT_EQ(s.dialog.objects.back(), k.refused);
    EXPECT_FALSE(Highlighted(s.ab));
  }
  // Without a refused callback a click on nothing runs no callback.
  s.Begin(false);
  s.dialog.Clear();
  EXPECT_FALSE(PickObjectClick({200, 100}, nullptr));
  EXPECT_EQ(s.dialog.events, (std::vector<std::string>{"offered"}));
}

TEST(ObjectPicking, AHighlightPickingDidNotSetStays) {
  PickingSketch s;
  s.a->drawFlags |= kObjectHighlightBit;  // a tool's target, say
  s.Begin();
  EXPECT_TRUE(PickObjectAt({100, 100}));
  EXPECT_FALSE(PickObjectAt({100, 300}));
  EXPECT_TRUE(Highlighted(s.a));
  EXPECT_TRUE(PickObjectAt({100, 100}));
  EndObjectPicking();
  EXPECT_TRUE(Highlighted(s.a));
}

TEST(ObjectPicking, PickingStaysOnTheSketchItBeganIn) {
  PickingSketch s;
  s.Begin();
  ASSERT_TRUE(PickObjectAt({100, 100}));
  // Another sketch becomes current (its view reports the mouse): it counts as over nothing.
  PickingSketch other;
  s.dialog.Clear();
  EXPECT_FALSE(PickObjectAt({300, 100}));
  EXPECT_EQ(s.dialog.events, (std::vector<std::string>{"none"}));
  EXPECT_FALSE(Highlighted(s.a));
  EXPECT_FALSE(Highlighted(other.b));
}

TEST(ObjectPicking, ThePickedObjectIsShownLabelledAndHighlightedUntilReleased) {
  PickingSketch s;
  ASSERT_EQ(SetObjectLabelText(s.a, "P", 1), kResultSuccess);
  MutableObjectLabel(s.a)->level = kLabelTyped;
  SetObjectHidden(s.a, kHiddenByUser);
  const std::int32_t hiddenCount = s.view.sketch()->hiddenCount;

  SetPickedObject(s.a);
  EXPECT_EQ(PickedObject(), s.a);
  EXPECT_EQ(s.a->hidden, kShown);
  EXPECT_EQ(ObjectLabelShown(s.a), 1);
  EXPECT_TRUE(Highlighted(s.a));

  // A label of no level of its own is not shown for picking.
  SetPickedObject(s.b);
  EXPECT_EQ(s.a->hidden, kHiddenByUser);
  EXPECT_EQ(ObjectLabelShown(s.a), 0);
  EXPECT_FALSE(Highlighted(s.a));
  EXPECT_EQ(s.view.sketch()->hiddenCount, hiddenCount);
  EXPECT_EQ(ObjectLabelShown(s.b), 0);
  EXPECT_TRUE(Highlighted(s.b));

  SetPickedObject(nullptr);
  EXPECT_EQ(PickedObject(), nullptr);
  EXPECT_FALSE(Highlighted(s.b));
}

TEST(ObjectPicking, ThePickedCandidateKeepsItsHighlightWhenTheMouseLeavesIt) {
  // Both orders in which a dialog meets the same object as candidate and as picked one.
  for (bool pickFirst : {false, true}) {
    SCOPED_TRACE(pickFirst ? "picked, then under the mouse" : "under the mouse, then picked");
    PickingSketch s;
    s.Begin();
    if (pickFirst) SetPickedObject(s.a);
    ASSERT_TRUE(PickObjectAt({100, 100}));
    if (!pickFirst) SetPickedObject(s.a);
    EXPECT_FALSE(PickObjectAt({100, 300}));
    EXPECT_TRUE(Highlighted(s.a));
    // Released while it is the candidate again: the candidate's highlight stays until it leaves.
    ASSERT_TRUE(PickObjectAt({100, 100}));
    SetPickedObject(nullptr);
    EXPECT_TRUE(Highlighted(s.a));
    EXPECT_FALSE(PickObjectAt({100, 300}));
    EXPECT_FALSE(Highlighted(s.a));
    EndObjectPicking();
  }
}

TEST(ObjectPicking, AnObjectLeavingTheSketchIsForgotten) {
  PickingSketch s;
  SetObjectHidden(s.b, kHiddenByUser);
  SetPickedObject(s.b);
  s.Begin();
  ASSERT_TRUE(PickObjectAt({100, 100}));
  s.dialog.Clear();
  RemoveObjectFromSketch(s.ab);
  RemoveObjectFromSketch(s.a);
  EXPECT_EQ(PickCandidate(), nullptr);
  EXPECT_FALSE(Highlighted(s.a));
  EXPECT_EQ(s.dialog.events, (std::vector<std::string>{"none"}));
  const std::int32_t hiddenCount = s.view.sketch()->hiddenCount;
  RemoveObjectFromSketch(s.b);
  EXPECT_EQ(PickedObject(), nullptr);
  EXPECT_EQ(s.b->hidden, kHiddenByUser);  // as it was before it was picked, for an undo to bring back
  EXPECT_FALSE(Highlighted(s.b));
  EXPECT_EQ(s.view.sketch()->hiddenCount, hiddenCount);
  EXPECT_FALSE(PickObjectAt({300, 100}));
  EndObjectPicking();
  // Back in the sketch, as an undo would put them, for the sketch to free them.
  InsertObjectInSketch(s.a, kInsertAtEnd);
  InsertObjectInSketch(s.b, kInsertAtEnd);
  InsertObjectInSketch(s.ab, kInsertAtEnd);
}

}  // namespace
