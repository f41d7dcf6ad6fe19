/*
 * Adds up the time spent delivering Qt events while the program runs offscreen, and offers the
 * steps that drive it. A benchmark writes a sample document into a temporary folder, starts the
 * program with its preferences kept in that folder, opens the document and pumps the event loop
 * until the active view has painted. Mouse events then go straight to that view, and a filter on
 * it records when its paints begin. The application and the folder are each made once, on first
 * use, and shared by the whole process.
 */
#include "bench/program/running_program.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "shell/app/child_frame.h"
#include "shell/app/fgt_app.h"
#include "shell/app/main_frame.h"
#include "core/text/objects/text_object_markup.h"
#include "shell/view/fgt_view.h"
#include "tests/support/sample_documents.h"

namespace {

// Written by TimedApplication and never set back to zero, so the cost of one stretch of work is
// the difference between two readings.
std::int64_t HandlingNanoseconds = 0;

// Times each outermost delivery of an event: what the program does in answer to its events,
// apart from the waits between them.
class TimedApplication : public QApplication {
 public:
  TimedApplication(int& argc, char** argv) : QApplication(argc, argv) { clock_.start(); }
  // A handler that sends another event comes back in here with depth_ raised, and that inner
  // delivery goes through untimed because the outer one already covers it: 5 ms outside with 2 ms
  // of it inside adds 5 ms, not 7.
  bool notify(QObject* receiver, QEvent* event) override {
    if (depth_ > 0) return QApplication::notify(receiver, event);
    ++depth_;
    const std::int64_t began = clock_.nsecsElapsed();
    const bool handled = QApplication::notify(receiver, event);
    HandlingNanoseconds += clock_.nsecsElapsed() - began;
    --depth_;
    return handled;
  }

 private:
  QElapsedTimer clock_;
  int depth_ = 0;
};

}  // namespace

// QApplication refers to argc and argv for as long as it lives, so both are static. The
// application is never deleted.
QApplication& BenchApplication() {
  static int argc = 1;
  static char name[] = "figurette_program_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    // Set before the application is constructed, since Qt picks its platform there; the 0 leaves a
    // platform already chosen in the environment alone.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QStandardPaths::setTestModeEnabled(true);
    return new TimedApplication(argc, argv);
  }();
  return *application;
}

std::int64_t EventHandlingNanoseconds() { return HandlingNanoseconds; }

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "figurette-program-bench";
    std::filesystem::create_directories(path);
    // Unlike the platform setting, this replaces a value that is already set.
    setenv("XDG_CONFIG_HOME", (path / "config").c_str(), 1);
    return path;
  }();
  return folder;
}

// Each call builds the document afresh and replaces a file of the same name.
std::string WrittenDocument(const char* name, void (*build)(SampleDocument& sample)) {
  BenchApplication();
  // Captions and values are laid out and written through the text layer, which a program that
  // ran and ended before took away with the rest of the core's state.
  InstallTextObjectMarkup();
  const std::string file = (Folder() / name).string();
  SampleDocument sample;
  build(sample);
  ResultCode result = 0;
  const std::vector<std::uint8_t> bytes = DocumentBytes(sample.document, false, &result);
  if (result != kResultSuccess) {
    // A document cut short would time the commands on the objects before the cut.
    std::fprintf(stderr, "writing %s failed with result %d\n", name, static_cast<int>(result));
    std::abort();
  }
  // The temporary stream is closed at the end of this statement, before the path is handed back.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  return file;
}

// The cast gives null both when no subwindow is active and when the active one is not a
// CChildFrame.
CFGTView* ActiveView(CFGTApp& app) {
  auto* frame = dynamic_cast<CChildFrame*>(app.MainFrame()->MdiArea()->activeSubWindow());
  return frame != nullptr ? frame->View() : nullptr;
}

// The active view is looked up on each pass because opening a document can change it. A timeout
// returns just as a paint does, so the caller has to check the view itself.
void UntilPainted(CFGTApp& app) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 5000) {
    CFGTView* view = ActiveView(app);
    if (view != nullptr && view->PaintCount() > 0) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
}

void Start(CFGTApp& app, const std::vector<std::string>& file, int serial) {
  std::vector<std::string> arguments{"-pref", (Folder() / "prefs.dat").string()};
  arguments.insert(arguments.end(), file.begin(), file.end());
  app.InitInstance(arguments, CFGTApp::Options{QStringLiteral("figurette-bench-%1").arg(serial), true});
}

CFGTView* OpenFillingTheWindow(CFGTApp& app, const std::string& path, int serial) {
  Start(app, {}, serial);
  UntilPainted(app);
  app.OpenDocumentFile(QString::fromStdString(path));
  UntilPainted(app);
  CFGTView* view = ActiveView(app);
  if (view == nullptr) return nullptr;
  app.MainFrame()->resize(1024, 800);
  if (QMdiSubWindow* frame = app.MainFrame()->MdiArea()->activeSubWindow()) frame->showMaximized();
  // The paint count may already be above zero from before the resize, so a fixed 300 ms of event
  // handling lets the new layout settle instead.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return view;
}

// sendEvent returns only after the view has handled the event, so the event can live on the stack
// and its handling time is already in the total.
void SendMouse(CFGTView* view, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(view, &event);
}

PaintClock::PaintClock(QWidget* view) : view_(view) { view_->installEventFilter(this); }

// The filter runs before the view's own handler, so the time noted is the start of the paint;
// false lets the event go on to the view. The constructor does not start the clock: its user must
// do so before the first paint.
bool PaintClock::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::Paint) startedAt = clock.nsecsElapsed();
  return false;
}
