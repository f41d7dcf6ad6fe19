// The Script View's list of rows: givens are dragged to another place among the givens, the row
// being dragged drawn highlighted; a drop is taken only on a given's row or just below the last
// one, elsewhere the drag shows that it cannot drop. Over a row that can be dragged the pointer
// carries a small up-and-down arrow; over another row of an object it is the plain pointer.
// Pressing a row while the tool is being stepped highlights what its object became in the sketch.
#pragma once

#include <QListWidget>

class ScriptRowDelegate;

class ScriptStepList : public QListWidget {
 public:
  ScriptStepList(QWidget* parent, ScriptRowDelegate** painter);
  // A given's row (from 0) of a tool with more than one given: it can be dragged.
  static bool RowMovable(int row);
  // Whether a given dragged to the point (viewport coordinates) may be dropped there.
  bool DropAllowedAt(QPoint at) const;

 protected:
  void startDrag(Qt::DropActions actions) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  // While the tool is being stepped, the object a pressed row stands for is highlighted in the
  // sketch until the button is let go.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The row (from 0; -1 none) whose object is highlighted in the stepped sketch.
  void HighlightRowObject(int row);

  ScriptRowDelegate* painter_;
};
