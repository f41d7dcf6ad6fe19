#include "shell/app/fgt_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMessageBox>
#include <QTimer>

#include "core/files/preferences_file.h"
#include "core/model/documents/documents.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/startup/core_startup.h"
#include "platform/services/alert_presenter.h"
#include "platform/menus/menu_manager.h"
#include "platform/services/idle_step.h"
#include "platform/services/program_folders.h"
#include "resources/string_groups.h"
#include "shell/app/child_frame.h"
#include "shell/app/core_seams.h"
#include "shell/app/main_frame.h"
#include "shell/app/single_instance.h"
#include "shell/bars/toolbox_bar.h"
#include "shell/dialogs/fgt_dialog.h"
#include "shell/document/document_kinds.h"
#include "shell/document/fgt_doc_manager.h"
#include "shell/document/file_problems.h"
#include "shell/document/scribble_doc.h"
#include "shell/framework/idle_loop.h"
#include "shell/framework/resource_images.h"

namespace {

CFGTApp* TheApp = nullptr;
constexpr char kOrganisation[] = "Brindle Studio Works";
constexpr char kApplication[] = "Figurette";
constexpr char kDesktopEntry[] = "works.brindlestudio.Figurette";
constexpr char kToolFolderName[] = "Tool Folder";
// How often forwarded files that wait for a message to close look again.
constexpr int kForwardedRetryInterval = 100;
constexpr std::uint16_t kSecondCopyQuestion = 32777;

}  // namespace

CFGTApp* CFGTApp::Instance() { return TheApp; }

CFGTApp::CFGTApp() {
  TheApp = this;
}

CFGTApp::~CFGTApp() {
  ExitInstance();
  if (TheApp == this) TheApp = nullptr;
}

CFGTApp::StartResult CFGTApp::InitInstance(const std::vector<std::string>& arguments, const Options& options) {
  commandLine_ = ParseCommandLine(arguments, QDir::currentPath().toStdString());
  SetPreferencesFilePath(commandLine_.preferencesPath.empty() ? nullptr : commandLine_.preferencesPath.c_str());
  toolFolderPath_ = commandLine_.toolFolderPath.empty()
                        ? (ProgramFolder(QLatin1String(kToolFolderName)) + QLatin1Char('/')).toStdString()
                        : commandLine_.toolFolderPath;
  CChildFrame::SetMaximizeChildren(commandLine_.maximizeChildren);

  instance_ = std::make_unique<SingleInstance>(options.instanceName);
  QStringList files;
  for (const std::string& name : commandLine_.fileNames) files.push_back(QString::fromStdString(name));
  switch (instance_->ForwardToRunningCopy(files, false)) {
    case SingleInstance::RunningCopy::kReady:
      return StartResult::kForwarded;
    case SingleInstance::RunningCopy::kModal:
      // The running copy is in a modal window, which it has brought to the front. Without a
      // second copy the files wait there until that window closes.
      if (!AskToRunSecondCopy()) {
        (void)instance_->ForwardToRunningCopy(files, true);  // nothing more to do when it is gone meanwhile
        return StartResult::kForwarded;
      }
      break;
    case SingleInstance::RunningCopy::kNone:
      break;
  }
  // Without the socket the program still runs; only the hand-over of later copies is lost.
  instance_->Listen([this](const QString& path) { QueueForwardedFile(path); }, [this] { BringToFront(); },
                    [] { return QApplication::activeModalWidget() != nullptr || IsAlertInProgress(); });

  QCoreApplication::setOrganizationName(QLatin1String(kOrganisation));
  QCoreApplication::setApplicationName(QLatin1String(kApplication));
  // The desktop entry the window belongs to, and the icon its decorations and task bar show.
  QGuiApplication::setDesktopFileName(QLatin1String(kDesktopEntry));
  QApplication::setWindowIcon(ProgramIcon());

  docManager_ = std::make_unique<CFgtDocManager>();
  SetTheDocManager(docManager_.get());
  docManager_->AddDocTemplate(NewFgtDocTemplate());
  if (!commandLine_.initialDialogFolder.empty()) {
    docManager_->SetInitialDialogFolder(QString::fromStdString(commandLine_.initialDialogFolder));
  }

  mainFrame_ = new CMainFrame();
  mainFrame_->setAttribute(Qt::WA_DeleteOnClose, false);
  if (!mainFrame_->Create()) {
    delete mainFrame_;
    mainFrame_ = nullptr;
    SetTheDocManager(nullptr);
    docManager_.reset();
    instance_.reset();
    return StartResult::kFailed;
  }
  mainFrame_->FitOpeningSizeToScreen();
  if (options.show) {
    if (commandLine_.maximizeMain) {
      mainFrame_->showMaximized();
    } else {
      mainFrame_->show();
    }
  }
  idle_ = std::make_unique<IdleLoop>([this](int count) { return OnIdle(count); });

  // The shell command: the files of the command line, else a new untitled document. A file that
  // fails has said why; the next one is tried, and the program ends only when none opened.
  Document* first = nullptr;
  std::size_t next = 0;
  if (commandLine_.fileNames.empty()) first = docManager_->OnFileNew();
  while (first == nullptr && next < commandLine_.fileNames.size()) {
    first = OpenDocumentFile(QString::fromStdString(commandLine_.fileNames[next++]));
  }
  if (first == nullptr) {
    ExitInstance();
    return StartResult::kFailed;
  }
  // The files after the first that opened (a desktop hands several) open once the window is up,
  // with the checks a file handed over by a later copy gets.
  for (; next < commandLine_.fileNames.size(); ++next) {
    QueueForwardedFile(QString::fromStdString(commandLine_.fileNames[next]));
  }
  mainFrame_->UpdateCommandStates();
  mainFrame_->SetStatusReady();
  started_ = options.show;
  return StartResult::kStarted;
}

void CFGTApp::ExitInstance() {
  idle_.reset();
  if (mainFrame_ != nullptr) {
    if (docManager_ != nullptr) docManager_->CloseAllDocuments();
    mainFrame_->hide();
    delete mainFrame_;
    mainFrame_ = nullptr;
  }
  SetTheDocManager(nullptr);
  docManager_.reset();
  instance_.reset();
  started_ = false;
}

void CFGTApp::WakeIdle() {
  if (idle_ != nullptr) idle_->Wake();
}

int CFGTApp::OnIdle(int count) {
  // Once the main window has closed, the core is stopped: nothing is left to do at idle.
  if (mainFrame_ == nullptr || mainFrame_->StageCounter() == 0) return kNoIdleStepDue;
  std::int32_t code = 0;
  std::int32_t parameter = 0;
  if (GetPendingCommand(&code, &parameter)) {
    ClearPendingCommand();
    mainFrame_->CloseFrame();
    return kNoIdleStepDue;
  }
  if (ToolboxBar* toolbox = mainFrame_->Toolbox()) toolbox->SyncIfChanged();
  if (screenSaverRunning_) return kNoIdleStepDue;
  const std::int32_t wait = RunIdleStep(count);
  // Now and then the front page's extent catches up with motion that painted nothing.
  if ((count & 0xFF) == 0xFF && FrontSketch != nullptr) {
    if (CScribbleDoc* document = CScribbleDoc::FromShell(FrontSketch->shellDocument)) {
      document->RefreshExtentAfterUnpaintedSteps();
    }
  }
  if (ShellCommandStatesStale()) mainFrame_->UpdateCommandStates();
  return wait;
}

CScribbleDoc* CFGTApp::OpenDocumentFile(const QString& path) {
  if (docManager_ == nullptr) return nullptr;
  auto* document = dynamic_cast<CScribbleDoc*>(docManager_->OpenDocumentFile(path));
  if (document != nullptr && document->IsReadOnlyCopy()) {
    const QFileInfo info(path);
    QByteArray name = QFile::encodeName(info.absolutePath() + QLatin1Char('/') + info.completeBaseName());
    name.resize(260, '\0');
    MakeCopyName(name.data(), static_cast<std::size_t>(name.size()));
    document->SetPathName(QFile::decodeName(name.constData()) + QLatin1String(kSaveKinds[0].extension), true);
    document->SetKind(SaveKind::kNative);
    // The copy has never been saved under its new name: it counts as changed, in the core's
    // record that the mark, Save and the question on closing read.
    document->SetModifiedFlag(true);
    if (DocumentRecord* record = document->Record()) SetDocumentModified(record, 1);
    MarkCommandGroupDirty(kGroupDocument);
    document->UpdateFrameTitles();
  }
  if (mainFrame_ != nullptr) mainFrame_->UpdateCommandStates();
  return document;
}

bool CFGTApp::OpenForwardedFile(const QString& path) {
  // The same checks as a name chosen in the open dialog: an existing, readable file of the
  // program's kinds, named by a full path; the reader checks its content. A name refused before
  // reading says why, as the opening does.
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  if (!info.isAbsolute()) {
    ReportFileProblem(FileProblem::kMissing, path);
    return false;
  }
  if (!HasDocumentExtension(path) && FindOpenProblem(path) == FileProblem::kNone) {
    ReportFileResult(kNotADocument, path);
    return false;
  }
  return OpenDocumentFile(info.absoluteFilePath()) != nullptr;
}

void CFGTApp::BringToFront() {
  if (mainFrame_ == nullptr) return;
  // A minimized window comes back as it was (maximized stays maximized); the window that holds
  // the input, a modal one when it is up, comes to the front.
  if (mainFrame_->isMinimized()) mainFrame_->setWindowState(mainFrame_->windowState() & ~Qt::WindowMinimized);
  if (started_ && !mainFrame_->isVisible()) mainFrame_->show();
  QWidget* front = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget() : mainFrame_;
  front->raise();
  front->activateWindow();
}

bool CFGTApp::AskToRunSecondCopy() {
  const QMessageBox::StandardButton answer =
      QMessageBox::question(nullptr, QLatin1String(kApplication), QString::fromLatin1(FindResourceString(kSecondCopyQuestion)),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
  return answer == QMessageBox::Yes;
}

void CFGTApp::QueueForwardedFile(const QString& path) {
  forwarded_.push_back(path);
  // Opened from the event loop, not from inside the hand-over that brought the name.
  ScheduleQueuedFiles(0);
}

void CFGTApp::ScheduleQueuedFiles(int delay) {
  if (forwardedScheduled_ || mainFrame_ == nullptr) return;
  forwardedScheduled_ = true;
  QTimer::singleShot(delay, mainFrame_, [this] {
    forwardedScheduled_ = false;
    OpenQueuedFiles();
  });
}

void CFGTApp::OpenQueuedFiles() {
  if (openingForwarded_ || mainFrame_ == nullptr) return;
  if (CFGTDialog::AnyDialogHoldsInput() || IsAlertInProgress()) {
    ScheduleQueuedFiles(kForwardedRetryInterval);
    return;
  }
  openingForwarded_ = true;
  while (!forwarded_.empty() && mainFrame_ != nullptr) {
    const QString path = forwarded_.front();
    forwarded_.pop_front();
    (void)OpenForwardedFile(path);  // a file refused has told its reason already
  }
  openingForwarded_ = false;
}
