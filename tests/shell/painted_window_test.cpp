#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "platform/ports/drawing_port.h"
#include "platform/ports/smoothing_surfaces.h"
#include "platform/render/renderer_state.h"
#include "shell/app/child_frame.h"
#include "shell/app/main_frame.h"
#include "shell/document/scribble_doc.h"
#include "shell/view/fgt_view.h"
#include "shell/view/view_geometry.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/tools/interaction/interaction_state.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/sample_files.h"
#include "tests/support/sample_documents.h"
#include "tests/shell/shell_fixture.h"

namespace {

// Whether some pixel within radius of (h, v) differs from the background.
bool InkNear(const QImage& image, int h, int v, int radius, QRgb background) {
  for (int y = v - radius; y <= v + radius; ++y) {
    for (int x = h - radius; x <= h + radius; ++x) {
      if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
      if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) return true;
    }
  }
  return false;
}

// A press, move or release of the left button at a point of the widget.
void SendLeftButton(QWidget* widget, QEvent::Type type, QPoint at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// The program started on a document the writer makes, by default one of three points, a segment
// and a circle; its view.
struct ShapesWindow {
  TemporaryFolder samples;
  RunningProgram program;
  CFGTView* view = nullptr;

  explicit ShapesWindow(void (*write)(const std::string& path) = [](const std::string& path) { WriteSketchFile(path); }) {
    const std::string path = samples.PathOf("shapes.fgt");
    write(path);
    EXPECT_EQ(program.Start({path}), CFGTApp::StartResult::kStarted);
    auto* frame = dynamic_cast<CChildFrame*>(program.app.MainFrame()->MdiArea()->activeSubWindow());
    if (frame != nullptr) view = frame->View();
  }
};

TEST(PaintedWindow, ShowsTheDocumentsObjectsWhereTheirCoordinatesSay) {
  ShapesWindow window;
  CFGTView* view = window.view;
  ASSERT_NE(view, nullptr);
  PumpUntil([&] { return view->isVisible() && view->width() >= 400; });
  ASSERT_GE(view->width(), 400);
  ASSERT_GE(view->height(), 320);

  // What the window shows on the screen, taken from the widget itself.
  const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (const char* keep = std::getenv("FIGURETTE_KEEP_GRAB")) shown.save(QString::fromLocal8Bit(keep));
  ASSERT_FALSE(shown.isNull());
  const QRgb background = qRgb(255, 255, 255);
  SketchRecord* sketch = view->GetDocument()->GetSketch();
  ASSERT_EQ(SketchBackgroundColor(sketch), 0xFFFFFFu);
  EXPECT_EQ(shown.pixel(20, 300) & 0xFFFFFF, background & 0xFFFFFF);  // nothing drawn there

  // The points, the segment between A and B, the circle's rim; empty inside the circle and away
  // from everything.
  const struct {
    const char* what;
    int h, v;
    bool ink;
  } probes[] = {
      {"point A", 100, 80, true},  {"point B", 300, 80, true},    {"point C", 200, 250, true},
      {"segment", 150, 80, true},  {"segment", 250, 80, true},    {"circle east", 260, 250, true},
      {"circle west", 140, 250, true}, {"circle north", 200, 190, true}, {"circle south", 200, 310, true},
      {"circle diagonal", 200 + 42, 250 - 42, true},
      {"inside the circle", 225, 225, false}, {"above the segment", 200, 40, false},
      {"left of A", 50, 80, false},
  };
  for (const auto& probe : probes) {
    SCOPED_TRACE(probe.what);
    EXPECT_EQ(InkNear(shown, probe.h, probe.v, 2, background), probe.ink) << probe.h << ", " << probe.v;
  }
  // The screen shows exactly what the back buffer holds.
  const QImage surface = view->SurfaceImage();
  EXPECT_EQ(surface.copy(0, 0, view->width(), view->height()),
            shown.copy(0, 0, view->width(), view->height()));
}

// Scrolling moves the pixels already shown and draws only the strips it uncovers; the result is
// the very picture a full redraw at the new position gives.
TEST(PaintedWindow, ScrollingShiftsThePixelsAndDrawsOnlyTheUncoveredStrips) {
  ShapesWindow window;
  CFGTView* view = window.view;
  ASSERT_NE(view, nullptr);
  PumpUntil([&] { return view->isVisible() && view->width() >= 400 && view->PaintCount() > 0; });
  // The first scroll brings up the bars, which resizes the view; the one measured comes after.
  view->ScrollAction(true, ScrollAction::kLineDown);
  view->ScrollAction(false, ScrollAction::kLineDown);
  PumpUntil([] { return false; }, 200);
  const QRect client(0, 0, view->width(), view->height());
  const QImage before = view->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(client);

  const std::int64_t painted = view->PaintedPixels();
  view->ScrollAction(true, ScrollAction::kLineDown);   // 8 pixels right
  view->ScrollAction(false, ScrollAction::kLineDown);  // and 8 down
  PumpUntil([] { return false; }, 200);
  ASSERT_EQ(view->HorizontalBar().position, 16);
  ASSERT_EQ(view->VerticalBar().position, 16);
  const std::int64_t drawn = view->PaintedPixels() - painted;
  EXPECT_GT(drawn, 0);
  EXPECT_LT(drawn, static_cast<std::int64_t>(client.width()) * client.height() / 2) << "drew the whole view again";

  const QImage scrolled = view->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(client);
  EXPECT_EQ(scrolled.copy(0, 0, client.width() - 8, client.height() - 8),
            before.copy(8, 8, client.width() - 8, client.height() - 8));
  EXPECT_EQ(view->SurfaceImage().copy(client), scrolled);
  view->repaint();
  EXPECT_EQ(view->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(client), scrolled);
}

// A drag draws only what the moving objects covered before and after, into the back buffer as it
// stands; after the release the window holds the very picture a full redraw gives.
TEST(PaintedWindow, ADraggedPointLeavesThePictureAFullRedrawGives) {
  ShapesWindow window;
  CFGTView* view = window.view;
  ASSERT_NE(view, nullptr);
  PumpUntil([&] { return view->isVisible() && view->width() >= 400 && view->PaintCount() > 0; });
  PumpUntil([] { return false; }, 100);
  const QRect client(0, 0, view->width(), view->height());
  auto send = [&](QEvent::Type type, QPoint at) { SendLeftButton(view, type, at); };
  // Point A of the segment, dragged down and to the right in steps and let go.
  const QPoint a = QPoint(100, 80) - QPoint(view->HorizontalBar().position, view->VerticalBar().position);
  send(QEvent::MouseButtonPress, a);
  const std::int64_t painted = view->PaintedPixels();
  const int paintsBefore = view->PaintCount();
  for (int step = 1; step <= 6; ++step) {
    send(QEvent::MouseMove, a + QPoint(12 * step, 9 * step));
    PumpUntil([] { return false; }, 30);
  }
  send(QEvent::MouseButtonRelease, a + QPoint(72, 54));
  PumpUntil([] { return false; }, 100);
  const int paints = view->PaintCount() - paintsBefore;
  ASSERT_GT(paints, 0);
  EXPECT_LT((view->PaintedPixels() - painted) / paints, static_cast<std::int64_t>(client.width()) * client.height() / 2)
      << "the drag drew the whole view again";
  const QImage dragged = view->SurfaceImage().copy(client);
  EXPECT_TRUE(InkNear(dragged, 172, 134, 2, qRgb(255, 255, 255))) << "A is not where it was let go";
  EXPECT_FALSE(InkNear(dragged, 100, 80, 2, qRgb(255, 255, 255))) << "A is still drawn where it was";
  view->repaint();
  EXPECT_EQ(view->SurfaceImage().copy(client), dragged);
}

// A page of labelled free points in rows, each joined to the next by a segment whose labelled
// midpoint leaves a trace while it moves; the points' grid step is 60 pixels from (60, 60), and
// their labels hang 18 pixels right and 14 down.
void WriteTracedLabelsSketchFile(const std::string& path) {
  TestQtApplication();
  SampleDocument sample;
  constexpr int kColumns = 6, kRows = 4;
  ObjectRecord* points[kRows][kColumns] = {};
  int named = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      points[row][column] = sample.Point(60 + 60 * column, 60 + 60 * row);
      SampleDocument::Label(points[row][column], ("P" + std::to_string(++named)).c_str());
      // Well below and to the right, where the segments of the row below pass when a point of
      // it moves up: a label met by the moving objects while its point is not.
      MutableObjectLabel(points[row][column])->offsetH = 18;
      MutableObjectLabel(points[row][column])->offsetV = 14;
    }
  }
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column + 1 < kColumns; ++column) {
      ObjectRecord* segment = sample.Make(SegmentThroughTwoPointsConstruction, {points[row][column], points[row][column + 1]});
      ObjectRecord* midpoint = sample.Make(MidpointConstruction, {segment});
      SampleDocument::Label(midpoint, ("M" + std::to_string(++named)).c_str());
      midpoint->traceFlag = 1;
    }
  }
  sample.page->windowRect = ShortRect{0, 0, 640, 480};
  ResultCode result = 0;
  WriteBytes(path, DocumentBytes(sample.document, false, &result));
}

// A drag pressed at a point of a document (in sketch pixels), of that point alone or of every
// object (all selected).
struct DragCase {
  const char* what;
  bool everything;
  QPoint press;
};

// Drags each case in five steps and expects every frame, and the picture after the release, to
// be the very one a full redraw gives; traced tells that the document's midpoints leave traces.
void ExpectEachDragFrameIsAFullRedraw(CFGTView* view, std::initializer_list<DragCase> drags, bool traced) {
  PumpUntil([&] { return view->isVisible() && view->width() >= 400 && view->PaintCount() > 0; });
  PumpUntil([] { return false; }, 100);
  const QRect client(0, 0, view->width(), view->height());
  const QPoint scroll(view->HorizontalBar().position, view->VerticalBar().position);
  for (const auto& drag : drags) {
    SCOPED_TRACE(drag.what);
    if (drag.everything) {
      CurrentSketchScope scope(view->GetDocument()->GetSketch());
      ASSERT_GE(ChooseCoreCommand(46), 0);  // Select All
      view->repaint();
    }
    const QPoint at = drag.press - scroll;
    SendLeftButton(view, QEvent::MouseButtonPress, at);
    // The first step starts the drag and may draw more.
    for (int step = 1; step <= 5; ++step) {
      const std::int64_t painted = view->PaintedPixels();
      SendLeftButton(view, QEvent::MouseMove, at + QPoint(6 * step, -9 * step));
      PumpUntil([&] { return view->PaintedPixels() != painted; }, 500);
      PumpUntil([] { return false; }, 20);
      ASSERT_EQ(GetDragState(nullptr), kDragStateDragging) << "the press took no object";
      const QImage frameDrawn = view->SurfaceImage().copy(client);
      if (!drag.everything && step > 1) {
        EXPECT_LT(view->PaintedPixels() - painted, static_cast<std::int64_t>(client.width()) * client.height() / 2)
            << "step " << step << " drew the whole view again";
      }
      view->repaint();
      const QImage redrawn = view->SurfaceImage().copy(client);
      ASSERT_EQ(frameDrawn, redrawn) << "step " << step;
      if (traced) {
        EXPECT_FALSE(ShortRectIsEmpty(&view->GetDocument()->GetSketch()->traceArea)) << "the midpoints left no trace";
      }
    }
    SendLeftButton(view, QEvent::MouseButtonRelease, at + QPoint(30, -45));
    PumpUntil([] { return false; }, 50);
    const QImage released = view->SurfaceImage().copy(client);
    view->repaint();
    EXPECT_EQ(view->SurfaceImage().copy(client), released);
  }
}

// While a drag goes on, each frame draws only the area the moving objects left and reached over
// the back buffer as it stands, with the labels, traces and selection highlights of every object
// there: the picture is the very one a full redraw gives, whether a few objects move (one point,
// its two segments and their traced midpoints) or every object (all selected).
TEST(PaintedWindow, EachFrameOfADragPaintsWhatAFullRedrawPaintsWithLabelsTracesAndHighlights) {
  ShapesWindow window(WriteTracedLabelsSketchFile);
  ASSERT_NE(window.view, nullptr);
  ExpectEachDragFrameIsAFullRedraw(
      window.view, {{"one point of the second row", false, {120, 120}}, {"every object", true, {180, 180}}}, true);
}

// Circles and arcs of both kinds around a row of points, one circle with a dashed rim.
void WriteRoundShapesSketchFile(const std::string& path) {
  TestQtApplication();
  SampleDocument sample;
  ObjectRecord* points[5] = {};
  for (int i = 0; i < 5; ++i) points[i] = sample.Point(80 + 70 * i, 160 + (i % 2) * 40);
  sample.Make(CircleByCentreAndPointConstruction, {points[0], points[1]});
  ObjectRecord* dashed = sample.Make(CircleByCentreAndPointConstruction, {points[3], points[4]});
  dashed->style = kLineDashed;
  sample.Make(ArcThroughThreePointsConstruction, {points[1], points[2], points[3]});
  sample.Make(ArcByCentreAndTwoPointsConstruction, {points[2], points[3], points[4]});
  sample.page->windowRect = ShortRect{0, 0, 640, 480};
  ResultCode result = 0;
  WriteBytes(path, DocumentBytes(sample.document, false, &result));
}

// The same for circles and arcs, whose rims are drawn with the kept pen on the screen.
TEST(PaintedWindow, EachFrameOfADragOfCirclesAndArcsPaintsWhatAFullRedrawPaints) {
  ShapesWindow window(WriteRoundShapesSketchFile);
  ASSERT_NE(window.view, nullptr);
  ExpectEachDragFrameIsAFullRedraw(window.view, {{"a point on two arcs", false, {220, 160}}, {"every object", true, {150, 200}}},
                                   false);
}

// Dragging across empty space draws the marquee's dashed frame, and letting go takes it away.
TEST(PaintedWindow, AMarqueeIsDrawnWhileItIsDraggedAndGoneAfterTheRelease) {
  ShapesWindow window;
  CFGTView* view = window.view;
  ASSERT_NE(view, nullptr);
  PumpUntil([&] { return view->isVisible() && view->width() >= 400 && view->PaintCount() > 0; });
  PumpUntil([] { return false; }, 100);
  auto send = [&](QEvent::Type type, QPoint at) { SendLeftButton(view, type, at); };
  const QPoint scroll(view->HorizontalBar().position, view->VerticalBar().position);
  // From empty space left of A down to between the segment and the circle, over A only.
  const QPoint from = QPoint(30, 40) - scroll;
  const QPoint to = QPoint(130, 140) - scroll;
  send(QEvent::MouseButtonPress, from);
  for (int step = 1; step <= 4; ++step) {
    send(QEvent::MouseMove, from + (to - from) * step / 4);
    PumpUntil([] { return false; }, 30);
  }
  const QRgb background = qRgb(255, 255, 255);
  auto inkAlong = [&](const QImage& image, QPoint a, QPoint b) {
    int ink = 0;
    const int steps = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    for (int i = 0; i <= steps; ++i) {
      const QPoint at = a + (b - a) * i / steps;
      if ((image.pixel(at) & 0xFFFFFF) != (background & 0xFFFFFF)) ++ink;
    }
    return ink;
  };
  const QImage dragging = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Every edge carries dashes: some pixels inked, not all. The frame's right and bottom edges
  // lie one pixel inside the corner the mouse reached.
  const QPoint last = to - QPoint(1, 1);
  const QPoint corners[] = {from, QPoint(last.x(), from.y()), last, QPoint(from.x(), last.y())};
  for (int edge = 0; edge < 4; ++edge) {
    SCOPED_TRACE(edge);
    const QPoint a = corners[edge];
    const QPoint b = corners[(edge + 1) % 4];
    const QPoint inset = (b - a) / 10;
    const int ink = inkAlong(dragging, a + inset, b - inset);
    EXPECT_GT(ink, 20);
    EXPECT_LT(ink, 81);
  }
  send(QEvent::MouseButtonRelease, to);
  PumpUntil([] { return false; }, 100);
  const QImage after = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(inkAlong(after, QPoint(from.x() + 10, from.y()), QPoint(last.x() - 10, from.y())), 0);
  EXPECT_EQ(inkAlong(after, QPoint(from.x(), from.y() + 10), QPoint(from.x(), last.y() - 10)), 0);
  EXPECT_EQ(inkAlong(after, QPoint(from.x() + 10, last.y()), QPoint(last.x() - 10, last.y())), 0);
}

// Smoothing starts with the program: with the preference at "always" the circle's rim is drawn
// blended into the background, with "never" in its own colour alone.
TEST(PaintedWindow, SmoothingStartsWithTheProgramAndBlendsTheEdgesWhenAsked) {
  ShapesWindow window;
  CFGTView* view = window.view;
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(GdiplusAvailable, 1);
  PumpUntil([&] { return view->isVisible() && view->width() >= 400 && view->PaintCount() > 0; });
  const QPoint scroll(view->HorizontalBar().position, view->VerticalBar().position);
  // The colours seen on the circle's rim, between its centre and its point on the rim.
  auto rimColours = [&](std::int32_t mode) {
    Preferences.antiAliasingMode = mode;
    view->repaint();
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::set<QRgb> colours;
    for (int y = 195; y <= 240; ++y) {
      for (int x = 140; x <= 190; ++x) colours.insert(shown.pixel(QPoint(x, y) - scroll) & 0xFFFFFF);
    }
    return colours.size();
  };
  const std::int32_t before = Preferences.antiAliasingMode;
  const std::size_t never = rimColours(0);
  const std::size_t always = rimColours(2);
  Preferences.antiAliasingMode = before;
  EXPECT_LE(never, 2u);
  EXPECT_GE(always, 6u);
  window.program.app.ExitInstance();
  EXPECT_EQ(GdiplusAvailable, 0);
}

}  // namespace
