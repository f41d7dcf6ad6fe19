/*
 * Puts a SmartEdit in a shown CFGTDialog and checks which characters it takes, how it writes and
 * evaluates numbers, and when it complains about an entry. Each case builds its own FieldDialog,
 * which lays out two fields with OK and Cancel and gives the first field the focus. Text goes in
 * through insert, setText, SetValue or a key event sent to the field. The outcome is read back
 * from the field's text, GetValue, the dialog's result and the recorded alerts, after pumping
 * events where a focus change or a mouse click has to settle first.
 */
#include "shell/dialogs/smart_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text/descriptions/number_text.h"
#include "shell/dialogs/fgt_dialog.h"
#include "tests/shell/shell_fixture.h"

namespace {

// What the core's number formatter writes for a value.
QString Formatted(double value) {
  // Expected texts come from the core's own formatter, so the cases do not fix how many decimals
  // 2.5 or 6 is written with.
  char text[40];
  FormatNumberText(text, sizeof text, value, false);
  return QString::fromLatin1(text);
}

// A shown dialog with a number field, a second field to move the focus to, OK and Cancel.
struct FieldDialog {
  explicit FieldDialog(const char* allowed = nullptr) {
    field = new SmartEdit(allowed, false, &dialog);
    other = new SmartEdit(nullptr, false, &dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    ok = buttons->button(QDialogButtonBox::Ok);
    cancel = buttons->button(QDialogButtonBox::Cancel);
    // A Return that the field does not use goes on to the dialog, and QDialog then clicks its
    // default button. This is how Enter on a plain number ends in Accepted.
    ok->setDefault(true);
    SetControlId(ok, kOkButtonId);
    SetControlId(cancel, kCancelButtonId);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addWidget(other);
    layout->addWidget(buttons);
    dialog.show();
    // The field must really hold the focus before a case starts, since losing it is what sets off
    // the report of an unreadable entry.
    dialog.activateWindow();
    field->setFocus();
    PumpEvents(20);
  }
  // Delivered straight to the field and handled before sendEvent returns, so a case can check the
  // effect on its next line.
  void Press(int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
  }
  // Members are built in this order and destroyed in reverse: a QWidget cannot be constructed
  // before the QApplication exists, so the application has to stay ahead of the dialog.
  QApplication& application = TestQtApplication();
  AlertRecorder alerts;  // outlives the dialog, whose closing may still ask
  CFGTDialog dialog{nullptr, false};
  // These four are children of the dialog, which deletes them; they must not be deleted here.
  SmartEdit* field;
  SmartEdit* other;
  QPushButton* ok;
  QPushButton* cancel;
};

// Unwanted characters are dropped one by one and the rest is kept, so with digits alone allowed
// "1.5" becomes "15", not "1".
TEST(SmartEdit, CharactersOutsideTheAllowedSetNeverEnter) {
  FieldDialog fixture;
  fixture.field->insert("12a3#");
  EXPECT_EQ(fixture.field->text(), "123");
  FieldDialog digits("0123456789");
  digits.field->insert("1.5");
  EXPECT_EQ(digits.field->text(), "15");
}

TEST(SmartEdit, NumbersAreWrittenByTheFormatterAndCutWhereTheFieldTakesNoSeparator) {
  FieldDialog fixture;
  fixture.field->SetValue(2.5);
  EXPECT_EQ(fixture.field->text(), Formatted(2.5));
  EXPECT_FALSE(fixture.field->Changed());
  FieldDialog digits("0123456789");
  // Unlike typed text, a written value is cut at the separator: dropping just the point from 12.7
  // would show a number ten times too large. It is not rounded either, or the field would show 13.
  digits.field->SetValue(12.7);
  EXPECT_EQ(digits.field->text(), "12");
  digits.field->SetValue(0.4);
  EXPECT_EQ(digits.field->text(), "0");
}

TEST(SmartEdit, EnterShowsTheValueOfAnExpressionAndLetsAPlainNumberReachTheDialog) {
  {
    FieldDialog fixture;
    fixture.field->setText("2*3");
    fixture.Press(Qt::Key_Return);
    EXPECT_EQ(fixture.field->text(), Formatted(6));
    EXPECT_TRUE(fixture.dialog.isVisible());
  }
  {
    FieldDialog fixture;
    fixture.field->setText("2.5");
    fixture.Press(Qt::Key_Return);
    EXPECT_EQ(fixture.dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(fixture.dialog.isVisible());
  }
}

// The sign is typed as a key event because the key handling is where "^" turns into U+2227; the
// digits can simply be inserted. GetValue must then read that character as a power, 2 to the 3rd
// being 8.
TEST(SmartEdit, WithTheSymbolFontThePowerSignIsTheWedgeAndReadsBackAsAPower) {
  FieldDialog fixture;
  fixture.field->SetSymbolFont(true);
  fixture.field->insert("2");
  fixture.Press(Qt::Key_AsciiCircum, "^");
  fixture.field->insert("3");
  EXPECT_EQ(fixture.field->text(), QString("2") + QChar(0x2227) + "3");
  double value = 0;
  ASSERT_TRUE(fixture.field->GetValue(&value, true));
  EXPECT_DOUBLE_EQ(value, 8);
}

TEST(SmartEdit, AnUnreadableEntryIsReportedOnceWhenLeftAndNotAtAllWhenCancelled) {
  {
    FieldDialog fixture;
    // The multiplication lacks its second operand, so the text cannot be evaluated.
    fixture.field->setText("3*");
    fixture.other->setFocus();
    PumpEvents(20);
    ASSERT_EQ(fixture.alerts.Alerts().size(), 1u);
    EXPECT_EQ(fixture.alerts.Alerts()[0].caption, "Value Needed");
    EXPECT_EQ(fixture.alerts.Alerts()[0].text, "Please enter a valid expression.");
  }
  {
    FieldDialog fixture;
    fixture.field->setText("3*");
    // A full press and release is sent instead of calling click(), because a delivered press lets
    // Qt move the focus as a user's click does, and that is the moment at which the entry could be
    // reported.
    const QPointF centre = QRectF(fixture.cancel->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, fixture.cancel->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fixture.cancel, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, fixture.cancel->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(fixture.cancel, &release);
    PumpEvents(20);
    EXPECT_EQ(fixture.dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(fixture.alerts.Alerts().empty());
  }
}

TEST(SmartEdit, WhileTypingAnUnreadableEntryFailsQuietly) {
  FieldDialog fixture;
  fixture.field->SetValue(4);
  fixture.field->setText("4+");
  double value = 0;
  EXPECT_FALSE(fixture.field->GetValue(&value, false));
  // GetValue returns false and yet has replaced the initial 0 with 4, so a caller has to go by the
  // return value and not by whether the number changed.
  EXPECT_DOUBLE_EQ(value, 4);
  EXPECT_TRUE(fixture.alerts.Alerts().empty());
}

}  // namespace
