// A document window's contents: the view of its sketch, scroll bars at the right and bottom, and
// beside the bottom bar the tabs of its pages (clicking one shows that page). Dragging the
// handle between the tabs and the bar makes room for more tabs, or closes them and so switches
// the document's option of showing them off; dragged open again, it switches it back on.
#pragma once

#include <QTabBar>
#include <QWidget>
#include <cstdint>

class CFGTView;
class CScribbleDoc;
class QScrollBar;

// The tabs: drawn by the splitter's rules so that an "&" in a page name shows as itself.
class PageTabCtrl : public QTabBar {
 public:
  explicit PageTabCtrl(QWidget* parent);
  // Appends a tab for the page name.
  void AddTab(const QString& name);
  // The name as the tab shows it.
  QString ShownText(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  QSize tabSizeHint(int index) const override;
};

class CFgtSplitter : public QWidget {
 public:
  CFgtSplitter(CScribbleDoc* document, CFGTView* view, QWidget* parent = nullptr);

  CFGTView* View() const { return view_; }
  PageTabCtrl* Tabs() const { return tabs_; }
  QScrollBar* HorizontalScrollBar() const { return horizontal_; }
  QScrollBar* VerticalScrollBar() const { return vertical_; }
  int StripWidth() const { return stripWidth_; }
  // The separator's rectangle, where a drag starts.
  QRect SeparatorRect() const;

  void DeleteAllTabs();
  void AddTab(const QString& text);
  void ShowTabs(bool show);
  void SelectTab(int index);
  // One tab per page of the document, shown when its option is on and it has two pages or more.
  void RebuildPageTabs();
  // The bars follow the view's scroll state.
  void SyncScrollBars();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void RecalcLayout();
  void OnScrollAction(bool horizontalBar, int action);
  void SetShowPageTabsOption(bool on);
  // The strip's width as shown and as chosen (by the tabs' rules or the separator's drag).
  void SetStripWidth(int width);

  CScribbleDoc* document_;
  CFGTView* view_;
  PageTabCtrl* tabs_;
  QScrollBar* horizontal_;
  QScrollBar* vertical_;
  int stripWidth_;
  // The width chosen; a window too narrow for it shows less until it is wide enough again.
  int chosenStrip_;
  bool tracking_ = false;
  bool rebuilding_ = false;
  bool stripPending_ = false;
};
