#include "shell/script_view/script_step_list.h"

#include <QDragMoveEvent>
#include <QDropEvent>

#include "core/tools/custom_tools/script_view.h"
#include "shell/script_view/script_row_delegate.h"

ScriptStepList::ScriptStepList(QWidget* parent, ScriptRowDelegate** painter) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragDropMode(QAbstractItemView::InternalMove);
  setDefaultDropAction(Qt::MoveAction);
  setUniformItemSizes(false);
  setContextMenuPolicy(Qt::CustomContextMenu);
  painter_ = new ScriptRowDelegate(this);
  setItemDelegate(painter_);
  *painter = painter_;
}

bool ScriptStepList::DropAllowedAt(QPoint at) const {
  const int row = indexAt(at).row();
  if (row < 0) return false;
  // On a given, or on the row just below the last given (the drop then goes after it).
  return ScriptViewGivenOfRow(row + 1) >= 0 || (row > 0 && ScriptViewGivenOfRow(row) >= 0);
}

void ScriptStepList::startDrag(Qt::DropActions actions) {
  painter_->SetHighlightedRow(currentRow());
  viewport()->update();
  QListWidget::startDrag(actions);
  painter_->SetHighlightedRow(-1);
  viewport()->update();
}

void ScriptStepList::dragMoveEvent(QDragMoveEvent* event) {
  if (!DropAllowedAt(event->position().toPoint())) {
    event->ignore();
    return;
  }
  QListWidget::dragMoveEvent(event);
}

void ScriptStepList::dropEvent(QDropEvent* event) {
  if (!DropAllowedAt(event->position().toPoint())) {
    event->ignore();
    return;
  }
  QListWidget::dropEvent(event);
}
