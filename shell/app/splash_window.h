// One window for two uses: greeting the person while the program starts, and telling what
// program and version this is (About). It shows the program's picture with credits set by the
// text layer along its right side. The greeting closes on its own after 15 seconds, or sooner on
// any key or click; in About the credits start scrolling up after 6 seconds, a pixel each 30 ms,
// page after page.
#pragma once

#include <QImage>
#include <QWidget>
#include <string>

#include "platform/winapi/gdi_handles.h"

struct DrawingPort;
struct MarkupNode;

class SplashWnd : public QWidget {
 public:
  enum Mode { kSplash = 0, kAbout = 1 };

  // Does nothing while one of the two is up, or when the program was told not to show them.
  static void ShowSplashWindow(QWidget* parent, Mode mode);
  static SplashWnd* Current();
  // Whether the program shows the splash and About windows (off when started for embedding).
  static void RecordSplashFlag(bool show);

  void CloseSplash();
  Mode WindowMode() const { return mode_; }
  bool Scrolling() const { return scrolling_; }
  // The credits page shown (0-3) and its baseline; none before the first paint.
  int CreditsPage() const { return page_; }
  int CreditsBaseline() const { return baseline_; }
  // The shown credits page as plain text; empty when it did not parse.
  std::string CreditsText() const;
  // One scrolling step, as the 30 ms timer takes it.
  void ScrollStep();
  // The window as it is painted.
  QImage Rendered();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  SplashWnd(QWidget* parent, Mode mode);
  ~SplashWnd() override;
  // Shows the window centred on the screen above its owner and starts its time.
  void ShowOwned();
  void BuildPage(int index);
  QImage CreditsLayer();

  Mode mode_;
  QImage picture_;
  // What the credits are drawn on, kept for the window's life: it repaints every 30 ms.
  winapi::HWND surface_{};
  DrawingPort* port_ = nullptr;
  MarkupNode* credits_ = nullptr;
  int page_ = -1;
  int baseline_ = kUnsetBaseline;
  int height_ = 0;
  int closeTimer_ = 0;
  int scrollTimer_ = 0;
  bool scrolling_ = false;
  static constexpr int kUnsetBaseline = -0x7FFF;
};
