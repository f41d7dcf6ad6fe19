// The main window: it starts the font table, the core and the platform layer in numbered stages
// and stops exactly the stages that were completed, holds the document windows and the status
// line, carries the base menu with the core's menus built into it, routes the core's command ids
// and keys into the core and the shell's into its rows, and runs the one-second timer and, while
// a menu is open, the 20 ms one.
#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/app/shell_rows.h"
#include "shell/framework/frames.h"

struct DocumentRecord;
class QAction;
class QKeyEvent;
class QMenu;
class ToolboxBar;

// Runs the core's command of a menu-description number through its menu binding, as its menu
// item would, after ending every active mode not kept; false (nothing done) when the menus bind
// no item to it.
bool RunBoundCoreCommand(int number, std::uint16_t keptModes);

// The start-up stages, in order; a test may make one fail.
enum class StartupStage : int { kNone = 0, kFontTable = 1, kCore = 2, kPlatform = 3, kSymbolFont = 4, kWindow = 5 };

class CMainFrame : public MdiMainFrame {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Runs the staged start-up; on failure the completed stages are undone and false comes back.
  bool Create();
  int StageCounter() const { return stage_; }
  // Shows each item of the shell's rows as its row's state says now.
  void UpdateCommandStates();
  // The menu item of a command id, searched through every menu; null when there is none.
  QAction* ActionOf(int id) const;
  // From now on the core's status texts reach the status line.
  void SetStatusReady();
  // Tests: what tells the one-second timer that the screen saver runs (null: the system's answer).
  static void SetScreenSaverProbe(bool (*probe)());
  // The item of a core command row in the menus, null when the menus have none.
  QAction* CoreItemOfRow(int row) const;
  // The one item of a shell row's index, null until a menu first showed it.
  QAction* ShellItemOfRow(ShellRowName row, int index = 0) const;
  void RebuildRecentFileMenu();
  // Runs a chosen menu id: a core command through its binding, a shell row's through its row.
  void OnMenuCommand(int id);
  // A menu of the menu bar opens: modes end, the Shift variants follow Shift, states are current.
  void OnInitMenu(QMenu* menu);
  // Builds the core's menus again from the document's description (force: even when the
  // built-in ones are in place).
  void InstallMenus(DocumentRecord* document, bool force);
  ToolboxBar* Toolbox() const { return toolbox_; }
  // Gives the window its opening size, made smaller where the screen's free area (in the
  // screen's own units, whatever its scale) has less room, and puts it whole inside that area.
  void FitOpeningSizeToScreen();

  // Tests: the stage that fails (kNone: none) and the record of what each stage did.
  static void FailAtStage(StartupStage stage);
  static std::vector<std::string>& StageJournal();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The close box quits as the core's Quit does; it does nothing when the menus lack Quit.
  void OnSysClose() override;
  // The one-second timer: the application learns whether the screen saver runs.
  void timerEvent(QTimerEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Destroy();
  // Makes the window smaller where the screen's free area has less room, and moves it inside.
  void FitFrameToScreen();
  void BuildMenus();
  // The item of a shell row's index, made the first time and kept by the frame from then on.
  QAction* ShellRowItem(ShellRowName row, int index = 0);
  void ShowShellRowState(QAction* item);
  // Window's Cascade and Tile, and Help's About.
  void InsertShellRowItems();
  void InsertHelpMenuItems();
  // The Window menu ends with the items of the open windows.
  void FillWindowList(QMenu* menu);
  void WatchMenus();
  // The frame's key handling before the keys reach their window: the core's Ctrl and Alt
  // command keys, then the accelerators.
  bool TranslateKey(QKeyEvent* event);
  // Runs a key's command; a core command runs with the menus' Shift variant as given.
  void RunKeyCommand(std::int32_t command, bool shiftVariant);
  void MenuTimerTick();

  int stage_ = 0;
  bool seamsInstalled_ = false;
  bool destroyed_ = false;
  ToolboxBar* toolbox_ = nullptr;
  int timerId_ = 0;
  bool menuManagerStarted_ = false;
  QTimer menuTimer_;
  bool skipMenuTick_ = false;
  QMenu* recentMenu_ = nullptr;
  std::map<std::int32_t, QPointer<QAction>> shellItems_;  // by the row's id
  QAction* windowListSeparator_ = nullptr;
};
