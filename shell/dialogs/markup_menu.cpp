/*
 * Puts markup trees into a popup menu by giving each a widget inside a QWidgetAction. That widget
 * does for itself what the menu does for a plain text item: it paints the highlight and the check
 * mark, follows the mouse and triggers the action. Track shows the menu, keeps idle steps going
 * meanwhile and returns the command picked. The trees are read again at every paint and not freed
 * here, so they must outlive the items that show them.
 */
#include "shell/dialogs/markup_menu.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidgetAction>

#include "core/text/markup/markup_node.h"
#include "shell/dialogs/idle_step_timer.h"
#include "shell/dialogs/markup_canvas.h"

namespace {

constexpr int kHeightMargin = 6;
constexpr int kWidthMargin = 4;
constexpr int kTextLeftPastCheck = 3;

TextStyle MenuTextStyle(const QWidget* widget) {
  TextStyle style{};
  TextStyleInit(&style, 1);
  style.fields[kStyleSize] = static_cast<std::int16_t>(widget->fontMetrics().height());
  style.fields[kStyleScriptLevel] = 0;
  // No colour of its own: the text takes the control's.
  style.fields[kStyleRed] = style.fields[kStyleGreen] = style.fields[kStyleBlue] = 0;
  return style;
}

int CheckWidth(const QWidget* widget) { return widget->style()->pixelMetric(QStyle::PM_IndicatorWidth); }

// One item: its tree laid out in the menu's font, drawn in the menu's colours.
class MarkupItem : public QWidget {
 public:
  // The size is fixed here from one layout, so the tree must not be null. With a check width of 13
  // and text 50 wide, 10 up and 3 down, the item is 70 by 19.
  MarkupItem(QWidgetAction* action, MarkupNode* tree, QWidget* parent)
      : QWidget(parent), action_(action), tree_(tree) {
    setMouseTracking(true);
    MarkupCanvas measure(QSize(1, 1), Qt::white, Qt::black);
    measure.LayOut(tree_, MenuTextStyle(this));
    const MarkupMetrics& metrics = tree_->metrics;
    setFixedSize(CheckWidth(this) + metrics.width + kWidthMargin + kTextLeftPastCheck,
                 metrics.ascent + metrics.descent + kHeightMargin);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    auto* menu = qobject_cast<QMenu*>(parentWidget());
    // The menu's active action decides, so the highlight is the same whether the mouse or the
    // keyboard moved it.
    const bool selected = action_->isEnabled() && menu != nullptr && menu->activeAction() == action_;
    const QPalette& colours = palette();
    const QColor back = colours.color(selected ? QPalette::Highlight : QPalette::Window);
    const QColor ink = !action_->isEnabled() ? colours.color(QPalette::Disabled, QPalette::WindowText)
                       : selected            ? colours.color(QPalette::HighlightedText)
                                             : colours.color(QPalette::WindowText);
    MarkupCanvas canvas(size(), back, ink);
    const TextStyle text = MenuTextStyle(this);
    // Laid out again before each drawing, as the baseline in the next call is taken from the
    // tree's metrics.
    canvas.LayOut(tree_, text);
    canvas.Draw(tree_, text, CheckWidth(this) + kTextLeftPastCheck, tree_->metrics.ascent + 1);
    QPainter painter(this);
    painter.drawImage(0, 0, canvas.Image());
    if (!action_->isChecked()) return;
    QStyleOption check;
    check.initFrom(this);
    check.rect = QRect(2, 4, CheckWidth(this), CheckWidth(this));
    check.state = QStyle::State_On | (action_->isEnabled() ? QStyle::State_Enabled : QStyle::State_None);
    check.palette.setColor(QPalette::WindowText, ink);
    check.palette.setColor(QPalette::Text, ink);
    style()->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &check, &painter, this);
  }
  void mouseMoveEvent(QMouseEvent*) override {
    // The item's widget receives the moves in place of the menu, so it has to make its own action
    // the active one.
    if (auto* menu = qobject_cast<QMenu*>(parentWidget()); menu != nullptr && menu->activeAction() != action_) {
      menu->setActiveAction(action_);
    }
    update();
  }
  void leaveEvent(QEvent*) override { update(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !action_->isEnabled()) return;
    // Triggering comes before closing, so that Track's handler has the command before exec
    // returns. A disabled item ignores the click and leaves the menu open.
    action_->trigger();
    if (auto* menu = qobject_cast<QMenu*>(parentWidget())) menu->close();
  }

 private:
  QWidgetAction* action_;
  MarkupNode* tree_;
};

}  // namespace

MarkupMenu::MarkupMenu(QWidget* parent) : QMenu(parent) {
  // Moving the mouse over another item repaints the one it left.
  connect(this, &QMenu::hovered, this, [this] {
    // The signal names only the newly hovered action, so every item with a widget is repainted,
    // which clears the old highlight.
    for (QAction* action : actions()) {
      if (auto* item = qobject_cast<QWidgetAction*>(action); item != nullptr && item->defaultWidget() != nullptr) {
        item->defaultWidget()->update();
      }
    }
  });
}

QAction* MarkupMenu::AddMarkupItem(MarkupNode* tree, int command, bool enabled, bool checked) {
  auto* action = new QWidgetAction(this);
  action->setData(command);
  action->setEnabled(enabled);
  // An action that is not checkable ignores setChecked, so this line must come first; unchecked
  // items stay plain ones.
  action->setCheckable(checked);
  action->setChecked(checked);
  // The action takes ownership of the widget. Without a tree it has none, and the menu treats it
  // as an ordinary item.
  if (tree != nullptr) action->setDefaultWidget(new MarkupItem(action, tree, this));
  addAction(action);
  return action;
}

int MarkupMenu::Track(const QPoint& at) {
  // Stays 0 when the menu is dismissed, so a command of 0 could not be told from no choice.
  int chosen = 0;
  const auto connection = connect(this, &QMenu::triggered, this, [&chosen](QAction* action) {
    if (action->data().isValid()) chosen = action->data().toInt();
  });
  // exec runs its own event loop until the menu closes, and the timer steps the sketches during
  // it.
  IdleStepTimer idle;
  idle.Start();
  exec(at);
  idle.Stop();
  // The handler refers to a local variable, so it must be gone before this returns; a menu tracked
  // twice would otherwise write to a dead one.
  disconnect(connection);
  return chosen;
}
