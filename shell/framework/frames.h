// The frame windows: a main frame holding the child frames of the open documents in a
// multiple-document area with a status bar, and a child frame showing one document's view.
#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>

class Document;
class QMdiArea;

class MdiChildFrame : public QMdiSubWindow {
 public:
  explicit MdiChildFrame(Document* document);
  ~MdiChildFrame() override;
  Document* GetDocument() const { return document_; }
  // Called by the document as it closes: the frame goes without asking again.
  void DetachFromDocument();
  // Shows the frame for the first time.
  virtual void ActivateFrame() { show(); }
  // The framework's close of the frame: its document is asked to save when this is its last
  // frame, and the frame stays when the person cancels.
  void CloseFrame();

 protected:
  // A close the program did not ask for itself (the title bar's close box, the window menu's
  // Close, Ctrl+F4) comes to OnSysClose; the program's own (CloseFrame, the document closing)
  // to OnCloseRequest.
  void closeEvent(QCloseEvent* event) override;
  // True when the frame may close (the default asks the document to save).
  virtual bool OnCloseRequest();
  // The default closes the frame as CloseFrame does.
  virtual void OnSysClose();

 private:
  Document* document_;
  bool closingByProgram_ = false;
};

class MdiMainFrame : public QMainWindow {
 public:
  MdiMainFrame();
  ~MdiMainFrame() override;
  QMdiArea* MdiArea() const { return mdi_; }
  MdiChildFrame* ActiveChild() const;
  void AddChild(MdiChildFrame* child);
  void SetStatusText(const QString& text);

  // The framework's close of the main window: the documents are asked to save, and the program
  // stays when the person cancels.
  void CloseFrame() { close(); }

 protected:
  // The window system's close (the close box, the window manager's menu) comes to OnSysClose;
  // the program's own to OnCloseRequest.
  void closeEvent(QCloseEvent* event) override;
  // True when the program may close: the documents were asked to save and closed.
  virtual bool OnCloseRequest();
  // The default closes the window as CloseFrame does.
  virtual void OnSysClose();

 private:
  QMdiArea* mdi_;
};

MdiMainFrame* TheMainFrame();

// The size a top-level window takes on the screen, the window manager's frame included. The frame
// of a window that is not on the screen is not known yet: the main window's, which the same
// window manager drew, stands in for it.
QSize FramedSize(const QWidget* window);
