// On a screen of device pixel ratio 2 the sketch is drawn at the screen's own resolution: its
// back buffers have twice the pixels along each side, a line a pixel wide is two device pixels
// wide and sharp, and smoothed shapes are more than their half-size selves scaled up.
//
// Qt takes the scale factor when the application starts, so the test runs its own program again
// with QT_SCALE_FACTOR=2; that run only grabs the view and keeps the picture for this one.
#include <gtest/gtest.h>

#include <QImage>
#include <QMdiArea>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>

#include "core/model/sketch/preferences.h"
#include "shell/app/child_frame.h"
#include "shell/app/main_frame.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/sample_files.h"
#include "tests/shell/shell_fixture.h"

namespace {

constexpr char kGrabVariable[] = "FIGURETTE_DENSE_SCREEN_GRAB";

// The run at scale 2: the document of shapes (a segment from (100, 80) to (300, 80) and a circle
// among them), its view grabbed as the screen shows it, first as drawn by default and then with
// smoothing.
void GrabAtScaleTwo(const char* output) {
  TemporaryFolder samples;
  const std::string path = samples.PathOf("shapes.fgt");
  WriteSketchFile(path);
  RunningProgram program;
  ASSERT_EQ(program.Start({path}), CFGTApp::StartResult::kStarted);
  auto* frame = dynamic_cast<CChildFrame*>(program.app.MainFrame()->MdiArea()->activeSubWindow());
  ASSERT_NE(frame, nullptr);
  CFGTView* view = frame->View();
  PumpUntil([&] { return view->isVisible() && view->width() >= 400 && view->height() >= 320; }, 3000);
  ASSERT_EQ(view->DeviceScale(), 2);
  const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), view->size() * 2);
  EXPECT_EQ(view->SurfaceImage().size(), view->size() * 2);
  ASSERT_TRUE(shown.save(QString::fromLocal8Bit(output), "PNG"));
  const std::int32_t before = Preferences.antiAliasingMode;
  Preferences.antiAliasingMode = 2;
  view->repaint();
  const QImage smoothed = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  Preferences.antiAliasingMode = before;
  ASSERT_TRUE(smoothed.save(QString::fromLocal8Bit(output) + QLatin1String(".smooth.png"), "PNG"));
}

bool IsBackground(QRgb pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; }

TEST(ViewDenseScreen, TheSketchIsDrawnAtTheScreensResolution) {
  if (const char* output = std::getenv(kGrabVariable)) {
    GrabAtScaleTwo(output);
    return;
  }
  TemporaryFolder folder;
  const QString grab = QString::fromStdString(folder.PathOf("grab.png"));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
  environment.insert(QLatin1String(kGrabVariable), grab);
  QProcess run;
  run.setProcessEnvironment(environment);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(QStringLiteral("/proc/self/exe"),
            {QStringLiteral("--gtest_filter=ViewDenseScreen.TheSketchIsDrawnAtTheScreensResolution")});
  ASSERT_TRUE(run.waitForFinished(120000));
  const QByteArray said = run.readAll();
  ASSERT_EQ(run.exitCode(), 0) << said.constData();
  const QImage shown(grab);
  ASSERT_FALSE(shown.isNull()) << said.constData();

  // Down the column at x = 200 (device 400) the segment at y = 80 covers exactly two device rows,
  // both in the line's full colour; the rows around them are background.
  const int x = 400;
  int first = -1, rows = 0;
  for (int y = 140; y < 180; ++y) {
    if (IsBackground(shown.pixel(x, y))) continue;
    if (first < 0) first = y;
    ++rows;
  }
  ASSERT_EQ(rows, 2);
  EXPECT_EQ(shown.pixel(x, first), shown.pixel(x, first + 1));
  EXPECT_EQ(shown.pixel(x, first), shown.pixel(x + 20, first));
  EXPECT_TRUE(first == 159 || first == 160 || first == 161) << first;

  // Smoothed, the rims are drawn at device resolution: many of the 2 by 2 blocks that hold ink
  // are not of one colour, as they would all be in a half-size picture scaled up.
  const QImage smoothed(grab + QLatin1String(".smooth.png"));
  ASSERT_EQ(smoothed.size(), shown.size());
  int inked = 0, mixed = 0;
  for (int by = 0; by + 1 < shown.height(); by += 2) {
    for (int bx = 0; bx + 1 < shown.width(); bx += 2) {
      const QRgb a = smoothed.pixel(bx, by), b = smoothed.pixel(bx + 1, by), c = smoothed.pixel(bx, by + 1),
                 d = smoothed.pixel(bx + 1, by + 1);
      if (IsBackground(a) && IsBackground(b) && IsBackground(c) && IsBackground(d)) continue;
      ++inked;
      if (!(a == b && b == c && c == d)) ++mixed;
    }
  }
  ASSERT_GT(inked, 100);
  EXPECT_GT(mixed * 4, inked) << mixed << " of " << inked;
}

}  // namespace
