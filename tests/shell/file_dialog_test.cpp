// The program's own file dialogs, driven as a person does in the running program: several files
// opened at once, a name typed without its extension completed with the filter's, the web page
// export keeping a folder of its own; and the File menu's Recent Files, which follows every file
// saved since the program started.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <string>

#include "shell/app/main_frame.h"
#include "shell/document/fgt_doc_manager.h"
#include "shell/document/scribble_doc.h"
#include "shell/app/shell_rows.h"
#include "shell/framework/documents.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/sample_files.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/platform/shown_window_work.h"
#include "tests/support/sample_documents.h"

namespace {

void WriteDocument(const std::string& path) {
  TestQtApplication();
  SampleDocument sample;
  sample.Point(100, 80);
  ResultCode result = 0;
  WriteBytes(path, DocumentBytes(sample.document, false, &result));
}

// While the command runs: once the file dialog is up, work runs on it; a message box the dialog
// raises is closed and counted, and a dialog still up afterwards is cancelled.
class FileDialogWork {
 public:
  explicit FileDialogWork(std::function<void(QFileDialog*)> work) : work_(std::move(work)) {
    PollWhile(
        &timers_, [this] { return Step(); },
        [this] {
          if (!shown) ADD_FAILURE() << "the file dialog never came up in " << kShownWindowWait << " ms";
        });
  }
  bool shown = false;
  int messages = 0;
  QString folder;  // the folder the dialog opened in

 private:
  // False once the dialog has been worked on and nothing modal is left up.
  bool Step() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      ++messages;
      box->reject();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      if (!shown) {
        shown = true;
        folder = dialog->directory().absolutePath();
        work_(dialog);
      } else {
        QMetaObject::invokeMethod(dialog, "reject");
      }
    } else if (shown && modal == nullptr) {
      return false;
    }
    return true;
  }
  std::function<void(QFileDialog*)> work_;
  QObject timers_;
};

// Types into the dialog's name field and presses its default button.
void TypeAndAccept(QFileDialog* dialog, const QString& typed) {
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setText(typed);
  QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);  // as its Open or Save button does
}

struct DialogProgram {
  RunningProgram program;
  bool started = program.Start() == CFGTApp::StartResult::kStarted;
  DialogProgram() { TheDocManager()->SetFileNamePrompt(nullptr); }  // the program's own dialogs
  CFgtDocManager* Manager() { return static_cast<CFgtDocManager*>(TheDocManager()); }
  bool IsOpen(const std::string& path) {
    for (CScribbleDoc* document : OpenScribbleDocs()) {
      if (QFileInfo(document->PathName()) == QFileInfo(QString::fromStdString(path))) return true;
    }
    return false;
  }
};

TEST(FileDialog, OpenTakesSeveralFilesAtOnce) {
  DialogProgram t;
  ASSERT_TRUE(t.started);
  const std::string a = t.program.folder.PathOf("a.fgt");
  const std::string b = t.program.folder.PathOf("b.fgt");
  WriteDocument(a);
  WriteDocument(b);
  t.Manager()->SetInitialDialogFolder(QString::fromStdString(t.program.folder.Path().string()));
  FileDialogWork work([](QFileDialog* dialog) { TypeAndAccept(dialog, QStringLiteral("\"a.fgt\" \"b.fgt\"")); });
  ASSERT_TRUE(RunShellRow(kShellOpenRow));
  PumpUntil([&] { return t.IsOpen(a) && t.IsOpen(b); });
  EXPECT_TRUE(work.shown);
  EXPECT_TRUE(t.IsOpen(a));
  EXPECT_TRUE(t.IsOpen(b));
  EXPECT_EQ(work.messages, 0);
}

// A name typed without its extension: completed with the chosen filter's extension when that
// file exists; a name with an extension of its own names no other file.
struct TypedNameCase {
  const char* typed;
  bool opens;
};
constexpr TypedNameCase kTypedNames[] = {
    {"circle", true},
    {"circle.txt", false},
    {"square", false},
};

TEST(FileDialog, ANameTypedWithoutItsExtensionIsCompletedFromTheFilter) {
  for (const TypedNameCase& test : kTypedNames) {
    SCOPED_TRACE(test.typed);
    DialogProgram t;
    ASSERT_TRUE(t.started);
    const std::string circle = t.program.folder.PathOf("circle.fgt");
    WriteDocument(circle);
    t.Manager()->SetInitialDialogFolder(QString::fromStdString(t.program.folder.Path().string()));
    FileDialogWork work([&](QFileDialog* dialog) { TypeAndAccept(dialog, QString::fromLatin1(test.typed)); });
    ASSERT_TRUE(RunShellRow(kShellOpenRow));
    PumpUntil([&] { return t.IsOpen(circle) || work.messages > 0; });
    PumpEvents(50);
    EXPECT_EQ(t.IsOpen(circle), test.opens);
    EXPECT_EQ(work.messages == 0, test.opens) << "the dialog says when it finds no file";
  }
}

TEST(FileDialog, TheWebPageExportKeepsAFolderOfItsOwn) {
  DialogProgram t;
  ASSERT_TRUE(t.started);
  const QString documents = QString::fromStdString(t.program.folder.Path().string());
  const QString pages = documents + QStringLiteral("/pages");
  ASSERT_TRUE(QDir().mkpath(pages));
  t.Manager()->SetInitialDialogFolder(documents);
  {
    FileDialogWork first([&](QFileDialog* dialog) { TypeAndAccept(dialog, pages + QStringLiteral("/sketch.htm")); });
    ASSERT_TRUE(RunShellRow(kShellSaveAsWebPageRow));
    PumpUntil([&] { return QFileInfo::exists(pages + QStringLiteral("/sketch.htm")); });
    ASSERT_TRUE(first.shown);
    EXPECT_EQ(QDir(first.folder).absolutePath(), QDir(QCoreApplication::applicationDirPath()).absolutePath())
        << "first in the program's folder";
  }
  ASSERT_TRUE(QFileInfo::exists(pages + QStringLiteral("/sketch.htm")));
  EXPECT_EQ(QDir(t.Manager()->InitialDialogFolder()).absolutePath(), QDir(documents).absolutePath())
      << "the documents' folder stays";
  {
    FileDialogWork second([](QFileDialog* dialog) { QMetaObject::invokeMethod(dialog, "reject"); });
    ASSERT_TRUE(RunShellRow(kShellSaveAsWebPageRow));
    ASSERT_TRUE(second.shown);
    EXPECT_EQ(QDir(second.folder).absolutePath(), QDir(pages).absolutePath()) << "the next page starts where the last one went";
  }
  {
    FileDialogWork open([](QFileDialog* dialog) { QMetaObject::invokeMethod(dialog, "reject"); });
    ASSERT_TRUE(RunShellRow(kShellOpenRow));
    ASSERT_TRUE(open.shown);
    EXPECT_EQ(QDir(open.folder).absolutePath(), QDir(documents).absolutePath());
  }
}

// The help folder's browser starts in the program's folder; the documents' dialog opened next
// still starts in the working folder, where it starts while it has no folder of its own.
TEST(FileDialog, TheHelpFoldersBrowserLeavesTheOpenDialogWhereItStarts) {
  DialogProgram t;
  ASSERT_TRUE(t.started);
  CMainFrame* frame = t.program.app.MainFrame();
  frame->show();
  ASSERT_TRUE(t.Manager()->InitialDialogFolder().isEmpty());
  const QString working = QString::fromStdString(t.program.folder.Path().string());
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(working));
  const auto choose = [&](QAction* item) {
    QMenu* menu = OpenFromMenuBar(frame, item);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(HoverItem(menu, item));
    ClickItem(menu, item);
  };
  {
    FileDialogWork locate([](QFileDialog* dialog) { QMetaObject::invokeMethod(dialog, "reject"); });
    choose(frame->ActionOf(ShellRowId(kShellHelpPageRow)));  // Help: the help folder is not installed
    ASSERT_TRUE(PumpUntil([&] { return locate.shown && QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(QDir(locate.folder).absolutePath(), QDir(QCoreApplication::applicationDirPath()).absolutePath());
  }
  {
    FileDialogWork open([](QFileDialog* dialog) { QMetaObject::invokeMethod(dialog, "reject"); });
    choose(frame->CoreItemOfRow(16));  // File > Open...
    ASSERT_TRUE(PumpUntil([&] { return open.shown && QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(QDir(open.folder).absolutePath(), QDir(working).absolutePath());
  }
  CloseMenus();
  QDir::setCurrent(before);
}

QMenu* RecentFilesMenu(CMainFrame* frame, QMenu** file) {
  *file = frame->menuBar()->actions().front()->menu();
  for (QAction* item : (*file)->actions()) {
    if (item->menu() != nullptr && item->text().remove(QLatin1Char('&')) == QStringLiteral("Recent Files")) {
      return item->menu();
    }
  }
  return nullptr;
}

TEST(RecentFiles, FilesSavedSinceTheStartAreOfferedWhenTheFileMenuOpens) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  CMainFrame* frame = program.app.MainFrame();
  QMenu* file = nullptr;
  QMenu* recent = RecentFilesMenu(frame, &file);
  ASSERT_NE(recent, nullptr);
  const auto listsKept = [&] {
    for (QAction* item : recent->actions()) {
      if (item->text().endsWith(QStringLiteral("kept.fgt"))) return true;
    }
    return false;
  };
  emit file->aboutToShow();
  EXPECT_FALSE(listsKept()) << "not saved yet";
  emit file->aboutToHide();

  const QString saved = QString::fromStdString(program.folder.PathOf("kept.fgt"));
  program.saveNames.push_back(saved);
  ASSERT_TRUE(RunShellRow(kShellSaveAsRow));
  ASSERT_TRUE(QFileInfo::exists(saved));
  recent = RecentFilesMenu(frame, &file);
  ASSERT_NE(recent, nullptr);
  emit file->aboutToShow();
  recent = RecentFilesMenu(frame, &file);
  ASSERT_NE(recent, nullptr);
  EXPECT_TRUE(recent->isEnabled());
  ASSERT_FALSE(recent->actions().isEmpty());
  EXPECT_TRUE(recent->actions().front()->text().endsWith(QStringLiteral("kept.fgt")));
  emit file->aboutToHide();
}

}  // namespace
