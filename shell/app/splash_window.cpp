#include "shell/app/splash_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QTimerEvent>
#include <QScreen>
#include <QWindow>
#include <string>

#include "core/foundation/text_style.h"
#include "core/strings/indexed_strings.h"
#include "core/services/text_drawing.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "platform/ports/drawing_port.h"
#include "platform/ports/drawing_ports.h"
#include "platform/winapi/gdi.h"

namespace {

constexpr int kAboutStringGroup = 5;
constexpr int kVersionLineItem = 9;
constexpr int kCreditsPages = 4;
constexpr char kVersionText[] = "4.05";
constexpr char kBuildText[] = "0534";
constexpr int kSplashMilliseconds = 15000;
constexpr int kAboutPauseMilliseconds = 6000;
constexpr int kScrollStepMilliseconds = 30;
// The credits column: right-aligned this far from the right edge, between these rows.
constexpr int kCreditsRightMargin = 20;
constexpr int kCreditsTop = 0;
constexpr int kCreditsBottom = 168;
constexpr std::int16_t kCreditsTextSize = 12;
constexpr int kPictureWidth = 480;
constexpr int kPictureHeight = 300;

SplashWnd* TheSplash = nullptr;
bool ShowSplash = true;

std::string AboutString(int index) {
  char buffer[256];
  const std::int32_t length = GetIndexedString256(kAboutStringGroup, index, buffer);
  return std::string(buffer, static_cast<std::size_t>(length));
}

void Replace(std::string* text, const std::string& from, const std::string& to) {
  for (std::size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size())) {
    text->replace(at, from.size(), to);
  }
}

// A page of credits: two items of the About texts joined, with the version line, the build and
// the version put in for their placeholders. A page that still names another placeholder, or
// does not parse, is not shown.
MarkupNode* CreditsPageMarkup(int index) {
  std::string text = AboutString(2 * index) + AboutString(2 * index + 1);
  std::string version = AboutString(kVersionLineItem);
  Replace(&version, "<%3>", std::string("<T'") + kVersionText + "'>");
  Replace(&text, "<%1>", version);
  Replace(&text, "<%2>", std::string("<T'") + kBuildText + "'>");
  Replace(&text, "<%3>", std::string("<T'") + kVersionText + "'>");
  if (text.empty() || text.find("<%") != std::string::npos) return nullptr;
  MarkupNode* root = nullptr;
  if (MarkupParse(&root, text.c_str(), nullptr) != 0) {
    if (root != nullptr) MarkupNodeFree(root);
    return nullptr;
  }
  return root;
}

// The program's picture: a figure of a triangle in its circle over a soft gradient, and the name.
QImage ProgramPicture() {
  QImage picture(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, kPictureHeight);
  sky.setColorAt(0, QColor(236, 242, 250));
  sky.setColorAt(1, QColor(196, 214, 238));
  painter.fillRect(picture.rect(), sky);
  const QPointF a(60, 200), b(230, 215), c(120, 60);
  painter.setPen(QPen(QColor(40, 70, 150), 2));
  painter.drawEllipse(QPointF(140.6, 146.9), 88, 88);
  painter.setPen(QPen(QColor(150, 30, 40), 3));
  painter.drawPolygon(QPolygonF({a, b, c}));
  painter.setBrush(QColor(20, 20, 20));
  for (const QPointF& p : {a, b, c}) painter.drawEllipse(p, 4, 4);
  QFont name = painter.font();
  name.setPixelSize(40);
  name.setBold(true);
  painter.setFont(name);
  painter.setPen(QColor(30, 40, 90));
  painter.drawText(QRect(20, 240, kPictureWidth - 40, 50), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Figurette"));
  return picture;
}

}  // namespace

void SplashWnd::RecordSplashFlag(bool show) { ShowSplash = show; }

SplashWnd* SplashWnd::Current() { return TheSplash; }

void SplashWnd::ShowSplashWindow(QWidget* parent, Mode mode) {
  if (!ShowSplash || TheSplash != nullptr) return;
  TheSplash = new SplashWnd(parent, mode);
  // Made while the main window is still hidden, it comes up as the main window does, so that a
  // window manager stacks it above the window that owns it.
  if (parent == nullptr || parent->isVisible()) TheSplash->ShowOwned();
}

void SplashWnd::ShowOwned() {
  QWidget* owner = parentWidget();
  if (const QWidget* screenOf = owner != nullptr ? owner : this; screenOf->screen() != nullptr) {
    move(screenOf->screen()->geometry().center() - rect().center());
  }
  show();
  if (owner != nullptr && owner->windowHandle() != nullptr && windowHandle() != nullptr) {
    windowHandle()->setTransientParent(owner->windowHandle());
  }
  raise();
  repaint();
  if (closeTimer_ == 0) closeTimer_ = startTimer(mode_ == kSplash ? kSplashMilliseconds : kAboutPauseMilliseconds);
}

SplashWnd::SplashWnd(QWidget* parent, Mode mode)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), mode_(mode) {
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setCursor(Qt::ArrowCursor);
  picture_ = ProgramPicture();
  setFixedSize(picture_.size());
  surface_ = winapi::CreateWindowSurface(width(), height());
  if (surface_) port_ = NewDrawingPort(surface_);
  BuildPage(0);
  qApp->installEventFilter(this);
}

SplashWnd::~SplashWnd() {
  qApp->removeEventFilter(this);
  if (credits_ != nullptr) MarkupNodeFree(credits_);
  if (port_ != nullptr) DeleteDrawingPort(port_);
  if (surface_) winapi::DestroyWindowSurface(surface_);
  if (TheSplash == this) TheSplash = nullptr;
}

void SplashWnd::CloseSplash() {
  if (closeTimer_ != 0) killTimer(closeTimer_);
  if (scrollTimer_ != 0) killTimer(scrollTimer_);
  closeTimer_ = scrollTimer_ = 0;
  if (TheSplash == this) TheSplash = nullptr;
  close();
  if (parentWidget() != nullptr) parentWidget()->update();
}

void SplashWnd::BuildPage(int index) {
  if (credits_ != nullptr) MarkupNodeFree(credits_);
  page_ = index;
  credits_ = CreditsPageMarkup(index);
}

bool SplashWnd::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      if (watched == parentWidget() && !isVisible() && TheSplash == this) {
        // A question that came up first (a start-up question, a dialog opened at once) keeps the
        // keyboard: the splash then does not come up over it.
        QTimer::singleShot(0, this, [this] {
          if (TheSplash != this || isVisible()) return;
          if (QApplication::activeModalWidget() != nullptr) {
            CloseSplash();
          } else {
            ShowOwned();
          }
        });
      }
      return false;
    case QEvent::WindowActivate:
      // The splash never keeps the keyboard: where the platform activates it anyway, the window
      // that had it takes it back (a modal window that is up, else the window that owns the
      // splash), so that its tips and keys work while the splash shows.
      if (watched == this && parentWidget() != nullptr) {
        QTimer::singleShot(0, this, [this] {
          if (QApplication::activeWindow() != this) return;
          QWidget* modal = QApplication::activeModalWidget();
          (modal != nullptr ? modal : parentWidget())->activateWindow();
        });
      }
      return false;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress: {
      const bool ownEvent = watched == this || watched == windowHandle();
      CloseSplash();
      return ownEvent;
    }
    default: return false;
  }
}

void SplashWnd::timerEvent(QTimerEvent* event) {
  if (event->timerId() == scrollTimer_) {
    ScrollStep();
    return;
  }
  if (event->timerId() != closeTimer_) return;
  if (mode_ == kSplash) {
    CloseSplash();
    return;
  }
  killTimer(closeTimer_);
  closeTimer_ = 0;
  scrolling_ = true;
  scrollTimer_ = startTimer(kScrollStepMilliseconds);
}

std::string SplashWnd::CreditsText() const {
  if (credits_ == nullptr) return std::string();
  const MarkupWriteOptions plain{nullptr, nullptr, kMarkupWritePlainText};
  const std::int32_t length = MarkupSerialize(credits_, nullptr, &plain);
  if (length <= 0) return std::string();
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  MarkupSerialize(credits_, text.data(), &plain);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void SplashWnd::ScrollStep() {
  if (baseline_ == kUnsetBaseline) return;
  --baseline_;
  // A credits line can reach well into the picture's left half.
  update();
}

// The credits drawn through the text layer, black on white, the size of the window; the page
// moves on when the shown one has gone above the column.
QImage SplashWnd::CreditsLayer() {
  QImage layer;
  if (credits_ == nullptr) return layer;
  DrawingPort* port = port_;
  if (port != nullptr) {
    winapi::PatBlt(port->windowDc, 0, 0, width(), height(), winapi::WHITENESS);
    TextStyle style;
    TextStyleInit(&style, 0);
    style.fields[kStyleSize] = kCreditsTextSize;
    style.fields[kStyleRed] = style.fields[kStyleGreen] = style.fields[kStyleBlue] = 1;
    TextDrawContext context{port, style, 0, 0};
    if (credits_->dirty) MarkupLayout(credits_, &context);
    height_ = credits_->metrics.ascent + credits_->metrics.descent;
    if (baseline_ == kUnsetBaseline) {
      baseline_ = kCreditsTop + (kCreditsBottom - height_ - kCreditsTop) / 2 + credits_->metrics.ascent;
    }
    context.penH = static_cast<std::int16_t>(width() - kCreditsRightMargin - credits_->metrics.width);
    context.baselineV = static_cast<std::int16_t>(baseline_);
    MarkupDraw(credits_, &context);
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    std::ptrdiff_t rowStep = 0;
    if (const std::uint32_t* pixels = winapi::WindowSurfacePixels(surface_, &surfaceWidth, &surfaceHeight, &rowStep)) {
      layer = QImage(reinterpret_cast<const uchar*>(pixels), surfaceWidth, surfaceHeight,
                     static_cast<qsizetype>(rowStep * static_cast<std::ptrdiff_t>(sizeof(std::uint32_t))),
                     QImage::Format_RGB32)
                  .copy();
    }
  }
  if (baseline_ + height_ < kCreditsTop) {
    BuildPage((page_ + 1) % kCreditsPages);
    baseline_ = kCreditsBottom + 1;
  }
  return layer;
}

QImage SplashWnd::Rendered() {
  QImage shown = picture_.copy();
  const QImage credits = CreditsLayer();
  if (!credits.isNull()) {
    QPainter painter(&shown);
    // White leaves the picture as it is; the black text darkens it.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.drawImage(0, 0, credits);
  }
  return shown;
}

void SplashWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, Rendered());
}
