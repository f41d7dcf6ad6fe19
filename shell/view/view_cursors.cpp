/*
 * Turns the core's cursor kinds and resource numbers into Qt cursors, and installs an
 * application-wide event filter that swallows Ctrl+Tab while a widget holds the mouse. Resource
 * cursors are built on first use and then served from a cache shared by both lookup functions.
 */
#include "shell/view/view_cursors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QImage>
#include <QPixmap>
#include <map>

#include "resources/pictures.h"
#include "shell/framework/resource_images.h"

namespace {

// The program's own cursors, made once from their pictures; a resource without a picture shows
// the arrow.
QCursor ResourceCursor(std::int32_t resource) {
  static std::map<std::int32_t, QCursor> made;
  if (auto found = made.find(resource); found != made.end()) return found->second;
  const ResourcePicture* picture = FindResourcePicture(resource);
  QCursor cursor(Qt::ArrowCursor);
  if (picture != nullptr) {
    cursor = QCursor(QPixmap::fromImage(ResourcePictureImage(resource)), picture->hotSpotX, picture->hotSpotY);
  }
  // The arrow for a missing picture is stored too, so the search is not repeated.
  made.emplace(resource, cursor);
  return cursor;
}

// Qt offers a key as ShortcutOverride before it looks for shortcuts, so both that event and the
// key press are stopped; without a mouse grab every key passes on.
class CtrlTabGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        QWidget::mouseGrabber() != nullptr) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (IsWindowSwitchKey(key->key(), key->modifiers())) {
        event->accept();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

QCursor CursorOfResource(std::int32_t resource) { return ResourceCursor(resource); }

QCursor CursorOfKind(const ViewCursor& cursor) {
  switch (cursor.shape) {
    case ViewCursorShape::kIBeam:
      return QCursor(Qt::IBeamCursor);
    case ViewCursorShape::kSizeWestEast:
      return QCursor(Qt::SizeHorCursor);
    case ViewCursorShape::kSizeNorthSouth:
      return QCursor(Qt::SizeVerCursor);
    case ViewCursorShape::kArrow:
      return QCursor(Qt::ArrowCursor);
    case ViewCursorShape::kResource:
      return ResourceCursor(cursor.resource);
  }
  return QCursor(Qt::ArrowCursor);
}

// Qt reports Shift+Tab as Key_Backtab, so both keys are tested.
bool IsWindowSwitchKey(int key, Qt::KeyboardModifiers modifiers) {
  return (key == Qt::Key_Tab || key == Qt::Key_Backtab) && (modifiers & Qt::ControlModifier) != 0;
}

void InstallCtrlTabGuard() {
  static CtrlTabGuard* guard = nullptr;
  if (guard != nullptr || QCoreApplication::instance() == nullptr) return;
  // The application object is the parent and deletes the guard.
  guard = new CtrlTabGuard(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(guard);
}
