#include "shell/framework/frames.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QStatusBar>

#include "shell/framework/documents.h"

namespace {
MdiMainFrame* MainFrame = nullptr;
}

MdiMainFrame* TheMainFrame() { return MainFrame; }

QSize FramedSize(const QWidget* window) {
  if (window->isVisible() || window->windowFlags().testFlag(Qt::FramelessWindowHint)) return window->frameGeometry().size();
  const MdiMainFrame* main = MainFrame;
  if (main == nullptr || main == window || !main->isVisible()) return window->size();
  return window->size() + (main->frameGeometry().size() - main->size());
}

MdiChildFrame::MdiChildFrame(Document* document) : document_(document) {
  setAttribute(Qt::WA_DeleteOnClose);
  if (document_ != nullptr) document_->AddFrame(this);
}

MdiChildFrame::~MdiChildFrame() {
  if (document_ != nullptr) document_->RemoveFrame(this);
}

void MdiChildFrame::DetachFromDocument() { document_ = nullptr; }

bool MdiChildFrame::OnCloseRequest() {
  if (document_ == nullptr) return true;
  if (document_->Frames().size() > 1) return true;
  if (!document_->SaveModified()) return false;
  Document* document = document_;
  document->OnCloseDocument();  // deletes this frame's document and detaches the frame
  return true;
}

void MdiChildFrame::CloseFrame() {
  const bool before = closingByProgram_;
  closingByProgram_ = true;
  close();
  closingByProgram_ = before;
}

void MdiChildFrame::OnSysClose() { CloseFrame(); }

void MdiChildFrame::closeEvent(QCloseEvent* event) {
  // The frame's own title bar and window menu close it with the same call as the program does,
  // so the program marks its own closes; a frame whose document has gone closes at once.
  if (document_ != nullptr && !closingByProgram_) {
    event->ignore();
    OnSysClose();
    return;
  }
  if (OnCloseRequest()) {
    event->accept();
  } else {
    event->ignore();
  }
}

MdiMainFrame::MdiMainFrame() : mdi_(new QMdiArea(this)) {
  // When the active window closes, the one active before it takes its place (the area's own
  // choice would be the window opened first).
  mdi_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  setCentralWidget(mdi_);
  statusBar();
  MainFrame = this;
}

MdiMainFrame::~MdiMainFrame() {
  if (MainFrame == this) MainFrame = nullptr;
}

MdiChildFrame* MdiMainFrame::ActiveChild() const {
  QMdiSubWindow* active = mdi_->activeSubWindow();
  if (active == nullptr && !mdi_->subWindowList().isEmpty()) active = mdi_->currentSubWindow();
  return dynamic_cast<MdiChildFrame*>(active);
}

void MdiMainFrame::AddChild(MdiChildFrame* child) { mdi_->addSubWindow(child); }

void MdiMainFrame::SetStatusText(const QString& text) {
  statusBar()->showMessage(text);
  statusBar()->repaint();
}

bool MdiMainFrame::OnCloseRequest() {
  DocManager* manager = TheDocManager();
  if (manager == nullptr) return true;
  if (!manager->SaveAllModified()) return false;
  manager->CloseAllDocuments();
  return true;
}

void MdiMainFrame::OnSysClose() { CloseFrame(); }

void MdiMainFrame::closeEvent(QCloseEvent* event) {
  if (event->spontaneous()) {
    event->ignore();
    OnSysClose();
    return;
  }
  if (OnCloseRequest()) {
    event->accept();
  } else {
    event->ignore();
  }
}
