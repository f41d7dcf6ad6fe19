// The Script View's list of rows: givens are dragged to another place among the givens, the row
// being dragged drawn highlighted; a drop is taken only on a given's row or just below the last
// one, elsewhere the drag shows that it cannot drop.
#pragma once

#include <QListWidget>

class ScriptRowDelegate;

class ScriptStepList : public QListWidget {
 public:
  ScriptStepList(QWidget* parent, ScriptRowDelegate** painter);
  // Whether a given dragged to the point (viewport coordinates) may be dropped there.
  bool DropAllowedAt(QPoint at) const;

 protected:
  void startDrag(Qt::DropActions actions) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  ScriptRowDelegate* painter_;
};
