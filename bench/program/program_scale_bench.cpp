// Every command at scale in the running program, offscreen: documents of 10^3 to 10^6 objects that
// are all defined (a grid of point, point, segment triples; and groups of labelled points, their
// segment, its length and a caption), each command chosen through its menu binding as a person
// chooses it and timed until the view has painted what it changed (or, when it paints nothing,
// until it returns). The summary prints each command's time per size and its growth exponent from
// 10^3 to 10^5 (1 is linear), the bytes an object takes (resident and heap, opened, on the
// clipboard, and pasted with its undo step) at 10^5, the frames per second of drags at 10^5 (one
// point that 100 objects follow; every object moving), and the processor time of a drag frame at
// 10^3 against the time the program spends answering its events, with the processor time of the
// program at rest. A survey then chooses every core menu command under several selections and
// documents and prints each row's growth (BM_ScaleEveryCommand; FIGURETTE_SCALE_ROWS=12,26 keeps
// only those rows; FIGURETTE_SCALE_COMMANDS=paste,open keeps only those commands of the table;
// FIGURETTE_SCALE_PILED=1 builds the annotated document with every length's text on one spot;
// FIGURETTE_SCALE_CPU=1 times by the processor time of the program's thread).
//
// Run:  build/release/bench/figurette_program_bench --benchmark_filter=Scale
#include <benchmark/benchmark.h>

#include "bench/program/running_program.h"
#include "bench/pixel_checksum.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMimeData>
#include <QTimer>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/files/document_file.h"
#include "core/files/file_progress.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/caption_placement.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/motion/animation_engine.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/services/alerts.h"
#include "core/services/feedback.h"
#include "platform/ports/drawing_port.h"
#include "platform/services/alert_presenter.h"
#include "platform/services/tick_count.h"
#include "shell/app/fgt_app.h"
#include "shell/app/main_frame.h"
#include "shell/document/fgt_doc_manager.h"
#include "shell/app/shell_rows.h"
#include "shell/framework/documents.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/core_command_choice.h"
#include "tests/support/sample_documents.h"

namespace {

enum class Kind { kGrid, kAnnotated };
const char* KindName(Kind kind) { return kind == Kind::kGrid ? "grid" : "annotated"; }

// Calls make(h, v) for each group of the size that the objects hold, on cells of the size given,
// the columns to a row, so that a view shows part of the largest documents.
template <typename Make>
void OnCells(int objects, int group, int columns, double width, double height, Make make) {
  for (int made = 0; made + group <= objects; made += group) {
    const int cell = made / group;
    make(12 + cell % columns * width, 12 + cell / columns * height);
  }
}

// Triples on 8-pixel cells, 500 to a row.
void BuildGrid(SampleDocument& sample, int objects) {
  OnCells(objects, 3, 500, 8, 8, [&](double h, double v) {
    sample.Make(SegmentThroughTwoPointsConstruction, {sample.Point(h, v), sample.Point(h + 4, v + 5)});
  });
}

// Triples on 4-pixel cells, 200 to a row: 10^5 objects all lie in the window.
void BuildGridInView(SampleDocument& sample, int objects) {
  OnCells(objects, 3, 200, 4, 4, [&](double h, double v) {
    sample.Make(SegmentThroughTwoPointsConstruction, {sample.Point(h, v), sample.Point(h + 4, v + 5)});
  });
}

// The sketch area that the view shows in the benchmark's main window of 1024 by 800.
constexpr std::int16_t kViewWidth = 974;
constexpr std::int16_t kViewHeight = 745;

// With FIGURETTE_SCALE_PILED set, the annotated document is built as it was before its lengths
// were placed as the program places them: every length's text on the one spot that a page
// with no window gives, so that figures can be set against those taken on that document.
bool PiledLengths() {
  const char* piled = std::getenv("FIGURETTE_SCALE_PILED");
  return piled != nullptr && *piled != 0;
}

// Groups of five on 40 by 30 cells: two labelled points, their segment, its length and a caption.
// Each length is measured as a person measures it in the program, with the window showing its
// points: the person works through the sketch a window at a time (the windows tile it, and each
// window's groups are made in rows before the window moves on), and the program places each
// length's text where it places every new value text in the window.
void BuildAnnotated(SampleDocument& sample, int objects) {
  const bool piled = PiledLengths();
  std::vector<std::pair<double, double>> cells;
  OnCells(objects, 5, 100, 40, 30, [&](double h, double v) { cells.emplace_back(h, v); });
  const auto window = [](const std::pair<double, double>& cell) {
    return std::make_pair(static_cast<int>(cell.second) / kViewHeight, static_cast<int>(cell.first) / kViewWidth);
  };
  if (!piled) {
    std::stable_sort(cells.begin(), cells.end(), [&](const auto& a, const auto& b) { return window(a) < window(b); });
  }
  const ShortRect opening = sample.page->windowRect;
  // One index of the placed texts serves the placements while the window stays, as it does for
  // a command that makes many value texts.
  const CaptionPlacementScope placing;
  for (const auto& [h, v] : cells) {
    ObjectRecord* a = sample.Point(h, v);
    ObjectRecord* b = sample.Point(h + 20, v + 6);
    SampleDocument::Label(a, "A");
    SampleDocument::Label(b, "B");
    sample.Make(SegmentThroughTwoPointsConstruction, {a, b});
    if (!piled) {
      const auto [row, column] = window({h, v});
      const auto left = static_cast<std::int16_t>(column * kViewWidth);
      const auto top = static_cast<std::int16_t>(row * kViewHeight);
      sample.page->windowRect = ShortRect{left, top, static_cast<std::int16_t>(left + kViewWidth),
                                          static_cast<std::int16_t>(top + kViewHeight)};
    }
    sample.Make(MeasureDistanceConstruction, {a, b});
    SampleDocument::Caption("<T4xnote>", Preferences.defaultTextStyles[kTextKindTextObject],
                            static_cast<std::int16_t>(h), static_cast<std::int16_t>(v + 14));
  }
  // The document opens at the sketch's origin, as it did before its lengths were placed.
  sample.page->windowRect = opening;
}

std::string DocumentOf(Kind kind, int objects) {
  static std::map<std::pair<int, int>, std::string> written;
  const auto key = std::make_pair(static_cast<int>(kind), objects);
  if (const auto found = written.find(key); found != written.end()) return found->second;
  static Kind building;
  static int count;
  building = kind;
  count = objects;
  const std::string name = std::string("scale-") + KindName(kind) + "-" + std::to_string(objects) + ".fgt";
  const std::string path = WrittenDocument(name.c_str(), [](SampleDocument& sample) {
    if (building == Kind::kGrid) {
      BuildGrid(sample, count);
    } else {
      BuildAnnotated(sample, count);
    }
  });
  written[key] = path;
  return path;
}

// One pass of the event loop that waits for an event (at most the milliseconds given), as the
// program's own loop waits: its idle routine runs as the loop is about to wait.
void WaitingPass(int milliseconds = 1) {
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(milliseconds);
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Waits the milliseconds, and on until the menus' states are refreshed (at most 10 s): what the
// last command left to do at idle is not the next command's time, as a person choosing it from a
// menu comes after it.
void Settle(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds || (DirtyCommandGroups() != 0 && clock.elapsed() < 10000)) WaitingPass();
}

double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// With FIGURETTE_SCALE_CPU set, commands are timed by the processor time of the program's thread
// rather than by the clock, which a machine busy with other work stretches.
bool TimedByProcessor() {
  static const bool byProcessor = [] {
    const char* set = std::getenv("FIGURETTE_SCALE_CPU");
    return set != nullptr && *set != 0;
  }();
  return byProcessor;
}

// Milliseconds from the command until the active view has painted; a command that paints
// nothing within 250 ms is timed until it returned.
double TimedToNextPaint(CFGTApp& app, const std::function<void()>& command) {
  CFGTView* before = ActiveView(app);
  const int painted = before != nullptr ? before->PaintCount() : 0;
  QElapsedTimer clock;
  clock.start();
  const double cpuStart = ThreadCpuMilliseconds();
  const auto since = [&] {
    return TimedByProcessor() ? ThreadCpuMilliseconds() - cpuStart : static_cast<double>(clock.nsecsElapsed()) / 1e6;
  };
  command();
  const double ran = since();
  const double ranByClock = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  while (static_cast<double>(clock.elapsed()) < ranByClock + 250) {
    WaitingPass();
    CFGTView* view = ActiveView(app);
    if (view != nullptr && (view != before || view->PaintCount() != painted)) return since();
  }
  return ran;
}

void Choose(int row) { (void)ChooseCoreCommand(row); }  // a refused command shows in its time

SketchRecord* Front() { return FrontSketch; }

std::int64_t ObjectCount() {
  std::int64_t count = 0;
  if (Front() == nullptr) return 0;
  for (ObjectRecord* object = Front()->firstObject; object != nullptr; object = object->next) ++count;
  return count;
}

void Deselect() {
  CurrentSketchScope scope(Front());
  DeselectAll();
}

// Selects every segment: a third of the grid.
void SelectSegments() {
  CurrentSketchScope scope(Front());
  DeselectAll();
  for (ObjectRecord* object = Front()->firstObject; object != nullptr; object = object->next) {
    if (object->constructionIndex == SegmentThroughTwoPointsConstruction) (void)SelectObject(object);
  }
}

struct Step {
  const char* name;
  int largest;                   // the largest size it runs at
  std::function<void()> before;  // untimed
  std::function<void(CFGTApp&)> command;
  std::function<void()> after;   // untimed, puts the document back
};

// Milliseconds by kind, command and size (the best of the runs).
std::map<std::string, std::map<int, double>> Figures;
std::vector<std::string> CommandOrder;
// The first alert a command showed, by kind, command and size: a refusal, whose time is the
// time to refuse.
std::map<std::string, std::string> AlertsShown;
std::string AlertSeen;
// The checksum of the active view's picture after the last run of each command, by kind,
// command and size.
std::map<std::string, std::string> PicturesShown;

// Answers every alert at once as a person who cancels would, and notes the first.
std::int32_t AnswerAlert(const AlertRequest& request) {
  if (AlertSeen.empty()) AlertSeen = request.text != nullptr ? request.text : "(no text)";
  if ((request.buttons & kAlertButtonCancel) != 0) return kAlertButtonCancel;
  if ((request.buttons & kAlertButtonNo) != 0) return kAlertButtonNo;
  return request.buttons & (kAlertButtonOk | kAlertButtonYes);
}

void Note(Kind kind, const std::string& command, int objects, double milliseconds) {
  const std::string key = std::string(KindName(kind)) + "  " + command;
  if (std::find(CommandOrder.begin(), CommandOrder.end(), key) == CommandOrder.end()) CommandOrder.push_back(key);
  auto& best = Figures[key];
  if (best.count(objects) == 0 || milliseconds < best[objects]) best[objects] = milliseconds;
}

// A command that took more than 1.5 s at 10^5 objects would take minutes at 10^6 if it grows
// faster than linearly: it is left out there (its row shows no figure for 10^6).
bool Slow(Kind kind, const std::string& command) {
  const auto found = Figures.find(std::string(KindName(kind)) + "  " + command);
  return found == Figures.end() || found->second.count(100000) == 0 || found->second.at(100000) > 1500;
}

std::vector<Step> Steps(const std::string& path) {
  const auto menu = [](int row) { return [row](CFGTApp&) { Choose(row); }; };
  const auto undo = [] { Choose(kUndoRow); };
  return {
      {"select all", 1000000, Deselect, menu(kSelectAllRow), Deselect},
      {"copy", 1000000, [] { Choose(kSelectAllRow); }, menu(kCopyRow), Deselect},
      {"paste", 1000000, [] { Choose(kSelectAllRow); Choose(kCopyRow); Deselect(); }, menu(kPasteRow), undo},
      {"undo (of a clear)", 1000000, [] { Choose(kSelectAllRow); Choose(kClearRow); }, menu(kUndoRow), Deselect},
      {"clear all", 1000000, [] { Choose(kSelectAllRow); }, menu(kClearRow), undo},
      {"clear a third", 100000, SelectSegments, menu(kClearRow), undo},
      {"cut all", 100000, [] { Choose(kSelectAllRow); }, menu(kCutRow), undo},
      {"hide all", 100000, [] { Choose(kSelectAllRow); }, menu(kHideRow), undo},
      {"hide after an undone paste", 100000,
       [] { Choose(kSelectAllRow); Choose(kCopyRow); Deselect(); Choose(kPasteRow); Choose(kUndoRow); Choose(kSelectAllRow); },
       menu(kHideRow), undo},
      {"save", 1000000, nullptr,
       [](CFGTApp&) { (void)RunShellRow(kShellSaveRow); }, nullptr},
      {"open", 1000000, nullptr, [path](CFGTApp& app) { app.OpenDocumentFile(QString::fromStdString(path + ".open.fgt")); },
       [] {}},
  };
}

// Whether the command is among those named in FIGURETTE_SCALE_COMMANDS (names with commas between,
// as the summary prints them), or every command when it is unset: a profile of one command.
bool CommandWanted(const char* name) {
  const char* wanted = std::getenv("FIGURETTE_SCALE_COMMANDS");
  if (wanted == nullptr || *wanted == 0) return true;
  const std::string list = std::string(",") + wanted + ",";
  return list.find("," + std::string(name) + ",") != std::string::npos;
}

// Runs the commands on one document in one running program, three times each at up to 10^5
// objects, once above; then File > Close after an edit.
void RunCommands(benchmark::State& state, Kind kind, int objects) {
  const std::string source = DocumentOf(kind, objects);
  // The program saves into its own copy, and opens a second copy beside it.
  const std::string path = (Folder() / (std::string("work-") + KindName(kind) + ".fgt")).string();
  std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(source, path + ".open.fgt", std::filesystem::copy_options::overwrite_existing);
  CFGTApp app;
  CFGTView* view = OpenFillingTheWindow(app, path, 7000 + objects % 997);
  if (view == nullptr || Front() == nullptr) {
    state.SkipWithError("the document did not open");
    app.ExitInstance();
    return;
  }
  app.DocManager()->SetQuestion([](const QString&) { return SaveAnswer::kNo; });
  // A document opened as a copy asks for a name on saving: it is saved over its own copy, as no
  // person answers the dialog here.
  app.DocManager()->SetFileNamePrompt([path](bool, const QString&) { return QString::fromStdString(path); });
  const std::int64_t count = ObjectCount();
  const int runs = objects <= 100000 ? 3 : 1;
  for (auto _ : state) {
    for (const Step& step : Steps(path)) {
      if (objects > step.largest || !CommandWanted(step.name)) continue;
      if (objects > 100000 && Slow(kind, step.name)) continue;
      for (int run = 0; run < runs; ++run) {
        if (step.before) step.before();
        Settle(20);
        AlertSeen.clear();
        const double milliseconds = TimedToNextPaint(app, [&] { step.command(app); });
        Note(kind, step.name, objects, milliseconds);
        // The picture the command left, which a faster command must leave the same.
        if (CFGTView* shown = ActiveView(app); shown != nullptr && shown->Port() != nullptr &&
                                               shown->Port()->backBufferBitmap) {
          const DrawingPort* port = shown->Port();
          PicturesShown[std::string(KindName(kind)) + "  " + step.name + " at " + std::to_string(objects)] =
              PixelChecksumLabel(port->backBufferBitmap, port->bufferRect.right - port->bufferRect.left,
                                 port->bufferRect.bottom - port->bufferRect.top);
        }
        if (!AlertSeen.empty()) {
          AlertsShown[std::string(KindName(kind)) + "  " + step.name + " at " + std::to_string(objects)] = AlertSeen;
        }
        if (std::string(step.name) == "open") {
          // Back to the document the commands work on, once its window is in front again.
          Settle(20);
          (void)RunShellRow(kShellCloseRow);
          QMdiArea* area = app.MainFrame()->MdiArea();
          if (!area->subWindowList().isEmpty()) area->setActiveSubWindow(area->subWindowList().front());
          for (int waited = 0; waited < 2000 && Front() == nullptr; ++waited) WaitingPass();
        }
        if (step.after) step.after();
        Settle(20);
      }
    }
    if (objects > 100000) continue;  // the paste it needs waits as above
    // File > Close after an edit that a large undo step holds. The clipboard then holds a copy of
    // one point, so that the close draws no large picture that a copy still offers.
    Choose(kSelectAllRow);
    Choose(kCopyRow);
    Deselect();
    Choose(kPasteRow);
    if (Front() != nullptr && Front()->firstObject != nullptr) {
      CurrentSketchScope scope(Front());
      DeselectAll();
      (void)SelectObject(Front()->firstObject);
    }
    Choose(kCopyRow);
    Settle(50);
    Note(kind, "close after editing", objects,
         TimedToNextPaint(app, [&] { (void)RunShellRow(kShellCloseRow); }));
  }
  state.counters["objects"] = static_cast<double>(count);
  app.ExitInstance();
}

std::int64_t ResidentBytes() {
  long pages = 0;
  long resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<std::int64_t>(resident) * sysconf(_SC_PAGESIZE);
}

// What the allocator has handed out, the blocks it maps on their own included: the object
// records' regions count whole as they are reserved (each as large as all before it), so that
// the resident bytes are what the objects really take.
std::int64_t HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

// Bytes an object of the grid (or of the annotated document) at 10^5: opened (no undo), and pasted (held by the sketch and by
// the paste's undo step). Object records are cut from regions the program keeps, and the records
// of freed objects are used again: writing the document freed as many records as one opening of
// it takes, so that it is opened once first and measured as it is opened a second time. The copy
// that the paste takes its objects from stays on the clipboard, which neither the sketch nor the
// step holds: its bytes are a figure of their own, counted from the opened document to the copy,
// and the paste's are counted from the copy on.
// The annotated document is measured the same way (state.range(0) 1), its texts' markup and
// layout counted in the bytes an object takes.
void BM_ScaleBytesPerObject(benchmark::State& state) {
  const std::string first = DocumentOf(state.range(0) != 0 ? Kind::kAnnotated : Kind::kGrid, 100000);
  const std::string path = first + ".second.fgt";
  std::filesystem::copy_file(first, path, std::filesystem::copy_options::overwrite_existing);
  for (auto _ : state) {
    CFGTApp app;
    Start(app, {first}, 7500);
    UntilPainted(app);
    Settle(100);
    malloc_trim(0);
    const std::int64_t residentBefore = ResidentBytes();
    const std::int64_t heapBefore = HeapBytes();
    app.OpenDocumentFile(QString::fromStdString(path));
    UntilPainted(app);
    Settle(100);
    const auto objects = static_cast<double>(ObjectCount());
    malloc_trim(0);
    const std::int64_t residentOpened = ResidentBytes();
    const std::int64_t heapOpened = HeapBytes();
    Choose(kSelectAllRow);
    Choose(kCopyRow);
    Deselect();
    Settle(100);
    malloc_trim(0);
    const std::int64_t residentCopied = ResidentBytes();
    const std::int64_t heapCopied = HeapBytes();
    Choose(kPasteRow);
    Settle(100);
    const double pasted = static_cast<double>(ObjectCount()) - objects;
    malloc_trim(0);
    state.counters["objects"] = objects;
    state.counters["resident B/object"] = static_cast<double>(residentOpened - residentBefore) / objects;
    state.counters["heap B/object"] = static_cast<double>(heapOpened - heapBefore) / objects;
    state.counters["resident B/copied object on the clipboard"] =
        static_cast<double>(residentCopied - residentOpened) / objects;
    state.counters["resident B/pasted object with undo"] = static_cast<double>(ResidentBytes() - residentCopied) / pasted;
    state.counters["heap B/pasted object with undo"] = static_cast<double>(HeapBytes() - heapCopied) / pasted;
    app.DocManager()->SetQuestion([](const QString&) { return SaveAnswer::kNo; });
    app.ExitInstance();
  }
}

// Opening a file through the file stream against reading the same bytes from memory.
void BM_ScaleOpenFromFileAgainstMemory(benchmark::State& state) {
  const std::string path = DocumentOf(Kind::kGrid, static_cast<int>(state.range(0)));
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The core's streams and memory are the running program's.
  CFGTApp app;
  Start(app, {}, 7700);
  UntilPainted(app);
  double fileMs = 1e30;
  double memoryMs = 1e30;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    {
      LoadedDocument loaded(bytes);
      memoryMs = std::min(memoryMs, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    SketchRecord* previous = CurrentSketch;
    DocumentRecord* document = nullptr;
    bool copy = false;
    clock.restart();
    const ResultCode result = OpenDocumentFile(path.c_str(), &document, &copy, nullptr, nullptr);
    fileMs = std::min(fileMs, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    if (result >= kFirstFatalResult) state.SkipWithError("the file did not open");
    if (document != nullptr) FreeDocumentRecord(document);
    SetCurrentSketch(previous, nullptr);
  }
  state.counters["file ms"] = fileMs;
  state.counters["memory ms"] = memoryMs;
  state.counters["file / memory"] = fileMs / memoryMs;
  app.ExitInstance();
}

// The progress a read of the grid of 10^5 tells, one step a 16 bytes, as it tells it with the
// progress dialog up: the clock is the tick count's manual one, moved on as the read goes, at the
// pace the program reads that file (BM_ScaleOpenFromFileAgainstMemory), so the figure is what the
// dialog adds to the read.
void BM_ScaleProgressOfAReadWithTheDialogUp(benchmark::State& state) {
  const std::string path = DocumentOf(Kind::kGrid, 100000);
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  const std::int64_t steps = bytes / 16;
  const double readMs = state.range(0);  // the read's own time
  CFGTApp app;
  Start(app, {}, 7700);
  UntilPainted(app);
  double ms = 0;
  for (auto _ : state) {
    SetManualTickCount(100000);
    ProgressRecord* record = nullptr;
    if (!BeginProgressFeedback(kProgressOpening, static_cast<std::int32_t>(steps), false, &record)) {
      state.SkipWithError("no progress record");
      break;
    }
    AdvanceManualTickCount(1000);  // the dialog comes after a second
    QElapsedTimer clock;
    clock.start();
    const std::int64_t perMillisecond = std::max<std::int64_t>(1, static_cast<std::int64_t>(steps / readMs));
    for (std::int64_t i = 0; i < steps; ++i) {
      (void)StepProgressFeedback(1, record);
      if (i % perMillisecond == perMillisecond - 1) AdvanceManualTickCount(1);
    }
    ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    EndProgressFeedback(record);
    UseSystemTickCount();
  }
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["ms telling the steps"] = ms;
  state.counters["read ms"] = readMs;
  app.ExitInstance();
}

double ProcessCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A free point below the grid (of up to 10^5 objects) that 50 segments join to points near it,
// with their midpoints: 100 objects follow it.
// In the document whose grid lies all in the window, the hub is beside the grid.
constexpr QPoint kHub{300, 620};
constexpr QPoint kHubInView{880, 250};
int HubObjects = 0;
bool HubInView = false;

QPoint HubOf(bool inView) { return inView ? kHubInView : kHub; }

std::string HubDocument(int objects, bool inView = false) {
  static std::map<std::pair<int, bool>, std::string> written;
  const auto key = std::make_pair(objects, inView);
  if (written.count(key) != 0) return written[key];
  HubObjects = objects;
  HubInView = inView;
  const std::string name = std::string(inView ? "scale-hub-in-view-" : "scale-hub-") + std::to_string(objects) + ".fgt";
  written[key] = WrittenDocument(name.c_str(), [](SampleDocument& sample) {
    const QPoint at = HubOf(HubInView);
    ObjectRecord* hub = sample.Point(at.x(), at.y());
    std::vector<ObjectRecord*> ends;
    for (int i = 0; i < 50; ++i) ends.push_back(sample.Point(at.x() - 30 + i % 10 * 12.0, at.y() + 30 + i / 10 * 9.0));
    for (ObjectRecord* end : ends) sample.Make(MidpointConstruction, {sample.Make(SegmentThroughTwoPointsConstruction, {hub, end})});
    if (HubInView) {
      BuildGridInView(sample, HubObjects - 151);
    } else {
      BuildGrid(sample, HubObjects - 151);
    }
  });
  return written[key];
}

struct DragFigures {
  double framesPerSecond = 0;
  double paintMsPerFrame = 0;
  double cpuMsPerFrame = 0;
  double handlingMsPerFrame = 0;
  double missed = 0;
  std::string pixels;  // the checksum of the back buffer at the last frame
};

// Drags from the press for the frames, a pixel step each, each frame waited for until painted.
DragFigures Drag(CFGTView* view, QPoint press, int frames) {
  DragFigures figures;
  SendMouse(view, QEvent::MouseButtonPress, press, Qt::LeftButton);
  SendMouse(view, QEvent::MouseMove, press + QPoint(10, 10), Qt::LeftButton);
  if (GetDragState(nullptr) != kDragStateDragging) {
    SendMouse(view, QEvent::MouseButtonRelease, press, Qt::NoButton);
    return figures;
  }
  Settle(50);
  PaintClock paintClock(view);
  paintClock.clock.start();
  double painting = 0;
  QElapsedTimer wall;
  wall.start();
  const double cpuBefore = ProcessCpuMilliseconds();
  const std::int64_t handlingBefore = EventHandlingNanoseconds();
  for (int frame = 0; frame < frames; ++frame) {
    const int painted = view->PaintCount();
    const int offset = frame % 100 < 50 ? frame % 100 : 100 - frame % 100;
    SendMouse(view, QEvent::MouseMove, press + QPoint(offset, offset / 2), Qt::LeftButton);
    QElapsedTimer waited;
    waited.start();
    // The wait is the program's own: it wakes for its tick, so the frame's processor time is its.
    while (view->PaintCount() == painted && waited.elapsed() < 1000) WaitingPass(100);
    if (view->PaintCount() == painted) {
      ++figures.missed;
    } else if (paintClock.startedAt >= 0) {
      painting += static_cast<double>(paintClock.clock.nsecsElapsed() - paintClock.startedAt) / 1e6;
    }
  }
  const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
  figures.cpuMsPerFrame = (ProcessCpuMilliseconds() - cpuBefore) / frames;
  figures.handlingMsPerFrame = static_cast<double>(EventHandlingNanoseconds() - handlingBefore) / 1e6 / frames;
  figures.framesPerSecond = frames / seconds;
  figures.paintMsPerFrame = painting / frames;
  // The picture of the last frame, which a faster drawing must leave the same.
  if (const DrawingPort* port = view->Port(); port != nullptr && port->backBufferBitmap) {
    figures.pixels = PixelChecksumLabel(port->backBufferBitmap, port->bufferRect.right - port->bufferRect.left,
                                        port->bufferRect.bottom - port->bufferRect.top);
  }
  SendMouse(view, QEvent::MouseButtonRelease, press + QPoint(1, 1), Qt::NoButton);
  Settle(50);
  return figures;
}

void Report(benchmark::State& state, const DragFigures& figures) {
  state.counters["frames per second"] = figures.framesPerSecond;
  state.counters["ms painting per frame"] = figures.paintMsPerFrame;
  state.counters["cpu ms per frame"] = figures.cpuMsPerFrame;
  state.counters["ms handling events per frame"] = figures.handlingMsPerFrame;
  state.counters["frames not painted"] = figures.missed;
  state.SetLabel(figures.pixels);
}

// Argument: objects. Argument 2: 0 drags the hub point (100 objects follow it), 1 drags every
// object (all selected, pressed on a grid point). Argument 3: 1 puts every object in the window
// (the grid on smaller cells), where 0 leaves most of a large grid outside it. The rows
// 100000/1/1 (everything moving) and 100000/0/1 (the hub) are the ones measured against goals.
void BM_ScaleDrag(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  const bool everything = state.range(1) != 0;
  const bool inView = state.range(2) != 0;
  const std::string path = HubDocument(objects, inView);
  CFGTApp app;
  CFGTView* view = OpenFillingTheWindow(app, path, 7600 + static_cast<int>(state.range(1)));
  if (view == nullptr || ToolId != kToolTranslateArrow) {
    state.SkipWithError("the document did not open with the arrow tool");
    app.ExitInstance();
    return;
  }
  QPoint press = HubOf(inView) - QPoint(view->HorizontalBar().position, view->VerticalBar().position);
  if (everything) {
    Choose(kSelectAllRow);
    // A grid point: the first of a cell's triple.
    const QPoint point = inView ? QPoint(12 + 4 * 20, 12 + 4 * 10) : QPoint(12 + 8 * 20, 12 + 8 * 5);
    press = point - QPoint(view->HorizontalBar().position, view->VerticalBar().position);
  }
  for (auto _ : state) {
    const DragFigures figures = Drag(view, press, 240);
    Report(state, figures);
    // In the window the drags have goals: 45 frames a second with everything moving, 60 for the
    // point that 100 objects follow.
    if (inView) state.counters["frames per second over the goal"] = figures.framesPerSecond / (everything ? 45.0 : 60.0);
  }
  // The program at rest: nothing moves, nothing is due.
  Settle(200);
  const double cpuBefore = ProcessCpuMilliseconds();
  QElapsedTimer rest;
  rest.start();
  QTimer wake;
  wake.start(100);
  while (rest.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  state.counters["cpu ms per second at rest"] = (ProcessCpuMilliseconds() - cpuBefore) * 1000.0 / rest.elapsed();
  state.counters["objects"] = static_cast<double>(ObjectCount());
  app.DocManager()->SetQuestion([](const QString&) { return SaveAnswer::kNo; });
  app.ExitInstance();
}

// A point that a quarter of the document's objects hang on: the hub joined by segments to as
// many points round it, the rest of the document a grid.
int StarObjects = 0;

std::string StarDocument(int objects) {
  static std::map<int, std::string> written;
  if (written.count(objects) != 0) return written[objects];
  StarObjects = objects;
  const std::string name = "scale-star-" + std::to_string(objects) + ".fgt";
  written[objects] = WrittenDocument(name.c_str(), [](SampleDocument& sample) {
    ObjectRecord* hub = sample.Point(kHub.x(), kHub.y());
    const int spokes = (StarObjects - 1) / 4;
    for (int i = 0; i < spokes; ++i) {
      const double turn = 2 * M_PI * i / spokes;
      const double reach = 40 + i % 7 * 20;
      sample.Make(SegmentThroughTwoPointsConstruction,
                  {hub, sample.Point(kHub.x() + reach * std::cos(turn), kHub.y() + reach * std::sin(turn))});
    }
    BuildGrid(sample, StarObjects - 1 - 2 * spokes);
  });
  return written[objects];
}

// Selects the objects of the front sketch that the test passes, in the sketch's order.
void SelectWhere(const std::function<bool(const ObjectRecord*)>& test) {
  CurrentSketchScope scope(Front());
  DeselectAll();
  for (ObjectRecord* object = Front()->firstObject; object != nullptr; object = object->next) {
    if (test(object)) (void)SelectObject(object);
  }
}

// Selects the first objects of the sketch that the test passes, as many as given.
void SelectFirst(int wanted, const std::function<bool(const ObjectRecord*)>& test) {
  CurrentSketchScope scope(Front());
  DeselectAll();
  for (ObjectRecord* object = Front()->firstObject; object != nullptr && wanted > 0; object = object->next) {
    if (test(object)) {
      (void)SelectObject(object);
      --wanted;
    }
  }
}

bool IsPoint(const ObjectRecord* object) { return object->objectClass == kPointClass; }
bool IsSegment(const ObjectRecord* object) { return object->constructionIndex == SegmentThroughTwoPointsConstruction; }

struct Survey {
  const char* name;
  Kind kind;
  bool star;  // the star document in place of the grid
  std::function<void()> select;
};

std::vector<Survey> Surveys() {
  return {
      {"all", Kind::kGrid, false, [] { Choose(kSelectAllRow); }},
      {"none", Kind::kGrid, false, Deselect},
      {"segments", Kind::kGrid, false, [] { SelectWhere(IsSegment); }},
      {"points", Kind::kGrid, false, [] { SelectWhere(IsPoint); }},
      {"two points", Kind::kGrid, false, [] { SelectFirst(2, IsPoint); }},
      {"point+segment", Kind::kGrid, false,
       [] {
         // The first segment and the last point, which is not one of its ends.
         SelectFirst(1, IsSegment);
         CurrentSketchScope scope(Front());
         ObjectRecord* last = nullptr;
         for (ObjectRecord* object = Front()->firstObject; object != nullptr; object = object->next) {
           if (IsPoint(object)) last = object;
         }
         if (last != nullptr) (void)SelectObject(last);
       }},
      {"hub", Kind::kGrid, true, [] { SelectFirst(1, IsPoint); }},
      {"hub+spokes", Kind::kGrid, true,
       [] {
         SelectWhere([](const ObjectRecord* object) {
           return object == Front()->firstObject ||
                  (IsSegment(object) && ObjectParent(object, 0) == Front()->firstObject);
         });
       }},
      {"all", Kind::kAnnotated, false, [] { Choose(kSelectAllRow); }},
      {"none", Kind::kAnnotated, false, Deselect},
  };
}

// Rows left out of the survey, by nature: Quit, New Sketch, Close and Print end or leave the
// document, and Undo undoes every row after it.
constexpr int kSkippedRows[] = {kQuitRow, kNewSketchRow, kCloseRow, kPrintRow, kUndoRow};

// Whether a row runs at the size: at 10^3 always; at 10^4 when it took under 250 ms at 10^3; at
// 10^5 when its time at 10^4, grown by its own growth from 10^3 (tenfold at least), comes under
// 3 s. A row left out at a size shows "-" there.
bool WithinCap(const std::map<int, double>& figures, int objects) {
  if (objects == 1000) return true;
  if (figures.count(objects / 10) == 0) return false;
  const double last = figures.at(objects / 10);
  if (objects == 10000) return last < 250;
  const double growth = figures.count(1000) != 0 ? std::max(1.0, last / std::max(0.5, figures.at(1000))) : 10.0;
  return last * growth < 3000;
}

// Rows named in FIGURETTE_SCALE_ROWS (numbers with commas between), or every row when it is unset.
bool RowWanted(int row) {
  const char* wanted = std::getenv("FIGURETTE_SCALE_ROWS");
  if (wanted == nullptr || *wanted == 0) return true;
  const std::string list = std::string(",") + wanted + ",";
  return list.find("," + std::to_string(row) + ",") != std::string::npos;
}

// Every menu command of the core, chosen in documents of 10^3, 10^4 and 10^5 objects with each
// selection of the survey (every object, none, the segments, the points, two points, a point and
// a segment, the hub point that a quarter of the objects hang on, the hub and its spokes, and in
// the annotated document every object and none), each undone after. A dialog a command opens is
// cancelled as soon as it is up, and a popup menu closed, so its time is the command's own up to
// its dialog. The table prints each row's time per size and its growth exponent per tenfold (1 is
// linear); those above 1.3 are marked.
void BM_ScaleEveryCommand(benchmark::State& state) {
  std::map<std::string, std::map<int, double>> times;
  std::vector<std::string> order;
  for (auto _ : state) {
    for (const int objects : {1000, 10000, 100000}) {
      for (const Survey& survey : Surveys()) {
        const std::string source = survey.star ? StarDocument(objects) : DocumentOf(survey.kind, objects);
        const std::string path = (Folder() / "every-command.fgt").string();
        std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
        const std::string document = survey.star ? "star" : KindName(survey.kind);
        std::vector<int> rows;
        for (int row = 0; row < kCommandRowCount; ++row) {
          if (std::find(std::begin(kSkippedRows), std::end(kSkippedRows), row) != std::end(kSkippedRows)) continue;
          if (!RowWanted(row)) continue;
          rows.push_back(row);
        }
        CFGTApp app;
        if (OpenFillingTheWindow(app, path, 7700 + objects % 997) == nullptr || Front() == nullptr) {
          state.SkipWithError("the document did not open");
          app.ExitInstance();
          return;
        }
        app.DocManager()->SetQuestion([](const QString&) { return SaveAnswer::kNo; });
        QTimer cancel;
        QObject::connect(&cancel, &QTimer::timeout, [] {
          if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
          for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) continue;
            if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
          }
        });
        cancel.start(5);
        // A centre marked before the rows: Rotate and Dilate mark one when none is, and the
        // flash that shows it waits half a second, which is not their time.
        SelectFirst(1, IsPoint);
        Choose(kMarkCentreRow);
        Settle(600);
        for (const int row : rows) {
          QAction* item = app.MainFrame()->CoreItemOfRow(row);
          char prefix[64];
          std::snprintf(prefix, sizeof prefix, "%-9s %-13s %3d ", document.c_str(), survey.name, row);
          const std::string key =
              prefix + (item != nullptr ? item->text().remove('&').split('\t').front().toStdString() : "?");
          if (!WithinCap(times[key], objects)) continue;
          survey.select();
          Settle(10);
          app.MainFrame()->OnInitMenu(nullptr);
          if (item == nullptr || !item->isEnabled() || Front() == nullptr) continue;
          UndoRecord* const start = Front()->undoHead;
          const double milliseconds = TimedToNextPaint(app, [item] { item->trigger(); });
          if (std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
          times[key][objects] = milliseconds;
          Settle(10);
          // Motions are stopped before the undo: undoing a start while its drivers still run
          // stops them one object at a time, each with a new plan of the whole sketch.
          if (Front() != nullptr && Front()->tick.motion.driverList != nullptr) {
            CurrentSketchScope scope(Front());
            StopAllMotion(0);
          }
          for (int undone = 0; Front() != nullptr && Front()->undoHead != start && undone < 20; ++undone) Choose(kUndoRow);
          Settle(10);
        }
        cancel.stop();
        app.ExitInstance();
      }
    }
  }
  std::printf("\nEvery command at scale, ms to the next paint; exponent per tenfold\n");
  std::printf("%-58s %10s %10s %10s %8s\n", "document  selection     row command", "10^3", "10^4", "10^5", "exponent");
  std::sort(order.begin(), order.end(), [](const std::string& a, const std::string& b) { return a < b; });
  for (const std::string& key : order) {
    const auto& figures = times[key];
    std::printf("%-58s", key.substr(0, 58).c_str());
    for (const int size : {1000, 10000, 100000}) {
      if (figures.count(size) != 0) std::printf(" %10.2f", figures.at(size)); else std::printf(" %10s", "-");
    }
    const int top = figures.count(100000) != 0 ? 100000 : 10000;
    if (figures.count(1000) != 0 && figures.count(top) != 0) {
      const double exponent = std::log10(std::max(0.05, figures.at(top)) / std::max(0.05, figures.at(1000))) /
                              std::log10(top / 1000.0);
      std::printf(" %8.2f%s", exponent, exponent > 1.3 ? "  <--" : "");
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

void PrintSummary(benchmark::State& state) {
  for (auto _ : state) {
  }
  std::printf("\nCommands at scale: milliseconds to the next paint (best of 3; 10^6 once, and only for\n"
              "commands under 1.5 s at 10^5)\n");
  std::printf("%-42s %10s %10s %10s %10s %10s\n", "document  command", "10^3", "10^4", "10^5", "10^6",
              "exponent");
  for (const std::string& key : CommandOrder) {
    const auto& figures = Figures[key];
    std::printf("%-42s", key.c_str());
    for (const int size : {1000, 10000, 100000, 1000000}) {
      if (figures.count(size) != 0) {
        std::printf(" %10.2f", figures.at(size));
      } else {
        std::printf(" %10s", "-");
      }
    }
    if (figures.count(1000) != 0 && figures.count(100000) != 0) {
      // The exponent of the growth from 10^3 to 10^5 objects; times under 0.05 ms count as that.
      const double small = std::max(0.05, figures.at(1000));
      std::printf(" %10.2f", std::log(std::max(0.05, figures.at(100000)) / small) / std::log(100.0));
    }
    std::printf("\n");
  }
  for (const auto& [command, text] : AlertsShown) std::printf("alert during %s: %s\n", command.c_str(), text.c_str());
  for (const auto& [command, pixels] : PicturesShown) std::printf("picture after %s: %s\n", command.c_str(), pixels.c_str());
  std::fflush(stdout);
}

void RegisterCommands(Kind kind, int objects) {
  const std::string name = std::string("BM_ScaleCommands/") + KindName(kind) + "/" + std::to_string(objects);
  benchmark::RegisterBenchmark(name.c_str(), [kind, objects](benchmark::State& state) {
    RunCommands(state, kind, objects);
  })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void RegisterScaleBenchmarks() {
  // No person answers an alert here.
  (void)SetAlertPresenter(AnswerAlert);
  // Bytes first: the object records' regions stay for the program's lifetime, so that a document
  // opened after others were freed takes memory that is resident already.
  benchmark::RegisterBenchmark("BM_ScaleBytesPerObject", BM_ScaleBytesPerObject)
      ->ArgName("annotated")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
  // 10^6 last: which commands run there follows from their times at 10^5.
  for (const Kind kind : {Kind::kGrid, Kind::kAnnotated}) {
    for (const int objects : {1000, 10000, 100000}) RegisterCommands(kind, objects);
  }
  benchmark::RegisterBenchmark("BM_ScaleOpenFromFileAgainstMemory", BM_ScaleOpenFromFileAgainstMemory)
      ->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ScaleProgressOfAReadWithTheDialogUp", BM_ScaleProgressOfAReadWithTheDialogUp)
      ->Arg(42)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ScaleDrag", BM_ScaleDrag)
      ->Args({1000, 0, 0})->Args({100000, 0, 0})->Args({100000, 1, 0})->Args({100000, 0, 1})->Args({100000, 1, 1})
      ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("BM_ScaleEveryCommand", BM_ScaleEveryCommand)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
  // The table so far, and again with the figures at 10^6.
  benchmark::RegisterBenchmark("BM_ScaleSummary/upTo100000", PrintSummary)->Iterations(1);
  RegisterCommands(Kind::kGrid, 1000000);
  benchmark::RegisterBenchmark("BM_ScaleSummary/upTo1000000", PrintSummary)->Iterations(1);
}

const bool Registered = (RegisterScaleBenchmarks(), true);

}  // namespace
