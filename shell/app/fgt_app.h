// The application: reads the command line, fixes the preferences and tool-folder paths, keeps to
// one running copy per user, makes the document template and manager and the main frame, opens
// the file of the command line or an untitled document, opens the files later copies hand over,
// and drives the idle work (the core's quit request, the toolbox following the current tool,
// then one idle step of the platform unless the screen saver runs).
#pragma once

#include <QString>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "shell/app/command_line.h"

class CMainFrame;
class CScribbleDoc;
class CFgtDocManager;
class IdleLoop;
class SingleInstance;

class CFGTApp {
 public:
  struct Options {
    QString instanceName;  // the local socket's name; empty: the per-user default
    bool show = true;      // show the main window (tests may leave it hidden)
  };

  CFGTApp();
  ~CFGTApp();
  CFGTApp(const CFGTApp&) = delete;
  CFGTApp& operator=(const CFGTApp&) = delete;

  enum class StartResult { kStarted, kForwarded, kFailed };
  // Everything up to the shown main window; arguments exclude the program's name.
  StartResult InitInstance(const std::vector<std::string>& arguments, const Options& options);
  // Closes the documents and the main frame (and so stops the core), and the socket.
  void ExitInstance();
  // The milliseconds until it wants to run again (see RunIdleStep).
  int OnIdle(int count);
  // The next idle call comes as soon as the events waiting now are handled, even when no input
  // or deadline would bring one (the core posted a request for it).
  void WakeIdle();
  // Opens through the document manager; a document opened as a copy gets a new name of its own.
  CScribbleDoc* OpenDocumentFile(const QString& path);
  // A file a second copy forwarded: opened only when it is a document of the program's kinds.
  bool OpenForwardedFile(const QString& path);
  // Files forwarded while a message or dialog is up wait for it to close and then open one by
  // one, so that their messages never stack.
  void QueueForwardedFile(const QString& path);

  CMainFrame* MainFrame() const { return mainFrame_; }
  CFgtDocManager* DocManager() const { return docManager_.get(); }
  const CommandLineInfo& CommandLine() const { return commandLine_; }
  bool Started() const { return started_; }
  // Written every second by the main window; while set, the idle calls do no idle step.
  void SetScreenSaverRunning(bool running) { screenSaverRunning_ = running; }
  bool ScreenSaverRunning() const { return screenSaverRunning_; }
  // The tool folder: beside the program unless the command line named one.
  const std::string& ToolFolderPath() const { return toolFolderPath_; }

  static CFGTApp* Instance();

 private:
  // Asked of a later copy: restores the main window without changing whether it is maximized, and
  // brings the window that holds the input to the front.
  void BringToFront();
  // The question a new copy asks while the running one shows a modal window; true on Yes.
  static bool AskToRunSecondCopy();
  void OpenQueuedFiles();
  void ScheduleQueuedFiles(int delay);

  CommandLineInfo commandLine_;
  std::string toolFolderPath_;
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<CFgtDocManager> docManager_;
  std::unique_ptr<IdleLoop> idle_;
  CMainFrame* mainFrame_ = nullptr;
  bool started_ = false;
  bool screenSaverRunning_ = false;
  std::deque<QString> forwarded_;
  bool openingForwarded_ = false;
  bool forwardedScheduled_ = false;
};
