// The transform dialogs' driver over a real sketch: the image construction each choice of the
// settings asks for, the preview that goes again without a step, a warning about an undefined
// marked centre, and memory running out while the images are built.
#include <gtest/gtest.h>

#include <vector>

#include "core/model/graph/marks.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/transform_dialogs.h"
#include "core/tools/commands/transform_dialog_driver.h"
#include "tests/support/command_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/scripted_dialogs.h"

namespace {

// Walks the sketch's linked list afresh on each call, so the tests compare counts taken before and
// after a command and need not know how many objects a sketch starts with.
std::size_t ObjectCount() {
  std::size_t count = 0;
  for (ObjectRecord* o = CurrentSketch->firstObject; o != nullptr; o = o->next) ++count;
  return count;
}

TEST(TransformDialogDriver, TheSettingsAndMarksChooseTheImageConstruction) {
  CommandSketch sketch;
  ObjectRecord* p = sketch.Point(0, 0);
  ObjectRecord* q = sketch.Point(10, 0);
  ObjectRecord* r = sketch.Point(10, 10);
  ObjectRecord* angle = sketch.Build(MeasureAngleConstruction, {p, q, r});
  ObjectRecord* distance = sketch.Build(MeasureDistanceConstruction, {p, q});
  ASSERT_NE(angle, nullptr);
  ASSERT_NE(distance, nullptr);
  TransformDialogSettings settings{};
  InitTransformDialogDefaults(&settings);
  DialogValue* v = settings.values;
  // Writes every setting the rows vary on each call, so nothing carries over from the row before.
  // The angle flag goes to both the polar and the rotation setting, which lets one column serve
  // translations and rotations alike.
  const auto set = [v](int transform, std::int64_t form, int angleMarked, int first, int second, int ratio) {
    v[kTransformKind].value.integer = transform;
    v[kTranslateForm].value.integer = form;
    v[kPolarAngleMarked].value.integer = v[kRotationAngleMarked].value.integer = angleMarked;
    v[kFirstDistanceMarked].value.integer = first;
    v[kSecondDistanceMarked].value.integer = second;
    v[kRatioMarked].value.integer = ratio;
  };
  // Typed values first, then with the measurements marked, then the three-point angle.
  const struct {
    // Transform 0 translates, 1 rotates and 2 dilates; for a translation, form 0 is polar, 1
    // rectangular and 2 by vector. So {0, 1, 0, 1, 0, 0} is a rectangular translation with only
    // the first distance marked, which gives a measured x and a fixed y.
    int transform, form, angle, first, second, ratio;
    std::int32_t construction;
  } typed[] = {
      {0, 2, 0, 0, 0, 0, TranslateByVectorConstruction},
      {0, 1, 0, 0, 0, 0, TranslateFixedRectangularConstruction},
      {0, 1, 0, 1, 0, 0, TranslateMeasuredXFixedYConstruction},
      {0, 1, 0, 0, 1, 0, TranslateFixedXMeasuredYConstruction},
      {0, 1, 0, 1, 1, 0, TranslateMeasuredRectangularConstruction},
      {0, 0, 0, 0, 0, 0, TranslateFixedPolarConstruction},
      {0, 0, 0, 1, 0, 0, TranslateMeasuredDistanceFixedAngleConstruction},
      {1, 0, 0, 0, 0, 0, RotateByFixedAngleConstruction},
      {2, 0, 0, 0, 0, 0, DilateByFixedFactorConstruction},
  };
  for (const auto& row : typed) {
    set(row.transform, row.form, row.angle, row.first, row.second, row.ratio);
    EXPECT_EQ(TransformConstructionFor(&settings), row.construction) << row.construction;
  }
  // The angle flag only says that a marked angle is wanted; what is marked decides which
  // construction that means. With the measurement in role 9 a rotation uses the measured angle,
  // while the same settings further down, with three points marked, use the marked angle.
  ASSERT_TRUE(SetMarkedRole(9, angle, false));
  const struct {
    int transform, form, angle, first;
    std::int32_t construction;
  } measured[] = {
      {0, 0, 1, 1, TranslateMeasuredPolarConstruction},
      {0, 0, 1, 0, TranslateFixedDistanceMeasuredAngleConstruction},
      {1, 0, 1, 0, RotateByMeasuredAngleConstruction},
  };
  for (const auto& row : measured) {
    set(row.transform, row.form, row.angle, row.first, 0, 0);
    EXPECT_EQ(TransformConstructionFor(&settings), row.construction) << row.construction;
  }
  // The measurement has to go before the points are marked, so that the answers below can come
  // only from the three points.
  UnmarkRole(9);
  ASSERT_TRUE(SetMarkedRole(6, p, false) && SetMarkedRole(7, q, false) && SetMarkedRole(8, r, false));
  set(0, 0, 1, 1, 0, 0);
  EXPECT_EQ(TransformConstructionFor(&settings), TranslateMeasuredDistanceMarkedAngleConstruction);
  set(1, 0, 1, 0, 0, 0);
  EXPECT_EQ(TransformConstructionFor(&settings), RotateByMarkedAngleConstruction);
  set(2, 0, 0, 0, 0, 1);
  EXPECT_EQ(TransformConstructionFor(&settings), DilateByThreePointRatioConstruction);
}

TEST(TransformDialogDriver, AnUndefinedMarkedCentreIsAskedAboutAndNoBuildsNothing) {
  CommandSketch sketch;
  ObjectRecord* centre = sketch.Point(0, 0);
  ASSERT_TRUE(SetMarkedRole(0, centre, false));
  ObjectRecord* moved = sketch.Point(50, 50);
  sketch.Select({moved});
  const std::size_t before = ObjectCount();
  // No comes first because it adds nothing: the count is still the starting one when Yes runs, so
  // both rounds can be checked against the same number.
  for (const std::int32_t press : {kAlertButtonNo, kAlertButtonYes}) {
    RecordingAlerts alerts;
    alerts.Press(press);
    ScriptedDialogs dialogs;
    // While the dialog is up the centre stops existing, as one on a vanished intersection does.
    dialogs.Answer(1, [centre](TransformDialogSettings*) { centre->defined = 0; });
    ASSERT_EQ(RunTransformDialog(kRotateDialog, 1), kResultSuccess);
    // Defined again before the next round, which must also open its dialog with an existing centre
    // and lose it only while the dialog is up.
    centre->defined = 1;
    ASSERT_EQ(alerts.Calls().size(), 1u);
    EXPECT_EQ(alerts.Calls()[0].caption, "Center Doesn't Exist");
    // One point is selected, so going ahead adds exactly one image.
    EXPECT_EQ(ObjectCount(), press == kAlertButtonNo ? before : before + 1);
  }
}

TEST(TransformDialogDriver, ATypedValueThatMakesNoImageReturnsToTheDialogWithWhatWasTyped) {
  struct TypedRefusal {
    const char* what;
    std::int32_t transformation;  // 1 rotate, 2 dilate
    // An index into the settings' values; the first answer writes wrong there and the second
    // writes right.
    int value;                    // the value typed wrong, then right
    double wrong;
    double right;
    const char* caption;
  };
  const TypedRefusal cases[] = {
      {"a ratio over zero", 2, kRatioDenominator, 0, 2, "Cannot Dilate"},
      {"a zero ratio", 2, kRatioNumerator, 0, 3, "Cannot Dilate"},
      {"a zero angle", 1, kRotationAngle, 0, 30, "Cannot Rotate"},
  };
  for (const TypedRefusal& test : cases) {
    SCOPED_TRACE(test.what);
    CommandSketch sketch;
    ObjectRecord* centre = sketch.Point(0, 0);
    ASSERT_TRUE(SetMarkedRole(0, centre, false));
    sketch.Select({sketch.Point(50, 50)});
    const std::size_t before = ObjectCount();
    RecordingAlerts alerts;
    ScriptedDialogs dialogs;
    // The second value shows that the whole record survives the refusal, not just the refused
    // entry. For the ratio cases it is the other half of the ratio; the rotation case borrows the
    // numerator merely to have something to compare.
    const int other = test.value == kRatioNumerator ? kRatioDenominator : kRatioNumerator;
    dialogs.Answer(1, [&test, other](TransformDialogSettings* record) {
      auto* values = record->values;
      values[test.value].value.real = test.wrong;
      // With 5 here the first case types 5/0 and then 5/2, and the second types 0/5 and then 3/5,
      // so correcting the one wrong value is enough to make the ratio usable.
      values[other].value.real = 5;
    });
    // Filled by the second answer before it types the correction, so it holds what the reopened
    // dialog showed. It is captured by reference and has to live until the dialog has run.
    std::vector<double> seen;
    dialogs.Answer(1, [&test, &seen, other](TransformDialogSettings* record) {
      auto* values = record->values;
      seen = {values[test.value].value.real, values[other].value.real};
      values[test.value].value.real = test.right;
    });
    ASSERT_EQ(RunTransformDialog(test.transformation == 1 ? kRotateDialog : kDilateDialog, test.transformation),
              kResultSuccess);
    ASSERT_EQ(dialogs.Calls().size(), 2u) << "the dialog came back";
    ASSERT_EQ(alerts.Calls().size(), 1u);
    EXPECT_EQ(alerts.Calls()[0].caption, test.caption);
    EXPECT_EQ(seen, (std::vector<double>{test.wrong, 5})) << "what was typed is kept";
    EXPECT_EQ(ObjectCount(), before + 1) << "the image of the second answer";
  }
}

TEST(TransformDialogDriver, MemoryRunningOutWhileBuildingLeavesNoImage) {
  CommandSketch sketch;
  ObjectRecord* centre = sketch.Point(0, 0);
  ASSERT_TRUE(SetMarkedRole(0, centre, false));
  std::vector<ObjectRecord*> points;
  for (int i = 0; i < 5; ++i) points.push_back(sketch.Point(10.0 * i, 20));
  sketch.Select({points[0], points[1], points[2], points[3], points[4]});
  const std::size_t before = ObjectCount();
  // Kept as a pointer to the newest step: a step left behind by a failed build would change the
  // head even if the object count came out right.
  const UndoRecord* undo = CurrentSketch->undoHead;
  TransformRequest request{};
  // Built once, outside the failing allocator, so that the failures counted below fall in the
  // construction alone. Every attempt reuses this request, so a failed build must also leave it
  // fit for the next.
  ASSERT_TRUE(BuildTransformRequest(&CurrentSketch->transformSettings, &request, false));
  // Fail each allocation of the build in turn: either every image is made, or none.
  for (int failing = 1; failing < 40; ++failing) {
    SCOPED_TRACE(failing);
    ObjectRecord* last = nullptr;
    {
      // Scoped to the build alone, so that the checks after it run with ordinary memory.
      FailingAllocator allocator;
      allocator.FailOnlyRequest(failing);
      last = ConstructTransformImages(&request);
    }
    if (last != nullptr) break;
    EXPECT_EQ(ObjectCount(), before);
    EXPECT_EQ(CurrentSketch->undoHead, undo);
  }
}

}  // namespace
