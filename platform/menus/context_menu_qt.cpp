/*
 * Builds a pop-up from the menu bar's own commands, shows it at the cursor and takes it down
 * again. The walk goes through the menus depth first and copies each fitting command under a new
 * binding, adding up item heights as it goes. Those sums place the pop-up so that a chosen anchor
 * item lies under the cursor. The bindings live only as long as the pop-up, while LastRecord keeps
 * its texts and geometry afterwards.
 */
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include "core/model/sketch/command_groups.h"
#include "core/services/menus.h"
#include "core/tools/commands/menu_bindings.h"
#include "platform/menus/menu_manager_state.h"

namespace {

constexpr int kBottomMargin = 5;

struct ContextMenuBuild {
  QMenu* popup;
  QWidget* lastSource = nullptr;
  std::vector<std::int32_t> bindings;
  int itemHeight;
  int separatorHeight;
  int total = 0;
  int anchor;
  bool anchored = false;
  bool colorAdded = false;
  bool emptySpace;
  bool object;
};

ContextMenuRecord LastRecord;

// The anchor stops growing once an anchor item is in, while the total goes on.
void Grow(ContextMenuBuild* build, int height) {
  build->total += height;
  if (!build->anchored) build->anchor += height;
}

void AddSeparatorBefore(ContextMenuBuild* build, QWidget* source) {
  // Separators mark a change of source menu; the first item has no predecessor and gets none.
  if (build->lastSource != nullptr && build->lastSource != source) {
    build->popup->addSeparator();
    Grow(build, build->separatorHeight);
  }
  build->lastSource = source;
}

void AddContextMenuItem(ContextMenuBuild* build, QWidget* source, QAction* sourceItem, std::int32_t binding) {
  const std::int32_t row = MenuBindingRow(binding);
  if (!ReserveMenuBindings(1)) return;
  const auto position = static_cast<std::uint32_t>(build->popup->actions().size());
  const std::int32_t copy = AddMenuBinding(MenuItemRef{0, MenuHandle(build->popup), position}, row);
  // Without a binding nothing is added, so every command copied here has a binding behind its id.
  if (copy < 0) return;
  AddSeparatorBefore(build, source);
  build->bindings.push_back(copy);
  QAction* item = NewMenuItem(build->popup, kCoreMenuIdFirst + copy, sourceItem->text());
  item->setEnabled(sourceItem->isEnabled());
  build->popup->addAction(item);
  SetMenuBindingState(copy, GetMenuBindingState(binding));
  Grow(build, build->itemHeight);
  // Set after the item's height was counted. The anchor starts at minus half an item, so it ends
  // at this item's middle: with height 20 and no separators, a third item gives -10 + 60 = 50. If
  // no such row appears, it is the middle of the last item.
  if (row == kPreferencesRow || row == kPropertiesRow) build->anchored = true;
}

void AddColorPopup(ContextMenuBuild* build, QWidget* source, const QString& title) {
  if (build->colorAdded) return;
  build->colorAdded = true;
  AddSeparatorBefore(build, source);
  auto* colors = new QMenu(title, build->popup);
  AppendColorMenuItems(colors);
  build->popup->addMenu(colors);
  Grow(build, build->itemHeight);
}

void WalkMenu(ContextMenuBuild* build, QWidget* menu) {
  for (QAction* action : menu->actions()) {
    if (QMenu* submenu = action->menu(); submenu != nullptr) {
      // The colour menu is never walked like the others; it is rebuilt as a submenu for an object
      // and otherwise left out.
      if (submenu == Menus().colorMenu.data()) {
        if (build->object) AddColorPopup(build, menu, action->text());
        continue;
      }
      WalkMenu(build, submenu);
      continue;
    }
    std::int32_t binding = 0;
    // An action without data reads as id 0, which lies outside the core range and is skipped here.
    if (action->isSeparator() || !MenuIdToBinding(action->data().toInt(), &binding)) continue;
    if (IsCommandInContextMenu(binding, build->emptySpace, build->object)) {
      AddContextMenuItem(build, menu, action, binding);
    }
  }
}

QFontMetrics MenuFontMetrics() { return QFontMetrics(QApplication::font("QMenu")); }

}  // namespace

int ContextMenuItemHeight() { return MenuFontMetrics().height() + 5; }
// For a font height of 15 an item counts as 20 and a separator as (15 + 6) / 3 + 1 = 8.
int ContextMenuSeparatorHeight() { return (MenuFontMetrics().height() + 6) / 3 + 1; }

int ContextMenuTop(int cursorY, int anchorOffset, int totalHeight, int workTop, int workBottom, bool* shifted) {
  int top = cursorY - anchorOffset;
  *shifted = false;
  if (top < workTop) {
    top = workTop;
    *shifted = true;
  }
  // With cursor 900, anchor 50, total 300 and a work area from 0 to 1000, top is 850 and the menu
  // would end too low, so it moves to 695. This check comes second and so has the last word over
  // the top limit.
  if (top + totalHeight + kBottomMargin >= workBottom) {
    top = workBottom - totalHeight - kBottomMargin;
    *shifted = true;
  }
  return top;
}

const ContextMenuRecord& LastContextMenu() { return LastRecord; }

void ShowCoreContextMenu(bool emptySpace, bool object) {
  QMenuBar* base = Menus().base;
  if (base == nullptr) return;
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  FlushCommandStates();
  QMenu popup;
  KnowMenu(&popup);
  const int itemHeight = ContextMenuItemHeight();
  ContextMenuBuild build{&popup, nullptr, {}, itemHeight, ContextMenuSeparatorHeight(), 0, -itemHeight / 2,
                         false, false, emptySpace, object};
  for (QAction* topLevel : base->actions()) {
    if (topLevel->menu() != nullptr) WalkMenu(&build, topLevel->menu());
  }
  // Starts from a blank record, so an empty pop-up leaves no texts or position of an earlier one.
  LastRecord = ContextMenuRecord{};
  for (QAction* item : popup.actions()) {
    LastRecord.texts.push_back(item->isSeparator() ? std::string("-") : item->text().toStdString());
  }
  LastRecord.anchorOffset = build.anchor;
  LastRecord.totalHeight = build.total;
  const QAction* chosen = nullptr;
  if (!popup.actions().isEmpty()) {
    const QPoint cursor = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(cursor);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const QRect work = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
    bool shifted = false;
    // QRect's bottom is the last row inside it, so 1 is added to get the limit just past the work
    // area.
    const int top = ContextMenuTop(cursor.y(), build.anchor, build.total, work.top(), work.bottom() + 1, &shifted);
    LastRecord.position = QPoint(cursor.x() - 1 + (shifted ? kContextMenuShift : 0), top);
    chosen = popup.exec(LastRecord.position);
  }
  QApplication::restoreOverrideCursor();
  // A chosen item has run (its trigger reached the frame) while its binding still existed.
  (void)chosen;
  // The pop-up is a local object, so its handle must leave the known menus before it is destroyed.
  Menus().knownMenus.erase(MenuHandle(&popup));
  for (std::int32_t binding : build.bindings) RemoveMenuBinding(binding);
}
