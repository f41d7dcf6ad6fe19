// A caption longer than a document's text record counts, made as a person makes one: plain text
// pasted from the menu bar. Save As and Copy of it are refused in words that say the text is too
// long, nothing is written, and the caption and the clipboard stay as they were.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <string>

#include "core/foundation/result_code.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "shell/app/shell_rows.h"
#include "shell/document/scribble_doc.h"
#include "tests/shell/view_under_test.h"

namespace {

constexpr const char* kCopyRefusal = "A text in this sketch is longer than a document can hold. Shorten the text and try again.";
constexpr const char* kSaveRefusal = "Failed to save document.\nOne of its texts is longer than a document file can hold.";

std::size_t ObjectCount(const SketchRecord* sketch) {
  std::size_t count = 0;
  for (const ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) ++count;
  return count;
}

TEST(LongTextInTheProgram, ACaptionLongerThanADocumentCountsIsRefusedBySaveAndCopyInWords) {
  ViewUnderTest t;
  std::string words;
  // Lines of a paragraph, as text copied from elsewhere comes.
  while (words.size() < 70000) words += "seventy kilobytes of words, a line of them at a time\n";
  QGuiApplication::clipboard()->setText(QString::fromStdString(words));
  t.Command(kPasteRow);
  PumpEvents(5);
  ASSERT_NE(t.sketch->editor, nullptr) << "the pasted text is a caption open for editing";
  t.Click(QPoint(400, 400));  // a click elsewhere finishes it
  PumpEvents(5);
  ASSERT_EQ(t.sketch->editor, nullptr);
  ASSERT_EQ(ObjectCount(t.sketch), 1u);
  t.Command(kSelectAllRow);
  ASSERT_EQ(t.Selection().size(), 1u);

  // Copy: the clipboard keeps what it held.
  QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
  t.program.alerts.Clear();
  t.Command(kCopyRow);
  PumpEvents(5);
  ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(t.program.alerts.Alerts()[0].text, kCopyRefusal);
  EXPECT_EQ(t.program.alerts.Alerts()[0].code, kStoredTextTooLong);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("held before"));

  // Save As: no file, not even a temporary one, and the document keeps its name and its caption.
  const QDir folder(QString::fromStdString(t.program.folder.PathOf("")));
  const QStringList before = folder.entryList(QDir::Files);
  const QString path = QString::fromStdString(t.program.folder.PathOf("long caption.fgt"));
  t.program.saveNames.push_back(path);
  t.program.alerts.Clear();
  EXPECT_TRUE(RunShellRow(kShellSaveAsRow));
  PumpEvents(5);
  ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
  const RecordedAlert& refusal = t.program.alerts.Alerts()[0];
  EXPECT_EQ(refusal.text.rfind(kSaveRefusal, 0), 0u) << refusal.text;
  EXPECT_EQ(refusal.code, kStoredTextTooLong);
  EXPECT_EQ(folder.entryList(QDir::Files), before);
  EXPECT_EQ(ObjectCount(t.sketch), 1u);
  EXPECT_TRUE(t.document->PathName().isEmpty()) << "the document is still untitled";
}

}  // namespace
