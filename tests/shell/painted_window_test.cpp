#include <gtest/gtest.h>

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QApplication>
#include <cmath>
#include <cstdlib>

#include "core/model/sketch/sketch_record.h"
#include "platform/ports/drawing_port.h"
#include "shell/app/child_frame.h"
#include "shell/app/main_frame.h"
#include "shell/document/scribble_doc.h"
#include "shell/view/fgt_view.h"
#include "shell/view/view_geometry.h"
#include "tests/shell/sample_files.h"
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

// The program started on a document of three points, a segment and a circle; its view.
struct ShapesWindow {
  TemporaryFolder samples;
  RunningProgram program;
  CFGTView* view = nullptr;

  ShapesWindow() {
    const std::string path = samples.PathOf("shapes.fgt");
    WriteSketchFile(path);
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
  auto send = [&](QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
  };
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

}  // namespace
