// Save As of a page that holds more than a file format counts: a
// filled polygon longer than a Windows metafile's polygon record, and more distinct text styles
// than a document's style index reaches. The person is told in words that say so, no file is
// written, and the page stays as it was; what the format can hold still saves. Copy and Cut from the
// Edit menu of more text styles than the clipboard's stream indexes are refused in words of their
// own, with the clipboard and the page as they were.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QFileInfo>
#include <string>
#include <vector>

#include "core/files/style_tables.h"
#include "core/model/graph/selection.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "platform/menus/menu_manager.h"
#include "shell/app/main_frame.h"
#include "shell/app/shell_rows.h"
#include "shell/document/scribble_doc.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/metafile_reader.h"
#include "tests/support/program_objects.h"
#include "tests/support/sample_documents.h"

namespace {

struct SavingProgram {
  RunningProgram program;

  SavingProgram() {
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    PumpUntil([] { return FrontSketch != nullptr; });
  }
  std::size_t Objects() const {
    std::size_t count = 0;
    for (const ObjectRecord* object = FrontSketch->firstObject; object != nullptr; object = object->next) ++count;
    return count;
  }
  // Save As under the name; the alerts it raised.
  std::vector<RecordedAlert> SaveAs(const char* name, QString* path) {
    program.alerts.Clear();
    *path = QString::fromStdString(program.folder.PathOf(name));
    program.saveNames.push_back(*path);
    EXPECT_TRUE(RunShellRow(kShellSaveAsRow));
    PumpEvents(5);
    return program.alerts.Alerts();
  }
  // Save As refused with the text and code, nothing written and the page as it was.
  void ExpectRefused(const char* name, const std::string& text, ResultCode code) {
    SCOPED_TRACE(name);
    const std::size_t objects = Objects();
    const QDir folder(QString::fromStdString(program.folder.PathOf("")));
    const QStringList before = folder.entryList(QDir::Files);
    const QString saved = OpenScribbleDocs().front()->PathName();
    QString path;
    const std::vector<RecordedAlert> alerts = SaveAs(name, &path);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front().text.rfind(text, 0), 0u) << alerts.front().text;
    EXPECT_EQ(alerts.front().code, code);
    EXPECT_EQ(folder.entryList(QDir::Files), before);  // neither the file nor a temporary one
    EXPECT_EQ(Objects(), objects);
    EXPECT_EQ(OpenScribbleDocs().front()->PathName(), saved);
  }
  // The Edit menu's item of the row chosen, its states refreshed as opening the menu does; the
  // alerts it raised. False when the item is missing or greyed.
  bool ChooseEditItem(int row) {
    program.alerts.Clear();
    PrepareMenusForShowing(false);
    QAction* item = program.app.MainFrame()->CoreItemOfRow(row);
    if (item == nullptr || !item->isEnabled()) return false;
    item->trigger();
    PumpEvents(5);
    return true;
  }
  void ExpectSaved(const char* name) {
    QString path;
    EXPECT_TRUE(SaveAs(name, &path).empty()) << name;
    EXPECT_TRUE(QFileInfo::exists(path)) << name;
  }
};

TEST(FormatLimitsInTheProgram, AFilledPolygonLongerThanAWindowsMetafileCountsIsRefusedThereAndSavesAsEnhanced) {
  SavingProgram t;
  {
    CurrentSketchScope scope(FrontSketch);
    std::vector<ObjectRecord*> corners;
    for (int i = 0; i < 70000; ++i) corners.push_back(ProgramPoint(40 + i % 400, 40 + i / 400 + (i % 2) * 3));
    ASSERT_NE(ProgramObject(PolygonInteriorConstruction, corners), nullptr);
  }
  t.ExpectRefused("long.wmf", "Failed to save document.\nThe picture is too large for this format to hold.",
                  kPictureTooLargeForFormat);
  t.ExpectSaved("long.emf");
}

// Memory running out for a picture file's records: Save As of an enhanced and of a Windows
// metafile, with every request as large as the growing metafile makes refused, is told as out of
// memory, leaves neither the file nor a temporary one and the page as it was; with memory back
// the same page saves.
TEST(FormatLimitsInTheProgram, MemoryRunningOutForAPictureFileIsToldAndLeavesNoFile) {
  SavingProgram t;
  {
    CurrentSketchScope scope(FrontSketch);
    for (int i = 0; i < 6000; ++i) ProgramPoint(40 + i % 300, 40 + (i / 300) * 3);
  }
  constexpr std::size_t kRefused = std::size_t{1} << 17;
  {
    FailingAllocator allocator;
    allocator.FailRequestsOfAtLeast(kRefused);
    for (const char* name : {"short.emf", "short.wmf"}) {
      t.ExpectRefused(name, "There's not enough memory available to complete that operation.", kResultOutOfMemory);
    }
    EXPECT_GT(allocator.Failures(), 0);
  }
  for (const char* name : {"short.emf", "short.wmf"}) {
    t.ExpectSaved(name);
    EXPECT_GT(QFileInfo(QString::fromStdString(t.program.folder.PathOf(name))).size(), static_cast<qint64>(kRefused));
  }
}

// A caption with one line longer than a Windows metafile's text record counts: Save As writes
// it as records of at most 65,535 characters, each holding as many characters, advances and
// bytes as its count says and starting where the characters before it end, and leaves out only
// characters placed beyond the format's 16-bit coordinates.
TEST(FormatLimitsInTheProgram, ACaptionLineLongerThanATextRecordCountsSavesAsRecordsThatHoldIt) {
  SavingProgram t;
  constexpr int kLineLength = 70000;
  QGuiApplication::clipboard()->setText(QString(kLineLength, QLatin1Char('i')));
  ASSERT_GE(ChooseCoreCommand(kPasteRow), 0);
  {
    CurrentSketchScope scope(FrontSketch);
    EndMode(kModeTextEditing);
  }
  PumpEvents(5);
  t.ExpectSaved("line.wmf");
  QFile file(QString::fromStdString(t.program.folder.PathOf("line.wmf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray data = file.readAll();
  const WindowsMetafileReading wmf = ReadWindowsMetafile(std::vector<std::uint8_t>(data.begin(), data.end()));
  ASSERT_TRUE(wmf.problem.empty()) << wmf.problem;
  std::int64_t characters = 0;
  for (const MetafileRecordView* record : wmf.Of(kMetaExtTextOut)) {
    const std::size_t count = record->U16(10);
    const bool clipped = (record->U16(12) & 0x0004) != 0;
    const std::size_t textAt = 14 + (clipped ? 8 : 0);
    const std::size_t advancesAt = textAt + count + count % 2;
    ASSERT_GT(count, 0u);
    ASSERT_EQ(record->bytes.size(), advancesAt + 2 * count);
    ASSERT_EQ(record->U32(0) * 2, record->bytes.size());
    std::int64_t end = record->I16(8);
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ(record->bytes[textAt + i], 'i');
      end += record->I16(advancesAt + 2 * i);
    }
    EXPECT_LE(end - record->I16(advancesAt + 2 * (count - 1)), 32767);
    characters += static_cast<std::int64_t>(count);
  }
  EXPECT_GT(characters, 0);
  EXPECT_LE(characters, kLineLength);
}

TEST(FormatLimitsInTheProgram, AsManyTextStylesAsADocumentIndexesSaveAndOneMoreIsRefusedInWords) {
  SavingProgram t;
  {
    CurrentSketchScope scope(FrontSketch);
    for (std::uint32_t i = 0; i < kMostStoredStyles; ++i) ASSERT_NE(SampleDocument::ColouredCaption(i), nullptr);
  }
  t.ExpectSaved("styles.fgt");
  {
    CurrentSketchScope scope(FrontSketch);
    ASSERT_NE(SampleDocument::ColouredCaption(kMostStoredStyles), nullptr);
  }
  t.ExpectRefused("more styles.fgt",
                  "Failed to save document.\nIts texts have more different styles than a document file can hold.",
                  kTooManyTextStyles);
}

bool ClipboardHoldsConstruction() {
  const QMimeData* held = QGuiApplication::clipboard()->mimeData();
  return held != nullptr && held->hasFormat(QStringLiteral("application/x-figurette-construction"));
}

TEST(FormatLimitsInTheProgram, CopyAndCutOfMoreTextStylesThanTheClipboardIndexesAreRefusedInWords) {
  SavingProgram t;
  ObjectRecord* last = nullptr;
  {
    CurrentSketchScope scope(FrontSketch);
    for (std::uint32_t i = 0; i <= kMostStoredStyles; ++i) ASSERT_NE(last = SampleDocument::ColouredCaption(i), nullptr);
  }
  const std::size_t objects = t.Objects();
  const std::string refusal =
      "The selected texts have more different styles than the clipboard or a tool can hold. Give some of them the "
      "same style, or select fewer of them.";
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(t.ChooseEditItem(kSelectAllRow));
  for (const int row : {kCopyRow, kCutRow}) {
    SCOPED_TRACE(row);
    ASSERT_TRUE(t.ChooseEditItem(row));
    const std::vector<RecordedAlert> alerts = t.program.alerts.Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front().caption, "Too Many Text Styles");
    EXPECT_EQ(alerts.front().text, refusal);
    EXPECT_EQ(alerts.front().code, kTooManyTextStyles);
    EXPECT_FALSE(ClipboardHoldsConstruction());
    EXPECT_EQ(t.Objects(), objects);
    CurrentSketchScope scope(FrontSketch);
    EXPECT_EQ(SelectionCount(), objects);
  }
  // One style fewer is as many as the index reaches: that copy is made.
  {
    CurrentSketchScope scope(FrontSketch);
    DeselectObject(last);
  }
  ASSERT_TRUE(t.ChooseEditItem(kCopyRow));
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
  EXPECT_TRUE(ClipboardHoldsConstruction());
}

}  // namespace
