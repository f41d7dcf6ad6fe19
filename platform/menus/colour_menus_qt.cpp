#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include "platform/menus/menu_manager_state.h"
#include "platform/strings_fonts_colours/colours.h"

namespace {

constexpr int kSwatchWidth = 24;
constexpr int kSwatchHeight = 14;

QColor ToQColor(PackedColor color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

QIcon SwatchIcon(PackedColor color) {
  QPixmap pixmap(kSwatchWidth, kSwatchHeight);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.fillRect(0, 0, kSwatchWidth, kSwatchHeight, ToQColor(color));
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, kSwatchWidth - 1, kSwatchHeight - 1);
  return QIcon(pixmap);
}

// Before a colour menu opens, its swatches show the active colours and the current one is checked.
void RefreshSwatches(QMenu* menu) {
  const PackedColor* colors = ActiveMenuColors();
  const PackedColor current = ColorMenuCurrentColor();
  for (QAction* item : menu->actions()) {
    const int index = item->data().toInt() - kIdFirstColorSwatch;
    if (index < 0 || index >= kColorMenuColorCount) continue;
    item->setIcon(SwatchIcon(colors[index]));
    item->setCheckable(true);
    item->setChecked(current != kNoColor && SameRgb(current, colors[index]));
  }
}

}  // namespace

void AppendColorMenuItems(QMenu* menu) {
  for (int i = 0; i < kColorMenuColorCount; ++i) {
    QAction* item = NewMenuItem(menu, kIdFirstColorSwatch + i, QString());
    item->setIconVisibleInMenu(true);
    menu->addAction(item);
  }
  RefreshSwatches(menu);
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { RefreshSwatches(menu); });
}

QMenu* GetColorPopupMenu() {
  MenuManagerState& state = Menus();
  if (state.colorPopup == nullptr) {
    state.colorPopup = new QMenu();
    AppendColorMenuItems(state.colorPopup);
  }
  return state.colorPopup;
}
