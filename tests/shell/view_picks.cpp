#include "tests/shell/view_picks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include "core/model/graph/selection.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/tools/commands/iterate_command.h"
#include "shell/dialogs/iterate_dialog.h"

ObjectRecord* LastOf(const ViewUnderTest& t, std::int32_t construction) {
  ObjectRecord* found = nullptr;
  for (ObjectRecord* object : t.PageObjects()) {
    if (object->constructionIndex == construction) found = object;
  }
  return found;
}

void SelectOnly(ViewUnderTest& t, std::initializer_list<ObjectRecord*> objects) {
  CurrentSketchScope scope(t.sketch);
  DeselectAll();
  for (ObjectRecord* object : objects) (void)SelectObject(object);
}

IterateDialog* OpenIterateDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* candidate = dynamic_cast<IterateDialog*>(widget);
    if (candidate != nullptr && candidate->isVisible()) return candidate;
  }
  return nullptr;
}

void ChooseStructureItem(IterateDialog* dialog, int key, const QString& text) {
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    poll.stop();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(menu, &press);
    if (menu->isVisible()) menu->close();
  });
  poll.start(20);
  QWidget* button = dialog->Control(kIterateStructureButton);
  const QPointF inside(5, 5);
  QMouseEvent press(QEvent::MouseButtonPress, inside, button->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(button, &press);
}
