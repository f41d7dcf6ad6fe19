// Status-line prompts of menu items. Each item carries its prompt as its status tip, so that a
// menu opened from the menu bar hands it to the main window the way Qt does for every item (and
// an item without one would clear the line). A popup opened on its own has no window above it to
// hand the tip to, so its hovered item also goes straight to the main window's status line.
#pragma once

#include <QString>
#include <functional>

class QAction;
class QMenu;

using MenuPromptOf = std::function<QString(const QAction* item)>;

// Gives the menu's items and those of its submenus their prompts now and each time one of the
// menus opens (items come and go), and shows the hovered item's prompt.
void ShowMenuPrompts(QMenu* menu, MenuPromptOf promptOf);
