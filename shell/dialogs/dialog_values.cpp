/*
 * Carries one typed value between a record and the widgets that show it, in the direction the load
 * flag gives. ExchangeControlValue finds the widget by its id, leaves a disabled one out of
 * saving, hands the work to a helper chosen by the value's kind and then applies the value's shown
 * and enabled flags. The helpers test the real widget class, so most kinds pass over a widget they
 * can't handle. Text is Windows-1252 bytes on the value's side and QString on the widget's side. A
 * helper that refuses input returns false, and the flags are then left unapplied.
 */
#include "shell/dialogs/dialog_values.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "core/foundation/memory.h"
#include "core/services/alerts.h"
#include "core/text/descriptions/number_text.h"
#include "platform/winapi/qt_text.h"
#include "shell/dialogs/fgt_dialog.h"
#include "shell/dialogs/smart_edit.h"

namespace {

constexpr int kNumberTextSize = 40;

// For a radio run the limit is the highest index, not a count: a limit of 3 covers four ids,
// controlId to controlId + 3.
int RunLength(const DialogValue* value) { return value->kind == kDialogRadioRun ? value->limit + 1 : 1; }

// Must run after the exchange, because on loading it asks which button of the run is checked.
void ShowAndEnable(QWidget* dialog, int controlId, const DialogValue* value, bool load) {
  const bool shown = (value->flags & kDialogValueShown) != 0;
  const bool enabled = (value->flags & kDialogValueEnabled) != 0;
  for (int i = 0; i < RunLength(value); ++i) {
    QWidget* control = FindDialogControl(dialog, controlId + i);
    if (control == nullptr) continue;
    control->setVisible(shown);
    auto* button = qobject_cast<QAbstractButton*>(control);
    // The chosen button of a run stays enabled, so the choice can always be seen.
    const bool chosen = load && value->kind == kDialogRadioRun && button != nullptr && button->isChecked();
    control->setEnabled(enabled || chosen);
  }
}

QString TextOf(const QWidget* control) {
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  return control->windowTitle();
}

// A combo box that can't be edited falls through to the window title, so its selection stays as it
// was.
void SetTextOf(QWidget* control, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(control); combo != nullptr && combo->isEditable()) {
    combo->setEditText(text);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
  } else {
    control->setWindowTitle(text);
  }
}

// The integer is the button's offset from the first id: with controlId 1036 and value 2, button
// 1038 is checked. A value outside the run leaves its buttons unchecked, and saving with none
// checked keeps the old value.
void ExchangeRadioRun(QWidget* dialog, int controlId, DialogValue* value, bool load) {
  for (int i = 0; i < RunLength(value); ++i) {
    auto* button = qobject_cast<QAbstractButton*>(FindDialogControl(dialog, controlId + i));
    if (button == nullptr) continue;
    if (load) {
      // Radio buttons of one parent exclude one another; clearing all first needs them apart.
      const bool exclusive = button->autoExclusive();
      button->setAutoExclusive(false);
      button->setChecked(i == value->value.integer);
      button->setAutoExclusive(exclusive);
    } else if (button->isChecked()) {
      value->value.integer = i;
      return;
    }
  }
}

void ExchangeCheck(QWidget* control, DialogValue* value, bool load) {
  auto* button = qobject_cast<QAbstractButton*>(control);
  // A push button is a QAbstractButton too, so it has to be excluded by name.
  if (button == nullptr || qobject_cast<QPushButton*>(control) != nullptr) return;
  if (load) {
    button->setChecked(value->value.integer != 0);
  } else {
    value->value.integer = button->isChecked() ? 1 : 0;
  }
}

void ExchangeSelection(QWidget* control, DialogValue* value, bool load) {
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    if (load) {
      combo->setCurrentIndex(static_cast<int>(value->value.integer));
    } else {
      // Qt reports -1 when nothing is selected, and that is stored as it is; loading -1 clears the
      // selection again.
      value->value.integer = combo->currentIndex();
    }
  } else if (auto* list = qobject_cast<QListWidget*>(control)) {
    if (load) {
      list->setCurrentRow(static_cast<int>(value->value.integer));
    } else {
      value->value.integer = list->currentRow();
    }
  }
}

void ExchangeTextBuffer(QWidget* control, DialogValue* value, bool load) {
  auto* buffer = static_cast<char*>(value->value.pointer);
  // The limit is the buffer's size with its terminator. Zero must be turned away here, since the
  // unsigned limit - 1 below would wrap to a huge length.
  if (buffer == nullptr || value->limit <= 0) return;
  if (load) {
    SetTextOf(control, CoreText(buffer));
  } else if (qobject_cast<QLabel*>(control) == nullptr) {
    const QByteArray text = winapi::Cp1252FromQString(TextOf(control));
    // Longer text is cut to fit: a limit of 8 stores at most 7 bytes and the NUL.
    const auto length = std::min<std::size_t>(static_cast<std::size_t>(text.size()),
                                              static_cast<std::size_t>(value->limit) - 1);
    std::memcpy(buffer, text.constData(), length);
    buffer[length] = '\0';
  }
}

void TellProblem(const char* caption, const char* text) {
  (void)ShowCoreAlert(caption, text, kResultSuccess, 0, false, true);  // one button: the answer tells nothing
}

bool ExchangeInteger(QWidget* dialog, QWidget* control, DialogValue* value, bool load) {
  if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
    if (load) {
      // The range goes first because a slider clamps a new value to the range it has at that
      // moment.
      slider->setRange(value->minimum, value->limit);
      slider->setValue(static_cast<int>(value->value.integer));
    } else {
      value->value.integer = slider->value();
    }
    return true;
  }
  auto* edit = qobject_cast<QLineEdit*>(control);
  if (edit == nullptr) return true;
  if (load) {
    edit->setText(QString::number(static_cast<std::int32_t>(value->value.integer)));
    return true;
  }
  const QString text = edit->text().trimmed();
  // An empty field is accepted and leaves the stored integer alone.
  if (text.isEmpty()) return true;
  bool isNumber = false;
  const qulonglong read = text.toULongLong(&isNumber, 10);
  // The text must start with a digit, so a signed entry such as +5 or -5 counts as no number.
  isNumber = isNumber && text[0].isDigit();
  // Capping before the signed conversion keeps a huge entry positive and above any 32-bit limit;
  // without it the number could turn negative and be reported on the wrong side of the range.
  const long long number = static_cast<long long>(std::min<qulonglong>(read, 1ULL << 40));
  if (!isNumber || number < value->minimum || number > value->limit) {
    const QByteArray message =
        QStringLiteral("Please type a value between %1 and %2.").arg(value->minimum).arg(value->limit).toLatin1();
    TellProblem(winapi::Cp1252FromQString(dialog->windowTitle()).constData(), message.constData());
    // A number out of range is replaced by the nearer bound: with 1 to 10, 25 becomes 10 and 0
    // becomes 1. Text that is no number gives way to the stored value. Either way the save fails
    // and the record is unchanged.
    if (isNumber) {
      edit->setText(QString::number(number < value->minimum ? value->minimum : value->limit));
    } else {
      edit->setText(QString::number(static_cast<std::int32_t>(value->value.integer)));
    }
    edit->setFocus();
    return false;
  }
  value->value.integer = number;
  return true;
}

bool ExchangeReal(QWidget* control, DialogValue* value, bool load, bool reportEmpty) {
  if (auto* field = dynamic_cast<SmartEdit*>(control)) {
    if (load) {
      field->SetValue(value->value.real);
      return true;
    }
    double read = 0;
    // Here the field itself decides what is valid; reportEmpty matters just for the plain line
    // edit below.
    if (!field->GetValue(&read, true)) return false;
    value->value.real = read;
    return true;
  }
  auto* edit = qobject_cast<QLineEdit*>(control);
  if (edit == nullptr) return true;
  char buffer[kNumberTextSize];
  if (load) {
    FormatNumberText(buffer, sizeof buffer, value->value.real, false);
    edit->setText(CoreText(buffer));
    return true;
  }
  const QByteArray text = winapi::Cp1252FromQString(edit->text().left(kNumberTextSize));
  double read = 0;
  if (EvaluateNumberText(text.constData(), &read) != 0) {
    value->value.real = read;
    return true;
  }
  // An empty field that gave no number keeps the stored value, unless the caller wants it refused.
  if (text.isEmpty() && !reportEmpty) return true;
  // The last good number is put back and selected, so that typing replaces it once the alert has
  // closed and the focus returns.
  FormatNumberText(buffer, sizeof buffer, value->value.real, false);
  edit->setText(CoreText(buffer));
  edit->selectAll();
  TellProblem("Value Needed", "Please type a valid number.");
  edit->setFocus();
  return false;
}

bool ExchangeAllocatedText(QWidget* control, DialogValue* value, bool load) {
  auto* stored = static_cast<char*>(value->value.pointer);
  if (load) {
    SetTextOf(control, stored != nullptr ? CoreText(stored) : QString());
    return true;
  }
  const QByteArray text = winapi::Cp1252FromQString(TextOf(control));
  // Unchanged text keeps its allocation. A null pointer compares as empty, so an empty field
  // doesn't allocate for it.
  if (text == QByteArray(stored != nullptr ? stored : "")) return true;
  auto* copy = static_cast<char*>(AllocCoreMemory(static_cast<std::size_t>(text.size()) + 1, 0));
  if (copy == nullptr) return false;
  // The extra byte copies the terminator that QByteArray keeps after its data. The old string is
  // freed after this, so a failed allocation leaves the value intact.
  std::memcpy(copy, text.constData(), static_cast<std::size_t>(text.size()) + 1);
  if (stored != nullptr) FreeCoreMemory(stored);
  value->value.pointer = copy;
  return true;
}

}  // namespace

QString CoreText(const char* text) {
  // The text must not be null, as strlen reads it at once; callers with an optional string test it
  // first.
  return winapi::QStringFromCp1252(text, static_cast<qsizetype>(std::strlen(text)));
}

QWidget* FindDialogControl(const QWidget* dialog, int id) {
  if (dialog == nullptr || id == 0) return nullptr;
  // The search goes through nested children, so controls inside group boxes are found; with
  // duplicate ids the first match wins.
  for (QWidget* child : dialog->findChildren<QWidget*>()) {
    if (ControlIdOf(child) == id) return child;
  }
  return nullptr;
}

bool IsValueControlEnabled(const QWidget* dialog, int controlId, const DialogValue* value) {
  for (int i = 0; i < RunLength(value); ++i) {
    const QWidget* control = FindDialogControl(dialog, controlId + i);
    if (control != nullptr && control->isEnabled()) return true;
  }
  return false;
}

bool ExchangeControlValue(QWidget* dialog, int controlId, DialogValue* value, bool load, bool reportEmpty) {
  QWidget* control = FindDialogControl(dialog, controlId);
  if (control == nullptr) return true;
  // A disabled control keeps the value from before, and its flags aren't applied again on this
  // path.
  if (!load && !IsValueControlEnabled(dialog, controlId, value)) return true;
  bool ok = true;
  switch (value->kind) {
    case kDialogRadioRun: ExchangeRadioRun(dialog, controlId, value, load); break;
    case kDialogCheck: ExchangeCheck(control, value, load); break;
    case kDialogListSelection:
    case kDialogDropDown: ExchangeSelection(control, value, load); break;
    case kDialogTextBuffer: ExchangeTextBuffer(control, value, load); break;
    case kDialogInteger: ok = ExchangeInteger(dialog, control, value, load); break;
    case kDialogReal: ok = ExchangeReal(control, value, load, reportEmpty); break;
    case kDialogAllocatedText: ok = ExchangeAllocatedText(control, value, load); break;
    default: break;  // the dialog's own class moves these
  }
  if (!ok) return false;
  ShowAndEnable(dialog, controlId, value, load);
  return true;
}
