// The number field of the dialogs: only allowed characters get in, the text is read as a number
// or a short expression by the core's number reader and numbers are written back by its
// formatter. With the math symbol font the power sign shows as that font's wedge. Every change
// of the text tells the field's dialog (CFGTDialog::ValueChanged) so that it can apply at once.
#pragma once

#include <QLineEdit>
#include <QString>

class SmartEdit : public QLineEdit {
 public:
  // allowed: null for the default set; escapeToMain: Escape gives the focus to the main window.
  explicit SmartEdit(const char* allowed = nullptr, bool escapeToMain = false, QWidget* parent = nullptr);

  // Stores and shows the number; the field is unchanged afterwards.
  void SetValue(double value);
  // Empties the field, keeping the stored number; the field is unchanged afterwards, so an empty
  // field is no entry to check.
  void ClearText();
  // The number the text stands for (the stored one while unchanged). With report set an
  // unreadable text is told to the user, unless the dialog is being cancelled or the field is
  // being typed in, and the answer is false.
  bool GetValue(double* value, bool report);
  bool Changed() const { return changed_; }
  const QString& AllowedCharacters() const { return allowed_; }
  bool UsesSymbolFont() const { return symbolFont_; }
  // The field's font uses the symbol character set: "^" is typed and shown as its wedge.
  void SetSymbolFont(bool symbolFont);
  void SetSelectAllOnClick(bool selectAll) { selectAll_ = selectAll; }

  static QString DefaultAllowedCharacters();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void TextEdited();
  QString TextForReading() const;

  QString allowed_;
  double value_ = 0;
  bool changed_ = false;
  bool symbolFont_ = false;
  bool escapeToMain_;
  bool selectAll_ = false;
  bool inChange_ = false;
  bool filtering_ = false;
};
