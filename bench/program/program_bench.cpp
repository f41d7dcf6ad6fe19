// The program itself, offscreen: from the start of the application to its first painted
// document window, opening a document of 10,000 objects until its window is painted, and a
// scripted drag of a free point that 10,000 objects follow, in frames painted per second, and
// 100 points animated at once in a sketch of 10,000 objects, in frames painted per second. Also
// the enhanced metafile that a copy of those 10,000 objects makes (target under 200 ms), and the
// whole Copy of them with its pictures (target under 100 ms).

#include <benchmark/benchmark.h>

#include "bench/program/running_program.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <algorithm>
#include <filesystem>
#include <string>

#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/constructions/clipboard_commands.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/motion/animation_engine.h"
#include "core/tools/motion/motion_drivers.h"
#include "shell/app/child_frame.h"
#include "shell/app/fgt_app.h"
#include "shell/app/main_frame.h"
#include "platform/clipboard/sketch_pictures.h"
#include "shell/view/fgt_view.h"
#include "tests/support/sample_documents.h"

namespace {

std::string LargeDocument() {
  static const std::string path = WrittenDocument("large.fgt", [](SampleDocument& sample) {
    for (int made = 0; made < 10000; made += 3) {
      const double h = 20 + (made / 3) % 100 * 6.0;
      const double v = 20 + (made / 300) % 100 * 4.0;
      ObjectRecord* a = sample.Point(h, v);
      ObjectRecord* b = sample.Point(h + 5, v + 3);
      sample.Make(SegmentThroughTwoPointsConstruction, {a, b});
    }
  });
  return path;
}

// A free point below a grid of 5,000 fixed points, a segment from it to each and the midpoint
// of each segment: dragging the point moves 10,000 objects. No midpoint lies within reach of a
// press on the point.
constexpr QPoint kDraggedPoint{420, 660};

std::string DragDocument() {
  static const std::string path = WrittenDocument("drag.fgt", [](SampleDocument& sample) {
    ObjectRecord* centre = sample.Point(kDraggedPoint.x(), kDraggedPoint.y());
    for (int i = 0; i < 5000; ++i) {
      ObjectRecord* end = sample.Point(10 + i % 100 * 8.0, 10 + i / 100 * 12.0);
      ObjectRecord* segment = sample.Make(SegmentThroughTwoPointsConstruction, {centre, end});
      sample.Make(MidpointConstruction, {segment});
    }
  });
  return path;
}

void BM_StartupToFirstPaint(benchmark::State& state) {
  BenchApplication();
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

// Every object of the large document selected and drawn into an enhanced metafile over the area
// the view shows, as Copy draws its picture; and the whole Copy of that selection.
void BM_EnhancedMetafileOfTenThousandObjects(benchmark::State& state) {
  const std::string path = LargeDocument();
  CFGTApp app;
  Start(app, {}, 3000);
  UntilPainted(app);
  app.OpenDocumentFile(QString::fromStdString(path));
  UntilPainted(app);
  SketchRecord* sketch = FrontSketch;
  if (sketch == nullptr) {
    state.SkipWithError("the document did not open");
    app.ExitInstance();
    return;
  }
  std::int64_t selected = 0;
  unsigned bytes = 0;
  {
    CurrentSketchScope scope(sketch);
    for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
      SelectObject(object);
      ++selected;
    }
    const ShortRect area{0, 0, 640, 440};
    if (state.range(0) == 0) {
      for (auto _ : state) {
        const winapi::HENHMETAFILE metafile = CreateSketchEnhMetafile(area, nullptr);
        bytes = winapi::GetEnhMetaFileBits(metafile, 0, nullptr);
        winapi::DeleteEnhMetaFile(metafile);
      }
    } else {
      // The whole Copy: the construction, the two metafiles and the PNG onto the clipboard.
      for (auto _ : state) benchmark::DoNotOptimize(CopyCommand(0));
      bytes = static_cast<unsigned>(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/x-emf")).size());
    }
    DeselectAll();
  }
  state.counters["objects"] = static_cast<double>(selected);
  state.counters["bytes"] = bytes;
  app.ExitInstance();
}
// Argument 0: the enhanced metafile alone; 1: the whole Copy command.
BENCHMARK(BM_EnhancedMetafileOfTenThousandObjects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
// One iteration is one frame: the mouse moves a pixel and the events run until the view has
// painted the moved construction. The sketch tick paces a drag at one step per 16 ms, so about
// 62 frames per second is what a drag can reach; the time a paint takes (from its paint event to
// the window surface) says how much of a frame the drawing needs.
void BM_DragTenThousandObjectsFrames(benchmark::State& state) {
  const std::string path = DragDocument();
  CFGTApp app;
  CFGTView* view = OpenFillingTheWindow(app, path, 2000);
  if (view == nullptr || ToolId != kToolTranslateArrow) {
    state.SkipWithError("the document did not open with the arrow tool");
    app.ExitInstance();
    return;
  }
  // The dragged point where the view shows it now.
  const QPoint press = kDraggedPoint - QPoint(view->HorizontalBar().position, view->VerticalBar().position);
  SendMouse(view, QEvent::MouseButtonPress, press, Qt::LeftButton);
  SendMouse(view, QEvent::MouseMove, press + QPoint(10, 10), Qt::LeftButton);
  if (GetDragState(nullptr) != kDragStateDragging || Drag.moves == nullptr ||
      Drag.moves[0].object != view->GetSketch()->firstObject) {
    state.SkipWithError("the press did not start a drag of the point");
    SendMouse(view, QEvent::MouseButtonRelease, press, Qt::NoButton);
    app.ExitInstance();
    return;
  }
  std::int64_t step = 0;
  std::int64_t missed = 0;
  const std::int64_t paintedBefore = view->PaintedPixels();
  const int paintsBefore = view->PaintCount();
  PaintClock paintClock(view);
  paintClock.clock.start();
  std::int64_t paintingNanoseconds = 0;
  for (auto _ : state) {
    const int painted = view->PaintCount();
    ++step;
    // Back and forth over 50 pixels, so that the segments sweep the view.
    const int offset = static_cast<int>(step % 100 < 50 ? step % 100 : 100 - step % 100);
    SendMouse(view, QEvent::MouseMove, press + QPoint(offset, offset / 2), Qt::LeftButton);
    QElapsedTimer waited;
    waited.start();
    while (view->PaintCount() == painted && waited.elapsed() < 1000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    if (view->PaintCount() == painted) {
      ++missed;
    } else if (paintClock.startedAt >= 0) {
      paintingNanoseconds += paintClock.clock.nsecsElapsed() - paintClock.startedAt;
    }
  }
  SendMouse(view, QEvent::MouseButtonRelease, press, Qt::NoButton);
  state.counters["frames per second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate);
  state.counters["frames not painted"] = static_cast<double>(missed);
  const double frames = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  state.counters["paints per frame"] = (view->PaintCount() - paintsBefore) / frames;
  state.counters["view pixels"] = static_cast<double>(view->width()) * view->height();
  state.counters["ms painting per frame"] = static_cast<double>(paintingNanoseconds) / 1e6 / frames;
  state.counters["pixels drawn per frame"] = static_cast<double>(view->PaintedPixels() - paintedBefore) / frames;
  app.ExitInstance();
}
BENCHMARK(BM_DragTenThousandObjectsFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// 100 circles, each with a point on it that 32 segments join to fixed points, and the midpoint
// of each segment: animating the 100 points moves 10,000 objects (with the circles' points).
constexpr int kAnimatedPoints = 100;
constexpr int kSegmentsPerPoint = 32;

std::string AnimationDocument() {
  static const std::string path = WrittenDocument("animation.fgt", [](SampleDocument& sample) {
    for (int i = 0; i < kAnimatedPoints; ++i) {
      const double h = 40 + i % 10 * 90.0;
      const double v = 40 + i / 10 * 70.0;
      ObjectRecord* circle =
          sample.Make(CircleByCentreAndPointConstruction, {sample.Point(h, v), sample.Point(h + 25, v)});
      ObjectRecord* moving =
          sample.Make(PointOnObjectConstruction, {circle}, PathRowOfObject(circle)->parameterWords);
      for (int j = 0; j < kSegmentsPerPoint; ++j) {
        ObjectRecord* end = sample.Point(h + (j % 8) * 8.0 - 28, v + (j / 8) * 8.0 + 30);
        sample.Make(MidpointConstruction, {sample.Make(SegmentThroughTwoPointsConstruction, {moving, end})});
      }
    }
  });
  return path;
}

// One iteration is one painted frame while 100 points travel round their circles; the tick paces
// the motions as it does a drag, so about 62 frames per second is what they can reach.
void BM_HundredAnimationsInTenThousandObjectsFrames(benchmark::State& state) {
  const std::string path = AnimationDocument();
  CFGTApp app;
  CFGTView* view = OpenFillingTheWindow(app, path, 3000);
  if (view == nullptr) {
    state.SkipWithError("the document did not open");
    app.ExitInstance();
    return;
  }
  SketchRecord* sketch = view->GetSketch();
  std::int32_t objects = 0;
  {
    CurrentSketchScope scope(sketch);
    DeselectAll();
    for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
      ++objects;
      if (object->constructionIndex == PointOnObjectConstruction) (void)SelectObject(object);  // the layer is of no use here
    }
  }
  // Alt+` animates the selection, as a person starts it.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_QuoteLeft, Qt::AltModifier, QStringLiteral("`"));
  QApplication::sendEvent(view, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_QuoteLeft, Qt::AltModifier, QStringLiteral("`"));
  QApplication::sendEvent(view, &release);
  if (sketch->tick.motion.driverList == nullptr) {
    state.SkipWithError("Alt+` animated nothing");
    app.ExitInstance();
    return;
  }
  std::int32_t drivers = 0;
  for (MotionDriver* driver = sketch->tick.motion.driverList; driver != nullptr; driver = driver->next) ++drivers;
  std::int64_t missed = 0;
  for (auto _ : state) {
    const int painted = view->PaintCount();
    QElapsedTimer waited;
    waited.start();
    while (view->PaintCount() == painted && waited.elapsed() < 1000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    if (view->PaintCount() == painted) ++missed;
  }
  state.counters["frames per second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate);
  state.counters["frames not painted"] = static_cast<double>(missed);
  state.counters["animations"] = drivers;
  state.counters["objects"] = objects;
  {
    CurrentSketchScope scope(sketch);
    StopAllMotion(0);
  }
  app.ExitInstance();
}
BENCHMARK(BM_HundredAnimationsInTenThousandObjectsFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
