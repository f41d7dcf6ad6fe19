// The program itself, offscreen: from the start of the application to its first painted
// document window, and opening a document of 10,000 objects until its window is painted.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/model/objects/construction_tables.h"
#include "shell/app/child_frame.h"
#include "shell/app/fgt_app.h"
#include "shell/app/main_frame.h"
#include "shell/view/fgt_view.h"
#include "tests/support/sample_documents.h"

namespace {

QApplication& Qt() {
  static int argc = 1;
  static char name[] = "figurette_program_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QStandardPaths::setTestModeEnabled(true);
    return new QApplication(argc, argv);
  }();
  return *application;
}

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "figurette-program-bench";
    std::filesystem::create_directories(path);
    setenv("XDG_CONFIG_HOME", (path / "config").c_str(), 1);
    return path;
  }();
  return folder;
}

std::string LargeDocument() {
  static const std::string path = [] {
    Qt();
    const std::string file = (Folder() / "large.fgt").string();
    SampleDocument sample;
    for (int made = 0; made < 10000; made += 3) {
      const double h = 20 + (made / 3) % 100 * 6.0;
      const double v = 20 + (made / 300) % 100 * 4.0;
      ObjectRecord* a = sample.Point(h, v);
      ObjectRecord* b = sample.Point(h + 5, v + 3);
      sample.Make(SegmentThroughTwoPointsConstruction, {a, b});
    }
    ResultCode result = 0;
    const std::vector<std::uint8_t> bytes = DocumentBytes(sample.document, false, &result);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return file;
  }();
  return path;
}

CFGTView* ActiveView(CFGTApp& app) {
  auto* frame = dynamic_cast<CChildFrame*>(app.MainFrame()->MdiArea()->activeSubWindow());
  return frame != nullptr ? frame->View() : nullptr;
}

// Runs the event loop until the active view has been painted.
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

void BM_StartupToFirstPaint(benchmark::State& state) {
  Qt();
  int serial = 0;
  for (auto _ : state) {
    CFGTApp app;
    Start(app, {}, serial++);
    UntilPainted(app);
    state.PauseTiming();
    app.ExitInstance();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartupToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OpenTenThousandObjects(benchmark::State& state) {
  const std::string path = LargeDocument();
  int serial = 1000;
  for (auto _ : state) {
    state.PauseTiming();
    CFGTApp app;
    Start(app, {}, serial++);
    UntilPainted(app);
    state.ResumeTiming();
    app.OpenDocumentFile(QString::fromStdString(path));
    UntilPainted(app);
    state.PauseTiming();
    app.ExitInstance();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenTenThousandObjects)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
