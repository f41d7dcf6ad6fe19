// Labels set by a person while memory runs out, in the running program: the text tool's click
// that shows a label, Label on several objects, the Properties sheet's label page and Label on
// one object each say there is not enough memory, once; an object that could not take its label
// keeps the one it had (its text, its level and whether it shows), so that nothing is left
// half-labelled. A new point whose automatic label memory cannot show is kept with its label
// hidden, and the person is told once the click is over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <memory>
#include <optional>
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
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/label_multiple_dialog.h"
#include "shell/dialogs/properties_sheet.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

constexpr ResultCode kOutOfMemory = 100;
constexpr const char* kOutOfMemoryText = "There's not enough memory available to complete that operation.";

const QPoint kA(100, 100);
const QPoint kB(200, 100);
constexpr int kLabelPageField = 1064;

struct LabelState {
  std::string text;
  std::int32_t level;
  bool shown;
  bool operator==(const LabelState&) const = default;
};

// A hidden label the program names itself is the same label whether or not its name has been
// worked out yet (a sheet or a tool works it out when it looks): it stands as the name alone.
constexpr const char* kOwnName = "its own name";

std::vector<LabelState> LabelsOf(ViewUnderTest& t) {
  CurrentSketchScope scope(t.sketch);
  std::vector<LabelState> labels;
  for (ObjectRecord* object : t.PageObjects()) {
    const LabelRecord* label = ObjectLabel(object);
    const bool shown = ObjectLabelShown(object) != 0;
    if (!shown && label->level < kLabelTyped) {
      labels.push_back({kOwnName, 0, false});
    } else {
      labels.push_back({ObjectLabelText(object), label->level, shown});
    }
  }
  return labels;
}

void PrintTo(const LabelState& label, std::ostream* out) {
  *out << '"' << label.text << "\" level " << label.level << (label.shown ? " shown" : " hidden");
}

// Types into the control with the keyboard as a person does, one key at a time after erasing
// what it held, so that each key is a change the control reports.
void TypeInto(QWidget* control, const QString& text) {
  ASSERT_NE(control, nullptr);
  control->setFocus();
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
  QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(control, &erase);
  for (const QChar c : text) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(control, &key);
  }
}

// The Properties sheet's label page, with its keyboard in the label field.
QWidget* LabelPageField(CPropDlg* sheet) {
  auto* tabs = sheet->findChild<QTabWidget*>();
  if (tabs == nullptr) return nullptr;
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->tabText(i) == "Label") tabs->setCurrentIndex(i);
  }
  return FindDialogControl(tabs->currentWidget(), kLabelPageField);
}

// Only the point at a, chosen as a person chooses it with the arrow.
void SelectOnlyThePointAt(ViewUnderTest& t, QPoint a) {
  t.Click(QPoint(5, 5));
  t.Click(a);
}

// Each way a person labels, with the core's allocator failing every request from the first on as
// the label would change, then from the second and so on, until the labelling meets no failure:
// each refusal is told once, with the out-of-memory message; an object that met the failure keeps
// its old label whole, one that did not has the label asked for; the change is kept as a step
// exactly when it changed anything, and Undo of that step gives back the labels of before.
TEST(LabelsWithoutMemory, EachWayOfLabellingSaysSoOnceAndKeepsTheOldLabels) {
  using Fail = std::function<void()>;
  struct Case {
    const char* what;
    // Sets up what the person does before memory runs out, then does it; failNow makes the
    // allocator fail (every request from the chosen one on) at the moment the label would change.
    std::function<void(ViewUnderTest&, const Fail&)> act;
    // The labels asked for: an object that met no failure has its label, one that did keeps
    // its old one whole.
    std::vector<LabelState> asked;
    // Whether the labelling is kept as a step that Undo takes back (the sheet's are).
    bool step;
  };
  const Case cases[] = {
      {"a click of the text tool on a point",
       [](ViewUnderTest& t, const Fail& failNow) {
         t.ChooseTool(kToolText);
         failNow();
         t.Click(kA);
         PumpEvents(5);
       },
       {{"A", kLabelFromAlphabet, true}, {kOwnName, 0, false}},
       false},
      {"Label on both points",
       [](ViewUnderTest& t, const Fail& failNow) {
         t.Click(QPoint(5, 5));
         t.Click(kA, Qt::ShiftModifier);
         t.Click(kB, Qt::ShiftModifier);
         ShownWindowWork::Detached("the Label dialog", ActiveModal<LabelMultipleDialog>,
                                   [failNow](LabelMultipleDialog* dialog) {
                                     qobject_cast<QLineEdit*>(dialog->Control(kLabelFirstField))->setText("Q7");
                                     failNow();
                                     qobject_cast<QPushButton*>(dialog->Control(kOkButtonId))->click();
                                   });
         t.Command(kLabelRow);
         PumpEvents(5);
       },
       {{"Q7", kLabelTyped, true}, {"Q8", kLabelTyped, true}},
       false},
      // The label typed on the sheet's label page applies at once, then OK keeps it as a step.
      {"the Properties sheet's label page",
       [](ViewUnderTest& t, const Fail& failNow) {
         SelectOnlyThePointAt(t, kA);
         ShownWindowWork sheet("the Properties sheet", VisibleWindow<CPropDlg>, [failNow](CPropDlg* shown) {
           QWidget* field = LabelPageField(shown);
           failNow();
           TypeInto(field, "Q");
           if (shown->isVisible()) shown->accept();
         });
         t.Command(kPropertiesRow);
         PumpEvents(5);
         EXPECT_TRUE(sheet.done);
       },
       {{"Q", kLabelTyped, false}, {kOwnName, 0, false}},
       true},
      // Label... on one object shows its label and opens the sheet on the label page, the
      // keyboard in the label; Enter ends it with OK. Memory fails from the choice of the command
      // on, so the sheet may not come at all.
      {"Label on one point",
       [](ViewUnderTest& t, const Fail& failNow) {
         SelectOnlyThePointAt(t, kA);
         ShownWindowWork sheet(
             "the Properties sheet", VisibleWindow<CPropDlg>,
             [](CPropDlg* shown) {
               TypeInto(shown->focusWidget(), "Q");
               QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
               if (shown->focusWidget() != nullptr) QApplication::sendEvent(shown->focusWidget(), &enter);
               if (shown->isVisible()) shown->accept();
             },
             WindowExpected::kMayStayAway);
         failNow();
         t.Command(kLabelRow);
         PumpEvents(5);
       },
       {{"Q", kLabelTyped, true}, {kOwnName, 0, false}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int refusals = 0;
    for (int request = 1;; ++request) {
      SCOPED_TRACE("request " + std::to_string(request) + " fails");
      ViewUnderTest t;
      t.ChooseTool(kToolPoint);
      t.Click(kA);
      t.Click(kB);
      t.ChooseTool(kToolTranslateArrow);
      ASSERT_EQ(t.PageObjects().size(), 2u);
      const std::vector<LabelState> before = LabelsOf(t);
      UndoRecord* const head = t.sketch->undoHead;
      t.program.alerts.Clear();
      std::optional<FailingAllocator> allocator;
      c.act(t, [&allocator, request] {
        // The cushion is there, as it is when a press or a command may run; every request
        // from the chosen one on fails, so that the cushion gives way and the failure reaches
        // the label.
        allocator.emplace(FailingAllocator::Cushion::kFull);
        allocator->FailFromRequest(request);
      });
      ASSERT_TRUE(allocator.has_value()) << "memory was made to fail";
      const bool metFailure = allocator->Failures() + allocator->AbsorbedFailures() != 0;
      allocator.reset();
      PumpEvents(5);
      const std::vector<LabelState> after = LabelsOf(t);
      ASSERT_EQ(after.size(), before.size());
      std::string told;
      for (const RecordedAlert& alert : t.program.alerts.Alerts()) told += std::to_string(alert.code) + " " + alert.text + "\n";
      if (!metFailure) {
        EXPECT_EQ(after, c.asked) << "met no failure: every object has the label asked for";
        EXPECT_TRUE(t.program.alerts.Alerts().empty()) << told;
        EXPECT_EQ(t.sketch->undoHead != head, c.step) << "the labelling is a step where it is one";
        if (c.step && t.sketch->undoHead != head) {
          t.Command(kUndoRow);
          PumpEvents(5);
          EXPECT_EQ(LabelsOf(t), before) << "Undo gives back the labels of before";
        }
        break;
      }
      int kept = 0;
      for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] == before[i]) {
          ++kept;
        } else {
          EXPECT_EQ(after[i], c.asked[i]) << "object " << i << " has the label asked for, whole";
        }
      }
      if (t.program.alerts.Alerts().empty()) {
        // The failure was taken by the cushion or met by something that could do without.
        EXPECT_EQ(after, c.asked) << "not told: every object has the label asked for";
      } else {
        ++refusals;
        ASSERT_EQ(t.program.alerts.Alerts().size(), 1u) << "told once:\n" << told;
        EXPECT_EQ(t.program.alerts.Alerts()[0].code, kOutOfMemory);
        EXPECT_EQ(t.program.alerts.Alerts()[0].text, kOutOfMemoryText);
        EXPECT_GT(kept, 0) << "the object that met the failure keeps its label";
      }
      if (!c.step) {
        EXPECT_EQ(t.sketch->undoHead, head) << "no step is kept";
      } else if (t.sketch->undoHead == head) {
        EXPECT_EQ(after, before) << "no step, no change";
      } else {
        t.Command(kUndoRow);
        PumpEvents(5);
        EXPECT_EQ(t.sketch->undoHead, head) << "Undo takes back the one step";
        EXPECT_EQ(LabelsOf(t), before) << "Undo gives back the labels of before";
      }
      if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(refusals, 0) << "the labelling asked for memory";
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
    const bool metFailure = MeetsFailureFrom(request, [&] {
      t.Click(at);
      PumpEvents(20);
    });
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
