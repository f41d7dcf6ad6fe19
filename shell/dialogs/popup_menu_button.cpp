/*
 * Opens its menu on the press itself instead of on a click: a left press, or the caption's
 * mnemonic key while the button has the focus, ends in the same drop routine. That routine runs
 * the button's own items and passes on the chosen command, or with no items passes on one derived
 * from the button's id. Painting adds the arrow over the normal push button.
 */
#include "shell/dialogs/popup_menu_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "shell/dialogs/fgt_dialog.h"
#include "shell/dialogs/idle_step_timer.h"

namespace {

constexpr int kCaptionLimit = 80;
constexpr int kNarrowestArrowButton = 22;

QChar MnemonicOf(const QString& caption) {
  const qsizetype at = caption.indexOf('&');
  if (at < 0 || at + 1 >= caption.size()) return QChar();
  return caption[at + 1].toUpper();
}

}  // namespace

PopupMenuButton::PopupMenuButton(const QString& caption, int controlId, QWidget* parent)
    : QPushButton(caption, parent), mnemonic_(MnemonicOf(caption)) {
  SetControlId(this, controlId);
  setAutoDefault(false);
}

void PopupMenuButton::SetItems(const QStringList& items, int firstCommand) {
  items_ = items;
  firstCommand_ = items.isEmpty() ? 0 : firstCommand;
}

std::unique_ptr<QMenu> PopupMenuButton::BuildItemsMenu() const {
  auto menu = std::make_unique<QMenu>();
  QAction* title = menu->addAction(text().left(kCaptionLimit));
  title->setEnabled(false);
  menu->addSeparator();
  // Separators use up a number too, so with a first command of 1000 the items A, -, B give A 1000
  // and B 1002.
  int command = firstCommand_;
  for (const QString& item : items_) {
    QAction* action = item == "-" ? menu->addSeparator() : menu->addAction(item);
    action->setData(command++);
  }
  return menu;
}

void PopupMenuButton::SendCommand(int command) {
  if (handler_) handler_(command);
}

void PopupMenuButton::Drop() {
  // The timer also spans the call to the handler, because with no items it is the handler that
  // opens a menu.
  IdleStepTimer idle;
  idle.Start();
  if (items_.isEmpty()) {
    SendCommand(kPopupButtonCommandBase + ControlIdOf(this));
  } else {
    std::unique_ptr<QMenu> menu = BuildItemsMenu();
    QAction* chosen = menu->exec(mapToGlobal(QPoint(0, 0)));
    if (chosen != nullptr && chosen->data().isValid()) SendCommand(chosen->data().toInt());
  }
  idle.Stop();
}

void PopupMenuButton::mousePressEvent(QMouseEvent* event) {
  // A left press that drops is kept from the base class, so it does not go on to become a click.
  if (event->button() != Qt::LeftButton || !isEnabled()) {
    QPushButton::mousePressEvent(event);
    return;
  }
  Drop();
}

void PopupMenuButton::keyReleaseEvent(QKeyEvent* event) {
  if (!mnemonic_.isNull() && hasFocus() && event->text().toUpper() == QString(mnemonic_)) {
    Drop();
    return;
  }
  QPushButton::keyReleaseEvent(event);
}

void PopupMenuButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter painter(this);
  painter.setPen(Qt::NoPen);
  const int top = 0;
  int right = width();
  // A button 10 wide gets right = 10 + (22 - 10) / 2 = 16, so the arrow spans 1 to 9 instead of
  // running off the left edge.
  if (right < kNarrowestArrowButton) right += (kNarrowestArrowButton - right) / 2;
  const QPolygon arrow({QPoint(right - 15, top + 8), QPoint(right - 7, top + 8), QPoint(right - 11, top + 12)});
  if (isEnabled()) {
    painter.setBrush(Qt::black);
    painter.drawPolygon(arrow);
  } else {
    // The white copy goes down first, one pixel right and below, so that the arrow over it looks
    // engraved.
    painter.setBrush(Qt::white);
    painter.drawPolygon(arrow.translated(1, 1));
    painter.setBrush(palette().color(QPalette::Disabled, QPalette::ButtonText));
    painter.drawPolygon(arrow);
  }
}
