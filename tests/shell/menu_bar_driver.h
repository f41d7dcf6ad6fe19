// The menu bar of the running program worked as a person works it: a click on a title opens its
// menu, the mouse brought onto an item highlights it (and opens a submenu), a click chooses it.
#pragma once

class CMainFrame;
class QAction;
class QMenu;

// Opens from the menu bar, with a click on its title, the menu that holds the item (at any
// depth); null when no menu holds it or it did not open.
QMenu* OpenFromMenuBar(CMainFrame* frame, const QAction* item);
// Brings the mouse onto the item in steps, as a hand moves it, so that the menu takes it as moved
// rather than as the click that opened it; true when the item is then the menu's active one.
bool HoverItem(QMenu* menu, const QAction* item);
// Opens the submenu of the item by bringing the mouse onto it; null when it did not open.
QMenu* OpenSubmenu(QMenu* menu, QAction* item);
// The menu that holds the item itself, null when none does.
QMenu* MenuHolding(const QAction* item);
// Opens from the menu bar the menu that holds the item and each submenu down to the one that
// holds it directly, which it answers; null when one of them did not open.
QMenu* OpenMenusDownTo(CMainFrame* frame, const QAction* item);
// A click on the item of an open menu.
void ClickItem(QMenu* menu, const QAction* item);
// Closes every open menu.
void CloseMenus();
// Opens the menus down to the item from the menu bar, clicks it and closes what stays open; false
// when a menu on the way did not open.
bool ChooseFromMenuBar(CMainFrame* frame, const QAction* item);
