/*
 * Drives the real program inside a test process without a screen or a person. TestQtApplication
 * creates the one offscreen QApplication on first use, and a gtest environment deletes it when the
 * tests end. Alerts reach the living AlertRecorder through a file-level pointer, which logs each
 * one and answers from queued presses. RunningProgram confines settings and preferences to its
 * temporary folder, then Start launches the program and scripts its save dialogs. The mouse and
 * close helpers send input either straight to a widget or through its native window, and
 * PumpEvents lets the results arrive.
 */
#include "tests/shell/shell_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "core/files/preferences_file.h"
#include "core/services/alerts.h"
#include "platform/services/alert_presenter.h"
#include "shell/document/fgt_doc_manager.h"

namespace {

// RecordAlert has no recorder argument and finds the current one here. A new recorder replaces the
// pointer and the destructor clears it, so recorders must not overlap.
AlertRecorder* Recorder = nullptr;

std::int32_t RecordAlert(const AlertRequest& request) {
  RecordedAlert alert{request.caption != nullptr ? request.caption : "", request.text != nullptr ? request.text : "",
                      request.code, request.buttons};
  return Recorder != nullptr ? Recorder->Answer(alert) : kAlertButtonCancel;
}

// The buttons form a bit set, and the least committing one offered wins: Yes, No and Cancel
// together give Cancel, Yes and No give No, and a lone OK gives OK.
std::int32_t DefaultAnswer(std::int32_t buttons) {
  if ((buttons & kAlertButtonCancel) != 0) return kAlertButtonCancel;
  if ((buttons & kAlertButtonNo) != 0) return kAlertButtonNo;
  return buttons & (kAlertButtonOk | kAlertButtonYes);
}

}  // namespace

// The application lives until the test program's end, and goes before the sanitizer's leak check.
class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    delete Application;
    Application = nullptr;
  }
  static QApplication* Application;
};
QApplication* QtApplicationEnvironment::Application = nullptr;

// QApplication keeps references to argc and argv for its whole life, hence the statics.
QApplication& TestQtApplication() {
  static int argc = 1;
  static char name[] = "shell_tests";
  static char* argv[] = {name, nullptr};
  if (QtApplicationEnvironment::Application == nullptr) {
    // The zero leaves a platform already set in the environment in force; the variable must be set
    // before the application is constructed, which reads it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QStandardPaths::setTestModeEnabled(true);
    // The environment added next belongs to gtest, which runs its TearDown after the last test.
    QtApplicationEnvironment::Application = new QApplication(argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);
  }
  return *QtApplicationEnvironment::Application;
}

void ClickWithMouse(QWidget* widget) {
  const QPointF middle(widget->width() / 2.0, widget->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, middle, widget->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, middle, widget->mapToGlobal(middle), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

// The body runs at least once, even for 0 milliseconds. Deferred deletions are sent explicitly
// because processEvents alone does not deliver them outside a running event loop, and objects
// given to deleteLater would pile up.
void PumpEvents(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  } while (timer.elapsed() < milliseconds);
}

AlertRecorder::AlertRecorder() {
  Recorder = this;
  SetAlertPresenter(RecordAlert);
}

AlertRecorder::~AlertRecorder() {
  SetAlertPresenter(nullptr);
  Recorder = nullptr;
}

// The alert is logged before whileShown runs, so the callback already sees it. If the callback
// pumps events and a second alert arrives, this method is entered again and shown_ reaches 2,
// which mostShown_ keeps. Presses are taken after the callback, so it can still queue one, and a
// nested alert takes its press first.
std::int32_t AlertRecorder::Answer(const RecordedAlert& alert) {
  alerts_.push_back(alert);
  if (whileShown) {
    mostShown_ = std::max(mostShown_, ++shown_);
    whileShown();
    --shown_;
  }
  if (!presses_.empty()) {
    // A press is used up even when the alert lacks that button: a queued Yes meeting an OK-only
    // alert is dropped and the default, OK, is returned.
    const std::int32_t pressed = presses_.front();
    presses_.pop_front();
    if ((alert.buttons & pressed) != 0) return pressed;
  }
  return DefaultAnswer(alert.buttons);
}

// Qt's own entry for a key event from the window system, the one that sets the application's
// keyboard state.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString& text = QString(), bool autoRepeat = false, ushort count = 1);

Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

void SystemMouse(QWidget* widget, QEvent::Type type, QPoint at) {
  QWidget* top = widget->window();
  QWindow* window = top->windowHandle();
  // A widget whose top-level window has no native window yet gets no event at all.
  if (window == nullptr) return;
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
  static int timestamp = 0;
  // The counter is shared by all calls. SystemClick makes three of them, so two presses in a row
  // lie 1500 ms apart.
  timestamp += 500;  // never a double click
  qt_handleMouseEvent(window, widget->mapTo(top, at), widget->mapToGlobal(at), held, button, type, Qt::NoModifier,
                      timestamp);
  QApplication::processEvents();
}

void SystemClick(QWidget* widget, QPoint at) {
  // The move comes first so that the pointer is over the widget, with hovering up to date, before
  // the press.
  for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    SystemMouse(widget, type, at);
  }
}

void CloseAsTheWindowManagerDoes(QWidget* window) {
  // Delivered to the widget's window, which hands it on as a close from outside the program, as
  // it does the window system's.
  QCloseEvent close;
  if (QWindow* handle = window->windowHandle()) QCoreApplication::sendEvent(handle, &close);
}

QRect CloseBoxOf(QMdiSubWindow* window) {
  // The title bar as the window lays it out: inside the frame's border, at the style's height.
  QStyleOptionTitleBar option;
  option.initFrom(window);
  option.subControls = QStyle::SC_All;
  option.titleBarFlags = window->windowFlags();
  option.titleBarState = window->windowState();
  option.text = window->windowTitle();
  const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
  const int height = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
  // With a border of 4 and a title bar height of 24, a window 300 wide gives a bar at (4, 4), 292
  // wide and 20 high.
  option.rect = QRect(border, border, window->width() - 2 * border, height - border);
  return window->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, window);
}

RunningProgram::RunningProgram() {
  TestQtApplication();
  // Key events leave their modifiers in the application's keyboard state: a test that pressed
  // Shift last would otherwise hand the next program a Shift still held.
  qt_handleKeyEvent(nullptr, QEvent::KeyRelease, 0, Qt::NoModifier);
  static std::atomic<int> serial{0};
  // The process id separates test programs running side by side, the serial separates programs
  // within one: process 4321 gives figurette-test-4321-0, then figurette-test-4321-1.
  instanceName = QStringLiteral("figurette-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(serial++);
  setenv("XDG_CONFIG_HOME", folder.PathOf("config").c_str(), 1);
  // Qt keeps its settings (the recent files among them) in one folder for every test program it runs
  // in test mode; ctest runs many at once, so each program gets a folder of its own.
  const QString settingsFolder = QString::fromStdString(folder.PathOf("settings"));
  // A path set here affects only QSettings objects created afterwards, so it has to precede Start.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder);
}

// Exiting here, before the members are destroyed, keeps the recorder and the temporary folder
// available to whatever the program does while closing.
RunningProgram::~RunningProgram() { app.ExitInstance(); }

// Follows preferencesSwitch, which therefore has to be set before Start; an empty string means
// that no default path could be found.
std::string RunningProgram::PreferencesPath() const {
  char path[1024];
  if (!preferencesSwitch) return GetPreferencesFilePath(path, sizeof path) ? std::string(path) : std::string();
  return folder.PathOf("Figurette Preferences.dat");
}

CFGTApp::StartResult RunningProgram::Start(const std::vector<std::string>& arguments) {
  std::vector<std::string> all;
  if (preferencesSwitch) all = {"-pref", PreferencesPath()};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const CFGTApp::StartResult result = app.InitInstance(all, CFGTApp::Options{instanceName, true});
  if (result == CFGTApp::StartResult::kStarted && app.DocManager() != nullptr) {
    // The prompts are installed only once InitInstance has succeeded, so they do not cover the
    // start itself. They capture this, which holds because app is a member of the same object.
    app.DocManager()->SetFileNamePrompt([this](bool, const QString&) {
      if (saveNames.empty()) return QString();
      QString name = saveNames.front();
      saveNames.pop_front();
      return name;
    });
    app.DocManager()->SetQuestion([this](const QString& text) {
      saveQuestions.push_back(text);
      // Runs before the answer is taken, so the callback can read the question just recorded and
      // still queue its answer.
      if (whileAsked) whileAsked();
      if (saveAnswers.empty()) return SaveAnswer::kCancel;
      const SaveAnswer answer = saveAnswers.front();
      saveAnswers.pop_front();
      return answer;
    });
  }
  return result;
}
