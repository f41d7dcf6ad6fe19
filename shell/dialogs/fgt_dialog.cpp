/*
 * Runs a dialog from opening to answer. DoModal has Open load the controls and place the window,
 * then waits in Qt's modal exec or in a pick-through loop that leaves the sketch views reachable.
 * Edits and OK go through UpdateAndApply, which moves values with DoDataExchange and then calls
 * the apply callback. An application-wide event filter withholds input from the rest of the
 * program during pick-through, and also notices presses that let a field skip its check.
 * PickingThrough and the remembered positions outlive single dialogs and are shared between them.
 */
#include "shell/dialogs/fgt_dialog.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "core/tools/interaction/object_picking.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/help_topics.h"
#include "shell/framework/frames.h"
#include "shell/view/fgt_view.h"

namespace {

constexpr const char* kControlIdProperty = "controlId";

// Dialogs whose class does not override RememberedPosition share this one, so moving one of them
// moves where the next opens.
RememberedDialogPosition SharedPosition;

// Pick-through dialogs shown and not yet hidden, the newest last: only that one holds input.
std::vector<const CFGTDialog*> PickingThrough;

// Close counts as input, so another window cannot be closed under a pick-through dialog. Painting,
// timers and other types fall to the default and still reach their targets.
bool IsInputEvent(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

// Narrower than IsInputEvent: wheel, touch, tablet and key events stay withheld from the views
// even during picking.
bool IsMouseEvent(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
         type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

// An object counts as under itself; a null object is under nothing.
bool IsUnder(const QObject* object, const QObject* ancestor) {
  for (; object != nullptr; object = object->parent()) {
    if (object == ancestor) return true;
  }
  return false;
}

}  // namespace

bool CFGTDialog::AnyDialogHoldsInput() {
  return QApplication::activeModalWidget() != nullptr || !PickingThrough.empty();
}

QWidget* ShellMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (dynamic_cast<MdiMainFrame*>(widget) != nullptr) return widget;
  }
  return nullptr;
}

void SetControlId(QWidget* control, int id) { control->setProperty(kControlIdProperty, id); }

// A control without an id answers 0, the value that also ends a list of resize rules.
int ControlIdOf(const QWidget* control) {
  const QVariant id = control->property(kControlIdProperty);
  return id.isValid() ? id.toInt() : 0;
}

// The filter sits on the application, not the dialog, because it must see events aimed at other
// windows before they arrive.
CFGTDialog::CFGTDialog(BoundDialogApply apply, bool pickThrough, QWidget* parent)
    : QDialog(parent != nullptr ? parent : ShellMainWindow()), apply_(std::move(apply)), pickThrough_(pickThrough) {
  qApp->installEventFilter(this);
}

CFGTDialog::~CFGTDialog() { qApp->removeEventFilter(this); }

// The entries are copied, so the array need not outlive the call; null clears the rules. Call it
// before DoModal, since Open decides on the grip.
void CFGTDialog::SetResizeLayout(const ControlLayoutEntry* entries, bool showGrip) {
  layout_.clear();
  for (const ControlLayoutEntry* entry = entries; entry != nullptr && entry->controlId != 0; ++entry) {
    layout_.push_back(*entry);
  }
  showGrip_ = showGrip;
}

QWidget* CFGTDialog::Control(int id) const { return FindDialogControl(this, id); }

void CFGTDialog::EnableControl(int id, bool enable) {
  if (QWidget* control = Control(id)) control->setEnabled(enable);
}

bool CFGTDialog::DoDataExchange(bool) { return true; }

void CFGTDialog::ShowHelp() { ShowHelpTopic(helpTopic_); }

QDialogButtonBox* CFGTDialog::MakeOkCancelButtons(bool help) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), kOkButtonId);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), kCancelButtonId);
  if (help) {
    SetControlId(buttons->addButton(QDialogButtonBox::Help), kHelpButtonId);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelp(); });
  }
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  return buttons;
}

RememberedDialogPosition& CFGTDialog::RememberedPosition() { return SharedPosition; }

QPoint CFGTDialog::CenterOverMainWindow(const QRect& main, QSize dialog) {
  // Left plus width, because QRect::right() is one less. A main window at 100, 1000 wide, and a
  // dialog 400 wide give (100 + 1100 - 400) / 2 = 400. Vertically, top 0, height 900 and a dialog
  // 300 high give 200, leaving 400 below.
  const int right = main.left() + main.width();
  const int bottom = main.top() + main.height();
  return QPoint((main.left() + right - dialog.width()) / 2, (main.top() + bottom - dialog.height()) / 3);
}

QPoint CFGTDialog::ClampWindowToDesktop(QPoint position, QSize dialog, const QRect& desktop) {
  auto clamp = [](int at, int extent, int low, int high) {
    if (at < low) return low;
    // Moves back by the overhang: at 1700 with extent 400 and high 1920, the overhang is 180 and
    // the result 1520.
    if (at + extent > high) return at - (at + extent - high);
    return at;
  };
  return QPoint(clamp(position.x(), dialog.width(), desktop.left(), desktop.left() + desktop.width()),
                clamp(position.y(), dialog.height(), desktop.top(), desktop.top() + desktop.height()));
}

void CFGTDialog::Open() {
  busy_ = false;
  skipValidation_ = false;
  if (!caption_.isEmpty()) setWindowTitle(caption_);
  (void)UpdateAndApply(false);  // loading refuses nothing
  // Sized after loading, so that the loaded contents count. This size becomes both the minimum and
  // the base from which resizeEvent works.
  adjustSize();
  lastLayoutSize_ = size();
  setMinimumSize(size());
  setSizeGripEnabled(showGrip_ && !layout_.empty());
  RememberedDialogPosition& remembered = RememberedPosition();
  QWidget* main = ShellMainWindow();
  if (!remembered.stored && main != nullptr) {
    remembered.position = CenterOverMainWindow(main->frameGeometry(), FramedSize(this));
    remembered.stored = true;
  }
  QPoint position = remembered.position;
  if (QScreen* screen = main != nullptr ? main->screen() : QApplication::primaryScreen()) {
    // The clamp changes the local copy; the remembered position is replaced when the dialog
    // closes.
    position = ClampWindowToDesktop(position, FramedSize(this), screen->availableGeometry());
  }
  move(position);
}

int CFGTDialog::DoModal() {
  QWidget* main = ShellMainWindow();
  if (main == nullptr || !main->isVisible()) return 1;
  Open();
  idle_.Start();
  // Over a modal dialog the views take no input anyway: a pick-through dialog is then modal too.
  const int result = pickThrough_ && QApplication::activeModalWidget() == nullptr ? ExecPickingThrough() : exec();
  idle_.Stop();
  return result == QDialog::Accepted ? 1 : 0;
}

int CFGTDialog::ExecPickingThrough() {
  // Qt's modality would keep every mouse event from the sketch views, so the dialog is shown
  // without it and its event filter keeps input from the rest of the program instead.
  setResult(0);
  setWindowModality(Qt::NonModal);
  QEventLoop loop;
  // Connected before show(), so an end during the loop is not missed.
  const QMetaObject::Connection ended = connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
  PickingThrough.push_back(this);
  // Set after the push and cleared before the erase, so while the flag is true the list holds this
  // dialog and back() is valid.
  pickingThrough_ = true;
  show();
  raise();
  activateWindow();
  // If showing already led to the dialog's end, quit() came before the loop ran and would not stop
  // it; waiting then would never finish.
  if (isVisible()) loop.exec(QEventLoop::DialogExec);
  pickingThrough_ = false;
  PickingThrough.erase(std::find(PickingThrough.begin(), PickingThrough.end(), this));
  disconnect(ended);
  hide();
  return result();
}

bool CFGTDialog::KeepsInputFrom(QObject* watched, QEvent* event) const {
  if (!pickingThrough_ || PickingThrough.back() != this || !IsInputEvent(event->type())) return false;
  // A modal window over this one (an alert, a dialog it opened) holds input itself, and so does
  // an open popup menu (a popup button's, the colour menu).
  if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr) return false;
  if (IsUnder(watched, this)) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) {
    // Window objects pass events on to their widgets, where they are looked at; a menu command's
    // key goes to its action.
    return qobject_cast<QAction*>(watched) != nullptr;
  }
  // Mouse events reach a view while picking is active; at other times they are withheld like the
  // rest.
  if (IsMouseEvent(event->type()) && dynamic_cast<CFGTView*>(widget) != nullptr) return !ObjectPickingActive();
  return true;
}

bool CFGTDialog::UpdateAndApply(bool save) {
  // Filling controls can fire their change signals, which lead back here through ValueChanged.
  // Answering true at once stops half-loaded values from being saved.
  if (busy_) return true;
  busy_ = true;
  const bool ok = DoDataExchange(save);
  std::int32_t reload = 0;
  if (ok && save && apply_) reload = apply_();
  // Cleared before the reload, which would otherwise return at once. The reload passes false, so
  // it cannot call the callback again.
  busy_ = false;
  if (reload != 0) (void)UpdateAndApply(false);  // loading refuses nothing
  return ok;
}

void CFGTDialog::ValueChanged() {
  if (apply_) (void)UpdateAndApply(true);  // a refused value waits for OK to be reported
}

void CFGTDialog::RememberPosition() {
  RememberedDialogPosition& remembered = RememberedPosition();
  remembered.position = pos();
  remembered.stored = true;
}

void CFGTDialog::accept() {
  skipValidation_ = false;
  // A refused value leaves the dialog open, with neither its position stored nor its result set.
  if (!UpdateAndApply(true)) return;
  RememberPosition();
  QDialog::accept();
}

void CFGTDialog::reject() {
  // Set before closing, since a field may lose the focus as the dialog hides and would otherwise
  // check its entry. Values already applied by ValueChanged are not taken back here.
  skipValidation_ = true;
  RememberPosition();
  QDialog::reject();
}

void CFGTDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (layout_.empty() || !lastLayoutSize_.isValid()) return;
  // Given its full size first, because the entries below hold pointers into it and growth would
  // invalidate them.
  std::vector<QRect> rectangles(layout_.size());
  std::vector<LaidOutControl> controls;
  std::vector<QWidget*> widgets;
  for (std::size_t i = 0; i < layout_.size(); ++i) {
    QWidget* control = Control(layout_[i].controlId);
    widgets.push_back(control);
    if (control != nullptr) rectangles[i] = control->geometry();
    // A rule whose control is missing keeps its place with a null rectangle, so the indexes of
    // rules, rectangles and widgets stay matched.
    controls.push_back(LaidOutControl{layout_[i], control != nullptr ? &rectangles[i] : nullptr});
  }
  LayoutDialogControls(controls, &lastLayoutSize_, size());
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    if (widgets[i] != nullptr) widgets[i]->setGeometry(rectangles[i]);
  }
}

void CFGTDialog::keyPressEvent(QKeyEvent* event) {
  // Any other key that arrives here clears the flag again.
  skipValidation_ = event->key() == Qt::Key_Escape || event->key() == Qt::Key_F1;
  if (event->key() == Qt::Key_F1) {
    ShowHelp();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool CFGTDialog::eventFilter(QObject* watched, QEvent* event) {
  if (KeepsInputFrom(watched, event)) {
    // An ignored Close makes the window's close() fail, so it stays open; returning true stops
    // delivery.
    event->ignore();
    // Delayed until the press has been handled, so the dialog becomes active after any activation
    // the click caused. With this as context, the call is dropped if the dialog is destroyed
    // first.
    if (event->type() == QEvent::MouseButtonPress) QTimer::singleShot(0, this, [this] { activateWindow(); });
    return true;
  }
  if (pickingThrough_ && PickingThrough.back() == this && event->type() == QEvent::MouseButtonPress &&
      !IsUnder(watched, this) &&
      dynamic_cast<CFGTView*>(watched) != nullptr) {
    // The click went to the picking; the dialog keeps the keyboard.
    QTimer::singleShot(0, this, [this] { activateWindow(); });
  }
  // A press on Cancel, Help or a listed control is seen before the field it takes the focus from
  // checks its entry.
  if (event->type() == QEvent::MouseButtonPress) {
    auto* control = qobject_cast<QWidget*>(watched);
    if (control != nullptr && control->window() == this && control != this) {
      // Assigned rather than just set, so a press on an ordinary control ends an earlier skip.
      // Presses on the dialog's bare background leave the flag alone.
      skipValidation_ = TakesFocusWithoutValidation(control);
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool CFGTDialog::TakesFocusWithoutValidation(const QWidget* control) const {
  if (control == nullptr || control->window() != this) return false;
  const int id = ControlIdOf(control);
  return id == kCancelButtonId || id == kHelpButtonId ||
         std::find(noValidate_.begin(), noValidate_.end(), id) != noValidate_.end();
}

void CFGTDialog::changeEvent(QEvent* event) {
  // Coming back from another window, such as help, starts afresh: a skip left by the press that
  // led there must not let a later entry go unchecked.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) skipValidation_ = false;
  QDialog::changeEvent(event);
}
