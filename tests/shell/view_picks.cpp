/*
 * Finds objects in the sketch, sets the selection directly in the model, and works the Iterate
 * dialog's Structure menu with events sent to its widgets.
 */
#include "tests/shell/view_picks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "core/model/graph/selection.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/tools/commands/iterate_command.h"
#include "shell/dialogs/iterate_dialog.h"
#include "tests/support/platform/shown_window_work.h"

// Runs through the whole list without stopping, so a later match replaces an earlier one; null
// when there is none.
ObjectRecord* LastOf(const ViewUnderTest& t, std::int32_t construction) {
  ObjectRecord* found = nullptr;
  for (ObjectRecord* object : t.PageObjects()) {
    if (object->constructionIndex == construction) found = object;
  }
  return found;
}

void SelectOnly(ViewUnderTest& t, std::initializer_list<ObjectRecord*> objects) {
  CurrentSketchScope scope(t.sketch);
  // Cleared first, because SelectObject adds to what is already selected.
  DeselectAll();
  for (ObjectRecord* object : objects) (void)SelectObject(object);
}

IterateDialog* OpenIterateDialog() { return VisibleWindow<IterateDialog>(); }

void ChooseStructureItem(IterateDialog* dialog, int key, const QString& text) {
  // Set up before the press below that opens the menu, so it is ready when the menu appears.
  ShownWindowWork choose("the Structure menu", ActivePopupMenu, [&](QMenu* menu) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(menu, &press);
    // A key that chose nothing would otherwise leave the menu open.
    if (menu->isVisible()) menu->close();
  });
  QWidget* button = dialog->Control(kIterateStructureButton);
  const QPointF inside(5, 5);
  QMouseEvent press(QEvent::MouseButtonPress, inside, button->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(button, &press);
}
