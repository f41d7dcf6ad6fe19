/*
 * Shows the view's printed pages as images in a dialog and lets the scale, fit and large plot
 * settings of the sketch be changed there. A changed setting is written to the sketch's
 * printLayout and goes through Render, which drops the images, counts the pages again and makes
 * the visible ones. Paging and zooming go through UpdateControls, which has only images still
 * missing made. Both paths end in FitCanvas, which sets the canvas scale and so repaints it. They
 * share pages_, pageCount_, zoom_ and firstPage_, which counts from 0; a pageCount_ of 0 means
 * that no count is known yet.
 */
#include "shell/view/print_preview.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "core/model/drawing/print_scaling.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/alerts.h"
#include "resources/string_groups.h"
#include "shell/framework/printing.h"
#include "shell/view/fgt_view.h"

namespace {

// The scale field's range; what lies outside it is corrected, with a beep.
constexpr int kLeastPercent = 1;
constexpr int kMostPercent = 5000;
constexpr int kPercentForNothing = 100;
// Zoom states: whole pages in the window, then larger, then the page at screen resolution.
constexpr int kZoomStates = 3;
// These multiply the scale at which the shown pages fit the window, so the size on screen at each
// state still depends on the window.
constexpr double kZoomFactors[kZoomStates] = {1.0, 2.0, 4.0};
constexpr int kPageGap = 16;
// The most pages a preview counts (a print job counts at most this many too).
constexpr int kMostPreviewPages = 0xFFFF;

}  // namespace

// Paints the shown pages, side by side, at the zoom; a click reports where it fell. Each page is
// shrunk once per scale with area averaging, since sampling a page many times the screen's size
// drops its thin lines.
class PreviewPages : public QWidget {
 public:
  explicit PreviewPages(CFgtPreview* preview) : preview_(preview) { setBackgroundRole(QPalette::Dark); }
  void SetScale(double scale) {
    scale_ = scale;
    updateGeometry();
    // The scroll area leaves its widget's size alone, so the canvas must resize itself. The
    // repaint is asked for as well because paging can change the images while scale and size stay
    // the same.
    resize(sizeHint());
    update();
  }
  double Scale() const { return scale_; }
  // Must add up widths and gaps just as paintEvent lays them out. Two pages of 2000 by 3000 at
  // scale 0.2 give 16 + 416 + 416 = 848 wide and 600 + 32 = 632 high.
  QSize sizeHint() const override {
    int width = kPageGap;
    int height = 0;
    for (int i = 0; i < preview_->ShownPages(); ++i) {
      const QImage& page = preview_->Page(preview_->FirstShownPage() + i);
      if (page.isNull()) continue;
      width += static_cast<int>(page.width() * scale_) + kPageGap;
      height = std::max(height, static_cast<int>(page.height() * scale_));
    }
    return QSize(width, height + 2 * kPageGap);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().dark());
    int left = kPageGap;
    for (int i = 0; i < preview_->ShownPages(); ++i) {
      const QImage& page = preview_->Page(preview_->FirstShownPage() + i);
      if (page.isNull()) continue;
      const QRect target(left, kPageGap, static_cast<int>(page.width() * scale_), static_cast<int>(page.height() * scale_));
      painter.drawImage(target.topLeft(), Shrunk(i, page, target.size()));
      painter.setPen(Qt::black);
      // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle, so it is
      // made smaller by one to keep the frame on the page.
      painter.drawRect(target.adjusted(0, 0, -1, -1));
      left += target.width() + kPageGap;
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) preview_->ClickPage(event->position().toPoint());
  }

 private:
  struct ShrunkPage {
    qint64 source = 0;
    QImage image;
  };
  // Keeps one shrunk image per place on the canvas, not per page. It is made again when the page's
  // image, told by its cache key, or the target size changes; slot must be 0 or 1, which
  // ShownPages ensures by never exceeding 2.
  const QImage& Shrunk(int slot, const QImage& page, QSize size) {
    ShrunkPage& kept = shrunk_[static_cast<std::size_t>(slot)];
    if (kept.source != page.cacheKey() || kept.image.size() != size) {
      kept.source = page.cacheKey();
      kept.image = page.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return kept.image;
  }

  CFgtPreview* preview_;
  double scale_ = 0.1;
  ShrunkPage shrunk_[2];
};

CFgtPreview::CFgtPreview(CFGTView* view, QWidget* parent) : QDialog(parent), view_(view) {
  setWindowTitle(tr("Print Preview"));
  auto* buttons = new QHBoxLayout;
  auto* print = new QPushButton(tr("&Print..."), this);
  next_ = new QPushButton(tr("&Next Page"), this);
  previous_ = new QPushButton(tr("Pre&v Page"), this);
  zoomIn_ = new QPushButton(tr("Zoom &In"), this);
  zoomOut_ = new QPushButton(tr("Zoom &Out"), this);
  auto* fit = new QPushButton(tr("&Fit To Page"), this);
  scale_ = new QLineEdit(this);
  scale_->setMaximumWidth(60);
  largePlots_ = new QCheckBox(tr("Print &Large Plots"), this);
  auto* close = new QPushButton(tr("&Close"), this);
  buttons->addWidget(print);
  buttons->addWidget(next_);
  buttons->addWidget(previous_);
  buttons->addWidget(zoomIn_);
  buttons->addWidget(zoomOut_);
  buttons->addWidget(fit);
  buttons->addWidget(new QLabel(tr("Scale:"), this));
  buttons->addWidget(scale_);
  buttons->addWidget(new QLabel(tr("%"), this));
  buttons->addWidget(largePlots_);
  buttons->addStretch();
  buttons->addWidget(close);

  canvas_ = new PreviewPages(this);
  area_ = new QScrollArea(this);
  area_->setWidget(canvas_);
  area_->setAlignment(Qt::AlignCenter);
  area_->setBackgroundRole(QPalette::Dark);
  // The whole-page scale depends on the viewport's size, so eventFilter has to hear of its
  // resizes.
  area_->viewport()->installEventFilter(this);
  pageBar_ = new QScrollBar(Qt::Vertical, this);
  auto* pagesRow = new QHBoxLayout;
  pagesRow->addWidget(area_, 1);
  pagesRow->addWidget(pageBar_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addLayout(pagesRow, 1);
  resize(900, 700);

  connect(print, &QPushButton::clicked, this, [this] { Print(); });
  connect(next_, &QPushButton::clicked, this, [this] { NextPage(); });
  connect(previous_, &QPushButton::clicked, this, [this] { PreviousPage(); });
  connect(zoomIn_, &QPushButton::clicked, this, [this] { OnZoomIn(); });
  connect(zoomOut_, &QPushButton::clicked, this, [this] { OnZoomOut(); });
  connect(fit, &QPushButton::clicked, this, [this] { OnFitToPage(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(scale_, &QLineEdit::textEdited, this, [this] { OnChangeScale(); });
  // Enter in the scale field applies the field: no button of the preview is its default, so the
  // key presses none of them (Print among them).
  for (QPushButton* button : findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  connect(scale_, &QLineEdit::returnPressed, this, [this] {
    OnChangeScale();
    scale_->selectAll();
  });
  connect(largePlots_, &QCheckBox::clicked, this, [this](bool checked) { OnPrintLargePlots(checked); });
  connect(pageBar_, &QScrollBar::valueChanged, this, [this](int value) {
    firstPage_ = std::clamp(value, 0, std::max(0, PageCount() - ShownPages()));
    UpdateControls();
  });

  // Must come before Render, whose UpdateControls enables the large plots box from extentsDiffer_.
  // The sketch is made current for the comparison.
  if (SketchRecord* sketch = Sketch()) {
    CurrentSketchScope scope(sketch);
    ShortRect extent;
    ShortRect clipped;
    extentsDiffer_ = !CompareExtentWithLargePlots(sketch, &extent, &clipped);
  }
  Render();
  settingScale_ = true;
  scale_->setText(QString::number(static_cast<int>(view_->Layout().percent)));
  settingScale_ = false;
}

CFgtPreview::~CFgtPreview() = default;

SketchRecord* CFgtPreview::Sketch() const { return view_ != nullptr ? view_->GetSketch() : nullptr; }

// Two pages stand side by side only at the first zoom and when there are at least two. The 0 for
// an unknown count keeps the loops over shown pages from asking for any image.
int CFgtPreview::ShownPages() const {
  if (pageCount_ == 0) return 0;
  return zoom_ == 0 && pageCount_ > 1 ? 2 : 1;
}

QString CFgtPreview::ScaleText() const { return scale_->text(); }
bool CFgtPreview::LargePlotsOffered() const { return extentsDiffer_; }
bool CFgtPreview::LargePlotsPrinted() const {
  SketchRecord* sketch = Sketch();
  return sketch != nullptr && sketch->printLayout.clipHugeCurves == 0;
}

// The pages of the printer's page as Print would make them, at the sketch's print settings.
void CFgtPreview::Render() {
  pages_.clear();
  pageCount_ = 0;
  firstPage_ = std::max(0, firstPage_);
  // The first call finds the page count, asking for pages at the old position. If a new scale
  // leaves fewer pages, the clamp moves firstPage_ back and the second call makes the pages now in
  // view; otherwise it finds them present and returns. With firstPage_ at 4 and a new count of 2
  // at the first zoom, the clamp gives 0.
  RenderShownPages();
  firstPage_ = std::clamp(firstPage_, 0, std::max(0, pageCount_ - ShownPages()));
  RenderShownPages();
  UpdateControls();
}

void CFgtPreview::RenderShownPages() {
  if (Sketch() == nullptr) return;
  // With no count yet, two pages are asked for, the most that can be shown, and the pass runs
  // without looking for gaps in pages_.
  const int shown = pageCount_ == 0 ? 2 : ShownPages();
  bool missing = pageCount_ == 0;
  for (int i = firstPage_; i < std::min(firstPage_ + shown, pageCount_); ++i) {
    missing |= pages_[static_cast<std::size_t>(i)].isNull();
  }
  if (!missing) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(ProgramPageLayout());
  const winapi::PrinterPageSize size =
      winapi::PrinterPageSizeFor(printer.width(), printer.height(), printer.logicalDpiX());
  CPrintInfo info;
  if (!view_->OnPreparePrinting(&info)) return;
  // Print pages count from 1: firstPage_ 4 with two shown asks for pages 5 to 6.
  info.fromPage = firstPage_ + 1;
  info.toPage = firstPage_ + shown;
  std::vector<QImage> made;
  // On failure the count and the images stay as they were; after Render has cleared them, that
  // leaves an empty canvas.
  if (RunPrintPreview(view_, size, &made, &info) < 0) return;
  pageCount_ = std::max(0, std::min(info.maxPage, kMostPreviewPages));
  // Resizing keeps images made earlier and adds null ones, which mark pages still to be made when
  // they come into view.
  pages_.resize(static_cast<std::size_t>(pageCount_));
  for (std::size_t k = 0; k < made.size() && firstPage_ + static_cast<int>(k) < pageCount_; ++k) {
    pages_[static_cast<std::size_t>(firstPage_) + k] = made[k];
  }
}

void CFgtPreview::UpdateControls() {
  RenderShownPages();
  const int shown = ShownPages();
  next_->setEnabled(firstPage_ + shown < PageCount());
  previous_->setEnabled(firstPage_ > 0);
  zoomIn_->setEnabled(zoom_ < kZoomStates - 1);
  zoomOut_->setEnabled(zoom_ > 0);
  largePlots_->setEnabled(extentsDiffer_);
  // The box is connected through clicked, which setChecked does not emit, so this does not start
  // another Render.
  largePlots_->setChecked(LargePlotsPrinted());
  const int lastFirst = std::max(0, PageCount() - shown);
  pageBar_->setVisible(zoom_ == 0 && lastFirst > 0);
  {
    // Without the blocker, a changed value would call back into UpdateControls through
    // valueChanged. The range holds first pages: five pages shown two at a time give 0 to 3.
    const QSignalBlocker block(pageBar_);
    pageBar_->setRange(0, lastFirst);
    pageBar_->setPageStep(1);
    pageBar_->setValue(firstPage_);
  }
  FitCanvas();
}

// The pages at the zoom, the whole pages fitting the window at the first zoom.
void CFgtPreview::FitCanvas() {
  const int shown = ShownPages();
  double fit = 0.1;
  if (shown > 0 && !Page(firstPage_).isNull()) {
    const QImage& page = Page(firstPage_);
    // One gap goes before, between and after the pages. A viewport of 848 by 632 with two pages of
    // 2000 by 3000 leaves 800 by 600, and both directions give a fit of 0.2.
    const QSize room = area_->viewport()->size() - QSize(kPageGap * (shown + 1), 2 * kPageGap);
    fit = std::min(static_cast<double>(room.width()) / (page.width() * shown), static_cast<double>(room.height()) / page.height());
    // A window smaller than the gaps would give a zero or negative scale.
    fit = std::max(fit, 0.01);
  }
  canvas_->SetScale(fit * kZoomFactors[zoom_]);
}

void CFgtPreview::SetScaleText(const QString& text) {
  scale_->setText(text);
  // Setting the text from code does not emit textEdited, so the change is applied by hand.
  OnChangeScale();
}

void CFgtPreview::OnChangeScale() {
  if (settingScale_) return;
  SketchRecord* sketch = Sketch();
  if (sketch == nullptr) return;
  bool ok = false;
  int percent = scale_->text().trimmed().toInt(&ok);
  if (!ok || percent < kLeastPercent || percent > kMostPercent) {
    // Only a readable number above the range becomes the maximum: 6000 gives 5000. An empty field,
    // 0, or a number too large for an int gives 100.
    percent = ok && percent > kMostPercent ? kMostPercent : kPercentForNothing;
    SystemBeep();
    settingScale_ = true;
    scale_->setText(QString::number(percent));
    settingScale_ = false;
  }
  // A scale typed in ends fitting to the page, which would otherwise choose its own percentage.
  sketch->printLayout.fitToPage = 0;
  sketch->printLayout.percent = percent;
  Render();
}

void CFgtPreview::OnFitToPage() {
  SketchRecord* sketch = Sketch();
  if (sketch == nullptr) return;
  sketch->printLayout.fitToPage = 1;
  Render();
  // The fitted percentage is read after Render has run the view's print steps with fitToPage set.
  // It is stored as a whole number, and fitToPage stays on.
  const int fitted = static_cast<int>(view_->Layout().percent);
  sketch->printLayout.percent = fitted;
  settingScale_ = true;
  scale_->setText(QString::number(fitted));
  settingScale_ = false;
}

void CFgtPreview::OnPrintLargePlots(bool print) {
  SketchRecord* sketch = Sketch();
  if (sketch == nullptr || !extentsDiffer_) return;
  // The setting is the reverse of the box: checked means huge curves are not clipped.
  sketch->printLayout.clipHugeCurves = print ? 0 : 1;
  Render();
  if (sketch->printLayout.fitToPage != 0) sketch->printLayout.percent = static_cast<int>(view_->Layout().percent);
}

void CFgtPreview::SetZoomState(int zoom) {
  zoom = std::clamp(zoom, 0, kZoomStates - 1);
  if (zoom == zoom_) return;
  zoom_ = zoom;
  UpdateControls();
}

void CFgtPreview::OnZoomIn() { SetZoomState(zoom_ + 1); }
void CFgtPreview::OnZoomOut() { SetZoomState(zoom_ - 1); }

bool CFgtPreview::eventFilter(QObject* watched, QEvent* event) {
  if (watched == area_->viewport() && event->type() == QEvent::Resize) FitCanvas();
  return QDialog::eventFilter(watched, event);
}

// The spot clicked stays in the middle of the window, at the new zoom; a click on the second of
// two pages zooms in on that page.
void CFgtPreview::ClickPage(QPoint at) {
  const double before = canvas_->Scale();
  if (ShownPages() == 2 && !Page(firstPage_).isNull()) {
    // Mirrors the layout in paintEvent. At scale 0.2 with pages 2000 wide the second starts at 16
    // + 400 + 16 = 432; a click at 500 becomes 84, the same spot once that page stands alone at
    // the left gap.
    const int secondLeft = kPageGap + static_cast<int>(Page(firstPage_).width() * before) + kPageGap;
    if (at.x() >= secondLeft) {
      ++firstPage_;
      at.rx() -= secondLeft - kPageGap;
    }
  }
  // The next state always differs from the current one, going from the last back to the first, so
  // UpdateControls runs and brings in a changed firstPage_ too. The ratio below needs the canvas
  // scale this sets.
  SetZoomState((zoom_ + 1) % kZoomStates);
  const double ratio = canvas_->Scale() / before;
  // Margins of half the viewport leave the point no place but the middle, as far as the scroll
  // range allows.
  area_->ensureVisible(static_cast<int>(at.x() * ratio), static_cast<int>(at.y() * ratio),
                       area_->viewport()->width() / 2, area_->viewport()->height() / 2);
}

void CFgtPreview::NextPage() {
  if (firstPage_ + ShownPages() < PageCount()) ++firstPage_;
  UpdateControls();
}

void CFgtPreview::PreviousPage() {
  if (firstPage_ > 0) --firstPage_;
  UpdateControls();
}

void CFgtPreview::Print() {
  // Closes the preview before the print command opens its dialog. The exec call returns only after
  // this handler, so view_ can still be used.
  accept();
  view_->OnFilePrint();
}

void ShowPrintPreview(CFGTView* view) {
  if (view == nullptr || view->GetSketch() == nullptr) return;
  constexpr std::uint16_t kCommandFailedText = 61705;
  try {
    CFgtPreview preview(view, view->window());
    preview.exec();
  } catch (const std::bad_alloc&) {
    // The preview's pages could not be laid out: the person is told, and the view goes on.
    (void)ShowCoreAlert("", FindResourceString(kCommandFailedText), 0, 0, false, true);  // OK alone
  }
}
