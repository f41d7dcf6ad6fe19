// One long line of plain text pasted from the Edit menu into a caption being edited: the caption
// takes all of it and wraps it at its width, at once (a paste of tens of thousands of characters
// with no line break once took minutes, as the same bytes in lines did not).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <string>

#include "core/model/objects/object_categories.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/editor/text_editor.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/stack.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/app/main_frame.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/view_under_test.h"

namespace {

// How many lines the caption being edited shows: those of the stack below its style spans.
std::int32_t EditedLineCount(const ViewUnderTest& t) {
  const MarkupNode* node = t.sketch->editor->tree;
  while (node != nullptr && node->kind == kMarkupSpan) node = node->firstChild;
  if (node == nullptr || node->kind != kMarkupStack) return 1;
  std::int32_t lines = 0;
  for (const MarkupNode* line = node->firstChild; line != nullptr; line = line->next) ++lines;
  return lines;
}

std::string PlainText(const MarkupNode* markup) {
  const MarkupWriteOptions options{nullptr, nullptr, kMarkupWritePlainText};
  const std::int32_t count = MarkupSerialize(markup, nullptr, &options);
  if (count < 0) return "(refused)";
  std::string text(static_cast<std::size_t>(count), '\0');
  (void)MarkupSerialize(markup, text.data(), &options);
  return text;
}

// About 70 KB with no line break: words and spaces, as prose is, and one long word with no space
// at all, which the caption's width has to break inside.
TEST(CaptionLongPaste, OneLongLineFromTheEditMenuIsTakenWhole) {
  const auto prose = [] {
    std::string text;
    for (int word = 0; text.size() < 70000; ++word) text += "word" + std::to_string(word % 1000) + ' ';
    return text;
  };
  const struct {
    const char* what;
    std::string text;
    bool wraps;  // at the spaces, over many lines
  } cases[] = {{"words and spaces", prose(), true}, {"one word", std::string(70000, 'w'), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ViewUnderTest t;
    t.ChooseTool(kToolText);
    t.Click(QPoint(100, 100));
    for (const char letter : std::string("ab")) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(letter)));
      QApplication::sendEvent(t.view, &press);
    }
    PumpEvents(5);
    ASSERT_NE(t.sketch->editor, nullptr) << "the new caption is open for editing";
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(t.view, &left);
    PumpEvents(5);

    QGuiApplication::clipboard()->setText(QString::fromStdString(c.text));
    CMainFrame* frame = t.program.app.MainFrame();
    ASSERT_TRUE(ChooseFromMenuBar(frame, frame->CoreItemOfRow(kPasteRow)));
    PumpEvents(5);
    EXPECT_TRUE(t.program.alerts.Alerts().empty());
    ASSERT_NE(t.sketch->editor, nullptr) << "the caption stays open";
    EXPECT_EQ(PlainText(t.sketch->editor->tree), "a" + c.text + "b") << "the line at the caret, whole";
    if (c.wraps) {
      EXPECT_GT(EditedLineCount(t), 100) << "the words wrap at the caption's width";
    } else {
      EXPECT_EQ(EditedLineCount(t), 1) << "a word with no space stays on its line";
    }

    // Editing ends with a click elsewhere: the caption keeps the text.
    t.Click(QPoint(600, 450));
    PumpEvents(5);
    const ObjectRecord* caption = nullptr;
    for (const ObjectRecord* object : t.PageObjects()) {
      if (object->category == kCaptionCategory) caption = object;
    }
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(PlainText(TextData(caption)->markup), "a" + c.text + "b");
  }
}

}  // namespace
