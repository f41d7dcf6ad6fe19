// Where document windows go inside the main window: each new one a title bar's height below and
// right of the one before, starting again at the top-left corner when it would not fit, and no
// larger than the area that holds them, so that its close box and scroll bars stay in sight;
// Cascade lays the open ones out the same way, each keeping its own size where it fits.
#pragma once

#include <QSize>
#include <QString>

class QMdiArea;
class QMdiSubWindow;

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
// The Window menu's list of open windows: the first nine in the order they were opened, each as
// "&number title" with a changed document's title marked; choosing one brings it to the front.
inline constexpr int kWindowMenuLimit = 9;
// The window of the list's place (0 first), null past the last.
QMdiSubWindow* ListedWindow(const QMdiArea* area, int index);
QString ListedWindowText(const QMdiSubWindow* child, int index);
void ActivateListedWindow(QMdiArea* area, QMdiSubWindow* child);
