// Labels set by a person while memory runs out, in the running program: the text tool's click
// that shows a label and Label on several objects each say there is not enough memory, once; an
// object that could not take its label keeps the one it had (its text, its level and whether it
// shows), so that nothing is left half-labelled. A new point whose automatic label memory cannot
// show is kept with its label hidden, and the person is told once the click is over.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/dialogs/label_multiple_dialog.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

constexpr ResultCode kOutOfMemory = 100;
constexpr const char* kOutOfMemoryText = "There's not enough memory available to complete that operation.";

const QPoint kA(100, 100);
const QPoint kB(200, 100);

struct LabelState {
  std::string text;
  std::int32_t level;
  bool shown;
  bool operator==(const LabelState&) const = default;
};

std::vector<LabelState> LabelsOf(ViewUnderTest& t) {
  CurrentSketchScope scope(t.sketch);
  std::vector<LabelState> labels;
  for (ObjectRecord* object : t.PageObjects()) {
    labels.push_back({ObjectLabelText(object), ObjectLabel(object)->level, ObjectLabelShown(object) != 0});
  }
  return labels;
}

void PrintTo(const LabelState& label, std::ostream* out) {
  *out << '"' << label.text << "\" level " << label.level << (label.shown ? " shown" : " hidden");
}

TEST(LabelsWithoutMemory, EachWayOfLabellingSaysSoOnceAndKeepsTheOldLabels) {
  struct Case {
    const char* what;
    // Sets up what the person does before memory runs out, then does it; the allocator is made to
    // fail (every request from then on) at the moment the label would change.
    std::function<void(ViewUnderTest&, std::unique_ptr<FailingAllocator>&)> act;
    // The labels asked for: an object that met no failure has its label, one that did keeps
    // its old one whole. None: every object keeps its old label.
    std::vector<LabelState> asked;
  };
  const auto failNow = [](std::unique_ptr<FailingAllocator>& allocator) {
    // The cushion is there, as it is when a press or a command may run; every request fails, so
    // that the cushion gives way and the failure reaches the label.
    allocator = std::make_unique<FailingAllocator>(FailingAllocator::Cushion::kFull);
    allocator->FailFromRequest(1);
  };
  const Case cases[] = {
      {"a click of the text tool on a point",
       [failNow](ViewUnderTest& t, std::unique_ptr<FailingAllocator>& allocator) {
         t.ChooseTool(kToolText);
         failNow(allocator);
         t.Click(kA);
         PumpEvents(5);
       },
       {}},
      {"Label on both points",
       [failNow](ViewUnderTest& t, std::unique_ptr<FailingAllocator>& allocator) {
         t.Click(QPoint(5, 5));
         t.Click(kA, Qt::ShiftModifier);
         t.Click(kB, Qt::ShiftModifier);
         ShownWindowWork::Detached("the Label dialog", ActiveModal<LabelMultipleDialog>,
                                   [&allocator, failNow](LabelMultipleDialog* dialog) {
                                     qobject_cast<QLineEdit*>(dialog->Control(kLabelFirstField))->setText("Q7");
                                     failNow(allocator);
                                     qobject_cast<QPushButton*>(dialog->Control(kOkButtonId))->click();
                                   });
         t.Command(kLabelRow);
         PumpEvents(5);
       },
       {{"Q7", kLabelTyped, true}, {"Q8", kLabelTyped, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewUnderTest t;
    t.ChooseTool(kToolPoint);
    t.Click(kA);
    t.Click(kB);
    t.ChooseTool(kToolTranslateArrow);
    ASSERT_EQ(t.PageObjects().size(), 2u);
    const std::vector<LabelState> before = LabelsOf(t);
    t.program.alerts.Clear();
    std::unique_ptr<FailingAllocator> allocator;
    c.act(t, allocator);
    ASSERT_NE(allocator, nullptr) << "memory was made to fail";
    const bool failed = allocator->Failures() + allocator->AbsorbedFailures() != 0;
    allocator.reset();
    PumpEvents(5);
    EXPECT_TRUE(failed) << "the label asked for memory";
    const std::vector<LabelState> after = LabelsOf(t);
    ASSERT_EQ(after.size(), before.size());
    int kept = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (after[i] == before[i]) {
        ++kept;
      } else {
        ASSERT_FALSE(c.asked.empty()) << "object " << i << " keeps its label";
        EXPECT_EQ(after[i], c.asked[i]) << "object " << i << " has the label asked for, whole";
      }
    }
    EXPECT_GT(kept, 0) << "the object that met the failure keeps its label";
    std::string told;
    for (const RecordedAlert& alert : t.program.alerts.Alerts()) told += std::to_string(alert.code) + " " + alert.text + "\n";
    ASSERT_EQ(t.program.alerts.Alerts().size(), 1u) << "told once:\n" << told;
    EXPECT_EQ(t.program.alerts.Alerts()[0].code, kOutOfMemory);
    EXPECT_EQ(t.program.alerts.Alerts()[0].text, kOutOfMemoryText);
  }
}

// A click of the Point tool in a sketch that labels new points, with memory failing from each
// request on in turn: the point is not made and the person is told, or it is made (one step) with
// its label shown, or, when only its label found no memory, kept with its label hidden and the
// person told once, after the click.
TEST(LabelsWithoutMemory, ANewPointWhoseLabelCannotBeShownIsKeptWithItsLabelHiddenAndTold) {
  // The points made, without the tool's hover point.
  const auto made = [](const ViewUnderTest& t) {
    ViewUnderTest::Objects objects;
    for (ObjectRecord* object : t.PageObjects()) {
      if (object->toolPreview == 0) objects.push_back(object);
    }
    return objects;
  };
  ViewUnderTest t;
  t.sketch->preferences.autoLabelPoints = 1;
  t.ChooseTool(kToolPoint);
  int hiddenAndTold = 0;
  for (int request = 1; request < 200; ++request) {
    SCOPED_TRACE("request " + std::to_string(request) + " fails");
    // Each click on empty space of its own, away from the points a step kept.
    const QPoint at(40 + 20 * (request % 30), 40 + 20 * (request / 30));
    UndoRecord* const head = t.sketch->undoHead;
    const std::size_t count = made(t).size();
    t.program.alerts.Clear();
    bool metFailure = false;
    {
      FailingAllocator allocator(FailingAllocator::Cushion::kFull);
      allocator.FailFromRequest(request);
      t.Click(at);
      PumpEvents(20);
      metFailure = allocator.Failures() + allocator.AbsorbedFailures() != 0;
    }
    PumpEvents(20);
    const std::vector<RecordedAlert> alerts = t.program.alerts.Alerts();
    if (t.sketch->undoHead == head) {
      EXPECT_EQ(made(t).size(), count) << "no step, no point";
      EXPECT_EQ(alerts.size(), 1u) << "a point not made is told";
      continue;
    }
    ASSERT_EQ(made(t).size(), count + 1);
    if (ObjectLabelShown(made(t).back()) != 0) {
      EXPECT_TRUE(alerts.empty());
      if (!metFailure) break;  // every request the click makes was tried
      continue;
    }
    ++hiddenAndTold;
    ASSERT_EQ(alerts.size(), 1u) << "a label not shown is told, once";
    EXPECT_EQ(alerts[0].code, kOutOfMemory);
    EXPECT_EQ(alerts[0].text, kOutOfMemoryText);
  }
  EXPECT_GT(hiddenAndTold, 0) << "some request was the label's own";
}

}  // namespace
