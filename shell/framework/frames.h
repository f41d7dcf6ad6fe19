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

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The close box: true when the frame may close (the default asks the document to save).
  virtual bool OnCloseRequest();

 private:
  Document* document_;
};

class MdiMainFrame : public QMainWindow {
 public:
  MdiMainFrame();
  ~MdiMainFrame() override;
  QMdiArea* MdiArea() const { return mdi_; }
  MdiChildFrame* ActiveChild() const;
  void AddChild(MdiChildFrame* child);
  void SetStatusText(const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;
  // True when the program may close: the documents were asked to save and closed.
  virtual bool OnCloseRequest();

 private:
  QMdiArea* mdi_;
};

MdiMainFrame* TheMainFrame();
