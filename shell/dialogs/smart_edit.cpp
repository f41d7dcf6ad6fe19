#include "shell/dialogs/smart_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "core/model/sketch/current_sketch.h"
#include "core/services/alerts.h"
#include "core/services/numbers.h"
#include "core/text/descriptions/number_text.h"
#include "platform/winapi/qt_text.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/fgt_dialog.h"

namespace {

constexpr int kNumberTextSize = 40;
constexpr int kFieldTextLimit = 256;
// The symbol face's wedge, its glyph for the power sign.
const QChar kWedge(0x2227);

// The field whose unreadable entry is being reported: its losing the focus to the alert is not
// checked again.
const SmartEdit* Reporting = nullptr;

CFGTDialog* DialogOf(const QWidget* field) { return dynamic_cast<CFGTDialog*>(field->window()); }

bool IsPlainNumber(const QString& text, QChar separator) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isDigit() || c == separator || c == 'p' || (c == '-' && i == 0)) continue;
    return false;
  }
  return true;
}

}  // namespace

QString SmartEdit::DefaultAllowedCharacters() {
  return QString(QChar::fromLatin1(DecimalSeparator())) + "01234567890.+-*/^()p";
}

SmartEdit::SmartEdit(const char* allowed, bool escapeToMain, QWidget* parent)
    : QLineEdit(parent),
      allowed_(allowed != nullptr ? QString::fromLatin1(allowed) : DefaultAllowedCharacters()),
      escapeToMain_(escapeToMain) {
  setMaxLength(kFieldTextLimit);
  connect(this, &QLineEdit::textChanged, this, [this] { TextEdited(); });
}

void SmartEdit::SetSymbolFont(bool symbolFont) {
  if (symbolFont == symbolFont_) return;
  symbolFont_ = symbolFont;
  if (symbolFont_) {
    allowed_.replace('^', kWedge);
  } else {
    allowed_.replace(kWedge, '^');
  }
  const QString shown = text();
  filtering_ = true;
  setText(symbolFont_ ? QString(shown).replace('^', kWedge) : QString(shown).replace(kWedge, '^'));
  filtering_ = false;
}

void SmartEdit::SetValue(double value) {
  value_ = value;
  char buffer[kNumberTextSize];
  FormatNumberText(buffer, sizeof buffer, value, false);
  QString shown = CoreText(buffer);
  const QChar separator = QChar::fromLatin1(DecimalSeparator());
  if (!allowed_.contains(separator)) {
    shown = shown.left(shown.indexOf(separator) >= 0 ? shown.indexOf(separator) : shown.size());
    if (shown.isEmpty() || shown == "-") shown = "0";
  }
  if (symbolFont_) shown.replace('^', kWedge);
  inChange_ = true;  // a value written is no change of the user's
  setText(shown);
  inChange_ = false;
  changed_ = false;
}

void SmartEdit::ClearText() {
  inChange_ = true;  // no change of the user's
  clear();
  inChange_ = false;
  changed_ = false;
}

QString SmartEdit::TextForReading() const {
  QString reading = text();
  reading.replace(kWedge, '^');
  return reading;
}

bool SmartEdit::GetValue(double* value, bool report) {
  *value = value_;
  if (!changed_) return true;
  const QByteArray bytes = winapi::Cp1252FromQString(TextForReading());
  double read = 0;
  int ok = 0;
  if (CurrentSketch == nullptr) {
    SketchRecord* previous = nullptr;
    SetCurrentSketch(FrontSketch, &previous);
    ok = EvaluateNumberText(bytes.constData(), &read);
    SetCurrentSketch(previous, nullptr);
  } else {
    ok = EvaluateNumberText(bytes.constData(), &read);
  }
  if (ok != 0) {
    *value = read;
    return true;
  }
  const CFGTDialog* dialog = DialogOf(this);
  if (!report || inChange_ || (dialog != nullptr && dialog->SkipsValidation())) return false;
  Reporting = this;
  (void)ShowCoreAlert("Value Needed", "Please enter a valid expression.", kResultSuccess, 0, false,
                      true);  // one button: the answer tells nothing
  if (text().isEmpty()) {
    SetValue(value_);
    selectAll();
  }
  Reporting = nullptr;
  // The focus comes back once whatever took it has it: taken back at once from inside a focus
  // change, it would be handed away and taken back without end.
  QTimer::singleShot(0, this, [this] { setFocus(); });
  return false;
}

void SmartEdit::TextEdited() {
  if (filtering_) return;
  changed_ = true;
  const QString typed = text();
  QString kept;
  for (const QChar c : typed) {
    if (allowed_.contains(c)) kept += c;
  }
  if (kept != typed) {
    QApplication::beep();
    filtering_ = true;
    setText(kept);
    setCursorPosition(static_cast<int>(kept.size()));
    filtering_ = false;
  }
  if (inChange_) return;
  inChange_ = true;
  if (CFGTDialog* dialog = DialogOf(this)) dialog->ValueChanged();
  inChange_ = false;
}

void SmartEdit::keyPressEvent(QKeyEvent* event) {
  if (escapeToMain_ && event->key() == Qt::Key_Escape) {
    if (QWidget* main = ShellMainWindow()) {
      main->setFocus();
    } else {
      clearFocus();
    }
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (text().isEmpty()) {
      QLineEdit::keyPressEvent(event);  // nothing to show the value of: the dialog's default acts
      return;
    }
    double read = 0;
    const QString typed = text();
    const QString typedReading = TextForReading();
    if (GetValue(&read, false)) {
      SetValue(read);
      // An expression shows its result and keeps the dialog open; a plain number goes on to it.
      if (text() != typed && !IsPlainNumber(typedReading, QChar::fromLatin1(DecimalSeparator()))) return;
    }
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (event->text() == "^" && symbolFont_) {
    insert(QString(kWedge));
    return;
  }
  if (event->text() == ".") {
    insert(QString(QChar::fromLatin1(DecimalSeparator())));
    return;
  }
  QLineEdit::keyPressEvent(event);
  if (selectAll_ && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_Left ||
                     event->key() == Qt::Key_Right)) {
    selectAll();
  }
}

void SmartEdit::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  if (selectAll_) selectAll();
}

void SmartEdit::focusInEvent(QFocusEvent* event) {
  if (Reporting == this) Reporting = nullptr;
  QLineEdit::focusInEvent(event);
}

void SmartEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Only a move to another control of the dialog checks the entry: not the dialog closing, nor
  // another window (an alert, a menu, another program) taking the focus.
  if (Reporting != nullptr || event->reason() == Qt::ActiveWindowFocusReason ||
      event->reason() == Qt::PopupFocusReason || !window()->isVisible()) {
    return;
  }
  const CFGTDialog* dialog = DialogOf(this);
  if (dialog != nullptr && dialog->SkipsValidation()) return;
  // A click on Cancel or Done hands the focus on before the dialog sees the press.
  if (dialog != nullptr && dialog->TakesFocusWithoutValidation(QApplication::focusWidget())) return;
  double read = 0;
  (void)GetValue(&read, true);  // an unreadable entry is reported here; the value is saved later
}
