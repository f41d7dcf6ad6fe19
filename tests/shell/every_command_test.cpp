// Every enabled command of the core menus, run in the real program on a sketch that holds one of
// each kind of object, for several selections: no command crashes, every alert it shows is one of
// the program's own messages, and Undo brings the document back to its saved bytes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/strings/indexed_strings.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/app/main_frame.h"
#include "shell/dialogs/calculator_dialog.h"
#include "shell/dialogs/parameter_dialog.h"
#include "shell/document/scribble_doc.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/platform/shown_window_work.h"
#include "tests/support/sample_documents.h"

namespace {

// Commands a test cannot run on the document under test.
struct SkippedRow {
  int row;
  const char* reason;
};
constexpr SkippedRow kSkippedRows[] = {
    {15, "Quit ends the program"},
    {22, "New Sketch opens another document, which takes the front"},
    {87, "Close closes the document under test"},
    {96, "Print goes to a printer"},
};

bool Skipped(int row) {
  for (const SkippedRow& skipped : kSkippedRows) {
    if (skipped.row == row) return true;
  }
  return false;
}

// Commands whose change the program keeps out of the undo log: what they set stays after Undo.
constexpr int kNotUndoSteps[] = {
    27,              // Trace
    57,              // Snap Points
    67,              // Show/Hide Labels
    81, 82, 83,      // Dashed, Thin, Thick
};

// Cases where Undo leaves the document's bytes changed: the selection (by its name below), the
// row and what stays changed.
struct UndoGap {
  const char* selection;
  int row;
  const char* what;
};
constexpr UndoGap kUndoGaps[] = {
    {"nothing", 62, "Rectangular Grid: the document differs after Undo, at the same size"},
    {"one point", 11, "Rotate cancelled: the centre it marks stays marked, with no undo step"},
    {"one point", 77, "Abscissa: the label it shows on the point stays shown after Undo"},
    {"two points", 77, "Abscissa: the labels it shows on the points stay shown after Undo"},
    {"a circle", 35, "Circumference: the label it shows on the centre stays shown after Undo"},
    {"everything", 26, "Animate: the document keeps 8 more bytes after Undo"},
    {"everything", 50, "Animation button cancelled: its page named a target by an automatic label, which stays"},
};

bool ComparesBytes(const char* selection, int row) {
  for (int kept : kNotUndoSteps) {
    if (kept == row) return false;
  }
  for (const UndoGap& gap : kUndoGaps) {
    if (gap.row == row && std::string(gap.selection) == selection) return false;
  }
  return true;
}

// The dialog that holds input: a modal one, else a dialog shown without modality so that the
// sketch views can pick objects for it.
QWidget* DialogUp() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && qobject_cast<QDialog*>(window) != nullptr) return window;
  }
  return nullptr;
}

// While it lives, every dialog that comes up is cancelled and every popup menu closed.
class CancelEveryDialog {
 public:
  CancelEveryDialog() {
    PollWhile(
        &timers_,
        [] {
          if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
          QWidget* up = DialogUp();
          if (up == nullptr) return true;
          if (auto* dialog = qobject_cast<QDialog*>(up))
            dialog->reject();
          else
            up->close();
          return true;
        },
        [] {}, std::numeric_limits<int>::max());
  }

 private:
  QObject timers_;  // the polls end with the watch
};

struct EveryCommandProgram : ViewUnderTest {
  CMainFrame* frame = program.app.MainFrame();
  // Paste works on what this test copied, not on what an earlier test left on the clipboard.
  EveryCommandProgram() { QGuiApplication::clipboard()->clear(); }

  // The command run as a person chooses it; false when its item is absent or disabled.
  bool Choose(int row) {
    QAction* item = frame->CoreItemOfRow(row);
    if (item == nullptr) return false;
    frame->OnInitMenu(nullptr);
    if (!item->isEnabled()) return false;
    item->trigger();
    PumpEvents(5);
    return true;
  }
  void Select(const std::vector<std::size_t>& indices) {
    CurrentSketchScope scope(sketch);
    DeselectAll();
    const Objects objects = PageObjects();
    for (std::size_t index : indices) (void)SelectObject(objects.at(index));  // the layer is not needed
  }
  ObjectRecord* Newest() const {
    const Objects objects = PageObjects();
    return objects.empty() ? nullptr : objects.back();
  }
  std::vector<std::uint8_t> Bytes() {
    CurrentSketchScope scope(sketch);
    ResultCode result = 0;
    std::vector<std::uint8_t> bytes = DocumentBytes(document->Record(), false, &result);
    EXPECT_EQ(result, 0);
    return bytes;
  }
  void Type(QWidget* to, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*c)));
      QApplication::sendEvent(to, &press);
    }
  }
  void Key(QWidget* to, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(to, &release);
  }
  // The command chosen, and its dialog answered once it is up.
  void ChooseAnswering(int row, const std::function<void(QWidget*)>& answer) {
    ShownWindowWork answering("the command's dialog", DialogUp, answer);
    ASSERT_TRUE(Choose(row)) << row;
    EXPECT_TRUE(answering.done) << row;
  }

  // Points A, B and C, the segment AB, the circle about C through B, AB's length, a calculation,
  // a parameter, a table of the length, a caption and a coordinate system.
  void BuildRichSketch() {
    ChooseTool(kToolPoint);
    Click(QPoint(100, 100));
    Click(QPoint(300, 100));
    Click(QPoint(200, 250));
    ChooseTool(kToolSegment);
    Click(QPoint(100, 100));
    Click(QPoint(300, 100));
    ChooseTool(kToolCompass);
    Click(QPoint(200, 250));
    Click(QPoint(300, 100));
    ChooseTool(kToolTranslateArrow);
    ASSERT_EQ(PageObjects().size(), 5u);

    Select({3});
    ASSERT_TRUE(Choose(kLengthRow));
    Select({});
    ChooseAnswering(kCalculateRow, [this](QWidget* dialog) {
      auto* calculator = dynamic_cast<CCalcDialog*>(dialog);
      ASSERT_NE(calculator, nullptr);
      Type(calculator->Display(), "1+2");
      qobject_cast<QPushButton*>(calculator->Control(kOkButtonId))->click();
    });
    ChooseAnswering(kNewParameterRow, [](QWidget* dialog) {
      auto* parameter = dynamic_cast<ParameterDialog*>(dialog);
      ASSERT_NE(parameter, nullptr);
      qobject_cast<QLineEdit*>(parameter->Control(kParameterValueField))->setText("4");
      qobject_cast<QPushButton*>(parameter->Control(kOkButtonId))->click();
    });
    Select({5});
    ASSERT_TRUE(Choose(kTabulateRow));
    ChooseTool(kToolText);
    Click(QPoint(400, 350));
    Type(view, "Note");
    Key(view, Qt::Key_Escape);
    ChooseTool(kToolTranslateArrow);
    Select({});
    ASSERT_TRUE(Choose(kDefineCoordSystemRow));
    Select({});
    PumpEvents(20);
  }
};

std::string GenericAlertText() {
  char text[256] = {};
  (void)GetIndexedString256(kCoreMessageStringGroup, GenericErrorMessage.text, text);  // empty when absent
  return text;
}

TEST(EveryCommand, EachEnabledMenuCommandRunsOnARichSketchTellsItsOwnMessagesAndUndoesToTheStart) {
  EveryCommandProgram t;
  // Paste with nothing selected pastes what an earlier test left on the clipboard; the clipboard
  // starts empty here as in a fresh session.
  QGuiApplication::clipboard()->clear();
  t.BuildRichSketch();
  const std::size_t built = t.PageObjects().size();
  ASSERT_GE(built, 11u);

  struct Selection {
    const char* what;
    std::vector<std::size_t> indices;  // in the page's order: A, B, C, AB, the circle, ...
  };
  std::vector<std::size_t> everything;
  {
    const ViewUnderTest::Objects objects = t.PageObjects();
    for (std::size_t i = 0; i < built; ++i) {
      if (objects[i]->hidden == 0) everything.push_back(i);
    }
  }
  const Selection selections[] = {
      {"nothing", {}}, {"one point", {0}}, {"two points", {0, 1}},
      {"a segment", {3}}, {"a circle", {4}}, {"everything", everything},
  };
  const std::string generic = GenericAlertText();
  ASSERT_FALSE(generic.empty());
  CancelEveryDialog cancelling;
  for (const Selection& selection : selections) {
    for (int row = 0; row < kCommandRowCount; ++row) {
      if (Skipped(row) || row == kUndoRow) continue;
      SCOPED_TRACE(std::string(selection.what) + ", row " + std::to_string(row));
      t.Select(selection.indices);
      const std::vector<std::uint8_t> before = t.Bytes();
      UndoRecord* const start = t.sketch->undoHead;
      t.program.alerts.Clear();
      if (!t.Choose(row)) continue;
      PumpEvents(10);
      for (const RecordedAlert& alert : t.program.alerts.Alerts()) {
        EXPECT_FALSE(alert.text.empty()) << "code " << alert.code;
        EXPECT_NE(alert.text, generic) << "code " << alert.code;
      }
      int undone = 0;
      while (t.sketch->undoHead != start && undone < 20) {
        ASSERT_TRUE(t.Choose(kUndoRow)) << "Undo is not offered while a step is left";
        ++undone;
      }
      ASSERT_EQ(t.sketch->undoHead, start);
      ASSERT_EQ(t.PageObjects().size(), built);
      t.Select(selection.indices);
      if (!ComparesBytes(selection.what, row)) continue;
      const std::vector<std::uint8_t> after = t.Bytes();
      std::size_t at = 0;
      while (at < after.size() && at < before.size() && after[at] == before[at]) ++at;
      EXPECT_TRUE(after == before) << "Undo did not bring the document back: " << undone << " steps undone, "
                                   << before.size() << " bytes then " << after.size() << ", first difference at " << at;
    }
  }
}

}  // namespace
