// Where document windows go inside the main window: each new one a title bar's height below and
// right of the one before, starting again at the top-left corner when it would not fit, and no
// larger than the area that holds them, so that its close box and scroll bars stay in sight;
// Cascade lays the open ones out the same way, each keeping its own size where it fits. The
// Window menu ends with one item per open window.
#pragma once

#include <QSize>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

// The least size of a document window's view: a document that kept a tinier one opens at this.
inline constexpr int kLeastViewWidth = 240;
inline constexpr int kLeastViewHeight = 160;

// The window's size for a wanted size of its contents, fitted into the area at the place given.
QSize FittedChildSize(const QMdiArea* area, const QMdiSubWindow* child, QSize contents, int place);
// The window's top-left corner for its place in the cascade (0 is the area's top-left corner).
int CascadeStep(const QMdiSubWindow* child);

// Places a window that is about to show for the first time, with its contents at the size given.
void PlaceNewChild(QMdiArea* area, QMdiSubWindow* child, QSize contents);
// Cascade: every window that is neither minimized nor hidden, in the order they were opened and
// the active one last, all of one size, each title bar below the one before.
void CascadeChildren(QMdiArea* area);
// Removes the window items of an earlier showing of the menu and adds one per open window, the
// active one checked; choosing an item activates its window.
void FillWindowList(QMenu* menu, QMdiArea* area);
// Whether the item is one of the window items FillWindowList added.
bool IsWindowListItem(const QAction* item);
