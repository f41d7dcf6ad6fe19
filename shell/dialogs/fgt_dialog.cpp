#include "shell/dialogs/fgt_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>

#include "shell/dialogs/dialog_values.h"
#include "shell/framework/frames.h"

namespace {

constexpr const char* kControlIdProperty = "controlId";

RememberedDialogPosition SharedPosition;

}  // namespace

QWidget* ShellMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (dynamic_cast<MdiMainFrame*>(widget) != nullptr) return widget;
  }
  return nullptr;
}

void SetControlId(QWidget* control, int id) { control->setProperty(kControlIdProperty, id); }

int ControlIdOf(const QWidget* control) {
  const QVariant id = control->property(kControlIdProperty);
  return id.isValid() ? id.toInt() : 0;
}

CFGTDialog::CFGTDialog(void* record, DialogApplyCallback apply, bool pickThrough, QWidget* parent)
    : QDialog(parent != nullptr ? parent : ShellMainWindow()), record_(record), apply_(apply), pickThrough_(pickThrough) {
  qApp->installEventFilter(this);
}

CFGTDialog::~CFGTDialog() { qApp->removeEventFilter(this); }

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

void CFGTDialog::OnCommand(int) {}

QDialogButtonBox* CFGTDialog::MakeOkCancelButtons() {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), kOkButtonId);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), kCancelButtonId);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  return buttons;
}

RememberedDialogPosition& CFGTDialog::RememberedPosition() { return SharedPosition; }

QPoint CFGTDialog::CenterOverMainWindow(const QRect& main, QSize dialog) {
  const int right = main.left() + main.width();
  const int bottom = main.top() + main.height();
  return QPoint((main.left() + right - dialog.width()) / 2, (main.top() + bottom - dialog.height()) / 3);
}

QPoint CFGTDialog::ClampWindowToDesktop(QPoint position, QSize dialog, const QRect& desktop) {
  auto clamp = [](int at, int extent, int low, int high) {
    if (at < low) return low;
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
  adjustSize();
  lastLayoutSize_ = size();
  setMinimumSize(size());
  setSizeGripEnabled(showGrip_ && !layout_.empty());
  RememberedDialogPosition& remembered = RememberedPosition();
  QWidget* main = ShellMainWindow();
  if (!remembered.stored && main != nullptr) {
    remembered.position = CenterOverMainWindow(main->frameGeometry(), frameSize());
    remembered.stored = true;
  }
  QPoint position = remembered.position;
  if (QScreen* screen = main != nullptr ? main->screen() : QApplication::primaryScreen()) {
    position = ClampWindowToDesktop(position, frameSize(), screen->availableGeometry());
  }
  move(position);
}

int CFGTDialog::DoModal() {
  QWidget* main = ShellMainWindow();
  if (main == nullptr || !main->isVisible()) return 1;
  Open();
  idle_.Start();
  const int result = exec();
  idle_.Stop();
  return result == QDialog::Accepted ? 1 : 0;
}

bool CFGTDialog::UpdateAndApply(bool save) {
  if (busy_) return true;
  busy_ = true;
  const bool ok = DoDataExchange(save);
  std::int32_t reload = 0;
  if (ok && save && apply_ != nullptr) reload = apply_(record_);
  busy_ = false;
  if (reload != 0) (void)UpdateAndApply(false);  // loading refuses nothing
  return ok;
}

void CFGTDialog::ValueChanged() {
  if (apply_ != nullptr) (void)UpdateAndApply(true);  // a refused value waits for OK to be reported
}

void CFGTDialog::RememberPosition() {
  RememberedDialogPosition& remembered = RememberedPosition();
  remembered.position = pos();
  remembered.stored = true;
}

void CFGTDialog::accept() {
  skipValidation_ = false;
  if (!UpdateAndApply(true)) return;
  RememberPosition();
  QDialog::accept();
}

void CFGTDialog::reject() {
  skipValidation_ = true;
  RememberPosition();
  QDialog::reject();
}

void CFGTDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (layout_.empty() || !lastLayoutSize_.isValid()) return;
  std::vector<QRect> rectangles(layout_.size());
  std::vector<LaidOutControl> controls;
  std::vector<QWidget*> widgets;
  for (std::size_t i = 0; i < layout_.size(); ++i) {
    QWidget* control = Control(layout_[i].controlId);
    widgets.push_back(control);
    if (control != nullptr) rectangles[i] = control->geometry();
    controls.push_back(LaidOutControl{layout_[i], control != nullptr ? &rectangles[i] : nullptr});
  }
  LayoutDialogControls(controls, &lastLayoutSize_, size());
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    if (widgets[i] != nullptr) widgets[i]->setGeometry(rectangles[i]);
  }
}

void CFGTDialog::keyPressEvent(QKeyEvent* event) {
  skipValidation_ = event->key() == Qt::Key_Escape || event->key() == Qt::Key_F1;
  QDialog::keyPressEvent(event);
}

bool CFGTDialog::eventFilter(QObject* watched, QEvent* event) {
  // A press on Cancel, Help or a listed control is seen before the field it takes the focus from
  // checks its entry.
  if (event->type() == QEvent::MouseButtonPress) {
    auto* control = qobject_cast<QWidget*>(watched);
    if (control != nullptr && control->window() == this && control != this) {
      const int id = ControlIdOf(control);
      skipValidation_ = id == kCancelButtonId || id == kHelpButtonId ||
                        std::find(noValidate_.begin(), noValidate_.end(), id) != noValidate_.end();
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CFGTDialog::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) skipValidation_ = false;
  QDialog::changeEvent(event);
}
