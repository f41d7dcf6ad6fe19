#include "shell/app/main_frame.h"

#include <QAction>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimerEvent>
#include <algorithm>

#include "core/model/documents/document_menus.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/preferences.h"
#include "core/startup/core_startup.h"
#include "core/tools/dialogs/preferences_dialog.h"
#include "platform/services/idle_step.h"
#include "platform/menus/menu_manager.h"
#include "platform/services/platform_start.h"
#include "platform/services/screen_saver.h"
#include "platform/strings_fonts_colours/font_table.h"
#include "platform/strings_fonts_colours/qt_font_table.h"
#include "shell/app/child_placement.h"
#include "shell/app/core_command_hooks.h"
#include "shell/app/core_seams.h"
#include "shell/app/fgt_app.h"
#include "shell/app/splash_window.h"
#include "shell/bars/toolbox_bar.h"
#include "shell/framework/documents.h"
#include "shell/script_view/custom_tool_seams.h"

namespace {

StartupStage FailingStage = StartupStage::kNone;
// The core's question whether to name another symbol font.
constexpr ResultCode kSymbolFontQuestion = 140;
constexpr int kFrameTimerInterval = 1000;
// The request the core's Quit posts.
constexpr std::int32_t kQuitCommand = 1;
constexpr std::int32_t kQuitParameter = 1;

bool (*ScreenSaverProbe)() = nullptr;

bool Fails(StartupStage stage) { return FailingStage == stage; }

constexpr int kOpeningWidth = 900;
constexpr int kOpeningHeight = 680;
constexpr int kGuessedFrameWidth = 8;
constexpr int kGuessedFrameHeight = 32;

}  // namespace

void CMainFrame::FailAtStage(StartupStage stage) { FailingStage = stage; }

void CMainFrame::SetScreenSaverProbe(bool (*probe)()) { ScreenSaverProbe = probe; }

void CMainFrame::SetStatusReady() {
  SetStatusLine([](const QString& text) {
    if (MdiMainFrame* frame = TheMainFrame()) frame->SetStatusText(text);
  });
}

void CMainFrame::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timerId_) {
    MdiMainFrame::timerEvent(event);
    return;
  }
  const bool running = ScreenSaverProbe != nullptr ? ScreenSaverProbe() : IsScreenSaverRunning();
  if (CFGTApp* app = CFGTApp::Instance()) app->SetScreenSaverRunning(running);
}

std::vector<std::string>& CMainFrame::StageJournal() {
  static std::vector<std::string> journal;
  return journal;
}

CMainFrame::CMainFrame() { setWindowTitle(QStringLiteral("Figurette")); }

CMainFrame::~CMainFrame() { Destroy(); }

bool CMainFrame::Create() {
  std::vector<std::string>& journal = StageJournal();
  if (Fails(StartupStage::kFontTable) || !BuildFontTable()) {
    Destroy();
    return false;
  }
  journal.push_back("font table built");
  stage_ = 1;
  if (Fails(StartupStage::kCore) || !CoreStartup()) {
    Destroy();
    return false;
  }
  journal.push_back("core started");
  stage_ = 2;
  if (Fails(StartupStage::kPlatform) || !StartPlatformLayer()) {
    Destroy();
    return false;
  }
  journal.push_back("platform started");
  stage_ = 3;
  if (Fails(StartupStage::kSymbolFont)) {
    Destroy();
    return false;
  }
  // Without a symbol font, or when the person would name another, Preferences opens on its
  // System page once a sketch is in front.
  if (ResolveSymbolFont(Preferences.symbolFontName,
                        [] { return AskByCode(kSymbolFontQuestion, false, false) != 0; })) {
    RequestPreferencesDialog(SymbolFontEntry() == nullptr);
  }
  InstallCoreSeams();
  seamsInstalled_ = true;
  journal.push_back("seams installed");
  if (Fails(StartupStage::kWindow)) {
    Destroy();
    return false;
  }
  toolbox_ = new ToolboxBar(this);
  addToolBar(Qt::LeftToolBarArea, toolbox_);
  InstallCustomToolSeams(this, CFGTApp::Instance() != nullptr ? CFGTApp::Instance()->ToolFolderPath() : std::string());
  statusBar()->showMessage(QString());
  timerId_ = startTimer(kFrameTimerInterval);
  BuildMenus();
  SplashWnd::ShowSplashWindow(this, SplashWnd::kSplash);
  return true;
}

void CMainFrame::FitOpeningSizeToScreen() {
  resize(kOpeningWidth, kOpeningHeight);
  FitFrameToScreen();
  // The window manager's frame is known once the window shows: it is fitted again then, unless
  // it has been given another size meanwhile.
  QTimer::singleShot(0, this, [this, planned = size()] {
    if (size() == planned) FitFrameToScreen();
  });
}

void CMainFrame::FitFrameToScreen() {
  const QScreen* shown = screen();
  if (shown == nullptr || isMaximized() || isFullScreen()) return;
  const QRect room = shown->availableGeometry();
  // Before the window shows, its frame is guessed.
  const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(kGuessedFrameWidth, kGuessedFrameHeight);
  const QSize most(std::max(1, room.width() - frame.width()), std::max(1, room.height() - frame.height()));
  if (width() > most.width() || height() > most.height()) resize(size().boundedTo(most));
  const QRect whole = isVisible() ? frameGeometry() : QRect(pos(), size() + frame);
  const int left = std::clamp(whole.left(), room.left(), std::max(room.left(), room.right() + 1 - whole.width()));
  const int top = std::clamp(whole.top(), room.top(), std::max(room.top(), room.bottom() + 1 - whole.height()));
  if (left != whole.left() || top != whole.top()) move(pos() + QPoint(left - whole.left(), top - whole.top()));
}

void CMainFrame::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  SetStatusLine(nullptr);
  if (timerId_ != 0) killTimer(timerId_);
  timerId_ = 0;
  std::vector<std::string>& journal = StageJournal();
  menuTimer_.stop();
  QCoreApplication::instance()->removeEventFilter(this);
  if (menuManagerStarted_) {
    InstallCoreCommandHooks(nullptr);
    StopMenuManager();
    SetMenuManagerFrame(nullptr, {}, nullptr);
    menuManagerStarted_ = false;
  }
  InstallCustomToolSeams(nullptr, {});
  // The toolbox gives its layout back to the core while the core is still there.
  delete toolbox_;
  toolbox_ = nullptr;
  if (seamsInstalled_) {
    RemoveCoreSeams();
    seamsInstalled_ = false;
    journal.push_back("seams removed");
  }
  if (stage_ >= 3) {
    StopPlatformLayer();
    journal.push_back("platform stopped");
  }
  if (stage_ >= 2) {
    CoreShutdown();
    journal.push_back("core shut down");
  }
  if (stage_ >= 1) {
    FreeFontTable();
    journal.push_back("font table freed");
  }
  stage_ = 0;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  MdiMainFrame::closeEvent(event);
  if (!event->isAccepted()) return;
  // However the window closes (Exit, its close box, the end of the session or the core's own
  // request), the program quits, and the core keeps the preferences of a quit: the request is
  // given and taken at once, so that no idle call acts on it again.
  SetPendingCommand(kQuitCommand, kQuitParameter);
  ClearPendingCommand();
  Destroy();
}

