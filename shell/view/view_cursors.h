// The Qt side of the view's cursors and keys: the cursor shown for a core cursor kind, and the
// guard that keeps Ctrl+Tab from switching windows while a view holds the mouse (a drag in one
// document must not end in another).
#pragma once

#include <QCursor>

#include "shell/view/view_geometry.h"

QCursor CursorOfKind(const ViewCursor& cursor);
// One of the program's own cursors by its resource number (the arrow when it has none).
QCursor CursorOfResource(std::int32_t resource);
// Installed once for the application; later calls do nothing.
void InstallCtrlTabGuard();
// Whether a key event is the window-switching Ctrl+Tab (or Ctrl+Shift+Tab) that the guard eats
// while the mouse is grabbed.
bool IsWindowSwitchKey(int key, Qt::KeyboardModifiers modifiers);
