/*
 * Arranges a document's view with its two scroll bars and, left of the horizontal bar, a strip of
 * page tabs that ends in a draggable separator. The view reports changed pages and scroll state
 * through callbacks, which refill the tabs or the bars; a chosen tab switches the document's page,
 * and a bar's action goes to the view. While code changes the tabs, rebuilding_ keeps their signal
 * from switching pages. Two widths are kept: chosenStrip_ is the wanted one, and RecalcLayout
 * derives stripWidth_ from it for the present window.
 */
#include "shell/bars/fgt_splitter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "shell/bars/page_tab_rules.h"
#include "shell/document/scribble_doc.h"
#include "shell/view/fgt_view.h"

namespace {

// The separator between the tabs and the horizontal scroll bar.
constexpr int kSeparatorWidth = 6;
// Also the least width that ShowTabs adds to the collapsed strip when it shows tabs.
constexpr int kMinimumTabWidth = 20;

// The style's scroll bar thickness sizes the tabs too, so that tabs and horizontal bar fill one
// row.
int BarExtent(const QWidget* widget) { return widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget); }

// Qt's slider actions and the view's scroll actions.
ScrollAction ScrollActionOf(int sliderAction) {
  // The line and page actions are named for the vertical bar but serve both; the direction travels
  // separately, as ScrollAction's first argument.
  switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepAdd:
      return ScrollAction::kLineDown;
    case QAbstractSlider::SliderSingleStepSub:
      return ScrollAction::kLineUp;
    case QAbstractSlider::SliderPageStepAdd:
      return ScrollAction::kPageDown;
    case QAbstractSlider::SliderPageStepSub:
      return ScrollAction::kPageUp;
    case QAbstractSlider::SliderToMinimum:
      return ScrollAction::kTop;
    case QAbstractSlider::SliderToMaximum:
      return ScrollAction::kBottom;
    case QAbstractSlider::SliderMove:
      return ScrollAction::kThumbTrack;
    default:
      return ScrollAction::kEndScroll;
  }
}

}  // namespace

// Tabs neither stretch nor shorten their text, so their rectangles show the room the names need;
// ShowTabs and the separator's release measure the strip by them.
PageTabCtrl::PageTabCtrl(QWidget* parent) : QTabBar(parent) {
  setShape(QTabBar::RoundedSouth);
  setFocusPolicy(Qt::NoFocus);
  setDrawBase(false);
  setExpanding(false);
  setUsesScrollButtons(true);
  setElideMode(Qt::ElideNone);
}

// QTabBar reads an ampersand as a shortcut mark, so the tab carries an encoded text. The mask
// needed to restore the name is kept as the tab's data, and only for names with an ampersand.
void PageTabCtrl::AddTab(const QString& name) {
  const EncodedTabName encoded = EncodeTabName(name.left(255));
  const int index = addTab(encoded.text);
  if (name.contains(QLatin1Char('&'))) setTabData(index, encoded.mask);
}

QString PageTabCtrl::ShownText(int index) const {
  return DecodeTabName(tabText(index), tabData(index).isValid() ? tabData(index).toUInt() : 0);
}

QSize PageTabCtrl::tabSizeHint(int index) const {
  // Measured with the "m" that stands for each ampersand, as the tab carries it.
  const int text = fontMetrics().horizontalAdvance(tabText(index));
  // The text gets 18 pixels of room: 30 pixels of text make a tab of 48, while 1 pixel would make
  // 19 and is raised to 20.
  return QSize(std::max(kMinimumTabWidth, text + 18), BarExtent(this));
}

void PageTabCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int barHeight = BarExtent(this);
  for (int i = 0; i < count(); ++i) {
    const QRect item = tabRect(i);
    const bool selected = i == currentIndex();
    painter.fillRect(item, selected ? QColor(Qt::white) : palette().button().color());
    painter.setPen(palette().dark().color());
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
    // smaller rectangle.
    painter.drawRect(item.adjusted(0, 0, -1, -1));
    painter.setPen(palette().buttonText().color());
    const int shift = selected ? 5 : 0;
    // With a bar of 16 pixels the text's box starts 1 pixel above the tab. A selected tab's text
    // moves 5 pixels right and, by shift / 5, 1 down.
    const int top = item.top() + (barHeight < 12 ? -3 : -2) + 1;
    painter.drawText(QRect(item.left() + 4 + shift, top + shift / 5, item.width(), item.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ShownText(i));
  }
}

CFgtSplitter::CFgtSplitter(CScribbleDoc* document, CFGTView* view, QWidget* parent)
    : QWidget(parent),
      document_(document),
      view_(view),
      tabs_(new PageTabCtrl(this)),
      horizontal_(new QScrollBar(Qt::Horizontal, this)),
      vertical_(new QScrollBar(Qt::Vertical, this)),
      stripWidth_(kCollapsedStripWidth),
      chosenStrip_(kCollapsedStripWidth) {
  // The view becomes a child here, so its geometry is set in this widget's coordinates.
  view_->setParent(this);
  tabs_->AddTab(QStringLiteral("1"));
  tabs_->hide();
  QObject::connect(horizontal_, &QAbstractSlider::actionTriggered, this, [this](int a) { OnScrollAction(true, a); });
  QObject::connect(vertical_, &QAbstractSlider::actionTriggered, this, [this](int a) { OnScrollAction(false, a); });
  QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    // Changes made by the code itself are ignored, as is the index -1 that comes when the last tab
    // is removed.
    if (rebuilding_ || index < 0 || document_ == nullptr || document_->Record() == nullptr) return;
    // Switching pages answers success always.
    (void)SwitchDocumentPage(document_->Record(), index);
  });
  view_->SetScrollBarsChanged([this] { SyncScrollBars(); });
  view_->SetPagesChanged([this] { RebuildPageTabs(); });
  // Without tracking, moves with no button pressed would not arrive, and the cursor could not
  // change over the separator.
  setMouseTracking(true);
  RebuildPageTabs();
}

// The separator is the strip's last 6 pixels: a strip of 100 has it at 94 to 99. A strip without
// width gives an empty rectangle, which contains no point.
QRect CFgtSplitter::SeparatorRect() const {
  const int bar = BarExtent(this);
  if (stripWidth_ <= 0) return QRect();
  return QRect(stripWidth_ - kSeparatorWidth, height() - bar, kSeparatorWidth, bar);
}

// In a window 800 wide with bars of 16, the column is 784; a strip of 200 then leaves 584 for the
// horizontal bar and 194 for the tabs. The lower bounds of 0 keep a tiny window from giving
// negative sizes.
void CFgtSplitter::RecalcLayout() {
  const int bar = BarExtent(this);
  const int column = std::max(0, width() - bar);
  const int rowTop = std::max(0, height() - bar);
  // The strip gives way to a narrow window and takes its chosen width back as the window widens.
  stripWidth_ = StripWidthBesideScrollBar(chosenStrip_, column, tabs_->count());
  view_->setGeometry(0, 0, column, rowTop);
  horizontal_->setGeometry(stripWidth_, rowTop, std::max(0, column - stripWidth_), bar);
  vertical_->setGeometry(column, 0, bar, rowTop);
  if (stripWidth_ > kCollapsedStripWidth) {
    tabs_->setGeometry(0, rowTop, stripWidth_ - kSeparatorWidth, bar);
    if (tabs_->count() >= 2) tabs_->show();
  } else {
    tabs_->hide();
  }
  update();
}

void CFgtSplitter::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // ShowTabs measures the strip again for the new width and does the layout itself.
  if (stripPending_) {
    ShowTabs(true);
    return;
  }
  RecalcLayout();
}

// Sets the wanted width together with the present one; RecalcLayout changes only the present one,
// so a narrow window does not lose the choice.
void CFgtSplitter::SetStripWidth(int width) {
  stripWidth_ = width;
  chosenStrip_ = width;
}

// Removing the current tab selects another and signals it, which would switch the document's page
// if rebuilding_ were not set.
void CFgtSplitter::DeleteAllTabs() {
  rebuilding_ = true;
  while (tabs_->count() > 0) tabs_->removeTab(0);
  rebuilding_ = false;
}

// The first tab added to an empty bar becomes current and signals that, hence the flag.
void CFgtSplitter::AddTab(const QString& text) {
  rebuilding_ = true;
  tabs_->AddTab(text);
  rebuilding_ = false;
}

void CFgtSplitter::SelectTab(int index) {
  rebuilding_ = true;
  tabs_->setCurrentIndex(index);
  rebuilding_ = false;
  tabs_->update();
}

void CFgtSplitter::ShowTabs(bool show) {
  const int column = std::max(0, width() - BarExtent(this));
  // QRect's right edge is the last pixel inside, so 1 is added to get the width that all the tabs
  // take.
  const int lastRight = tabs_->count() > 0 ? tabs_->tabRect(tabs_->count() - 1).right() + 1 : 0;
  SetStripWidth(ShownStripWidth(show, lastRight, column));
  // A strip shown before the window had room for all its tabs widens with the window until
  // they fit (or the separator is dragged).
  stripPending_ = show && tabs_->count() >= 2 && stripWidth_ < lastRight + 8;
  if (show && tabs_->count() >= 2) {
    // RecalcLayout hides the tabs at the collapsed width or below, so a shown strip asks for more
    // than that.
    SetStripWidth(std::max(stripWidth_, kCollapsedStripWidth + kMinimumTabWidth));
    tabs_->show();
  } else {
    tabs_->hide();
  }
  RecalcLayout();
  repaint();
}

// Without a record the present tabs stay. Otherwise they are all replaced, and if no page matches
// the active one, the first tab is selected.
void CFgtSplitter::RebuildPageTabs() {
  DocumentRecord* record = document_ != nullptr ? document_->Record() : nullptr;
  if (record == nullptr) return;
  DeleteAllTabs();
  const std::uint32_t pages = DocumentPageCount(record);
  int active = 0;
  for (std::uint32_t i = 0; i < pages; ++i) {
    SketchRecord* page = DocumentPages(record)[i];
    AddTab(PageTabText(page != nullptr ? page->name : nullptr, static_cast<int>(i)));
    if (page == record->activePage) active = static_cast<int>(i);
  }
  // A single page gets no tabs, whatever the document's setting says.
  ShowTabs(record->settings.showPageTabs != 0 && pages > 1);
  SelectTab(active);
}

// Kept in the document's settings, where RebuildPageTabs reads it, so a strip opened or closed by
// dragging stays so after the next rebuild.
void CFgtSplitter::SetShowPageTabsOption(bool on) {
  if (document_ != nullptr && document_->Record() != nullptr) document_->Record()->settings.showPageTabs = on ? 1 : 0;
}

void CFgtSplitter::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && SeparatorRect().adjusted(0, 0, 2, 0).contains(event->position().toPoint())) {
    tracking_ = true;
    // From here the dragged width counts, and resizing no longer widens the strip to fit its tabs.
    stripPending_ = false;
    // The grab keeps the moves and the split cursor here while the pointer crosses the tabs or the
    // scroll bar; the release gives it back.
    grabMouse(Qt::SplitHCursor);
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void CFgtSplitter::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (!tracking_) {
    setCursor(SeparatorRect().contains(at) ? Qt::SplitHCursor : Qt::ArrowCursor);
    return;
  }
  const int column = std::max(0, width() - BarExtent(this));
  const int dragged = DraggedStripWidth(at.x(), column);
  if (dragged == stripWidth_) return;
  // Each step of the drag also becomes the chosen width, which the layout then fits to the column.
  SetStripWidth(dragged);
  if (tabs_->isHidden() && tabs_->count() >= 2) tabs_->show();
  RecalcLayout();
  if (stripWidth_ > kCollapsedStripWidth && tabs_->count() >= 2) tabs_->show();
}

void CFgtSplitter::mouseReleaseEvent(QMouseEvent* event) {
  if (!tracking_ || event->button() != Qt::LeftButton) return;
  tracking_ = false;
  releaseMouse();
  const int firstRight = tabs_->count() > 0 ? tabs_->tabRect(0).right() + 1 : 0;
  // The final width may differ from the dragged one: it is settled from the dragged width, the
  // first tab's right edge and the number of tabs, together with whether the tabs stay shown.
  const ReleasedStrip released = ReleasedStripWidth(stripWidth_, firstRight, tabs_->count());
  SetStripWidth(released.width);
  tabs_->setVisible(released.shown && tabs_->count() >= 2);
  SetShowPageTabsOption(released.shown);
  RecalcLayout();
  if (released.shown && tabs_->count() >= 2) tabs_->show();
  repaint();
}

// Qt has already moved the slider position when this signal arrives, but not yet the value. The
// view gets that position, and its own resulting state is then written back over the bar.
void CFgtSplitter::OnScrollAction(bool horizontalBar, int action) {
  QScrollBar* bar = horizontalBar ? horizontal_ : vertical_;
  view_->ScrollAction(horizontalBar, ScrollActionOf(action), bar->sliderPosition());
  SyncScrollBars();
}

void CFgtSplitter::SyncScrollBars() {
  for (QScrollBar* bar : {horizontal_, vertical_}) {
    const ScrollBarState& state = bar == horizontal_ ? view_->HorizontalBar() : view_->VerticalBar();
    // Keeps the values written here from coming back as scroll actions.
    const QSignalBlocker blocker(bar);
    // The view's maximum includes the page, while Qt's is the last position: 0 to 1000 with a page
    // of 300 becomes 0 to 700. A page larger than the whole range leaves only the minimum.
    bar->setRange(state.minimum, std::max(state.minimum, state.maximum - state.page));
    bar->setPageStep(std::max(1, state.page));
    bar->setSingleStep(kScrollLineStep);
    bar->setValue(state.position);
    bar->setSliderPosition(state.position);
  }
}
