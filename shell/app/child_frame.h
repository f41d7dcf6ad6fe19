// The window of one document: its sketch view inside a child frame of the main frame. Activating
// it makes its page the current and front sketch; its size is kept in the document record.
#pragma once

#include "shell/framework/frames.h"

class CFGTView;
class CScribbleDoc;
class DocTemplate;

class CChildFrame : public MdiChildFrame {
 public:
  explicit CChildFrame(CScribbleDoc* document);
  CFGTView* View() const { return view_; }
  // The first child shown maximized when the program was asked for maximized children.
  static void SetMaximizeChildren(bool maximize);
  // Placed in the cascade of the open windows and shown (maximized when asked for), then active.
  void ActivateFrame() override;

 protected:
  // The close box closes this window's document as the core's Close does, after ending a tool in
  // use and the text being edited; it does nothing while Close is unavailable.
  void OnSysClose() override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void OnActivated();

 private:
  void StoreWindowSize();
  QSize WantedContentsSize() const;

  CFGTView* view_;
  QSize wantedViewSize_;
  bool fitted_ = false;
};

// The template of the program's documents: CScribbleDoc in a CChildFrame with a CFGTView.
DocTemplate* NewFgtDocTemplate();
