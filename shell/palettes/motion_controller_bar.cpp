/*
 * Builds the controller's toolbar and keeps it in step with the core, which holds the state of the
 * motions. Buttons and arrows go through Press; the speed field goes through TypeSpeed at each
 * keystroke and through CommitSpeed when editing ends. Press and CommitSpeed finish with Refresh,
 * which reads the core's state back into the controls. While the bar is shown a timer also runs
 * Refresh, since selection and motions change outside the bar. editing_ and the field's focus keep
 * those refreshes from overwriting a speed being typed.
 */
#include "shell/palettes/motion_controller_bar.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "core/model/graph/object_labels.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/category_names.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/strings/indexed_strings.h"
#include "core/services/views.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/core_messages.h"
#include "core/tools/commands/motion_controller.h"
#include "core/tools/commands/selection_summary.h"
#include "core/tools/interaction/object_picking.h"
#include "platform/strings_fonts_colours/value_range.h"
#include "resources/string_groups.h"

namespace {

constexpr std::uint16_t kSetTargetText = 1200;
constexpr std::uint16_t kAllMotionsText = 1201;
constexpr std::uint16_t kNoTargetText = 1202;
constexpr std::uint16_t kTargetPrefixText = 1203;
constexpr std::uint16_t kSpeedLabelText = 1374;
// At 100 milliseconds the shown bar reads the core about ten times a second.
constexpr int kRefreshMilliseconds = 100;
constexpr int kMenuLabelLength = 40;
constexpr int kMenuPointerReach = 90;

// An id without a string gives empty text, so callers need no null check.
QString Resource(std::uint16_t id) {
  const char* text = FindResourceString(id);
  return QString::fromUtf8(text != nullptr ? text : "");
}

// What stands between the lowest and highest speed when the field shows several.
QString RangeSeparator() {
  char separator[256];
  GetIndexedString256(3, 29, separator);
  return QString::fromUtf8(separator);
}

// A typed speed: a decimal number, and a p after it (shown as the sign of pi) multiplies it by pi;
// a p alone is pi.
constexpr double kPi = 3.14159265358979323846;
const QChar kPiSign(0x03C0);

// Works out the number and reports through ok whether there was one: "2p" gives 2 * pi, about
// 6.283, while "1-2" and an empty field fail. A zero passes here, so callers test for a positive
// value themselves.
double TypedSpeed(QString text, bool* ok) {
  text = text.trimmed();
  double factor = 1;
  if (text.endsWith(kPiSign) || text.endsWith(QChar('p'))) {
    factor = kPi;
    text.chop(1);
    if (text.isEmpty()) {
      *ok = true;
      return kPi;
    }
  }
  // The user's locale reads the number first, so 1,5 works where the comma is the decimal sign;
  // what it refuses is tried again in C notation, with a point.
  double value = QLocale().toDouble(text, ok);
  if (!*ok) value = text.toDouble(ok);
  return value * factor;
}

QString CategoryAndLabel(ObjectRecord* object, int size) {
  std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
  CategoryAndLabelText(object, 0, 0, buffer.data(), size + 1, true);
  return QString::fromUtf8(buffer.data());
}

// The controls' enabled and pressed states from the core's state of a control.
void ApplyState(QAction* action, int state) {
  action->setEnabled(state != kControlDisabled);
  if (action->isCheckable()) action->setChecked(state == kControlPressed);
}

}  // namespace

MotionControllerBar::MotionControllerBar(QWidget* parent) : QToolBar(parent) {
  setWindowTitle("Motion Controller");
  setObjectName("MotionController");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFloatable(true);

  target_ = new QToolButton(this);
  target_->setMinimumWidth(169);
  target_->setPopupMode(QToolButton::InstantPopup);
  connect(target_, &QToolButton::clicked, this, [this] { ShowTargetMenu(); });
  addWidget(target_);
  addSeparator();
  animate_ = addAction("Animate", this, [this] { Press(kControllerAnimate); });
  stop_ = addAction("Stop", this, [this] { Press(kControllerStop); });
  addSeparator();
  reverse_ = addAction("Reverse", this, [this] { Press(kControllerReverse); });
  pause_ = addAction("Pause", this, [this] { Press(kControllerPause); });
  pause_->setCheckable(true);
  addSeparator();
  label_ = new QLabel(Resource(kSpeedLabelText), this);
  addWidget(label_);
  speed_ = new QLineEdit(this);
  speed_->setAlignment(Qt::AlignCenter);
  // Digits, the decimal separators and p for pi; the shown speeds' range dash is the field's own.
  const QString separator = QRegularExpression::escape(QLocale().decimalPoint());
  // The pattern limits the characters, not their order: "1-2" and an empty field both pass, so
  // editingFinished still fires for them and CommitSpeed has to judge the text.
  speed_->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QString("[0-9.%1p%2-]*").arg(separator, QString(kPiSign))), speed_));
  speed_->installEventFilter(this);
  speed_->setMaximumWidth(90);
  // textEdited comes only from the person's own edits, not from setText, so the speeds that
  // Refresh writes do not come back as typed ones.
  connect(speed_, &QLineEdit::textEdited, this, [this](const QString& text) { TypeSpeed(text); });
  connect(speed_, &QLineEdit::editingFinished, this, [this] { CommitSpeed(); });
  addWidget(speed_);
  // Holding an arrow changes the speed in steps, as often as the key would repeat.
  faster_ = new QToolButton(this);
  faster_->setArrowType(Qt::UpArrow);
  faster_->setAutoRepeat(true);
  connect(faster_, &QToolButton::clicked, this, [this] { Press(kControllerFaster); });
  slower_ = new QToolButton(this);
  slower_->setArrowType(Qt::DownArrow);
  slower_->setAutoRepeat(true);
  connect(slower_, &QToolButton::clicked, this, [this] { Press(kControllerSlower); });
  addWidget(faster_);
  addWidget(slower_);

  // The timer is only prepared here; showEvent starts it and hideEvent stops it.
  refresh_ = new QTimer(this);
  refresh_->setInterval(kRefreshMilliseconds);
  connect(refresh_, &QTimer::timeout, this, [this] {
    // An alert or a menu up in the middle of a command leaves the core's state to that command.
    if (QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr) Refresh();
  });
}

MotionControllerBar::~MotionControllerBar() {
  // Losing the focus while going would otherwise commit into a bar that is half gone.
  speed_->disconnect(this);
}

// Null for the core's controls that have no action here, such as the arrows, the speed field and
// the target. Refresh also uses this mapping backwards to find an action's number.
QAction* MotionControllerBar::ActionOf(int button) const {
  switch (button) {
    case kControllerAnimate: return animate_;
    case kControllerStop: return stop_;
    case kControllerReverse: return reverse_;
    case kControllerPause: return pause_;
    default: return nullptr;
  }
}

// Runs the button in the core first, then redraws the sketch, then refreshes, so that the controls
// show the state the button left behind.
void MotionControllerBar::Press(int button) {
  // Slower has no state of its own to ask for here: both arrows go by the state of Faster.
  const int control = button == kControllerSlower ? kControllerFaster : button;
  // A disabled control does nothing.
  if (MotionControllerControlState(control) == kControlDisabled) return;
  RunMotionControllerButton(button);
  // Ends any typing in progress, so that Refresh may put the new speed in the field once the field
  // has no focus.
  editing_ = false;
  UpdateSketchViews(false);
  Refresh();
}

// Applies the speed at every keystroke: typing 12 sets 1 and then 12. Text that is not a positive
// number, such as "0" or a lone decimal point, changes no speed but still counts as editing, so
// the timer leaves it in the field.
void MotionControllerBar::TypeSpeed(const QString& typed) {
  QString text = typed;
  text.replace(QChar('p'), kPiSign);
  if (speed_->text() != text) {
    settingText_ = true;
    // setText moves the cursor to the end. The sign of pi takes the place of p one for one, so the
    // old position still fits the new text.
    const int cursor = speed_->cursorPosition();
    speed_->setText(text);
    speed_->setCursorPosition(cursor);
    settingText_ = false;
  }
  editing_ = true;
  // Refresh compares this counter with the sketch's current one, and drops the typing when they
  // differ.
  if (FrontSketch != nullptr) editingSelection_ = FrontSketch->selectionCounter;
  bool ok = false;
  const double value = TypedSpeed(text, &ok);
  if (ok && value > 0) ApplyTypedMotionSpeed(value);
}

bool MotionControllerBar::eventFilter(QObject* watched, QEvent* event) {
  // Several speeds shown as a range are replaced whole.
  if (watched == speed_ && event->type() == QEvent::FocusIn && speed_->text().contains(RangeSeparator())) {
    // The selection waits for the event loop because a mouse click sets the cursor after the focus
    // arrives, which would undo a selection made at once.
    QTimer::singleShot(0, speed_, [this] { speed_->selectAll(); });
  }
  return QToolBar::eventFilter(watched, event);
}

// Runs on Enter or when the field loses the focus. Text without a positive number beeps and
// applies nothing. Refresh then writes the core's speed into the field if the focus has left it;
// after Enter the focus stays, and so does the text.
void MotionControllerBar::CommitSpeed() {
  if (settingText_) return;
  editing_ = false;
  bool ok = false;
  const double value = TypedSpeed(speed_->text(), &ok);
  if (ok && value > 0) {
    ApplyTypedMotionSpeed(value);
  } else {
    QApplication::beep();
  }
  Refresh();
}

QString MotionControllerBar::TargetText() const { return target_->text(); }
QString MotionControllerBar::SpeedText() const { return speed_->text(); }

// Chooses the button's text: empty without a sketch or with the target disabled, a fixed text for
// all motions or for no target, else the name of what is selected in the longest form that fits.
void MotionControllerBar::UpdateTarget() {
  QString text;
  if (FrontSketch != nullptr) {
    CurrentSketchScope scope(FrontSketch);
    const std::uint32_t count = SelectionCount();
    const std::int32_t mode = MotionControllerTargetMode();
    if (MotionControllerControlState(kControllerTarget) == kControlDisabled) {
      text.clear();
    } else if (mode == kTargetAllMotions) {
      text = Resource(kAllMotionsText);
    } else if (mode == kTargetNone) {
      text = Resource(kNoTargetText);
    } else {
      // At the minimum width of 169 this leaves 141 pixels for text. If the prefix with the
      // object's label is wider, the category replaces the label; if the prefix with the category
      // is wider too, the category stands alone.
      const int width = target_->width() - 28;
      QString name;
      // Only a single selected object can be named by its label; for several, name stays empty and
      // the category is used.
      if (count == 1) name = CategoryAndLabel(FrontSketch->selectionHead, 255);
      if (name.isEmpty() || target_->fontMetrics().horizontalAdvance(Resource(kTargetPrefixText) + name) > width) {
        char category[64];
        CategoryNameField(EffectiveObjectCategory(FrontSketch->selectionHead), count > 1 ? 1 : 0, 0, category,
                          sizeof category);
        name = QString::fromUtf8(category);
      }
      const QString full = Resource(kTargetPrefixText) + name;
      text = target_->fontMetrics().horizontalAdvance(full) <= width ? full : name;
    }
  }
  // The timer comes here at every tick, so unchanged text is not set again and causes no new
  // layout or repaint.
  if (target_->text() != text) target_->setText(text);
}

void MotionControllerBar::Refresh() {
  for (QAction* action : {animate_, stop_, reverse_, pause_}) {
    int button = kControllerAnimate;
    // Finds the core's number for the action by trying every control number through ActionOf.
    for (int b = 0; b < kControllerControlCount; ++b) {
      if (ActionOf(b) == action) button = b;
    }
    ApplyState(action, MotionControllerControlState(button));
  }
  const bool speedEnabled = MotionControllerControlState(kControllerSpeed) != kControlDisabled;
  faster_->setEnabled(speedEnabled);
  slower_->setEnabled(speedEnabled);
  speed_->setEnabled(speedEnabled);
  target_->setEnabled(MotionControllerControlState(kControllerTarget) != kControlDisabled);
  // A new selection is a new target: the field shows its speed again.
  if (editing_ && FrontSketch != nullptr && FrontSketch->selectionCounter != editingSelection_) editing_ = false;
  // Both tests are needed: a field with the focus but nothing typed yet must also keep its text
  // and cursor while the timer runs.
  if (!editing_ && !speed_->hasFocus()) {
    double lowest = 0;
    double highest = 0;
    MotionSpeedBounds(&lowest, &highest);
    settingText_ = true;
    speed_->setText(speedEnabled ? QString::fromUtf8(FormatValueRange(lowest, highest)) : QString());
    settingText_ = false;
  }
  UpdateTarget();
}

// Lists the moving objects in a popup, highlights the one under the mouse and makes the chosen one
// the whole selection. With no moving objects no menu appears.
void MotionControllerBar::ShowTargetMenu() {
  if (FrontSketch == nullptr || !target_->isEnabled()) return;
  // The menu runs an event loop of its own, in which the front sketch may change. The sketch is
  // kept here so that highlighting and selecting go ahead only while it is still in front.
  SketchRecord* sketch = FrontSketch;
  CoreVector<ObjectRecord*> objects;
  if (!ListAnimatedObjects(&objects)) {
    (void)AlertByCode(kResultOutOfMemory, false);  // the menu is not shown; OK is the only answer
    return;
  }
  if (objects.empty()) return;
  QMenu menu(this);
  QAction* title = menu.addAction(Resource(kSetTargetText));
  title->setEnabled(false);
  menu.addSeparator();
  // Runs parallel to objects: items[i] stands for objects[i]. The title and the separator are left
  // out, so they match no object.
  std::vector<QAction*> items;
  {
    CurrentSketchScope scope(sketch);
    for (ObjectRecord* object : objects) items.push_back(menu.addAction(CategoryAndLabel(object, kMenuLabelLength)));
  }
  // The object of the item under the mouse is shown, even when hidden, and highlighted.
  const auto highlight = [&](ObjectRecord* object) {
    if (FrontSketch != sketch) return;
    CurrentSketchScope scope(sketch);
    // Moving within the same item would otherwise redraw the sketch for nothing.
    if (PickedObject() == object) return;
    SetPickedObject(object);
    UpdateSketchViews(false);
  };
  // The captures by reference stay valid because exec returns before any of these locals goes
  // away.
  connect(&menu, &QMenu::hovered, &menu, [&](QAction* hovered) {
    const auto at = std::find(items.begin(), items.end(), hovered);
    highlight(at != items.end() ? objects[static_cast<std::size_t>(at - items.begin())] : nullptr);
  });
  // At the button's left edge, or further right under a pointer well right of it.
  QPoint place = target_->mapToGlobal(QPoint(0, target_->height()));
  const int pointer = QCursor::pos().x();
  // With the button's left edge at 100, a pointer at 150 leaves the menu at 100, while a pointer
  // at 240 moves it to 150.
  if (pointer > place.x() + kMenuPointerReach) place.setX(pointer - kMenuPointerReach);
  QAction* chosen = menu.exec(place);
  // Takes the highlight off before the outcome is looked at, so a cancelled menu leaves none
  // behind either.
  highlight(nullptr);
  if (chosen == nullptr || FrontSketch != sketch) return;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] != chosen) continue;
    CurrentSketchScope scope(sketch);
    // The old selection goes first, so the chosen object ends up as the only one selected.
    DeselectAll();
    (void)SelectObject(objects[i]);  // the layer it joins is of no use here
    UpdateSketchViews(false);
  }
  Refresh();
}

namespace {

// The Display menu's item says whether the controller is shown.
void MenuFollows() {
  InvalidateSelectionSummary();
  MarkCommandGroupDirty(kGroupMotion);
}

}  // namespace

void MotionControllerBar::showEvent(QShowEvent* event) {
  QToolBar::showEvent(event);
  MenuFollows();
  // Refreshing at once spares the person stale controls until the timer's first tick.
  Refresh();
  refresh_->start();
}

void MotionControllerBar::hideEvent(QHideEvent* event) {
  refresh_->stop();
  QToolBar::hideEvent(event);
  MenuFollows();
}
