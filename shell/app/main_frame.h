// The main window: it starts the font table, the core and the platform layer in numbered stages
// and stops exactly the stages that were completed, holds the document windows, the status line
// and the menus of the File, Edit and Window commands, and runs the one-second timer.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/framework/frames.h"

class QAction;
class QMenu;
class ToolboxBar;

// The start-up stages, in order; a test may make one fail.
enum class StartupStage : int { kNone = 0, kFontTable = 1, kCore = 2, kPlatform = 3, kSymbolFont = 4, kWindow = 5 };

class CMainFrame : public MdiMainFrame {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Runs the staged start-up; on failure the completed stages are undone and false comes back.
  bool Create();
  int StageCounter() const { return stage_; }
  // Reads every menu item's state again.
  void UpdateCommandStates();
  QAction* ActionOf(int id) const;
  // From now on the core's status texts reach the status line.
  void SetStatusReady();
  // Tests: what tells the one-second timer that the screen saver runs (null: the system's answer).
  static void SetScreenSaverProbe(bool (*probe)());
  void RebuildRecentFileMenu();
  ToolboxBar* Toolbox() const { return toolbox_; }

  // Tests: the stage that fails (kNone: none) and the record of what each stage did.
  static void FailAtStage(StartupStage stage);
  static std::vector<std::string>& StageJournal();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The one-second timer: the application learns whether the screen saver runs.
  void timerEvent(QTimerEvent* event) override;

 private:
  void Destroy();
  void BuildMenus();
  QAction* AddCommand(QMenu* menu, int id, const QString& text, const QKeySequence& keys = {});

  int stage_ = 0;
  bool seamsInstalled_ = false;
  bool destroyed_ = false;
  std::map<int, QAction*> actions_;
  QMenu* recentMenu_ = nullptr;
  ToolboxBar* toolbox_ = nullptr;
  int timerId_ = 0;
};
