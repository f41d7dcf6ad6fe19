#include "shell/app/child_frame.h"

#include <QMdiArea>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>

#include "core/model/documents/document_record.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/current_sketch.h"
#include "shell/app/child_placement.h"
#include "shell/app/main_frame.h"
#include "shell/document/scribble_doc.h"
#include "shell/bars/fgt_splitter.h"
#include "shell/document/scribble_doc.h"
#include "shell/view/fgt_view.h"

namespace {
bool MaximizeChildren = false;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
}  // namespace

void CChildFrame::SetMaximizeChildren(bool maximize) { MaximizeChildren = maximize; }

CChildFrame::CChildFrame(CScribbleDoc* document) : MdiChildFrame(document), view_(new CFGTView(document, this)) {
  auto* splitter = new CFgtSplitter(document, view_, this);
  setWidget(splitter);
  int width = kDefaultWidth;
  int height = kDefaultHeight;
  if (document != nullptr && document->Record() != nullptr) {
    const DocumentSettings& settings = document->Record()->settings;
    if (settings.windowWidth > 0) width = settings.windowWidth;
    if (settings.windowHeight > 0) height = settings.windowHeight;
  }
  wantedViewSize_ = QSize(std::max(width, kLeastViewWidth), std::max(height, kLeastViewHeight));
  QObject::connect(this, &QMdiSubWindow::aboutToActivate, this, [this] { OnActivated(); });
}

QSize CChildFrame::WantedContentsSize() const {
  // The view at the document's size, with the scroll bars beside and below it.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  return wantedViewSize_ + QSize(bar, bar);
}

void CChildFrame::ActivateFrame() {
  QMdiArea* area = mdiArea();
  const bool first = area == nullptr || area->subWindowList().size() <= 1;
  if (area != nullptr) PlaceNewChild(area, this, WantedContentsSize());
  if (MaximizeChildren && first) {
    showMaximized();
  } else {
    show();
  }
  if (area != nullptr) area->setActiveSubWindow(this);
}

void CChildFrame::OnActivated() {
  auto* document = dynamic_cast<CScribbleDoc*>(GetDocument());
  if (document == nullptr || document->GetSketch() == nullptr) return;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(document->GetSketch(), &previous);
  if (FrontSketch != CurrentSketch) MakeCurrentSketchFront();
  document->UpdateFrameTitles();
  SetCurrentSketch(previous, nullptr);
  StoreWindowSize();
  // A document with menus of its own brings them; the built-in ones stay otherwise.
  if (auto* frame = dynamic_cast<CMainFrame*>(TheMainFrame())) frame->InstallMenus(document->Record(), false);
}

void CChildFrame::OnSysClose() {
  // The menu-description number of Close.
  constexpr int kCloseNumber = 89;
  // Close acts on the active window's document: a click on another window's close box makes
  // that window the active one first, as any click on its title bar does.
  if (QMdiArea* area = mdiArea(); area != nullptr && area->activeSubWindow() != this) area->setActiveSubWindow(this);
  (void)RunBoundCoreCommand(kCloseNumber, kModeMotionRunning | kModeMotionPaused);  // no Close item: nothing
}

void CChildFrame::showEvent(QShowEvent* event) {
  MdiChildFrame::showEvent(event);
  if (fitted_ || isMaximized()) return;
  // The frame's title and borders take their share only once it is shown: size it again so that
  // the view gets the size the document keeps, as far as the main window has room.
  fitted_ = true;
  if (QMdiArea* area = mdiArea()) {
    resize(FittedChildSize(area, this, WantedContentsSize(), std::max(x(), y())));
  }
}

void CChildFrame::resizeEvent(QResizeEvent* event) {
  MdiChildFrame::resizeEvent(event);
  if (fitted_) StoreWindowSize();
}

void CChildFrame::StoreWindowSize() {
  auto* document = dynamic_cast<CScribbleDoc*>(GetDocument());
  if (document == nullptr || document->Record() == nullptr) return;
  document->Record()->settings.windowWidth = static_cast<std::int16_t>(std::min(view_->width(), 32767));
  document->Record()->settings.windowHeight = static_cast<std::int16_t>(std::min(view_->height(), 32767));
}

DocTemplate* NewFgtDocTemplate() {
  return new DocTemplate([]() -> Document* { return new CScribbleDoc(); },
                         [](Document* document) -> MdiChildFrame* {
                           auto* frame = new CChildFrame(static_cast<CScribbleDoc*>(document));
                           if (MdiMainFrame* main = TheMainFrame()) main->AddChild(frame);
                           return frame;
                         });
}
