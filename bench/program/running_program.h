// The program run offscreen for the benchmarks: one Qt application that adds up the time it
// spends handling events, a folder for the documents and preferences, documents written there
// once, and the program started, its document opened and its view painted.
#pragma once

// Before Qt, whose keyword macros would clash with the path slots.
#include "core/model/objects/path_interface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPoint>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class CFGTApp;
class CFGTView;
class QWidget;
class SampleDocument;

// The application; created on first use with the offscreen platform.
QApplication& BenchApplication();
// Nanoseconds spent handling events (outermost deliveries only) since the application started.
std::int64_t EventHandlingNanoseconds();
std::filesystem::path Folder();
// Writes the sample document into the bench folder under the name, once; answers its path.
std::string WrittenDocument(const char* name, void (*build)(SampleDocument& sample));
CFGTView* ActiveView(CFGTApp& app);
// Runs the event loop until the active view has been painted (at most 5 s).
void UntilPainted(CFGTApp& app);
void Start(CFGTApp& app, const std::vector<std::string>& file, int serial);
// Starts the program, opens the document and lets its window fill a main window of 1024 by 800;
// answers the document's view (null when it did not open).
CFGTView* OpenFillingTheWindow(CFGTApp& app, const std::string& path, int serial);
void SendMouse(CFGTView* view, QEvent::Type type, QPoint at, Qt::MouseButtons held);

// Notes when paint events reach the view, so that a frame can tell how long its paint took.
class PaintClock : public QObject {
 public:
  // Qt takes the filter off the view when either goes, whichever first.
  explicit PaintClock(QWidget* view);
  std::int64_t startedAt = -1;  // nanoseconds on the clock when the last paint event arrived
  QElapsedTimer clock;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* view_;
};
