/*
 * Starts the whole program against sample files in temporary folders and checks how documents are
 * opened, saved and closed, down to the alerts told and the bytes written. A test makes its file's
 * bytes from a sample sketch, opens it by a direct call, the command line or the File menu, and
 * then looks at the recorded alerts, the open documents, the child windows and the file on disk.
 * Answers to dialogs are queued or a prompt is set before the command that asks for them. Alerts
 * and questions pile up in the running program, so they are cleared before a step whose own alerts
 * are counted after others. Where a file is reopened in a second program, the first one is ended
 * before the second is made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include "core/expr/calculation_objects.h"
#include "core/files/document_file.h"
#include "core/files/sketch_stream_tags.h"
#include "core/files/streams.h"
#include "core/model/documents/document_record.h"
#include "core/startup/core_startup.h"
#include "core/expr/calculation_objects.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/text/markup/markup_text.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/alerts.h"
#include "core/startup/core_startup.h"
#include "core/text/markup/markup_text.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/app/main_frame.h"
#include "shell/document/fgt_doc_manager.h"
#include "shell/document/scribble_doc.h"
#include "shell/app/shell_rows.h"
#include "tests/shell/sample_files.h"
#include "tests/shell/view_under_test.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/framed_records_reader.h"
#include "tests/support/sample_documents.h"
#include "tests/support/temporary_folder.h"

namespace {

// Counts the child windows in the main window. A program started without a file has one already,
// so a refused open leaves 1 and a successful one gives 2.
int WindowCount(RunningProgram& program) {
  return static_cast<int>(program.app.MainFrame()->MdiArea()->subWindowList().size());
}

// Compares as QFileInfo and not as text, so an existing file is found even when its path is
// spelled another way. Answers the first match, or null when no open document has the path.
CScribbleDoc* OnlyDocumentWithPath(const QString& path) {
  for (CScribbleDoc* document : OpenScribbleDocs()) {
    if (QFileInfo(document->PathName()) == QFileInfo(path)) return document;
  }
  return nullptr;
}

// What the reader answers for the bytes, read straight through a memory stream.
[[nodiscard]] ResultCode ReaderCode(const std::vector<std::uint8_t>& bytes) {
  LoadedDocument loaded(bytes);
  return loaded.result;
}

struct DamagedCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table can capture nothing: each gets the good
  // file's bytes as its argument and answers a changed copy, leaving the original for the next
  // case.
  std::vector<std::uint8_t> (*make)(const std::vector<std::uint8_t>& good);
};

// Works out each expected code by giving the damaged bytes straight to the reader, then opens the
// same bytes as a file in the program. Each open must answer null, raise one alert naming the
// file, and leave neither a window nor a document behind.
TEST(OpeningDocuments, DamagedFilesGiveTheReadersCodeThroughTheAlertAndLeaveNoWindow) {
  TemporaryFolder samples;
  const std::vector<std::uint8_t> good = WriteSketchFile(samples.PathOf("good.fgt"));
  const DamagedCase cases[] = {
      {"empty", [](const std::vector<std::uint8_t>&) { return std::vector<std::uint8_t>{}; }},
      {"foreign magic", [](const std::vector<std::uint8_t>& g) {
         auto bytes = g;
         bytes[0] = 'X';
         return bytes;
       }},
      {"cut after the header", [](const std::vector<std::uint8_t>& g) {
         // Keeps the first 40 bytes only. The sample has to be at least that long, or the range
         // would run past its end.
         return std::vector<std::uint8_t>(g.begin(), g.begin() + 40);
       }},
      {"handheld name, damaged", [](const std::vector<std::uint8_t>& g) {
         auto bytes = g;
         // Flips the low seven bits, so the byte differs from the good one whatever its value was:
         // 0x34, for instance, would become 0x4B.
         bytes[5] ^= 0x7F;
         return bytes;
       }},
  };
  // Holds one code per case in the order of the table, because the loop below uses the same index
  // for both.
  std::vector<ResultCode> expected;
  for (const DamagedCase& test : cases) expected.push_back(ReaderCode(test.make(good)));
  // What the person is told: an empty file is no document, one that ends too soon is damaged.
  auto told = [](const char* name, ResultCode code) {
    if (std::string(name) == "empty") return kNotADocument;
    return code == kStreamEndOfData ? kDocumentDamaged : code;
  };

  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Codes from kFirstFatalResult up refuse the file, while positive ones below it are notices
    // with which it still opens. A case that gave only a notice would make the null check below
    // wrong.
    ASSERT_GE(expected[i], kFirstFatalResult) << "the case must damage the file beyond a notice";
    // The last case gets the handheld extension and the others the native one: index 0 gives
    // damaged0.fgt and index 3 gives damaged3.fg4. A case added at the end of the table would take
    // the handheld name over.
    const std::string path = program.folder.PathOf(std::string("damaged") + std::to_string(i) +
                                                   (i + 1 == std::size(cases) ? ".fg4" : ".fgt"));
    WriteBytes(path, cases[i].make(good));
    program.alerts.Clear();
    const int windows = WindowCount(program);
    EXPECT_EQ(program.app.OpenDocumentFile(QString::fromStdString(path)), nullptr);
    ASSERT_EQ(program.alerts.Alerts().size(), 1u);
    EXPECT_EQ(program.alerts.Alerts()[0].code, told(cases[i].name, expected[i]));
    EXPECT_EQ(program.alerts.Alerts()[0].buttons, kAlertButtonOk);
    // The alert shows the path with the platform's own separators, so the path is converted in the
    // same way before it is searched for.
    EXPECT_NE(
        program.alerts.Alerts()[0].text.find(QDir::toNativeSeparators(QString::fromStdString(path)).toStdString()),
        std::string::npos);
    EXPECT_EQ(WindowCount(program), windows);
    EXPECT_EQ(OnlyDocumentWithPath(QString::fromStdString(path)), nullptr);
  }
  // A file that is not there at all: the stream layer's code, no window either.
  program.alerts.Clear();
  EXPECT_EQ(program.app.OpenDocumentFile(QString::fromStdString(program.folder.PathOf("missing.fgt"))), nullptr);
  ASSERT_EQ(program.alerts.Alerts().size(), 1u);
  EXPECT_GE(program.alerts.Alerts()[0].code, kFirstFatalResult);
  // The one window is the one the program started with: neither the four damaged files nor the
  // missing one added to it.
  EXPECT_EQ(WindowCount(program), 1);
}

// Saves a point and its Hide button with different selections and opens each file. The button's
// effect is the evidence: the point is hidden after the open only if the button ran, which it does
// when it is selected without the point.
TEST(OpeningDocuments, ADocumentSavedWithOnlyButtonsSelectedRunsThemAsItOpens) {
  struct SavedSelection {
    const char* what;
    bool button;  // the Hide button of the point is selected
    bool point;   // the point is selected
    // The button is expected to run during the open, which shows as its point no longer being
    // kShown.
    bool runs;
  };
  const SavedSelection cases[] = {
      {"the button alone", true, false, true},
      {"the button and its point", true, true, false},
      {"nothing", false, false, false},
  };
  TemporaryFolder samples;
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  for (const SavedSelection& test : cases) {
    SCOPED_TRACE(test.what);
    const std::string path = samples.PathOf(std::string("buttons ") + test.what + ".fgt");
    {
      // The sample lives in this inner block, so it is destroyed before the program opens the file
      // written from it.
      SampleDocument sample;
      ObjectRecord* point = sample.Point(100, 80);
      ButtonAttributes hide{kButtonHide, 0, 0, 0, nullptr, 200, 200, 0};
      ObjectRecord* button = sample.Make(ActionButtonConstruction, {point}, 0, &hide);
      ASSERT_NE(button, nullptr);
      // Drops whatever selection making the objects may have left, so that the file carries just
      // the selection the case names.
      DeselectAll();
      if (test.point) (void)SelectObject(point);
      if (test.button) (void)SelectObject(button);
      ResultCode result = 0;
      WriteBytes(path, DocumentBytes(sample.document, false, &result));
      ASSERT_EQ(result, kResultSuccess);
    }
    CScribbleDoc* document = program.app.OpenDocumentFile(QString::fromStdString(path));
    ASSERT_NE(document, nullptr);
    // The point was made before the button, and the test counts on it still heading the page's
    // list of objects after the file is read.
    ObjectRecord* point = document->GetSketch()->firstObject;
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->hidden != kShown, test.runs);
  }
}

// A selected button that cannot run as the document opens says why: a link to a page the
// document no longer has.
TEST(OpeningDocuments, ASelectedButtonThatCannotRunAsItOpensSaysWhy) {
  TemporaryFolder samples;
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  const std::string path = samples.PathOf("broken link.fgt");
  {
    SampleDocument sample;
    // The sample adds no further page, so the target 0x7123 is expected to match none. The alert
    // checked below depends on that.
    ButtonAttributes link{kButtonLinkToPage, 0, 0, 0, nullptr, 200, 200, 0x7123};
    ObjectRecord* button = sample.Make(ActionButtonConstruction, {}, 0, &link);
    ASSERT_NE(button, nullptr);
    DeselectAll();
    (void)SelectObject(button);
    ResultCode result = 0;
    WriteBytes(path, DocumentBytes(sample.document, false, &result));
    ASSERT_EQ(result, kResultSuccess);
  }
  program.alerts.Clear();
  // A button that fails does not refuse the file: the document is still answered, and the single
  // alert is the button's own.
  ASSERT_NE(program.app.OpenDocumentFile(QString::fromStdString(path)), nullptr);
  ASSERT_EQ(program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(program.alerts.Alerts()[0].code, kButtonLinkPageMissing);
  EXPECT_EQ(program.alerts.Alerts()[0].caption, "Broken Link");
}

TEST(OpeningDocuments, AFileReadWithANoticeOpensAsAModifiedCopyUnderANewName) {
  TemporaryFolder samples;
  const std::vector<std::uint8_t> good = WriteSketchFile(samples.PathOf("good.fgt"));
  // Half of the file, rounded down: a sample of 1001 bytes would be cut to its first 500.
  const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  const ResultCode notice = ReaderCode(cut);
  // The cut has to land where the reader answers a notice, above success and below the codes that
  // refuse a file. If the sample's layout changed so that half of it read otherwise, the test
  // would stop here and not fail further down for an unclear reason.
  ASSERT_GT(notice, 0);
  ASSERT_LT(notice, kFirstFatalResult);
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  const std::string path = program.folder.PathOf("cut.fgt");
  WriteBytes(path, cut);
  CScribbleDoc* document = program.app.OpenDocumentFile(QString::fromStdString(path));
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(program.alerts.Alerts()[0].code, notice);
  EXPECT_TRUE(document->IsModified());
  // The copy gets another name in the same folder, so the path of the incomplete file no longer
  // belongs to an open document and a plain Save cannot fall on it.
  EXPECT_NE(QFileInfo(document->PathName()), QFileInfo(QString::fromStdString(path)));
  EXPECT_EQ(QFileInfo(document->PathName()).absolutePath(), QFileInfo(QString::fromStdString(path)).absolutePath());
  EXPECT_EQ(WindowCount(program), 2);
  // Saving asks for a name: the damaged original is never written over.
  program.saveNames.push_back(QString());
  // The queued empty name is the answer of a cancelled dialog, so this Save ends without writing.
  // Had it gone to the opened path without asking, the bytes compared next would differ.
  RunShellRow(kShellSaveRow);
  EXPECT_EQ(ReadBytes(path), cut);
}

// Follows the bytes round: written by the sample, opened, saved under another name, opened again
// and written once more. Both results must equal the first bytes exactly, so any field that is
// dropped, reordered or changed on the way shows.
TEST(OpeningDocuments, ANativeSaveThenReopenGivesTheSameDocument) {
  TemporaryFolder samples;
  const std::string original = samples.PathOf("sketch.fgt");
  const std::vector<std::uint8_t> written = WriteSketchFile(original);
  RunningProgram program;
  ASSERT_EQ(program.Start({original}), CFGTApp::StartResult::kStarted);
  CScribbleDoc* document = OnlyDocumentWithPath(QString::fromStdString(original));
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->Title(), QStringLiteral("sketch.fgt"));
  EXPECT_FALSE(document->NeedsSave());

  const QString copy = QString::fromStdString(program.folder.PathOf("copy.fgt"));
  // The name is queued before the command runs, because Save As asks for it while RunShellRow is
  // still at work.
  program.saveNames.push_back(copy);
  ASSERT_TRUE(RunShellRow(kShellSaveAsRow));
  EXPECT_EQ(QFileInfo(document->PathName()), QFileInfo(copy));
  EXPECT_EQ(document->Title(), QStringLiteral("copy.fgt"));
  const std::vector<std::uint8_t> saved = ReadBytes(copy.toStdString());
  EXPECT_EQ(saved, written);

  // Opened again in a program of its own: the same bytes come back out.
  program.app.ExitInstance();
  // OpenScribbleDocs takes no program and so is shared by the whole process, which is why the
  // first program is ended before this one is made and searched for its document.
  RunningProgram again;
  ASSERT_EQ(again.Start({copy.toStdString()}), CFGTApp::StartResult::kStarted);
  CScribbleDoc* reopened = OnlyDocumentWithPath(copy);
  ASSERT_NE(reopened, nullptr);
  ResultCode result = 0;
  // These bytes are written from the record in memory, not copied from the file, so the comparison
  // covers reading as well as writing.
  EXPECT_EQ(DocumentBytes(reopened->Record(), false, &result), written);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(again.alerts.Alerts().empty());
}

// A caption, a free button and a calculation made in the program are saved with their records
// framed as their classes store them, and the file opens again without a notice.
TEST(OpeningDocuments, SavedTextsButtonsAndCalculationsAreFramedAndOpenAgain) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  const std::vector<CScribbleDoc*> documents = OpenScribbleDocs();
  ASSERT_EQ(documents.size(), 1u);
  SketchRecord* previous = nullptr;
  // The constructing calls below are given no sketch and work on the current one. The active page
  // of the document is therefore made current, and the sketch that was current is kept to be set
  // back afterwards.
  SetCurrentSketch(documents[0]->Record()->activePage, &previous);
  TextObjectSettings text{};
  text.markup = MarkupFromPlainText("Hello", 5, false);
  text.style = Preferences.defaultTextStyles[kTextKindTextObject];
  text.h = 30;
  text.v = 40;
  ObjectTemplate caption{};
  caption.objectClass = kTextObjectClass;
  caption.category = kCaptionCategory;
  ASSERT_NE(ConstructObjectFromTemplate(&caption, &text, 0, 0, nullptr, false).object, nullptr);
  ButtonAttributes move{};
  move.action = kButtonMove;
  move.faceLeft = 40;
  move.faceTop = 90;
  ASSERT_NE(ConstructObject(ActionButtonConstruction, &move, 0, 0, {.insert = true}).object, nullptr);
  CalculationSettings settings = CalculationSettingsOf({2, kTokenPlus, 3}, kFormCalculation);
  ObjectRecord* sum = ConstructObject(CalculationOfValuesConstruction, &settings, 0, 0, {.insert = true}).object;
  // The test frees the settings itself, and only after ConstructObject has used them. The result
  // is checked after this and after the sketch is set back, because a failing ASSERT leaves the
  // test at once and would skip both.
  FreeCalculationSettings(&settings);
  SetCurrentSketch(previous, nullptr);
  ASSERT_NE(sum, nullptr);

  const QString path = QString::fromStdString(program.folder.PathOf("texts.fgt"));
  program.saveNames.push_back(path);
  ASSERT_TRUE(RunShellRow(kShellSaveAsRow));
  const std::vector<std::uint8_t> saved = ReadBytes(path.toStdString());
  // The test support's reader answers a fault text, empty when it found none, and the number of
  // objects by class. One object of each of the three classes was made, so each count is 1.
  const FramedReading framed = ReadByClassFraming(saved);
  EXPECT_EQ(framed.fault, "");
  EXPECT_EQ(framed.objectsOfClass[kTextObjectClass], 1);
  EXPECT_EQ(framed.objectsOfClass[kActionButtonClass], 1);
  EXPECT_EQ(framed.objectsOfClass[kCalculationClass], 1);

  program.app.ExitInstance();
  RunningProgram again;
  ASSERT_EQ(again.Start({path.toStdString()}), CFGTApp::StartResult::kStarted);
  CScribbleDoc* reopened = OnlyDocumentWithPath(path);
  ASSERT_NE(reopened, nullptr);
  EXPECT_TRUE(again.alerts.Alerts().empty());
  // Starts as -1 so that the check below passes only if DocumentBytes itself stores success.
  ResultCode result = -1;
  const FramedReading rewritten = ReadByClassFraming(DocumentBytes(reopened->Record(), false, &result));
  EXPECT_EQ(result, kResultSuccess);
  EXPECT_EQ(rewritten.fault, "");
  // Compares the counts of every class, so an object lost or added in a class not named above
  // shows as well.
  EXPECT_EQ(rewritten.objectsOfClass, framed.objectsOfClass);
}

// The form follows the name chosen: the document has no file yet, so Save asks, and the answer
// small.fg4 turns it into a handheld document. The file is still written, and the alert with code
// 8 comes with it as a notice.
TEST(OpeningDocuments, AHandheldSaveWritesTheHandheldFormAndTellsItsNotice) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  CScribbleDoc* document = OpenScribbleDocs().front();
  const QString path = QString::fromStdString(program.folder.PathOf("small.fg4"));
  program.saveNames.push_back(path);
  ASSERT_TRUE(RunShellRow(kShellSaveRow));
  EXPECT_EQ(document->Kind(), SaveKind::kHandheld);
  ASSERT_EQ(program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(program.alerts.Alerts()[0].code, 8);
  ResultCode result = 0;
  // The second argument asks for the handheld form, where the native tests pass false. The file
  // must hold exactly what the record gives in that form.
  EXPECT_EQ(ReadBytes(path.toStdString()), DocumentBytes(document->Record(), true, &result));
}

TEST(OpeningDocuments, OpeningAnOpenFileOpensACopyAndLeavesTheOpenOneAsItIs) {
  TemporaryFolder samples;
  const std::string path = samples.PathOf("twice.fgt");
  WriteSketchFile(path);
  RunningProgram program;
  // Started with a path, the program opens that file and no untitled document, so the second open
  // below brings the number of documents to 2 and not 3.
  ASSERT_EQ(program.Start({path}), CFGTApp::StartResult::kStarted);
  CScribbleDoc* first = OnlyDocumentWithPath(QString::fromStdString(path));
  ASSERT_NE(first, nullptr);
  first->Record()->modified = 1;  // changes of its own, not saved yet
  program.alerts.Clear();
  CScribbleDoc* copy = program.app.OpenDocumentFile(QString::fromStdString(path));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, first);
  EXPECT_EQ(OpenScribbleDocs().size(), 2u);
  // The notice of a copy, closed with OK.
  ASSERT_EQ(program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(program.alerts.Alerts()[0].code, 6);
  EXPECT_EQ(program.alerts.Alerts()[0].buttons, kAlertButtonOk);
  // The copy has a name of its own beside the file and counts as changed; the open one keeps
  // its path and its changes.
  EXPECT_TRUE(copy->IsReadOnlyCopy());
  EXPECT_TRUE(copy->IsModified());
  EXPECT_NE(QFileInfo(copy->PathName()), QFileInfo(QString::fromStdString(path)));
  EXPECT_EQ(QFileInfo(copy->PathName()).absolutePath(), QFileInfo(QString::fromStdString(path)).absolutePath());
  EXPECT_EQ(QFileInfo(first->PathName()), QFileInfo(QString::fromStdString(path)));
  EXPECT_TRUE(first->NeedsSave());
}

// The core menu item of the row, its menu opened first as a click on the menu bar opens it.
QAction* MenuItem(RunningProgram& program, int row) {
  // Opens and hides every menu of the bar before the item is looked up, so that whatever a menu
  // refreshes as it is about to show, such as an item's text or whether it is enabled, is up to
  // date in the answer. Call it again after the document changes, since an action kept from
  // earlier may show an older state.
  CMainFrame* frame = program.app.MainFrame();
  for (QAction* topLevel : frame->menuBar()->actions()) {
    if (topLevel->menu() == nullptr) continue;
    // popup returns at once, where exec would wait for a choice, so the menu can be hidden on the
    // next line. Entries of the bar without a menu are skipped above, as there is nothing to pop
    // up.
    topLevel->menu()->popup(QPoint(0, 0));
    topLevel->menu()->hide();
  }
  return frame->CoreItemOfRow(row);
}

// File > Open of a file that is open already gives a copy under a name of its own that counts
// as changed: its window shows the mark, Save (Ctrl+S) is offered and writes the copy under
// that name, never over the original; closed unsaved, it asks first.
TEST(OpeningDocuments, ASecondOpenIsAChangedCopyThatCtrlSSavesUnderItsOwnName) {
  TemporaryFolder samples;
  const std::string path = samples.PathOf("twice.fgt");
  const std::vector<std::uint8_t> original = WriteSketchFile(path);
  RunningProgram program;
  ASSERT_EQ(program.Start({path}), CFGTApp::StartResult::kStarted);
  CScribbleDoc* first = OnlyDocumentWithPath(QString::fromStdString(path));
  ASSERT_NE(first, nullptr);
  // The same queue of names answers the Open dialog and the save dialog, so the names have to be
  // queued in the order in which the dialogs come.
  program.saveNames.push_back(QString::fromStdString(path));  // the name chosen in the Open dialog
  QAction* open = MenuItem(program, kOpenRow);
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(open->isEnabled());
  open->trigger();
  PumpEvents(20);
  ASSERT_EQ(OpenScribbleDocs().size(), 2u);
  // Takes whichever of the two documents is not the first one, so the test does not depend on the
  // order of the list.
  CScribbleDoc* copy = OpenScribbleDocs().back() == first ? OpenScribbleDocs().front() : OpenScribbleDocs().back();
  ASSERT_EQ(program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(program.alerts.Alerts()[0].code, 6);
  const QString copyPath = copy->PathName();
  EXPECT_NE(QFileInfo(copyPath), QFileInfo(QString::fromStdString(path)));
  EXPECT_TRUE(copy->NeedsSave());
  ASSERT_FALSE(copy->Frames().empty());
  EXPECT_TRUE(copy->Frames().front()->isWindowModified()) << "the window shows the mark";
  EXPECT_FALSE(first->NeedsSave());
  const QStringList recent = program.app.DocManager()->RecentFiles();
  ASSERT_FALSE(recent.isEmpty());
  EXPECT_EQ(QFileInfo(recent.front()), QFileInfo(copyPath)) << "the copy's name heads the recent files";

  // Ctrl+S: the save dialog proposes the copy's own name, which is kept.
  QAction* save = MenuItem(program, kSaveRow);
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(save->text().endsWith(QStringLiteral("\tCtrl+S"))) << save->text().toStdString();
  ASSERT_TRUE(save->isEnabled());
  QString proposed;
  // Notes the suggested name and answers it unchanged, like a person who just accepts the dialog.
  // The lambda holds proposed by reference, so that variable has to live until another prompt is
  // set further down.
  program.app.DocManager()->SetFileNamePrompt([&proposed](bool, const QString& suggested) {
    proposed = suggested;
    return suggested;
  });
  save->trigger();
  PumpEvents(20);
  EXPECT_EQ(QFileInfo(proposed), QFileInfo(copyPath)) << proposed.toStdString() << " for " << copyPath.toStdString();
  EXPECT_TRUE(QFileInfo::exists(copyPath));
  EXPECT_EQ(ReadBytes(path), original) << "the original is left as it was";
  EXPECT_FALSE(copy->NeedsSave());
  EXPECT_EQ(QFileInfo(copy->PathName()), QFileInfo(copyPath));

  // Another copy, closed unsaved with File > Close, asks first.
  program.app.DocManager()->SetFileNamePrompt([&path](bool, const QString&) { return QString::fromStdString(path); });
  // The prompt now answers the original path again. That file is still open in the first document,
  // so this open makes a copy too, the third document.
  MenuItem(program, kOpenRow)->trigger();
  PumpEvents(20);
  ASSERT_EQ(OpenScribbleDocs().size(), 3u);
  // Empties the list so that the one question counted below can only come from this close. With No
  // as the answer the documents go from 3 back to 2.
  program.saveQuestions.clear();
  program.saveAnswers.push_back(SaveAnswer::kNo);
  QAction* close = MenuItem(program, kCloseRow);
  ASSERT_TRUE(close->isEnabled());
  close->trigger();
  PumpEvents(20);
  EXPECT_EQ(program.saveQuestions.size(), 1u);
  EXPECT_EQ(OpenScribbleDocs().size(), 2u);
}

// A file that ends too soon is told by where it ends, as the reader takes it: within the page's
// settings, before any object, as portions that could not be opened; after some of its objects,
// as objects left out; after the whole page but before the section's end, as damaged. Each is
// opened with File > Open.
// A document without a file: Save and Save As propose its title as far as its first space (or
// other character of " #%;/\\") with the document extension; cancelled, nothing is written.
TEST(SavingDocuments, AnUntitledDocumentProposesItsTitleCutAtTheFirstSpaceWithTheExtension) {
  ViewUnderTest t;
  RunningProgram& program = t.program;
  CScribbleDoc* document = t.document;
  t.ChooseTool(kToolPoint);
  t.Click(QPoint(100, 100));  // a change, so that Save is offered
  ASSERT_TRUE(document->PathName().isEmpty());
  ASSERT_TRUE(document->Title().startsWith(QStringLiteral("Untitled "))) << document->Title().toStdString();
  // Both rows use the same document. Each dialog is cancelled, so the document keeps its change
  // and stays without a path, which the second row needs to propose a name made from the title.
  for (const int row : {kSaveRow, kSaveAsRow}) {
    SCOPED_TRACE(row);
    // Declared anew for each row: if an item never asked for a name, proposed would stay empty and
    // the check below would fail, not pass on the name noted for the row before.
    QString proposed;
    program.app.DocManager()->SetFileNamePrompt([&proposed](bool, const QString& suggested) {
      proposed = suggested;
      return QString();  // cancelled
    });
    QAction* item = MenuItem(program, row);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    PumpEvents(20);
    // Whatever follows the space in the title is dropped: "Untitled 1", for example, is cut to
    // "Untitled" and then gets ".fgt".
    EXPECT_EQ(proposed, QStringLiteral("Untitled.fgt"));
    EXPECT_TRUE(document->PathName().isEmpty());
  }
}

// Cuts one good file at four places and opens each piece through the menu. The places are taken
// from the positions of the file's chunks, not from fixed numbers, so they keep their meaning if
// the sample grows.
TEST(OpeningDocuments, AFileThatEndsTooSoonIsToldByWhereItEnds) {
  TemporaryFolder samples;
  const std::vector<std::uint8_t> good = WriteSketchFile(samples.PathOf("good.fgt"));
  const std::vector<ChunkAt> chunks = ListChunks(good, 4);
  auto offsetOf = [&chunks](std::uint32_t tag, int nth) {
    for (const ChunkAt& chunk : chunks) {
      // Counts nth down from zero-based input, and only on chunks of the wanted tag, because the
      // second half of the condition runs only when the first holds. With nth 3, three matches
      // bring it to 0 and the fourth is answered.
      if (chunk.tag == tag && nth-- == 0) return static_cast<std::size_t>(chunk.offset);
    }
    // ADD_FAILURE and not FAIL, because FAIL returns without a value and this lambda has to answer
    // an offset. The 0 only lets the test go on to report the failure.
    ADD_FAILURE() << "no chunk " << tag;
    return std::size_t{0};
  };
  const struct {
    const char* where;
    // The number of bytes kept from the start of the file. A chunk's offset used as the length
    // cuts just before that chunk: the offset of the fourth object header leaves three objects
    // whole, and 12 more than the first header's offset cuts 12 bytes into the first object.
    std::size_t length;
    ResultCode told;
    bool opens;
  } cases[] = {
      {"half way, in the page's settings", good.size() / 2, kSectionsSkipped, true},
      {"inside the first object", offsetOf(kTagObjectHeader, 0) + 12, kSectionsSkipped, true},
      {"after three objects", offsetOf(kTagObjectHeader, 3), kObjectsNotRecognised, true},
      {"after the page, before the section's end", offsetOf(kTagSectionEnd, 0), kDocumentDamaged, false},
  };
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  ASSERT_LT(good.size() / 2, offsetOf(kTagObjectHeader, 0)) << "the sample's settings fill its first half";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const std::string path = program.folder.PathOf("cut " + std::to_string(c.length) + ".fgt");
    WriteBytes(path, std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.length)));
    // Documents opened by earlier cases stay open, so the count is compared with the one just
    // before this case and not with a fixed number.
    const std::size_t before = OpenScribbleDocs().size();
    program.alerts.Clear();
    program.saveNames.push_back(QString::fromStdString(path));
    MenuItem(program, kOpenRow)->trigger();
    PumpEvents(20);
    ASSERT_EQ(program.alerts.Alerts().size(), 1u);
    EXPECT_EQ(program.alerts.Alerts()[0].code, c.told);
    EXPECT_EQ(OpenScribbleDocs().size(), before + (c.opens ? 1 : 0));
  }
}

// Files that cannot be opened or saved for a reason of the file system: one message, naming the
// file, saying why, closed with OK; no window is left and nothing is written.
struct FileProblemCase {
  const char* name;
  // True when the path is given to Save As, false when it is opened.
  bool save;
  // Makes the situation in the folder and answers the file's path.
  std::string (*make)(TemporaryFolder& folder);
  // A part of the alert's text that tells the cause. The file's path is looked for separately,
  // since it differs with each temporary folder.
  const char* says;
  bool needsPermissions;  // permissions are no bar to the superuser
};

TEST(FileProblems, EachCauseIsToldWithTheFilesNameAndAnOkButton) {
  const FileProblemCase cases[] = {
      {"missing file", false, [](TemporaryFolder& f) { return f.PathOf("absent.fgt"); },
       "Failed to open document.\nThere is no file of that name.", false},
      {"folder", false,
       [](TemporaryFolder& f) {
         QDir().mkpath(QString::fromStdString(f.PathOf("folder.fgt")));
         return f.PathOf("folder.fgt");
       },
       "Failed to open document.\nThat is a folder", false},
      {"empty file", false,
       [](TemporaryFolder& f) {
         WriteBytes(f.PathOf("empty.fgt"), {});
         return f.PathOf("empty.fgt");
       },
       "That document is not a Figurette document.", false},
      {"unreadable file", false,
       [](TemporaryFolder& f) {
         WriteSketchFile(f.PathOf("secret.fgt"));
         // Leaves the owner only the right to write, so opening the file to read it fails although
         // it exists and holds a good document.
         QFile::setPermissions(QString::fromStdString(f.PathOf("secret.fgt")), QFileDevice::WriteOwner);
         return f.PathOf("secret.fgt");
       },
       "You do not have permission to read", true},
      {"save into a missing folder", true, [](TemporaryFolder& f) { return f.PathOf("nowhere/saved.fgt"); },
       "Failed to save document.\nThe folder to save it in does not exist.", false},
      {"save over a folder", true,
       [](TemporaryFolder& f) {
         QDir().mkpath(QString::fromStdString(f.PathOf("taken.fgt")));
         return f.PathOf("taken.fgt");
       },
       "That name is a folder's", false},
      {"save into a locked folder", true,
       [](TemporaryFolder& f) {
         QDir().mkpath(QString::fromStdString(f.PathOf("locked")));
         // Without the right to write, the folder can be listed and entered but no new file can be
         // made in it, so the save fails at creating the file.
         QFile::setPermissions(QString::fromStdString(f.PathOf("locked")),
                               QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         return f.PathOf("locked/saved.fgt");
       },
       "because the document or disk is locked", true},
  };
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  for (const FileProblemCase& test : cases) {
    SCOPED_TRACE(test.name);
    if (test.needsPermissions && geteuid() == 0) continue;
    // Each case gets a folder of its own, so nothing made for one case is in the way of the next.
    TemporaryFolder folder;
    const std::string path = test.make(folder);
    program.alerts.Clear();
    const int windows = WindowCount(program);
    if (test.save) {
      program.saveNames.push_back(QString::fromStdString(path));
      RunShellRow(kShellSaveAsRow);
      // Asks for a file and not merely for something that exists, because in the case of saving
      // over a folder the path does exist, as that folder.
      EXPECT_FALSE(QFileInfo(QString::fromStdString(path)).isFile());
    } else {
      EXPECT_EQ(program.app.OpenDocumentFile(QString::fromStdString(path)), nullptr);
    }
    EXPECT_EQ(WindowCount(program), windows);
    ASSERT_EQ(program.alerts.Alerts().size(), 1u);
    const RecordedAlert& alert = program.alerts.Alerts()[0];
    EXPECT_EQ(alert.buttons, kAlertButtonOk);
    EXPECT_GE(alert.code, kFirstFatalResult);
    EXPECT_NE(alert.text.find(test.says), std::string::npos) << alert.text;
    EXPECT_NE(alert.text.find(QDir::toNativeSeparators(QString::fromStdString(path)).toStdString()), std::string::npos)
        << alert.text;
    // Gives the locked folder its write permission back before the temporary folder goes out of
    // scope, so that its contents can be removed. In the other cases there is no such folder and
    // the call changes nothing.
    QFile::setPermissions(QString::fromStdString(folder.PathOf("locked")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

struct CloseCase {
  const char* name;
  std::vector<SaveAnswer> answers;
  // Whether a name is queued for the save dialog. With none queued the dialog counts as cancelled,
  // which the last case relies on.
  bool giveName;
  bool windowStays;
  bool fileWritten;
};

// Every case starts a program of its own, because two of the four close its only window. All four
// must ask exactly once; the answers then decide whether the window stays and whether the file is
// written.
TEST(ClosingDocuments, AModifiedDocumentAsksToSaveWhenItsWindowCloses) {
  const CloseCase cases[] = {
      {"cancel keeps the window", {SaveAnswer::kCancel}, false, true, false},
      {"no closes without saving", {SaveAnswer::kNo}, false, false, false},
      {"yes saves under the name given", {SaveAnswer::kYes}, true, false, true},
      {"yes, then the save dialog cancelled, keeps the window", {SaveAnswer::kYes}, false, true, false},
  };
  for (const CloseCase& test : cases) {
    SCOPED_TRACE(test.name);
    RunningProgram program;
    ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    CScribbleDoc* document = OpenScribbleDocs().front();
    // Marks the document as changed directly, so the close has something to ask about without any
    // drawing.
    SetDocumentModified(document->Record(), 1);
    const std::string target = program.folder.PathOf("closing.fgt");
    for (SaveAnswer answer : test.answers) program.saveAnswers.push_back(answer);
    if (test.giveName) program.saveNames.push_back(QString::fromStdString(target));
    ASSERT_TRUE(RunShellRow(kShellCloseRow));
    PumpEvents(20);
    EXPECT_EQ(program.saveQuestions.size(), 1u);
    EXPECT_EQ(WindowCount(program), test.windowStays ? 1 : 0);
    EXPECT_EQ(QFileInfo::exists(QString::fromStdString(target)), test.fileWritten);
  }
}

TEST(ClosingDocuments, AnUnmodifiedDocumentClosesWithoutAsking) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  ASSERT_TRUE(RunShellRow(kShellCloseRow));
  PumpEvents(20);
  // No answer was queued either: the close has to go through without a question, where the changed
  // document above raised one.
  EXPECT_TRUE(program.saveQuestions.empty());
  EXPECT_EQ(WindowCount(program), 0);
}

}  // namespace

namespace {

// The program links the files and the start-up together, each with a build stamp of its own:
// every page a saved document holds names the edition that wrote it, which tells a reader the
// platform of its texts, and the start-up still finds the program's own stamp in the resources.
TEST(ProgramBuildStamps, ASavedPageNamesTheEditionThatWroteIt) {
  TemporaryFolder samples;
  const std::vector<std::uint8_t> bytes = WriteSketchFile(samples.PathOf("stamped.fgt"));
  const std::string expected = "FGT4_W_0534/Jun 30 2003";
  int stamps = 0;
  for (const ChunkAt& chunk : ListChunks(bytes, 4)) {
    if (chunk.tag != kTagBuildStamp) continue;
    ++stamps;
    // Checked before the text is taken, since in a shorter chunk the string built next would take
    // in bytes that belong to what follows it.
    ASSERT_GE(chunk.length, expected.size());
    // The text is taken from 8 bytes past the chunk's offset and only as far as the expected stamp
    // is long, so anything after it in a longer chunk is not compared.
    const std::string stored(reinterpret_cast<const char*>(bytes.data()) + chunk.offset + 8, expected.size());
    EXPECT_EQ(stored, expected);
  }
  // The sample has one page and so one stamp. Without this count a file holding no stamp at all
  // would pass, as the loop would compare nothing.
  EXPECT_EQ(stamps, 1);
  EXPECT_STREQ(kProgramBuildStamp, "Win_0534_");
}

}  // namespace
