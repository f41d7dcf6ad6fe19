// Editing a caption in the running program while memory runs out: typing, Backspace, Delete and
// a paste of plain text from the Edit menu each either do what they do, or tell the person there
// is not enough memory and leave the text as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <functional>
#include <string>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/editor/text_editor.h"
#include "core/text/markup/markup_text.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/failing_allocator.h"

namespace {

constexpr const char* kOutOfMemoryText = "There's not enough memory available to complete that operation.";

void Key(ViewUnderTest& t, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(t.view, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(t.view, &release);
  PumpEvents(5);
}

// The plain text of the caption being edited.
std::string Edited(const ViewUnderTest& t) {
  const TextEditorRecord* editor = t.sketch->editor;
  if (editor == nullptr || editor->tree == nullptr) return "(not editing)";
  const MarkupWriteOptions options{nullptr, nullptr, kMarkupWritePlainText};
  const std::int32_t count = MarkupSerialize(editor->tree, nullptr, &options);
  if (count < 0) return "(refused)";
  std::string text(static_cast<std::size_t>(count), '\0');
  (void)MarkupSerialize(editor->tree, text.data(), &options);
  return text;
}

TEST(CaptionEditWithoutMemory, EachEditIsMadeOrToldAndTheTextStays) {
  struct Case {
    const char* what;
    std::function<void(ViewUnderTest&)> edit;
  };
  const Case cases[] = {
      {"typing a letter", [](ViewUnderTest& t) { Key(t, Qt::Key_X, "x"); }},
      {"Backspace", [](ViewUnderTest& t) { Key(t, Qt::Key_Backspace); }},
      {"Delete of a selected letter",
       [](ViewUnderTest& t) {
         Key(t, Qt::Key_Left);
         {
           QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
           QApplication::sendEvent(t.view, &press);
         }
         Key(t, Qt::Key_Delete);
       }},
      {"Paste of plain text",
       [](ViewUnderTest& t) {
         QGuiApplication::clipboard()->setText("pasted");
         t.Command(kPasteRow);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewUnderTest t;
    t.ChooseTool(kToolText);
    t.Click(QPoint(100, 100));
    for (const char letter : std::string("abc")) Key(t, 0, QString(QChar(letter)));
    ASSERT_NE(t.sketch->editor, nullptr) << "the new caption is open for editing";
    const std::string before = Edited(t);
    int refused = 0;
    for (int request = 1;; ++request) {
      SCOPED_TRACE("request " + std::to_string(request) + " fails");
      t.program.alerts.Clear();
      bool metFailure = false;
      std::string after;
      {
        FailingAllocator allocator(FailingAllocator::Cushion::kFull);
        allocator.FailFromRequest(request);
        c.edit(t);
        metFailure = allocator.Failures() + allocator.AbsorbedFailures() != 0;
        after = Edited(t);
      }
      PumpEvents(5);
      if (after != before) {
        EXPECT_TRUE(t.program.alerts.Alerts().empty()) << "the edit was made: " << after;
        break;
      }
      ASSERT_TRUE(metFailure) << "the edit did nothing without a failure";
      ++refused;
      ASSERT_EQ(t.program.alerts.Alerts().size(), 1u) << "a refusal is told, once";
      EXPECT_EQ(t.program.alerts.Alerts()[0].text, kOutOfMemoryText);
      ASSERT_NE(t.sketch->editor, nullptr) << "the caption stays open";
    }
    EXPECT_GT(refused, 0) << "the edit asked for memory";
  }
}

}  // namespace
