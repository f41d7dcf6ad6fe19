// Fixture of the shell's tests: one Qt application for the test program (offscreen), alerts
// recorded through the platform's presenter and answered from a script, and a running program
// started with its preferences, profile store and socket inside a temporary folder.
//
//   RunningProgram program;                 // started with an untitled document
//   program.Start({"/path/to/file.fgt"});   // or with arguments
//   program.app.MainFrame() ...
#pragma once

#include <QEvent>
#include <QPoint>
#include <QRect>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/result_code.h"
#include "shell/app/fgt_app.h"
#include "shell/framework/documents.h"
#include "tests/support/temporary_folder.h"

class QApplication;
class QWidget;
QApplication& TestQtApplication();
// Runs the event loop for about the time given, or until done answers true.
void PumpEvents(int milliseconds);
// A press and release of the left button in the middle of the widget, as a person clicks it:
// the focus moves on the press.
void ClickWithMouse(QWidget* widget);
template <typename Done>
bool PumpUntil(Done done, int milliseconds = 2000);
// Mouse input at a point of the widget, handed to the widget's window as the window system hands
// it to the program (so that popups, hovering and tips follow as they do for a person); a move
// holds no button, a press holds the left one.
void SystemMouse(QWidget* widget, QEvent::Type type, QPoint at);
void SystemClick(QWidget* widget, QPoint at);
// The close request the window system hands the program when the close box of a top-level window
// (drawn by the window manager) is clicked.
void CloseAsTheWindowManagerDoes(QWidget* window);
class QMdiSubWindow;
// The close box of a document window's title bar, in the window's own coordinates.
QRect CloseBoxOf(QMdiSubWindow* window);

struct RecordedAlert {
  std::string caption;
  std::string text;
  ResultCode code;
  std::int32_t buttons;
};

class AlertRecorder {
 public:
  AlertRecorder();
  ~AlertRecorder();
  AlertRecorder(const AlertRecorder&) = delete;
  AlertRecorder& operator=(const AlertRecorder&) = delete;
  // The next alert is answered with this button (else Cancel, No or the one button there is).
  void Press(std::int32_t button) { presses_.push_back(button); }
  const std::vector<RecordedAlert>& Alerts() const { return alerts_; }
  void Clear() { alerts_.clear(); }
  std::int32_t Answer(const RecordedAlert& alert);
  // Runs while each alert is up, as a message box's own event loop would (null: nothing).
  std::function<void()> whileShown;
  // The most alerts that were up at once.
  int MostShownAtOnce() const { return mostShown_; }

 private:
  int shown_ = 0;
  int mostShown_ = 0;
  std::vector<RecordedAlert> alerts_;
  std::deque<std::int32_t> presses_;
};

class RunningProgram {
 public:
  RunningProgram();
  ~RunningProgram();
  CFGTApp::StartResult Start(const std::vector<std::string>& arguments = {});
  // The preferences file named by -pref inside the folder; false: the one in the configuration
  // folder (also inside the folder).
  bool preferencesSwitch = true;
  std::string PreferencesPath() const;
  // Files the save dialog answers, in order; empty when it is cancelled.
  std::deque<QString> saveNames;
  // The answers to the framework's save-changes question, in order (then Cancel).
  std::deque<SaveAnswer> saveAnswers;
  std::vector<QString> saveQuestions;
  // Runs while each save-changes question is up, as the question box's own event loop would
  // (null: nothing).
  std::function<void()> whileAsked;

  TemporaryFolder folder;
  AlertRecorder alerts;
  CFGTApp app;
  QString instanceName;
};

template <typename Done>
bool PumpUntil(Done done, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 10) {
    if (done()) return true;
    PumpEvents(10);
  }
  return done();
}
