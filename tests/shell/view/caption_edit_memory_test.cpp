// Editing a caption in the running program while memory runs out: typing, Backspace, Delete and
// a paste of plain text from the Edit menu each either do what they do, or tell the person there
// is not enough memory and leave the text as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <algorithm>
#include <functional>
#include <string>

#include "core/model/objects/object_categories.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/editor/text_editor.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/stack.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/view/fgt_view.h"
#include "shell/app/main_frame.h"
#include "tests/shell/menu_bar_driver.h"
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

// The text of the caption being edited: plain, or in the markup form with its breaks.
std::string Edited(const ViewUnderTest& t, std::uint16_t flags = kMarkupWritePlainText) {
  const TextEditorRecord* editor = t.sketch->editor;
  if (editor == nullptr || editor->tree == nullptr) return "(not editing)";
  const MarkupWriteOptions options{nullptr, nullptr, flags};
  const std::int32_t count = MarkupSerialize(editor->tree, nullptr, &options);
  if (count < 0) return "(refused)";
  std::string text(static_cast<std::size_t>(count), '\0');
  (void)MarkupSerialize(editor->tree, text.data(), &options);
  return text;
}

// A refused edit: told once, as out of memory, with the caption still open for editing.
void ExpectRefusalToldOnceWithTheCaptionOpen(const ViewUnderTest& t) {
  ASSERT_EQ(t.program.alerts.Alerts().size(), 1u) << "a refusal is told, once";
  EXPECT_EQ(t.program.alerts.Alerts()[0].text, kOutOfMemoryText);
  ASSERT_NE(t.sketch->editor, nullptr) << "the caption stays open";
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
      ASSERT_NO_FATAL_FAILURE(ExpectRefusalToldOnceWithTheCaptionOpen(t));
    }
    EXPECT_GT(refused, 0) << "the edit asked for memory";
  }
}

// The stack of lines at the top of the caption being edited (below its style spans), or null.
const StackNode* EditedLines(const ViewUnderTest& t) {
  const MarkupNode* node = t.sketch->editor != nullptr ? t.sketch->editor->tree : nullptr;
  while (node != nullptr && node->kind == kMarkupSpan) node = node->firstChild;
  return node != nullptr && node->kind == kMarkupStack ? MarkupPrivate<StackNode>(node) : nullptr;
}

// A new caption typed from the keyboard: "ab", a new line, then words enough to wrap over a few
// lines of the caption's width, then empty lines at the start until its table of breaks is full.
void TypeWrappedCaptionWithAFullTable(ViewUnderTest& t) {
  t.ChooseTool(kToolText);
  t.Click(QPoint(100, 100));
  for (const char letter : std::string("ab")) Key(t, 0, QString(QChar(letter)));
  Key(t, Qt::Key_Return);
  for (int word = 0; word < 40; ++word) {
    for (const char letter : std::string("word ")) Key(t, 0, QString(QChar(letter)));
  }
  const StackNode* lines = EditedLines(t);
  ASSERT_NE(lines, nullptr) << "the caption is a stack of lines";
  ASSERT_GT(lines->breakCount, 2) << "the words wrapped";
  for (int guard = 0; guard < 200 && lines->breakCount < lines->breakCapacity; ++guard) {
    Key(t, Qt::Key_Home);
    Key(t, Qt::Key_Return);
    lines = EditedLines(t);
    ASSERT_NE(lines, nullptr);
  }
  ASSERT_EQ(lines->breakCount, lines->breakCapacity) << "the table of breaks is full";
}

// Return in a wrapped caption below empty lines, each request failing alone in turn: the break
// is made where the caret is and the wrapped lines after it keep their own breaks (a word that
// wrapped stays on its line, its space put back where it was), or it is told and the text stays.
TEST(CaptionEditWithoutMemory, ReturnInAWrappedCaptionIsMadeAtTheCaretOrTold) {
  struct Case {
    const char* what;
    int rights;  // presses of Right from the start of the text before Return
  };
  const Case cases[] = {
      {"within the first line", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewUnderTest t;
    TypeWrappedCaptionWithAFullTable(t);
    if (::testing::Test::HasFatalFailure()) return;
    const std::string before = Edited(t);
    // The plain text ends a line with two characters, a position of the caret with one.
    const std::size_t first = before.find("ab");
    const std::size_t newLines = first / 2;
    std::string emptyLines;
    for (std::size_t line = 0; line < newLines; ++line) emptyLines += "\r\n";
    ASSERT_EQ(before.substr(0, first), emptyLines) << "only empty lines come before the first letters";
    const std::size_t caret = first + static_cast<std::size_t>(c.rights);
    Key(t, Qt::Key_Home);
    for (std::size_t right = 0; right < caret - newLines; ++right) Key(t, Qt::Key_Right);
    std::string expected = before;
    expected.insert(caret, "\r\n");
    // One request fails at a time, so that no later failure covers up one that went untold.
    int refused = 0;
    for (int request = 1;; ++request) {
      SCOPED_TRACE("request " + std::to_string(request) + " fails");
      t.program.alerts.Clear();
      bool metFailure = false;
      std::string after;
      {
        FailingAllocator allocator;
        allocator.FailOnlyRequest(request);
        Key(t, Qt::Key_Return);
        metFailure = allocator.Failures() + allocator.AbsorbedFailures() != 0;
        after = Edited(t);
      }
      PumpEvents(5);
      if (after == before) {
        ASSERT_TRUE(metFailure) << "Return did nothing without a failure";
        ++refused;
        ASSERT_NO_FATAL_FAILURE(ExpectRefusalToldOnceWithTheCaptionOpen(t));
        continue;
      }
      EXPECT_TRUE(t.program.alerts.Alerts().empty()) << "the break was made";
      ASSERT_EQ(after, expected) << "one new line at the caret, the rest as it was";
      if (!metFailure) break;  // every request Return makes was tried
      Key(t, Qt::Key_Backspace);
      ASSERT_EQ(Edited(t), before) << "Backspace joins the lines again";
    }
    EXPECT_GT(refused, 0) << "the break asked for memory";
  }
}

// The item of the Edit menu chosen from the menu bar as a person chooses it.
void ChooseFromEditMenu(ViewUnderTest& t, int row) {
  CMainFrame* frame = t.program.app.MainFrame();
  ASSERT_TRUE(ChooseFromMenuBar(frame, frame->CoreItemOfRow(row)));
  PumpEvents(5);
}

void ShiftRight(ViewUnderTest& t) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
  QApplication::sendEvent(t.view, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::ShiftModifier);
  QApplication::sendEvent(t.view, &release);
  PumpEvents(5);
}

// Two lines copied from a wrapped caption and pasted into one of its lines, with memory failing
// from each request on: the paste is made, the lines after it keeping their own breaks (a soft
// break stays soft, a hard one hard), or it is told once and the caption's text, breaks and all,
// is as it was. The caption's table of breaks is full, so that taking in the pasted lines needs
// room for their breaks. Every request from one on fails, or that one alone, so that the room for
// the breaks is refused while all else is had.
TEST(CaptionEditWithoutMemory, PastedLinesInAWrappedCaptionAreTakenInOrTold) {
  const struct {
    const char* what;
    bool onward;  // every request from the failing one on fails, or that one alone
  } cases[] = {{"from each request on", true}, {"each request alone", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ViewUnderTest t;
    TypeWrappedCaptionWithAFullTable(t);
    if (::testing::Test::HasFatalFailure()) return;
    // Home goes to the start of the text; each empty line before "ab" is one position.
    const std::size_t emptyLines = Edited(t).find("ab") / 2;
    const auto caretAfterA = [&] {
      Key(t, Qt::Key_Home);
      for (std::size_t right = 0; right <= emptyLines; ++right) Key(t, Qt::Key_Right);
    };
    // "b", the line's end and "wo" are copied from the Edit menu.
    caretAfterA();
    for (int step = 0; step < 4; ++step) ShiftRight(t);
    ChooseFromEditMenu(t, kCopyRow);
    const std::string copied = QGuiApplication::clipboard()->text().toStdString();
    ASSERT_EQ(copied, "b\r\nwo");
    // The caret after the "a": the copied lines go between it and the "b".
    Key(t, Qt::Key_Left);
    caretAfterA();
    const std::string before = Edited(t);
    const std::string markupBefore = Edited(t, 0);
    std::string expected = before;
    expected.insert(before.find("ab") + 1, copied);
    int refused = 0;
    for (int request = 1;; ++request) {
      SCOPED_TRACE("request " + std::to_string(request) + " fails");
      t.program.alerts.Clear();
      bool metFailure = false;
      std::string after;
      std::string markupAfter;
      {
        FailingAllocator allocator(FailingAllocator::Cushion::kFull);
        if (c.onward) {
          allocator.FailFromRequest(request);
        } else {
          allocator.FailOnlyRequest(request);
        }
        t.Command(kPasteRow);
        metFailure = allocator.Failures() + allocator.AbsorbedFailures() != 0;
        after = Edited(t);
        markupAfter = Edited(t, 0);
      }
      PumpEvents(5);
      if (after != before) {
        EXPECT_TRUE(t.program.alerts.Alerts().empty()) << "the paste was made";
        ASSERT_EQ(after, expected) << "the copied lines at the caret, every other break as it was";
        if (!metFailure) break;  // every request the paste makes was tried
        // The pasted lines taken out again from the keyboard.
        caretAfterA();
        for (int step = 0; step < 4; ++step) ShiftRight(t);
        Key(t, Qt::Key_Delete);
        ASSERT_EQ(Edited(t), before) << "Delete takes the pasted lines out";
        caretAfterA();
        continue;
      }
      ASSERT_TRUE(metFailure) << "the paste did nothing without a failure";
      ++refused;
      ASSERT_NO_FATAL_FAILURE(ExpectRefusalToldOnceWithTheCaptionOpen(t));
      ASSERT_EQ(markupAfter, markupBefore) << "the caption's lines and breaks are as they were";
    }
    // A request failing alone is taken up by the cushion: the paste is then made.
    if (c.onward) {
      EXPECT_GT(refused, 0) << "the paste asked for memory";
    }
  }
}

// A Backspace refused for memory may leave the run it was to shorten cut in two, which shows the
// same text; the caption keeps none of it: once editing ends its text is the one it would have
// had without the Backspace, to the byte, and the caption is normal.
TEST(CaptionEditWithoutMemory, ARefusedBackspaceLeavesTheCaptionItsTextToTheByte) {
  const auto typeAndEnd = [](ViewUnderTest& t, const std::function<void()>& beforeTheEnd) {
    t.ChooseTool(kToolText);
    t.Click(QPoint(100, 100));
    for (const char letter : std::string("abc")) Key(t, 0, QString(QChar(letter)));
    beforeTheEnd();
    t.Click(QPoint(500, 400));
    PumpEvents(5);
    for (ObjectRecord* object : t.PageObjects()) {
      if (object->category == kCaptionCategory) return object;
    }
    return static_cast<ObjectRecord*>(nullptr);
  };
  const auto stored = [](const ObjectRecord* caption, std::uint16_t flags = 0) {
    const MarkupWriteOptions options{nullptr, nullptr, flags};
    const MarkupNode* markup = TextData(caption)->markup;
    const std::int32_t count = MarkupSerialize(markup, nullptr, &options);
    std::string text(static_cast<std::size_t>(std::max(count, 0)), '\0');
    (void)MarkupSerialize(markup, text.data(), &options);
    return text;
  };
  std::string reference;
  {
    ViewUnderTest t;
    ObjectRecord* caption = typeAndEnd(t, [] {});
    ASSERT_NE(caption, nullptr);
    reference = stored(caption);
  }
  int refused = 0;
  int cut = 0;
  for (int request = 1;; ++request) {
    SCOPED_TRACE("request " + std::to_string(request) + " fails");
    ViewUnderTest t;
    bool made = false;
    bool metFailure = false;
    ObjectRecord* caption = typeAndEnd(t, [&] {
      const std::string before = Edited(t);
      const std::string markupBefore = Edited(t, 0);
      {
        FailingAllocator allocator(FailingAllocator::Cushion::kFull);
        allocator.FailFromRequest(request);
        Key(t, Qt::Key_Backspace);
        metFailure = allocator.Failures() + allocator.AbsorbedFailures() != 0;
      }
      made = Edited(t) != before;
      if (!made && Edited(t, 0) != markupBefore) ++cut;
    });
    ASSERT_NE(caption, nullptr);
    if (made) {
      EXPECT_EQ(stored(caption, kMarkupWritePlainText), "ab");
      break;
    }
    ASSERT_TRUE(metFailure);
    ++refused;
    EXPECT_EQ(stored(caption), reference) << "the caption's text as typed";
    EXPECT_EQ(TextData(caption)->markup->needsNormalize, 0);
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(cut, 0) << "some refusal left the run cut in the editor";
}

}  // namespace
