/*
 * Carries a translation's form and its three numbers between the settings record and the controls.
 * The constructor makes the controls of all three forms once; RefreshFromRecord fills them from
 * the record, and ShowControls then uses kControlRows to decide which are visible and enabled.
 * SaveToRecord goes the other way, over the same kNumbers table. A form's number is at once its
 * stored value, its radio's offset from kTranslatePolarRadio and the shift that makes its form
 * bit, so radio ids, stored values and form bits must keep one order.
 */
#include "shell/dialogs/translate_dialog.h"

#include <QGridLayout>
#include <QLayout>
#include <algorithm>
#include <QVBoxLayout>
#include <iterator>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/transform_dialogs.h"
#include "core/model/sketch/units.h"

namespace {

// Base items for UnitText, which adds the unit's number: length unit 1 reads item 10, angle unit 1
// item 13.
constexpr int kLengthUnitNames = 9;
constexpr int kAngleUnitSigns = 12;
constexpr int kVectorStartRole = 3;
constexpr int kVectorEndRole = 4;

// Form bits of a row.
constexpr int kPolarForm = 1;
// A form bit is 1 shifted by the form's number: polar 0 gives 1, rectangular 1 gives 2, marked 2
// gives 4.
constexpr int kRectangularForm = 2;
constexpr int kMarkedForm = 4;
// State bits: which of the three numbers are fixed or marked.
constexpr int kFirstFixed = 0x01;
// A marked bit must stay the fixed bit shifted left by one, because RefreshFromRecord derives it
// that way: 0x01 gives 0x02, 0x04 gives 0x08, 0x10 gives 0x20.
constexpr int kFirstMarked = 0x02;
constexpr int kAngleFixed = 0x04;
constexpr int kAngleMarked = 0x08;
constexpr int kVerticalFixed = 0x10;
constexpr int kVerticalMarked = 0x20;
// Covers all six bits. A state has one bit from each fixed and marked pair, so rows with this
// value depend on the form alone.
constexpr int kAnyState = 0x3F;
// Row flags.
constexpr int kHideOtherwise = 1;
// Counts only in rows without kHideOtherwise, which is tested first.
constexpr int kEnabledOtherwise = 2;

// TranslateControls: which forms show a control, the states that show and enable it, and what
// it does in the other states. Columns: control, form bits, state bits, flags.
struct ControlRow {
  int control;
  int forms;
  // One bit in common with the current state is enough, so a row with both bits of a number shows
  // whether that number is typed or marked.
  int states;
  int flags;
};
// The fixed radios carry kEnabledOtherwise so that a marked number can be switched back to a typed
// one. The three form radios have no row here, since they show in every form.
constexpr ControlRow kControlRows[] = {
    /* row  0 */ {kTranslateFirstFixedRadio, kPolarForm | kRectangularForm, kFirstFixed, kEnabledOtherwise},
    /* row  1 */ {kTranslateFirstMarkedRadio, kPolarForm | kRectangularForm, kFirstMarked, 0},
    /* row  2 */ {kTranslateFirstField, kPolarForm | kRectangularForm, kFirstFixed, kHideOtherwise},
    /* row  3 */ {kTranslateFirstUnit, kPolarForm | kRectangularForm, kFirstFixed, kHideOtherwise},
    /* row  4 */ {kTranslateFirstSample, kPolarForm | kRectangularForm, kFirstMarked, kHideOtherwise},
    /* row  5 */ {kTranslateHorizontalGroup, kRectangularForm, kFirstFixed | kFirstMarked, kHideOtherwise},
    /* row  6 */ {kTranslateByGroup, kPolarForm, kFirstFixed | kFirstMarked, kHideOtherwise},
    /* row  7 */ {kTranslateVerticalFixedRadio, kRectangularForm, kVerticalFixed, kEnabledOtherwise},
    /* row  8 */ {kTranslateVerticalMarkedRadio, kRectangularForm, kVerticalMarked, 0},
    /* row  9 */ {kTranslateVerticalField, kRectangularForm, kVerticalFixed, kHideOtherwise},
    /* row 10 */ {kTranslateVerticalUnit, kRectangularForm, kVerticalFixed, kHideOtherwise},
    /* row 11 */ {kTranslateVerticalSample, kRectangularForm, kVerticalMarked, kHideOtherwise},
    /* row 12 */ {kTranslateVerticalGroup, kRectangularForm, kVerticalFixed | kVerticalMarked, kHideOtherwise},
    /* row 13 */ {kTranslateAngleFixedRadio, kPolarForm, kAngleFixed, kEnabledOtherwise},
    /* row 14 */ {kTranslateAngleMarkedRadio, kPolarForm, kAngleMarked, 0},
    /* row 15 */ {kTranslateAngleField, kPolarForm, kAngleFixed, kHideOtherwise},
    /* row 16 */ {kTranslateAngleUnit, kPolarForm, kAngleFixed, kHideOtherwise},
    /* row 17 */ {kTranslateAngleSample, kPolarForm, kAngleMarked, kHideOtherwise},
    /* row 18 */ {kTranslateAtGroup, kPolarForm, kAngleFixed | kAngleMarked, kHideOtherwise},
    /* row 19 */ {kTranslateFromGroup, kMarkedForm, kAnyState, kHideOtherwise},
    /* row 20 */ {kTranslateToGroup, kMarkedForm, kAnyState, kHideOtherwise},
    /* row 21 */ {kTranslateTailSample, kMarkedForm, kAnyState, kHideOtherwise},
    /* row 22 */ {kTranslateHeadSample, kMarkedForm, kAnyState, kHideOtherwise},
};
static_assert(std::size(kControlRows) == 23);

// The three numbers: the check that marks each, its fixed value, its radios, field and sample.
struct NumberPair {
  // Both value members are indexes into the settings' values; the radios and the field are control
  // ids.
  int markedValue;
  int fixedValue;
  int fixedRadio;
  int markedRadio;
  int field;
  int fixedBit;
};
constexpr NumberPair kNumbers[] = {
    {kFirstDistanceMarked, kFirstDistance, kTranslateFirstFixedRadio, kTranslateFirstMarkedRadio, kTranslateFirstField,
     kFirstFixed},
    {kSecondDistanceMarked, kSecondDistance, kTranslateVerticalFixedRadio, kTranslateVerticalMarkedRadio,
     kTranslateVerticalField, kVerticalFixed},
    {kPolarAngleMarked, kPolarAngle, kTranslateAngleFixedRadio, kTranslateAngleMarkedRadio, kTranslateAngleField,
     kAngleFixed},
};

// A vector needs both its ends: each role must hold an object and be in state kMarkSet. Without a
// current sketch there is no vector.
bool VectorIsMarked() {
  if (CurrentSketch == nullptr) return false;
  for (int role : {kVectorStartRole, kVectorEndRole}) {
    const MarkSlot& slot = CurrentSketch->marks.roles[role];
    if (slot.object == nullptr || slot.state != kMarkSet) return false;
  }
  return true;
}

}  // namespace

TranslateDialog::TranslateDialog(TransformDialogSettings* settings, DialogApply<TransformDialogSettings> apply,
                                 bool pickThrough)
    : TransformDialog(settings, apply, pickThrough, "Translate") {
  // Each run becomes a button group of its own. Qt makes ungrouped radios of one parent exclude
  // each other, so without the groups choosing a marked distance would clear the chosen form.
  const struct {
    QButtonGroup* group;
    int ids[3];
    const char* texts[3];
  } runs[] = {
      {&forms_, {kTranslatePolarRadio, kTranslateRectangularRadio, kTranslateMarkedRadio}, {"&Polar", "&Rectangular", "M&arked"}},
      {&firstChoice_, {kTranslateFirstFixedRadio, kTranslateFirstMarkedRadio, 0}, {"&Fixed Distance", "&Marked Distance", nullptr}},
      {&verticalChoice_, {kTranslateVerticalFixedRadio, kTranslateVerticalMarkedRadio, 0}, {"F&ixed Distance", "Mar&ked Distance", nullptr}},
      {&angleChoice_, {kTranslateAngleFixedRadio, kTranslateAngleMarkedRadio, 0}, {"Fi&xed Angle", "Marked An&gle", nullptr}},
  };
  for (const auto& run : runs) {
    // An id of 0 ends a shorter run before its null text is reached.
    for (int i = 0; i < 3 && run.ids[i] != 0; ++i) run.group->addButton(AddRadio(run.texts[i], run.ids[i]), run.ids[i]);
  }
  for (int id : {kTranslateFirstField, kTranslateVerticalField, kTranslateAngleField}) (void)AddNumberField(id);
  for (int id : {kTranslateFirstUnit, kTranslateVerticalUnit, kTranslateAngleUnit, kTranslateFirstSample,
                 kTranslateVerticalSample, kTranslateAngleSample, kTranslateTailSample, kTranslateHeadSample}) {
    (void)AddLabel(QString(), id);
  }
  (void)AddLabel("Horizontal:", kTranslateHorizontalGroup);
  (void)AddLabel("By:", kTranslateByGroup);
  (void)AddLabel("Vertical:", kTranslateVerticalGroup);
  (void)AddLabel("At:", kTranslateAtGroup);
  (void)AddLabel("From:", kTranslateFromGroup);
  (void)AddLabel("To:", kTranslateToGroup);
  SetNoValidateControls({kTranslatePolarRadio, kTranslateRectangularRadio, kTranslateMarkedRadio,
                         kTranslateFirstMarkedRadio, kTranslateVerticalMarkedRadio});

  auto* layout = new QVBoxLayout(this);
  auto* formRow = new QHBoxLayout;
  for (int id : {kTranslatePolarRadio, kTranslateRectangularRadio, kTranslateMarkedRadio}) formRow->addWidget(Control(id));
  layout->addLayout(formRow);
  auto* grid = new QGridLayout;
  // A 0 ends a row of the grid. Horizontal and By share a row, as do Vertical and At, because one
  // belongs to the rectangular form and the other to the polar, so the two never show together.
  const int cells[][4] = {
      {kTranslateHorizontalGroup, kTranslateByGroup, 0, 0},
      {kTranslateFirstFixedRadio, kTranslateFirstField, kTranslateFirstUnit, 0},
      {kTranslateFirstMarkedRadio, kTranslateFirstSample, 0, 0},
      {kTranslateVerticalGroup, kTranslateAtGroup, 0, 0},
      {kTranslateVerticalFixedRadio, kTranslateVerticalField, kTranslateVerticalUnit, 0},
      {kTranslateVerticalMarkedRadio, kTranslateVerticalSample, 0, 0},
      {kTranslateAngleFixedRadio, kTranslateAngleField, kTranslateAngleUnit, 0},
      {kTranslateAngleMarkedRadio, kTranslateAngleSample, 0, 0},
      {kTranslateFromGroup, kTranslateTailSample, 0, 0},
      {kTranslateToGroup, kTranslateHeadSample, 0, 0},
  };
  int row = 0;
  for (const auto& cell : cells) {
    for (int column = 0; column < 4 && cell[column] != 0; ++column) grid->addWidget(Control(cell[column]), row, column);
    ++row;
  }
  layout->addLayout(grid);
  AddButtons(layout, "&Translate");
}

// The cast is unchecked: the id must be one that the constructor gave to AddRadio.
QRadioButton* TranslateDialog::Radio(int id) const { return static_cast<QRadioButton*>(Control(id)); }

// Sets all the table's controls anew, so nothing depends on what was shown before. Example: polar
// form 0 gives form bit 1; with the distance marked and the other numbers typed the state is 0x16.
// Row 4, the distance sample, matches and shows. Row 2, the field, does not match and hides. Row
// 0, the fixed radio, does not match either but stays visible and enabled by its flag. Row 7 is
// not polar and hides.
void TranslateDialog::ShowControls(int form, int state) {
  const int formBit = 1 << form;
  for (const ControlRow& row : kControlRows) {
    QWidget* control = Control(row.control);
    bool shown = false;
    bool enabled = false;
    if ((row.forms & formBit) != 0) {
      if ((row.states & state) != 0) {
        shown = enabled = true;
      } else if ((row.flags & kHideOtherwise) == 0) {
        shown = true;
        enabled = (row.flags & kEnabledOtherwise) != 0;
      }
    }
    control->setVisible(shown);
    control->setEnabled(enabled);
  }
  // The rows that hid take their room with them, and rows that showed get theirs: the dialog
  // keeps its width and takes the height its layout asks for.
  if (layout() != nullptr) {
    // Makes the layout take in the visibility just changed, so that the size hint read next is not
    // the former one.
    layout()->activate();
    const QSize wanted = sizeHint();
    resize(std::max(width(), wanted.width()), wanted.height());
  }
}

void TranslateDialog::RefreshFromRecord() {
  const DialogValue* values = Settings()->values;
  // Must be 0, 1 or 2, since it is added to a radio id here and used as a shift in ShowControls.
  const int form = static_cast<int>(values[kTranslateForm].value.integer);
  Radio(kTranslatePolarRadio + form)->setChecked(true);
  static_cast<QLabel*>(Control(kTranslateFirstUnit))->setText(UnitText(kLengthUnitNames, SketchLengthUnit()));
  static_cast<QLabel*>(Control(kTranslateVerticalUnit))->setText(UnitText(kLengthUnitNames, SketchLengthUnit()));
  static_cast<QLabel*>(Control(kTranslateAngleUnit))->setText(UnitText(kAngleUnitSigns, SketchAngleUnit()));
  // Gathers one bit per number: a marked distance 0x02, a typed vertical distance 0x10 and a typed
  // angle 0x04 give 0x16.
  int state = 0;
  for (const NumberPair& number : kNumbers) {
    const bool marked = values[number.markedValue].value.integer != 0;
    Radio(marked ? number.markedRadio : number.fixedRadio)->setChecked(true);
    state |= marked ? number.fixedBit << 1 : number.fixedBit;
    // The typed value is loaded even while the number is marked and its field hidden, so it is
    // there again when the person goes back to it.
    static_cast<SmartEdit*>(Control(number.field))->SetValue(values[number.fixedValue].value.real);
  }
  // Has to come before the samples: it sets the enabled state of the radios in the table and would
  // undo the disabling done below.
  ShowControls(form, state);
  // Each sample shows the marked object's text, or while nothing is marked what it stands for.
  const struct {
    int sample;
    int item;
    // 0 for the two ends of the vector, whose choice hangs on VectorIsMarked instead of on one
    // text.
    int radio;
    const char* unmarked;
  } samples[] = {
      {kTranslateHeadSample, kMarkedVectorHeadText, 0, "Head"},
      {kTranslateTailSample, kMarkedVectorTailText, 0, "Tail"},
      {kTranslateFirstSample, kMarkedDistanceText, kTranslateFirstMarkedRadio, "Marked Distance X"},
      {kTranslateVerticalSample, kMarkedSecondDistanceText, kTranslateVerticalMarkedRadio, "Marked Distance Y"},
      {kTranslateAngleSample, kMarkedAngleText, kTranslateAngleMarkedRadio, "Marked Angle"},
  };
  for (const auto& sample : samples) {
    auto* label = static_cast<QLabel*>(Control(sample.sample));
    const bool exists = ShowMarkedText(label, sample.item);
    if (!exists) label->setText(QString::fromLatin1(sample.unmarked));
    // This step can only disable. When the mark exists, the state ShowControls chose stands.
    if (sample.radio != 0 && !exists) Control(sample.radio)->setEnabled(false);
  }
  Control(kTranslateMarkedRadio)->setEnabled(VectorIsMarked());
}

// Returns false at the first number refused. The form and the numbers before it in kNumbers are in
// the record by then.
bool TranslateDialog::SaveToRecord() {
  DialogValue* values = Settings()->values;
  for (int form = 0; form < 3; ++form) {
    if (Radio(kTranslatePolarRadio + form)->isChecked()) values[kTranslateForm].value.integer = form;
  }
  for (const NumberPair& number : kNumbers) {
    auto* field = static_cast<SmartEdit*>(Control(number.field));
    const bool marked = Radio(number.markedRadio)->isChecked();
    // A hidden field keeps its stored number: in the rectangular form the angle is left alone, and
    // a number just switched from marked to fixed keeps its old value until the field shows again.
    // isHidden is the control's own setting, while isVisible would also be false as long as the
    // dialog itself is not on screen.
    if (!field->isHidden() && !marked) {
      double read = 0;
      if (!field->GetValue(&read, true)) return false;
      values[number.fixedValue].value.real = read;
    }
    // Written for hidden numbers too; their radios still hold what RefreshFromRecord set, so the
    // flag comes back unchanged.
    values[number.markedValue].value.integer = marked ? 1 : 0;
  }
  return true;
}
