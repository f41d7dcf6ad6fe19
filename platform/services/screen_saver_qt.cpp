#include "platform/services/screen_saver.h"

#include <QGuiApplication>

// The window system tells a program that its screen is taken from it by suspending it.
bool IsScreenSaverRunning() {
  return QGuiApplication::instance() != nullptr && QGuiApplication::applicationState() == Qt::ApplicationSuspended;
}
