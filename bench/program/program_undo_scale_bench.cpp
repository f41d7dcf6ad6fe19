// Undo steps of every object of a sketch of 2^22 (4,194,304) objects in the running program,
// offscreen: a grid of point, point, segment triples, on which Hide of all, Undo, Show All Hidden,
// Undo, a drag of everything for a few frames, Undo, Clear of all, Undo, Cut of half, Paste and
// two Undos are chosen through their menu bindings (the drag made with the mouse on the view).
// After each Undo the sketch must be as it was (its objects in order, how each is hidden, where
// each point stands) and its invariants must hold; a command that shows an alert fails the run.
// Each command's milliseconds are printed. The test suite runs the same at 2^21 (UndoAtScale).
//
// Run:  build/release/bench/figurette_program_bench --benchmark_filter=UndoOfEverything
#include <algorithm>
#include <benchmark/benchmark.h>

#include "bench/program/running_program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPoint>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/graph/sketch_invariants.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/alerts.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "platform/services/alert_presenter.h"
#include "shell/app/fgt_app.h"
#include "shell/app/main_frame.h"
#include "shell/document/fgt_doc_manager.h"
#include "shell/app/shell_rows.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/core_command_choice.h"
#include "tests/support/sample_documents.h"

namespace {

int GridObjects = 0;

// Triples on 8-pixel cells, 500 to a row, the last cell short when the count asks.
void BuildGrid(SampleDocument& sample) {
  for (int made = 0, cell = 0; made < GridObjects; ++cell) {
    const double h = 12 + cell % 500 * 8;
    const double v = 12 + cell / 500 % 1000 * 8;
    ObjectRecord* a = sample.Point(h, v);
    if (++made == GridObjects) break;
    ObjectRecord* b = sample.Point(h + 4, v + 5);
    if (++made == GridObjects) break;
    sample.Make(SegmentThroughTwoPointsConstruction, {a, b});
    ++made;
  }
}

std::string AlertSeen;

std::int32_t NoteAlert(const AlertRequest& request) {
  if (AlertSeen.empty()) AlertSeen = request.text != nullptr ? request.text : "(no text)";
  if ((request.buttons & kAlertButtonCancel) != 0) return kAlertButtonCancel;
  if ((request.buttons & kAlertButtonNo) != 0) return kAlertButtonNo;
  return request.buttons & (kAlertButtonOk | kAlertButtonYes);
}

struct ObjectState {
  ObjectRecord* object;
  std::int32_t hidden;
  double h;
  double v;
  bool operator==(const ObjectState&) const = default;
};

std::vector<ObjectState> FrontState() {
  CurrentSketchScope scope(FrontSketch);
  std::vector<ObjectState> state;
  for (ObjectRecord* each = FrontSketch->firstObject; each != nullptr; each = each->next) {
    const RealPoint at = IsPointObject(each) ? PointPosition(each) : RealPoint{0, 0};
    state.push_back({each, each->hidden, at.h, at.v});
  }
  return state;
}

// Whether the sketch holds the same objects as before, each hidden as it was, and every point
// moved by (dh, dv): what a drag of everything must leave.
bool MovedBy(const std::vector<ObjectState>& before, const std::vector<ObjectState>& after, double dh, double dv) {
  if (before.size() != after.size()) return false;
  for (std::size_t n = 0; n < before.size(); ++n) {
    ObjectState expected = before[n];
    if (IsPointObject(expected.object)) {
      expected.h += dh;
      expected.v += dv;
    }
    if (!(after[n] == expected)) return false;
  }
  return true;
}

void Pass(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) {
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(1);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

// Presses the first point with Shift held (the selection moves whole), moves in frames, lets go;
// answers each frame's milliseconds from its move to its paint. Each move goes further than a
// press may wander before it becomes a drag, so the first frame is the drag's start; a first move
// inside that distance would paint nothing and leave the frame waiting out its minute.
std::vector<double> DragEverything(CFGTView* view, int frames) {
  const QPoint press = QPoint(12, 12) - QPoint(view->HorizontalBar().position, view->VerticalBar().position);
  auto send = [view](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::ShiftModifier);
    QApplication::sendEvent(view, &event);
  };
  std::vector<double> milliseconds;
  send(QEvent::MouseButtonPress, press, Qt::LeftButton);
  for (int frame = 1; frame <= frames; ++frame) {
    QElapsedTimer waited;
    waited.start();
    const int painted = view->PaintCount();
    send(QEvent::MouseMove, press + QPoint(8 * frame, 6 * frame), Qt::LeftButton);
    while (view->PaintCount() == painted && waited.elapsed() < 60000) Pass(1);
    milliseconds.push_back(static_cast<double>(waited.nsecsElapsed()) / 1e6);
  }
  send(QEvent::MouseButtonRelease, press + QPoint(8 * frames, 6 * frames), Qt::NoButton);
  Pass(50);
  return milliseconds;
}

// The grid of GridObjects objects, written once and opened in a program of its own that fills the
// window, with the alerts it shows noted; the program ends and the alerts go back with it.
struct OpenedGrid {
  explicit OpenedGrid(int instance)
      : previous(SetAlertPresenter(NoteAlert)),
        view(OpenFillingTheWindow(
            app, WrittenDocument(("undo-scale-grid-" + std::to_string(GridObjects) + ".fgt").c_str(), BuildGrid),
            instance)) {
    if (Opened()) app.DocManager()->SetQuestion([](const QString&) { return SaveAnswer::kNo; });
  }
  ~OpenedGrid() {
    (void)SetAlertPresenter(previous);
    app.ExitInstance();
  }
  bool Opened() const { return view != nullptr && FrontSketch != nullptr; }

  const AlertPresenter previous;
  CFGTApp app;
  CFGTView* const view;
};

void BM_ScaleUndoOfEverything(benchmark::State& state) {
  GridObjects = static_cast<int>(state.range(0));
  OpenedGrid grid(7900);
  if (!grid.Opened()) {
    state.SkipWithError("the document did not open");
    return;
  }
  CFGTView* view = grid.view;
  const std::vector<ObjectState> opened = FrontState();
  std::vector<ObjectState> expected = opened;
  std::string failure;
  std::vector<std::pair<std::string, double>> times;
  // Runs a step, timed; a step that is an Undo then compares the sketch with what it must be.
  auto step = [&](const std::string& name, const std::function<void()>& run, const std::vector<ObjectState>* back) {
    if (!failure.empty()) return;
    AlertSeen.clear();
    QElapsedTimer clock;
    clock.start();
    run();
    times.emplace_back(name, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    Pass(20);
    if (!AlertSeen.empty()) failure = name + " showed \"" + AlertSeen + "\"";
    if (back != nullptr && failure.empty() && !(FrontState() == *back)) failure = name + " did not give the sketch back";
    if (failure.empty()) {
      CurrentSketchScope scope(FrontSketch);
      const SketchInvariantReport report = CheckSketchInvariants();
      if (!report.holds) failure = name + ": " + report.firstBroken;
    }
  };
  auto choose = [](int row) { return [row] { (void)ChooseCoreCommand(row); }; };
  // What a command must have done, checked after it ran.
  auto expect = [&failure](bool done, const std::string& what) {
    if (failure.empty() && !done) failure = what;
  };
  const auto allHidden = [] {
    const std::vector<ObjectState> now = FrontState();
    return !now.empty() && std::all_of(now.begin(), now.end(), [](const ObjectState& each) { return each.hidden != kShown; });
  };
  const int half = GridObjects / 2 - GridObjects / 2 % 3;  // whole triples
  std::vector<ObjectState> hidden;
  std::vector<ObjectState> cut;
  for (auto _ : state) {
    step("select all", choose(kSelectAllRow), nullptr);
    step("hide", choose(kHideRow), nullptr);
    expect(allHidden(), "the hide did not hide everything");
    step("undo of the hide", choose(kUndoRow), &opened);
    step("hide again", [&] { (void)ChooseCoreCommand(kSelectAllRow); (void)ChooseCoreCommand(kHideRow); hidden = FrontState(); },
         nullptr);
    expect(allHidden(), "the second hide did not hide everything");
    step("show all hidden", choose(kShowAllHiddenRow), &opened);
    step("undo of the show", choose(kUndoRow), &hidden);
    step("undo of the second hide", choose(kUndoRow), &opened);
    step("select all", choose(kSelectAllRow), nullptr);
    step("drag of everything, 5 frames", [&] { DragEverything(view, 5); }, nullptr);
    expect(MovedBy(opened, FrontState(), 8 * 5, 6 * 5), "the drag did not move every point by its offset");
    step("undo of the drag", choose(kUndoRow), &opened);
    step("select all", choose(kSelectAllRow), nullptr);
    step("clear", choose(kClearRow), nullptr);
    expect(FrontSketch->firstObject == nullptr, "the clear left objects in the sketch");
    step("undo of the clear", choose(kUndoRow), &opened);
    step("select half",
         [half] {
           CurrentSketchScope scope(FrontSketch);
           DeselectAll();
           int left = half;
           for (ObjectRecord* each = FrontSketch->firstObject; each != nullptr && left > 0; each = each->next, --left) {
             (void)SelectObject(each);
           }
         },
         nullptr);
    step("cut", [&] { (void)ChooseCoreCommand(kCutRow); cut = FrontState(); }, nullptr);
    expect(cut.size() + static_cast<std::size_t>(half) == opened.size(), "the cut did not take the half selected");
    step("paste", choose(kPasteRow), nullptr);
    if (failure.empty() && FrontState().size() != opened.size()) failure = "the paste did not bring back what was cut";
    step("undo of the paste", choose(kUndoRow), &cut);
    step("undo of the cut", choose(kUndoRow), &opened);
  }
  if (!failure.empty()) state.SkipWithError(failure.c_str());
  std::printf("\n%zu objects\n", opened.size());
  for (const auto& [name, milliseconds] : times) std::printf("  %-32s %10.0f ms\n", name.c_str(), milliseconds);
  state.counters["objects"] = static_cast<double>(opened.size());
}

// A drag of everything (all selected) on grids of 2^17 to 2^22 objects, most of the larger ones
// outside the window: the first frame (which starts the drag) and the mean of the later ones, then
// the Undo, in milliseconds. The summary gives the growth exponent of each between the sizes.
struct DragSweepFigures {
  double objects;
  double firstFrame;
  double laterFrame;
  double undo;
};
std::vector<DragSweepFigures> DragSweep;

void BM_ScaleDragOfEverything(benchmark::State& state) {
  GridObjects = static_cast<int>(state.range(0));
  OpenedGrid grid(7980);
  if (!grid.Opened()) {
    state.SkipWithError("the document did not open");
    return;
  }
  constexpr int kFrames = 6;
  for (auto _ : state) {
    AlertSeen.clear();
    (void)ChooseCoreCommand(kSelectAllRow);
    Pass(20);
    const std::vector<double> frames = DragEverything(grid.view, kFrames);
    QElapsedTimer clock;
    clock.start();
    (void)ChooseCoreCommand(kUndoRow);
    const double undo = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (!AlertSeen.empty()) {
      state.SkipWithError(("the drag showed \"" + AlertSeen + "\"").c_str());
      return;
    }
    double later = 0;
    for (int frame = 1; frame < kFrames; ++frame) later += frames[frame];
    later /= kFrames - 1;
    DragSweep.push_back({static_cast<double>(GridObjects), frames[0], later, undo});
    state.counters["ms first frame"] = frames[0];
    state.counters["ms a later frame"] = later;
    state.counters["ms undo"] = undo;
  }
}

void BM_ScaleDragOfEverythingSummary(benchmark::State& state) {
  for (auto _ : state) {
  }
  std::printf("\n%10s %14s %14s %10s   growth exponents from the size before\n", "objects", "first frame ms",
              "later frame ms", "undo ms");
  for (std::size_t n = 0; n < DragSweep.size(); ++n) {
    const DragSweepFigures& row = DragSweep[n];
    std::printf("%10.0f %14.1f %14.1f %10.1f", row.objects, row.firstFrame, row.laterFrame, row.undo);
    if (n > 0) {
      const DragSweepFigures& before = DragSweep[n - 1];
      const double sizes = std::log(row.objects / before.objects);
      std::printf("   %5.2f %5.2f %5.2f", std::log(row.firstFrame / before.firstFrame) / sizes,
                  std::log(row.laterFrame / before.laterFrame) / sizes, std::log(row.undo / before.undo) / sizes);
    }
    std::printf("\n");
  }
  if (DragSweep.size() > 1) {
    const DragSweepFigures& first = DragSweep.front();
    const DragSweepFigures& last = DragSweep.back();
    const double sizes = std::log(last.objects / first.objects);
    std::printf("over the sweep: first frame %.2f, later frames %.2f, undo %.2f\n",
                std::log(last.firstFrame / first.firstFrame) / sizes, std::log(last.laterFrame / first.laterFrame) / sizes,
                std::log(last.undo / first.undo) / sizes);
    state.counters["growth exponent of a later frame"] = std::log(last.laterFrame / first.laterFrame) / sizes;
  }
}

BENCHMARK(BM_ScaleDragOfEverything)->RangeMultiplier(2)->Range(1 << 17, 1 << 22)->Iterations(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScaleDragOfEverythingSummary)->Iterations(1);

// The picture exports and the web page of the whole grid, each chosen as File > Save As with the
// file's name: its milliseconds and the first alert it showed, if any.
void BM_ScaleExportsOfEverything(benchmark::State& state) {
  GridObjects = static_cast<int>(state.range(0));
  OpenedGrid grid(7950);
  if (!grid.Opened()) {
    state.SkipWithError("the document did not open");
    return;
  }
  CFGTApp& app = grid.app;
  std::string failure;
  for (auto _ : state) {
    std::printf("\n%d objects\n", GridObjects);
    for (const char* name : {"everything.emf", "everything.wmf", "everything.htm"}) {
      const QString target = QString::fromStdString((Folder() / name).string());
      app.DocManager()->SetFileNamePrompt([target](bool, const QString&) { return target; });
      AlertSeen.clear();
      QElapsedTimer clock;
      clock.start();
      (void)RunShellRow(kShellSaveAsRow);
      const double milliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6;
      const auto bytes = std::filesystem::exists(target.toStdString()) ? std::filesystem::file_size(target.toStdString()) : 0;
      std::printf("  %-16s %8.0f ms  %12ju bytes  %s\n", name, milliseconds, static_cast<std::uintmax_t>(bytes),
                  AlertSeen.c_str());
      // The web page's own notice (written, the applet not beside it) is no refusal.
      if (!AlertSeen.empty() && std::string(name) != "everything.htm" && failure.empty()) failure = name + (": " + AlertSeen);
    }
  }
  if (!failure.empty()) state.SkipWithError(failure.c_str());
}

BENCHMARK(BM_ScaleExportsOfEverything)->Arg(1500000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_ScaleUndoOfEverything)->Arg(1 << 20)->Arg(1 << 22)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
