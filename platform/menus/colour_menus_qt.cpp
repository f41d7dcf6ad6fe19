#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleOptionMenuItem>
#include <vector>

#include "platform/menus/menu_manager_state.h"
#include "core/foundation/colours.h"

namespace {

// A colour item is 40 by 16 pixels: a check mark at its left when it is the current colour, and
// a swatch from 12 pixels in to 4 pixels short of its right, outlined in black, 3 pixels wide
// while the item is highlighted.
constexpr int kItemWidth = 40;
constexpr int kItemHeight = 16;
constexpr int kSwatchLeft = 12;
constexpr int kSwatchRightGap = 4;
constexpr int kCheckWidth = 12;
constexpr int kCheckHeight = 10;
constexpr int kCheckTop = 3;
constexpr char kSwatchProperty[] = "figuretteSwatch";

QColor ToQColor(PackedColor color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

// The swatch colour travels in the item's icon: a pixmap of that one colour.
QIcon SwatchIcon(PackedColor color) {
  QPixmap pixmap(1, 1);
  pixmap.fill(ToQColor(color));
  return QIcon(pixmap);
}

bool IsSwatchItem(const QStyleOptionMenuItem* item) {
  return item != nullptr && item->menuItemType == QStyleOptionMenuItem::Normal && item->text.isEmpty() &&
         !item->icon.isNull();
}

QColor SwatchColour(const QStyleOptionMenuItem* item) {
  const QImage image = item->icon.pixmap(QSize(1, 1)).toImage();
  return image.isNull() ? QColor(Qt::black) : image.pixelColor(0, 0);
}

// Draws the colour items of a menu as swatches; every other item as the menu's own style does.
class SwatchMenuStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    if (type == CT_MenuItem && IsSwatchItem(qstyleoption_cast<const QStyleOptionMenuItem*>(option))) {
      return QSize(kItemWidth, kItemHeight);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !IsSwatchItem(item)) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    const QRect box = item->rect;
    painter->save();
    painter->fillRect(box, item->palette.color(QPalette::Window));
    if (item->checked) {
      // A check mark of two strokes in the 12 by 10 cell at the item's left.
      const QPointF origin(box.left(), box.top() + kCheckTop);
      QPen pen(item->palette.color(QPalette::WindowText), 2);
      painter->setPen(pen);
      painter->setRenderHint(QPainter::Antialiasing, true);
      const QPointF stroke[] = {origin + QPointF(2, kCheckHeight / 2.0), origin + QPointF(kCheckWidth / 2.0 - 1, kCheckHeight - 1),
                                origin + QPointF(kCheckWidth - 2, 1)};
      painter->drawPolyline(stroke, 3);
      painter->setRenderHint(QPainter::Antialiasing, false);
    }
    const QRect swatch(QPoint(box.left() + kSwatchLeft, box.top() + 1), QPoint(box.right() - kSwatchRightGap, box.bottom() - 1));
    const bool highlighted = (item->state & State_Selected) != 0;
    const int frame = highlighted ? 3 : 1;
    painter->fillRect(swatch, Qt::black);
    painter->fillRect(swatch.adjusted(frame, frame, -frame, -frame), SwatchColour(item));
    painter->restore();
  }
};

// One style for every colour menu, going with the application.
SwatchMenuStyle* SharedSwatchStyle() {
  static QPointer<SwatchMenuStyle> style;
  if (style.isNull()) {
    style = new SwatchMenuStyle();
    style->setParent(QCoreApplication::instance());
  }
  return style.data();
}

// Before a colour menu opens, its swatches show the active colours and the current one is checked.
void RefreshSwatches(QMenu* menu) {
  const PackedColor* colors = ActiveMenuColors();
  const PackedColor current = ColorMenuCurrentColor();
  for (QAction* item : menu->actions()) {
    if (!item->property(kSwatchProperty).toBool()) continue;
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
    item->setProperty(kSwatchProperty, true);
    menu->addAction(item);
  }
  menu->setStyle(SharedSwatchStyle());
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

int TrackColorPopupMenu(QPoint at, PackedColor current) {
  QMenu* menu = GetColorPopupMenu();
  const PackedColor before = ColorMenuCurrentColor();
  SetColorMenuCurrentColor(&current);
  std::vector<QSignalBlocker> silent;
  silent.reserve(static_cast<std::size_t>(menu->actions().size()));
  for (QAction* action : menu->actions()) silent.emplace_back(action);
  QAction* chosen = menu->exec(at);
  silent.clear();
  SetColorMenuCurrentColor(&before);
  const int index = chosen != nullptr ? chosen->data().toInt() - kIdFirstColorSwatch : -1;
  return index >= 0 && index < kColorMenuColorCount ? index : -1;
}
