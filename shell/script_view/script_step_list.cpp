/*
 * Adapts a QListWidget to the core's script rows: it decides which rows can be dragged and where
 * they may land, and mirrors the pressed row's object as a highlight in the front sketch. Rows are
 * counted from 0 here and from 1 in the core, so each query adds one to the list's row. Drags,
 * presses and pointer moves all ask the core afresh, and no row data is kept between events.
 */
#include "shell/script_view/script_step_list.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>

#include "core/model/sketch/current_sketch.h"
#include "core/services/views.h"
#include "core/tools/custom_tools/script_view.h"
#include "shell/script_view/script_row_delegate.h"
#include "shell/view/view_cursors.h"

namespace {

constexpr std::int32_t kMovableRowCursor = 187;
constexpr std::int32_t kFixedRowCursor = 162;

}  // namespace

// The list creates the delegate as its own child and hands the pointer out through the second
// argument, so the caller must not delete it.
ScriptStepList::ScriptStepList(QWidget* parent, ScriptRowDelegate** painter) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragDropMode(QAbstractItemView::InternalMove);
  setDefaultDropAction(Qt::MoveAction);
  setUniformItemSizes(false);
  setContextMenuPolicy(Qt::CustomContextMenu);
  setMouseTracking(true);
  painter_ = new ScriptRowDelegate(this);
  setItemDelegate(painter_);
  *painter = painter_;
}

bool ScriptStepList::RowMovable(int row) { return ScriptViewGivenOfRow(row + 1) >= 0 && ScriptViewGivenCount() > 1; }

bool ScriptStepList::DropAllowedAt(QPoint at) const {
  const int row = indexAt(at).row();
  // indexAt gives row -1 where there is no item, so the empty space below the list refuses drops.
  if (row < 0) return false;
  // On a given, or on the row just below the last given (the drop then goes after it).
  return ScriptViewGivenOfRow(row + 1) >= 0 || (row > 0 && ScriptViewGivenOfRow(row) >= 0);
}

void ScriptStepList::startDrag(Qt::DropActions actions) {
  painter_->SetHighlightedRow(currentRow());
  viewport()->update();
  // The base call returns only when the drag has ended, so the highlight set before it lasts for
  // the whole drag and is taken off after it.
  QListWidget::startDrag(actions);
  painter_->SetHighlightedRow(-1);
  viewport()->update();
  // The drag took the button's release.
  HighlightRowObject(-1);
}

// A negative row ends the highlight: the row test fails first, the core is not asked to describe
// it, and HighlightStepObject gets null.
void ScriptStepList::HighlightRowObject(int row) {
  ScriptViewRow described;
  const bool object = row >= 0 && DescribeScriptViewRow(row + 1, &described);
  CurrentSketchScope scope(FrontSketch);
  (void)HighlightStepObject(object ? described.object : nullptr);  // a row standing for nothing shows nothing
  UpdateSketchViews(false);
}

void ScriptStepList::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) HighlightRowObject(indexAt(event->position().toPoint()).row());
  QListWidget::mousePressEvent(event);
}

void ScriptStepList::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) HighlightRowObject(-1);
}

void ScriptStepList::dragMoveEvent(QDragMoveEvent* event) {
  if (!DropAllowedAt(event->position().toPoint())) {
    event->ignore();
    return;
  }
  QListWidget::dragMoveEvent(event);
}

void ScriptStepList::dropEvent(QDropEvent* event) {
  // The check is repeated at the drop itself, so the base class cannot move a row to a place that
  // dragMoveEvent would refuse.
  if (!DropAllowedAt(event->position().toPoint())) {
    event->ignore();
    return;
  }
  QListWidget::dropEvent(event);
}

void ScriptStepList::mouseMoveEvent(QMouseEvent* event) {
  QListWidget::mouseMoveEvent(event);
  const int row = indexAt(event->position().toPoint()).row();
  ScriptViewRow described;
  // The description is read only after the core has filled it, so the order of these three tests
  // matters.
  const bool object = row >= 0 && DescribeScriptViewRow(row + 1, &described) && described.object != nullptr;
  const bool movable = object && RowMovable(row);
  if (!object) {
    viewport()->unsetCursor();
  } else {
    viewport()->setCursor(CursorOfResource(movable ? kMovableRowCursor : kFixedRowCursor));
  }
}
