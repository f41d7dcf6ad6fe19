// Showing a popup menu built in the shell and learning which item was chosen, from the menu
// itself or from any of its submenus. The sketches keep moving while it is up.
#pragma once

#include <QPoint>

class QAction;
class QMenu;

// The chosen item, null when the menu was closed without a choice.
QAction* TrackPopupMenu(QMenu& menu, QPoint at);
