#include "shell/app/child_placement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>

namespace {

// The frame's own share of its size: the title bar and the borders.
QSize Decorations(const QMdiSubWindow* child) {
  const QWidget* contents = child->widget();
  if (contents == nullptr || !child->isVisible()) {
    const int frame = child->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, child);
    return QSize(2 * frame, CascadeStep(child) + frame);
  }
  return child->size() - contents->size();
}

QSize Fitted(const QMdiArea* area, QSize window, int place) {
  const QSize room = area->viewport()->size() - QSize(place, place);
  return QSize(std::max(1, std::min(window.width(), room.width())),
               std::max(1, std::min(window.height(), room.height())));
}

std::vector<QMdiSubWindow*> Cascaded(const QMdiArea* area) {
  std::vector<QMdiSubWindow*> windows;
  for (QMdiSubWindow* child : area->subWindowList(QMdiArea::CreationOrder)) {
    if (child->isVisible() && !child->isMinimized()) windows.push_back(child);
  }
  return windows;
}

// The first place of the cascade at or after start where a window of the given size fits whole;
// the top-left corner when none does.
int PlaceFrom(const QMdiArea* area, const QMdiSubWindow* child, int start, QSize window) {
  const int step = CascadeStep(child);
  const QSize room = area->viewport()->size();
  for (int place = start; place + std::min(window.width(), window.height()) / 2 < std::min(room.width(), room.height());
       place += step) {
    if (place + window.width() <= room.width() && place + window.height() <= room.height()) return place;
  }
  return 0;
}

}  // namespace

int CascadeStep(const QMdiSubWindow* child) {
  QStyleOptionTitleBar option;
  option.initFrom(child);
  return child->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, child) +
         child->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, child);
}

QSize FittedChildSize(const QMdiArea* area, const QMdiSubWindow* child, QSize contents, int place) {
  const QSize least(std::max(contents.width(), kLeastViewWidth), std::max(contents.height(), kLeastViewHeight));
  return Fitted(area, least + Decorations(child), place);
}

void PlaceNewChild(QMdiArea* area, QMdiSubWindow* child, QSize contents) {
  // Next to the window opened last, as long as one is open.
  int place = 0;
  const std::vector<QMdiSubWindow*> open = Cascaded(area);
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (*it == child) continue;
    place = std::max((*it)->x(), (*it)->y()) + CascadeStep(child);
    break;
  }
  const QSize least(std::max(contents.width(), kLeastViewWidth), std::max(contents.height(), kLeastViewHeight));
  const QSize wanted = least + Decorations(child);
  place = PlaceFrom(area, child, place, Fitted(area, wanted, 0));
  child->setGeometry(QRect(QPoint(place, place), Fitted(area, wanted, place)));
}

void CascadeChildren(QMdiArea* area) {
  std::vector<QMdiSubWindow*> windows = Cascaded(area);
  if (windows.empty()) return;
  // The active window ends the stack, in front, hiding no other's title bar.
  QMdiSubWindow* active = area->activeSubWindow();
  const auto at = std::find(windows.begin(), windows.end(), active);
  if (at != windows.end()) std::rotate(at, at + 1, windows.end());
  // One size for all, so that each window's title bar shows below the one before; the stack
  // starts again at the top when it would leave a window less than half the room.
  const int step = CascadeStep(windows.front());
  const QSize room = area->viewport()->size();
  const int most = std::max(1, std::min(room.width(), room.height()) / 2 / std::max(1, step) + 1);
  const int places = std::min(static_cast<int>(windows.size()), most);
  const QSize size = Fitted(area, room - QSize((places - 1) * step, (places - 1) * step), 0);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    QMdiSubWindow* child = windows[i];
    if (child->isMaximized()) child->showNormal();
    const int place = static_cast<int>(i % static_cast<std::size_t>(places)) * step;
    child->setGeometry(QRect(QPoint(place, place), size));
    child->raise();
  }
}

QMdiSubWindow* ListedWindow(const QMdiArea* area, int index) {
  const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::CreationOrder);
  return index >= 0 && index < kWindowMenuLimit && index < windows.size() ? windows[index] : nullptr;
}

QString ListedWindowText(const QMdiSubWindow* child, int index) {
  QString title = child->windowTitle();
  title.replace(QStringLiteral("[*]"), child->isWindowModified() ? QStringLiteral("*") : QString());
  title.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return QStringLiteral("&%1 %2").arg(index + 1).arg(title);
}

void ActivateListedWindow(QMdiArea* area, QMdiSubWindow* child) {
  if (!area->subWindowList().contains(child)) return;
  if (child->isMinimized()) child->showNormal();
  area->setActiveSubWindow(child);
}
