// The frame windows: a main frame holding the child frames of the open documents in a
// multiple-document area with a status bar, and a child frame showing one document's view.
// Commands reach the active child frame's view first, then its document, the frames and the
// application.
#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>

#include "shell/framework/command_routing.h"

class Document;
class QMdiArea;

class MdiChildFrame : public QMdiSubWindow, public CommandTarget {
 public:
  explicit MdiChildFrame(Document* document);
  ~MdiChildFrame() override;
  Document* GetDocument() const { return document_; }
  // Called by the document as it closes: the frame goes without asking again.
  void DetachFromDocument();
  // Shows the frame for the first time.
  virtual void ActivateFrame() { show(); }
  // Where the frame's commands start: its active view, when that takes commands, else null.
  virtual CommandTarget* ActiveViewTarget() const { return nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The close box: true when the frame may close (the default asks the document to save).
  virtual bool OnCloseRequest();
  CommandTarget* NextCommandTarget() override;

 private:
  Document* document_;
};

class MdiMainFrame : public QMainWindow, public CommandTarget {
 public:
  MdiMainFrame();
  ~MdiMainFrame() override;
  QMdiArea* MdiArea() const { return mdi_; }
  MdiChildFrame* ActiveChild() const;
  void AddChild(MdiChildFrame* child);
  // Runs a command along the route from the active document.
  bool DispatchCommand(int id);
  bool CommandStateOf(int id, CommandState* state);
  void SetStatusText(const QString& text);
  // Set once by the application: where the route ends.
  void SetApplicationTarget(CommandTarget* application) { application_ = application; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // True when the program may close: the documents were asked to save and closed.
  virtual bool OnCloseRequest();
  CommandTarget* NextCommandTarget() override { return application_; }

 private:
  QMdiArea* mdi_;
  CommandTarget* application_ = nullptr;
};

MdiMainFrame* TheMainFrame();
