#include "shell/view/view_cursors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <iterator>

namespace {

// The program's cursor resources, shown as the nearest standard shape.
//                      resource  shape
struct ResourceCursor {
  std::int32_t resource;
  Qt::CursorShape shape;
};
constexpr ResourceCursor kResourceCursors[] = {
    {149, Qt::CrossCursor},         // a point can be placed
    {161, Qt::PointingHandCursor},  // over an object
    {162, Qt::ArrowCursor},         // the plain pointer
    {163, Qt::SizeAllCursor},       // moving
    {164, Qt::CrossCursor},         // drawing a text box
    {165, Qt::UpArrowCursor},
    {166, Qt::WhatsThisCursor},
    {186, Qt::ClosedHandCursor},    // scrolling with Alt
    {188, Qt::CrossCursor},         // over a tool's target
    {189, Qt::OpenHandCursor},
};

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
      for (const ResourceCursor& row : kResourceCursors) {
        if (row.resource == cursor.resource) return QCursor(row.shape);
      }
      break;
  }
  return QCursor(Qt::ArrowCursor);
}

bool IsWindowSwitchKey(int key, Qt::KeyboardModifiers modifiers) {
  return (key == Qt::Key_Tab || key == Qt::Key_Backtab) && (modifiers & Qt::ControlModifier) != 0;
}

void InstallCtrlTabGuard() {
  static CtrlTabGuard* guard = nullptr;
  if (guard != nullptr || QCoreApplication::instance() == nullptr) return;
  guard = new CtrlTabGuard(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(guard);
}
