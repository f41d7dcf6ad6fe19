// The Object, Label, Plot, Value and Table pages of the Properties sheet.

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/expr/expression_tokens.h"
#include "core/expr/parameters.h"
#include "core/foundation/pointer_list.h"
#include "core/model/graph/object_labels.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/object_picking.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/popup_menu_button.h"
#include "shell/dialogs/properties_page_classes.h"
#include "shell/dialogs/properties_sheet.h"
#include "shell/dialogs/smart_edit.h"
#include "shell/dialogs/text_style_dialog.h"

namespace {

// A menu item carries this base plus the relative's index, so the third relative carries 4098 and
// subtracting the base gives 2 back. The title and the separator carry no data, which is how the
// handlers tell them from relatives.
constexpr int kRelativeCommandBase = 4096;
constexpr int kRelativeTextSize = 41;
constexpr int kCalculationCategory = 28;
// This number equals kCalculationCategory by coincidence. One is a help topic given to the Text
// Style dialog, the other is compared with an object's category, so they must be changed
// separately.
constexpr int kLabelStyleHelpTopic = 28;

// Object page: hidden, parents, children, arrow-selectable and the object's description.
class PropObjectPage : public PropertiesPage {
 public:
  PropObjectPage(DialogValue* values, CPropDlg* sheet) : PropertiesPage(kObjectPage, values, sheet) {
    auto* layout = new QVBoxLayout(this);
    auto* description = Static(QString(), 1071);
    description->setWordWrap(true);
    description->setMinimumWidth(280);
    // Plain text keeps a description that contains characters such as < or & from being read as
    // markup.
    description->setTextFormat(Qt::PlainText);
    layout->addWidget(description);
    auto* relatives = new QHBoxLayout;
    parents_ = new PopupMenuButton("&Parents", 1015, this);
    // Both buttons report to OnPopupChoice, which tells them apart by command number, so the ids
    // given here and the ones tested there must agree.
    parents_->SetChoiceHandler([this](int command) { OnPopupChoice(command); });
    children_ = new PopupMenuButton("&Children", 1016, this);
    children_->SetChoiceHandler([this](int command) { OnPopupChoice(command); });
    // Wide enough for the longer captions they take.
    for (PopupMenuButton* button : {parents_, children_}) {
      button->setMinimumWidth(button->fontMetrics().horizontalAdvance("No Children") + 36);
    }
    relatives->addWidget(parents_);
    relatives->addWidget(children_);
    relatives->addStretch();
    layout->addLayout(relatives);
    layout->addWidget(Check("&Hidden", 1066));
    layout->addWidget(Check("&Arrow Selectable", 1159));
    layout->addStretch();
  }

  // On loading, the captions are set from the enabled flags before the base class moves the
  // values. Saving leaves them alone, as nothing on the page changes whether the object has
  // relatives.
  bool ExchangeValues(bool save) override {
    if (!save) {
      parents_->setText(Enabled(kObjectPageParents) ? "&Parents" : "No &Parents");
      children_->setText(Enabled(kObjectPageChildren) ? "&Children" : "No &Children");
    }
    return PropertiesPage::ExchangeValues(save);
  }

  // A button's command is kPopupButtonCommandBase plus its control id. Any other command falls
  // through both tests and does nothing.
  void OnPopupChoice(int command) {
    if (command == kPopupButtonCommandBase + 1015) ChooseRelative(parents_, kObjectPageParents);
    if (command == kPopupButtonCommandBase + 1016) ChooseRelative(children_, kObjectPageChildren);
  }

 private:
  bool Enabled(int value) const { return (Values()[value].flags & kDialogValueEnabled) != 0; }

  // The relatives menu: the button's caption grayed, then each relative by category and label.
  void ChooseRelative(PopupMenuButton* button, int value) {
    // The value's integer holds a list handle, not a number. The list is read again while the menu
    // is open and after the choice, so it has to stay unchanged until this method ends.
    const auto list = static_cast<PointerList>(Values()[value].value.integer);
    const std::uint32_t count = PointerListLength(list);
    // A button whose value is disabled, or whose list is empty, opens no menu at all.
    if (!Enabled(value) || count == 0) return;
    QMenu menu;
    // The ampersand is removed from a copy of the caption, so the title reads "Parents" while the
    // button keeps its keyboard mnemonic.
    QAction* title = menu.addAction(button->text().remove('&'));
    title->setEnabled(false);
    menu.addSeparator();
    for (std::uint32_t i = 0; i < count; ++i) {
      char text[kRelativeTextSize];
      // Named by the label each relative has: naming one derives no label, which would change the
      // document behind the sheet's back.
      CategoryAndLabelText(static_cast<ObjectRecord*>(PointerListAt(list, i)), 0, kLabelNone, text, sizeof text,
                           true);
      // Qt takes a single ampersand in a menu text as a mnemonic mark. Doubling it makes a label
      // such as A&B appear as written.
      QAction* item = menu.addAction(CoreText(text).replace('&', "&&"));
      item->setData(kRelativeCommandBase + i);
    }
    // The relative under the mouse stands out in the sketch.
    connect(&menu, &QMenu::hovered, this, [list, count](QAction* item) {
      // The grayed title has no data and gives -1, which clears the pick instead of indexing the
      // list with a wrong number.
      const int index = item->data().isValid() ? item->data().toInt() - kRelativeCommandBase : -1;
      SetPickedObject(index >= 0 && static_cast<std::uint32_t>(index) < count
                          ? static_cast<ObjectRecord*>(PointerListAt(list, static_cast<std::uint32_t>(index)))
                          : nullptr);
    });
    // The call returns when the menu closes, with null if it was dismissed. The local menu and the
    // hover handler connected to it therefore live as long as they are needed.
    QAction* chosen = menu.exec(button->mapToGlobal(QPoint(0, 0)));
    // The pick is cleared before the result is examined, so that the relative last hovered does
    // not stay picked when the menu is dismissed.
    SetPickedObject(nullptr);
    if (chosen == nullptr || !chosen->data().isValid()) return;
    const int index = chosen->data().toInt() - kRelativeCommandBase;
    if (index < 0 || static_cast<std::uint32_t>(index) >= count) return;
    Sheet()->SwitchToObject(static_cast<ObjectRecord*>(PointerListAt(list, static_cast<std::uint32_t>(index))), false);
  }

  PopupMenuButton* parents_;
  PopupMenuButton* children_;
};

// Label page: the label's text (applied while typed), whether it shows, its style, and whether
// custom tools use it.
class PropLabelPage : public PropertiesPage {
 public:
  PropLabelPage(DialogValue* values, CPropDlg* sheet) : PropertiesPage(kLabelPage, values, sheet) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    text_ = new QLineEdit(this);
    // One less than the text size leaves room for the terminating null.
    text_->setMaxLength(kLabelPageTextSize - 1);
    SetControlId(text_, 1064);
    form->addRow("&Label:", text_);
    layout->addLayout(form);
    auto* row = new QHBoxLayout;
    row->addWidget(Check("&Show Label", 1065));
    auto* style = new QPushButton("S&tyle...", this);
    SetControlId(style, 1067);
    row->addStretch();
    row->addWidget(style);
    layout->addLayout(row);
    // Text 84 is the caption until the first load, when ExchangeValues replaces it with the one
    // the record asks for.
    useInTools_ = Check(PropertiesDialogText(84), 1100);
    layout->addWidget(useInTools_);
    layout->addStretch();
    // Qt sends textEdited for the user's typing but not for setText, so filling the field from the
    // record does not apply the sheet again.
    connect(text_, &QLineEdit::textEdited, this, [this] { SaveAndApply(); });
    connect(style, &QPushButton::clicked, this, [this] { EditStyle(); });
  }

  bool ExchangeValues(bool save) override {
    const bool ok = PropertiesPage::ExchangeValues(save);
    // This value is an item number for PropertiesDialogText, not a state of the check box. It is
    // read after the base exchange and only on loading.
    if (!save) useInTools_->setText(PropertiesDialogText(static_cast<int>(Values()[kLabelPageCaption].value.integer)));
    return ok;
  }

 private:
  // The style is edited on a copy, kept only when the Text Style dialog ends with OK.
  void EditStyle() {
    // The value holds a pointer to the style, so an accepted edit is written straight into the
    // style it points to. Unlike typing in the label field, this handler does not call
    // SaveAndApply. Without a style the button does nothing.
    auto* style = static_cast<TextStyle*>(Values()[kLabelPageStyle].value.pointer);
    if (style == nullptr) return;
    TextStyle copy = *style;
    TextStyleDialog dialog(&copy);
    dialog.SetCaption("Label Style");
    dialog.SetHelpTopic(kLabelStyleHelpTopic);
    if (dialog.DoModal() == 1) *style = copy;
  }

  QLineEdit* text_;
  QCheckBox* useInTools_;
};

// Plot page: the number of samples, joined or separate, and a function plot's domain.
class PropLocusPage : public PropertiesPage {
 public:
  PropLocusPage(DialogValue* values, CPropDlg* sheet) : PropertiesPage(kPlotPage, values, sheet) {
    auto* layout = new QVBoxLayout(this);
    auto* samples = new QFormLayout;
    // The field is limited to digits and the signs +, - and *, so a decimal point is not among its
    // characters.
    samples->addRow("&Number of Samples:", NumberEdit(1075, "01234567890+-*"));
    layout->addLayout(samples);
    constexpr const char* kDisplays[] = {"&Continuous", "&Discrete"};
    // The two buttons take ids 1073 and 1074. The box around them gets its own id, 1144, because
    // RadioRun numbers just the buttons.
    display_ = RadioRun("Display As", 1073, kDisplays, 2);
    SetControlId(display_, 1144);
    layout->addWidget(display_);
    // The domain controls are built once, from the value as it stands at construction. When it is
    // zero, controls 1126, 1127, 1284 and 1285 do not exist on the page, and neither the domain
    // caption nor the variable is asked for.
    if (values[2].value.integer != 0) {
      auto* domain = new QGroupBox(DomainCaption(), this);
      SetControlId(domain, 1284);
      auto* row = new QHBoxLayout(domain);
      row->addWidget(NumberEdit(1126));
      auto* variable = new QLabel(VariableText(), domain);
      SetControlId(variable, 1285);
      row->addWidget(variable);
      row->addWidget(NumberEdit(1127));
      layout->addWidget(domain);
    }
    layout->addStretch();
  }

  bool ExchangeValues(bool save) override {
    const bool ok = PropertiesPage::ExchangeValues(save);
    // Without a domain, the display choice is hidden when its value has no flags at all. It
    // follows the base exchange so that this decision is the last one. With a domain, the box's
    // visibility is not touched here.
    if (Values()[2].value.integer == 0) display_->setVisible(Values()[1].flags != 0);
    return ok;
  }

 private:
  // Value 5 carries the plotted object as a pointer. The constructor already uses it, through the
  // domain caption and the variable, so it must be filled in before a page with a domain is made.
  ObjectRecord* Plot() const { return static_cast<ObjectRecord*>(Values()[5].value.pointer); }

  QString DomainCaption() const {
    char text[256];
    PlotDomainLabelText(text, sizeof text, Plot());
    return CoreText(text);
  }

  // The plotted function's variable between the two ends.
  QString VariableText() const {
    // A form other than the three tested keeps x. For kFormROfTheta the result is ≤ θ ≤, with an
    // en space at each outer end to set it off from the two number fields.
    const std::int32_t form = PlotDomainForm(Plot());
    QString variable = "x";
    if (form == kFormXOfY) variable = "y";
    if (form == kFormROfTheta) variable = QChar(0x3B8);  // theta
    if (form == kFormThetaOfR) variable = "r";
    return QString(QChar(0x2002)) + QChar(0x2264) + " " + variable + " " + QChar(0x2264) + QChar(0x2002);
  }

  QGroupBox* display_;
};

// The order matters: an item's index is its number of decimal places, from 0 for units through 2
// for hundredths to 5 for hundred thousandths.
constexpr const char* kPrecisionTexts[] = {"units",       "tenths",          "hundredths",
                                           "thousandths", "ten thousandths", "hundred thousandths"};
// The three buttons stand for 0 to 2, so this value matches none of them. ExchangeValues uses it
// while the core's choice is custom text.
constexpr int kNoButton = 4;

// Value page: precision, what names the value, and a parameter's value with its unit.
class PropMeasurePage : public PropertiesPage {
 public:
  PropMeasurePage(DialogValue* values, CPropDlg* sheet) : PropertiesPage(kValuePage, values, sheet) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* precision = new QComboBox(this);
    for (const char* text : kPrecisionTexts) precision->addItem(text);
    SetControlId(precision, 1078);
    QLabel* precisionCaption = Static("&Precision:", 1290);
    precisionCaption->setBuddy(precision);
    form->addRow(precisionCaption, precision);
    layout->addLayout(form);
    constexpr const char* kCaptions[] = {"&Original Name", "&No Name", "&Current Label"};
    auto* names = RadioRun("Show Value With", 1266, kCaptions, 3);
    layout->addWidget(names);
    // The first button is kept because its caption and enabling depend on the object shown; see
    // ShowOriginalName.
    original_ = FindDialogControl(names, 1266);
    auto* valueRow = new QHBoxLayout;
    QLabel* valueCaption = Static("&Value:", 1291);
    SmartEdit* value = NumberEdit(1252);
    valueCaption->setBuddy(value);
    valueRow->addWidget(valueCaption);
    valueRow->addWidget(value);
    unit_ = Static(QString(), 1289);
    valueRow->addWidget(unit_);
    layout->addLayout(valueRow);
    layout->addStretch();
    for (int id = 1266; id <= 1268; ++id) {
      auto* button = qobject_cast<QRadioButton*>(FindDialogControl(names, id));
      // Qt sends clicked for the user's action but not for setChecked, so loading the page does
      // not apply the sheet.
      connect(button, &QRadioButton::clicked, this, [this] { SaveAndApply(); });
    }
  }

  // The caption choice keeps the core's numbering while three buttons show it: current label is
  // the third button and custom text checks none.
  bool ExchangeValues(bool save) override {
    DialogValue& display = Values()[kValuePageDisplay];
    const std::int32_t limit = display.limit;
    const std::int64_t core = display.value.integer;
    // Core 3 becomes button 2 and core 2 becomes 4, which no button has; 0 and 1 pass unchanged.
    // The record itself is altered, so there must be no return between here and the lines that
    // translate it back.
    display.value.integer = core == 3 ? 2 : core == 2 ? kNoButton : core;
    display.limit = 2;
    if (!save) ShowOriginalName();
    const bool ok = PropertiesPage::ExchangeValues(save);
    // This is the inverse mapping: 2 becomes 3, and a 4 that is still there becomes 2 again, so
    // custom text survives when no button was chosen. If the user clicked the first button, 0
    // stays 0.
    display.value.integer = display.value.integer == 2           ? 3
                            : display.value.integer == kNoButton ? 2
                                                                 : display.value.integer;
    display.limit = limit;
    // This is repeated after the exchange so that a parameter's first button ends up disabled
    // whatever the exchange did to it.
    ShowOriginalName();
    ShowUnit();
    return ok;
  }

 private:
  void ShowOriginalName() {
    ObjectRecord* object = Shown();
    if (object == nullptr || original_ == nullptr) return;
    // Both the class and the category must match before the name is called a calculation. For a
    // parameter the button is also disabled, and this method does not enable it again.
    const bool calculation = object->objectClass == kCalculationClass && object->category == kCalculationCategory;
    qobject_cast<QRadioButton*>(original_)->setText(calculation ? "&Original Calculation" : "&Original Name");
    if (IsParameter(object)) original_->setEnabled(false);
  }

  void ShowUnit() {
    // One flag, that of the parameter value, governs the caption, the field and the unit together.
    const DialogValue& parameter = Values()[kValuePageParameter];
    const bool shown = (parameter.flags & kDialogValueShown) != 0;
    for (int id : {1291, 1252, 1289}) {
      if (QWidget* control = FindDialogControl(this, id)) control->setVisible(shown);
    }
    QString unit;
    const SketchRecord* sketch = FrontSketch;
    // Kind 1 is an angle and kind 2 a length. Any other kind, or having no front sketch, leaves
    // the unit text empty.
    const std::int64_t kind = Values()[kValuePageUnit].value.integer;
    if (sketch != nullptr && kind == 1) unit = sketch->preferences.angleUnit == 0 ? "radians" : "degrees";
    if (sketch != nullptr && kind == 2) {
      constexpr const char* kLengths[] = {"pixels", "cm", "inches"};
      const int length = sketch->preferences.lengthUnit;
      // The range test keeps an unexpected length unit from reading past the three names; it shows
      // as empty text.
      unit = length >= 0 && length < 3 ? kLengths[length] : "";
    }
    unit_->setText(unit);
  }

  QWidget* original_;
  QLabel* unit_;
};

// Table page: whether the last row follows the values as they change.
class PropTablePage : public PropertiesPage {
 public:
  PropTablePage(DialogValue* values, CPropDlg* sheet) : PropertiesPage(kTablePage, values, sheet) {
    auto* layout = new QVBoxLayout(this);
    // Id 1159 also belongs to check boxes on other pages. Controls are looked up within one page,
    // so ids need to differ only there.
    layout->addWidget(Check("Track Changing Values In Last Row", 1159));
    layout->addStretch();
  }
};

}  // namespace

// The page classes are local to this file, so these functions are how other code gets them. Each
// returns a page made with new and keeps no reference to it, which leaves its lifetime to the
// caller.
FGTPropPage* NewObjectPage(DialogValue* values, CPropDlg* sheet) { return new PropObjectPage(values, sheet); }
FGTPropPage* NewLabelPage(DialogValue* values, CPropDlg* sheet) { return new PropLabelPage(values, sheet); }
FGTPropPage* NewPlotPage(DialogValue* values, CPropDlg* sheet) { return new PropLocusPage(values, sheet); }
FGTPropPage* NewValuePage(DialogValue* values, CPropDlg* sheet) { return new PropMeasurePage(values, sheet); }
FGTPropPage* NewTablePage(DialogValue* values, CPropDlg* sheet) { return new PropTablePage(values, sheet); }
