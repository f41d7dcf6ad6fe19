// The Animate page of an Animate button's Properties: the button's targets in a list, and the
// motion settings of the one chosen there; which controls show follows the chosen target.

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <iterator>

#include "core/foundation/pointer_list.h"
#include "core/tools/buttons/animation_descriptions.h"
#include "core/tools/buttons/animation_page.h"
#include "core/tools/interaction/object_picking.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/popup_menu_button.h"
#include "shell/dialogs/properties_page_classes.h"
#include "shell/dialogs/properties_sheet.h"
#include "shell/dialogs/smart_edit.h"

namespace {

constexpr int kTargetTextSize = 101;
// Both popup buttons send their commands to one handler, which tells them apart by range: 1000 to
// 1003 for speed, 1010 to 1013 for direction. The two ranges must not overlap.
constexpr int kSpeedCommand = 1000;
constexpr int kDirectionCommand = 1010;
constexpr int kTargetList = 1293;
constexpr int kSpeedEdit = 1323;

// ControlVisibility: a control shows while the chosen target's mask has any bit of its row.
struct VisibilityRow {
  int controlId;
  std::uint32_t mask;
};
// One common bit is enough: a mask of 0x00020000 shows both direction controls, since their row
// 0x0C020000 contains it. Controls without a row, such as the edits 1313 and 1315, are not
// switched one by one but still disappear with a hidden group box around them.
constexpr VisibilityRow kVisibility[] = {
    {1330, 0x0C020000},  // direction button
    {1329, 0x0C020000},  // "Direction:"
    {1133, 0x00040000},  // once only
    {1324, 0x10000000},  // "Change Value" group
    {1312, 0x00C00000},  // "By:"
    {1314, 0x01C00000},  // "units per"
    {1327, 0x01C00000},  // "units each"
    {1326, 0x01000000},  // "To New Value Once Every"
    {1325, 0x01C00000},  // "sec"
    {1316, 0x10000000},  // "Domain:"
    {1318, 0x10000000},  // "to"
    {1320, 0x00010000},  // speed group
    {1321, 0x00010000},  // "Speed:"
    {1309, 0x21000000},  // "Randomly Within Domain"
    {1328, 0x02000000},  // free point note
    {1331, 0x40000000},  // unit point note
    {1332, 0x80000000},  // dependent point note
};

// The four items of string group 17 from first, leaving out empty ones.
QStringList DialogTexts(int first) {
  QStringList texts;
  // A menu command is the first command plus the place in this list, so the numbers match the
  // string items only as long as an empty text has no filled one after it.
  for (int item = first; item < first + 4; ++item) {
    const QString text = PropertiesDialogText(item);
    if (!text.isEmpty()) texts << text;
  }
  return texts;
}

// The sheet's values are the page's state, and the controls are a view of them. A choice of
// target, speed, direction or mode is written or saved into the values, applied, and then
// everything is shown again from them, including the list, the button captions and which controls
// are visible. The page also marks the chosen target in the sketch for as long as it exists.
class PropAnimationPage : public PropertiesPage {
 public:
  PropAnimationPage(DialogValue* values, CPropDlg* sheet) : PropertiesPage(kAnimationPage, values, sheet) {
    auto* layout = new QVBoxLayout(this);
    targets_ = new QListWidget(this);
    SetControlId(targets_, kTargetList);
    targets_->setMinimumWidth(360);
    targets_->setMaximumHeight(90);
    layout->addWidget(targets_);

    auto* motion = new QGridLayout;
    QLabel* directionCaption = Static("&Direction:", 1329);
    motion->addWidget(directionCaption, 0, 0);
    direction_ = new PopupMenuButton(QString(), 1330, this);
    direction_->SetChoiceHandler([this](int command) { OnPopupChoice(command); });
    directionCaption->setBuddy(direction_);
    motion->addWidget(direction_, 0, 1);
    motion->addWidget(Check("Once Only", 1133), 0, 2);
    layout->addLayout(motion);

    auto* speedGroup = new QGroupBox(this);
    SetControlId(speedGroup, 1320);
    auto* speedRow = new QHBoxLayout(speedGroup);
    auto* speedCaption = new QLabel("&Speed:", speedGroup);
    SetControlId(speedCaption, 1321);
    speedRow->addWidget(speedCaption);
    speed_ = new PopupMenuButton(QString(), 1322, speedGroup);
    speed_->SetChoiceHandler([this](int command) { OnPopupChoice(command); });
    speedCaption->setBuddy(speed_);
    // The speed texts are the same for every target, so they are set once; the direction texts
    // depend on the target and are set in UpdateControls.
    speed_->SetItems(DialogTexts(0), kSpeedCommand);
    speedRow->addWidget(speed_);
    auto* speedEdit = new SmartEdit(nullptr, false, speedGroup);
    speedEdit->SetSymbolFont(true);
    SetControlId(speedEdit, kSpeedEdit);
    speedRow->addWidget(speedEdit);
    layout->addWidget(speedGroup);

    auto* change = new QGroupBox("Change Value", this);
    SetControlId(change, 1324);
    auto* grid = new QGridLayout(change);
    auto* continuous = new QRadioButton("Continuously", change);
    SetControlId(continuous, 1310);
    auto* discrete = new QRadioButton("Discretely", change);
    SetControlId(discrete, 1311);
    grid->addWidget(continuous, 0, 0);
    grid->addWidget(discrete, 0, 1);
    grid->addWidget(Label(change, "By:", 1312), 1, 0);
    grid->addWidget(Edit(change, 1313), 1, 1);
    grid->addWidget(Label(change, "units per", 1314), 1, 2);
    grid->addWidget(Label(change, "units each", 1327), 1, 3);
    grid->addWidget(Label(change, "To New Value Once Every", 1326), 2, 0);
    grid->addWidget(Edit(change, 1315), 2, 1);
    grid->addWidget(Label(change, "sec", 1325), 2, 2);
    grid->addWidget(Label(change, "Domain:", 1316), 3, 0);
    grid->addWidget(Edit(change, 1317), 3, 1);
    grid->addWidget(Label(change, "to", 1318), 3, 2);
    grid->addWidget(Edit(change, 1319), 3, 3);
    grid->addWidget(Label(change, "Randomly Within Domain", 1309), 4, 0, 1, 4);
    layout->addWidget(change);
    layout->addWidget(Static("This independent point animates freely in the plane.", 1328));
    layout->addWidget(Static("This unit point animates along its axis.", 1331));
    layout->addWidget(Static("This dependent point animates its parents.", 1332));
    layout->addStretch();

    connect(targets_, &QListWidget::currentRowChanged, this, [this](int row) {
      // Clearing and refilling the list changes the current row too. Without this test each refill
      // would save and refill again, and a row of -1 means that nothing is selected.
      if (filling_ || row < 0) return;
      // Rows count from 0 and targets from 1, so the first row is target 1.
      Values()[kPageChosenTarget].value.integer = row + 1;
      OnChange();
    });
    // These use clicked, which setting a button from code does not emit, so loading the values
    // does not save them back.
    connect(qobject_cast<QCheckBox*>(FindDialogControl(this, 1133)), &QCheckBox::clicked, this, [this] { OnChange(); });
    connect(continuous, &QRadioButton::clicked, this, [this] { OnChange(); });
    connect(discrete, &QRadioButton::clicked, this, [this] { OnChange(); });
  }

  // Drops the mark on the chosen target, which would otherwise stay in the sketch after the page
  // is gone.
  ~PropAnimationPage() override { SetPickedObject(nullptr); }

  // The view is refreshed after a save as well as after a load, and even when the exchange reports
  // failure.
  bool ExchangeValues(bool save) override {
    const bool ok = PropertiesPage::ExchangeValues(save);
    UpdateControls();
    return ok;
  }

  // Turns a command into a choice from 0 to 3, so 1002 is speed choice 2 and 1011 is direction 1.
  // Commands outside both ranges are ignored.
  void OnPopupChoice(int command) {
    if (command >= kSpeedCommand && command < kSpeedCommand + 4) {
      Values()[kPageSpeedChoice].value.integer = command - kSpeedCommand;
      OnChange();
      // The last speed item leads on to typing a value: the edit gets the focus with its text
      // selected, so that typing replaces it. This comes after OnChange, which refreshes the page.
      if (command == kSpeedCommand + 3) {
        if (auto* edit = qobject_cast<QLineEdit*>(FindDialogControl(this, kSpeedEdit))) {
          edit->setFocus();
          edit->selectAll();
        }
      }
    } else if (command >= kDirectionCommand && command < kDirectionCommand + 4) {
      Values()[kPageDirection].value.integer = command - kDirectionCommand;
      OnChange();
    }
  }

 private:
  QLabel* Label(QWidget* parent, const QString& text, int id) {
    auto* label = new QLabel(text, parent);
    SetControlId(label, id);
    return label;
  }

  SmartEdit* Edit(QWidget* parent, int id) {
    auto* edit = new SmartEdit(nullptr, false, parent);
    edit->SetSymbolFont(true);
    SetControlId(edit, id);
    return edit;
  }

  // Every change saves the sheet; the core moves the chosen target's settings in or out and the
  // sheet loads the page again when the controls that apply changed.
  void OnChange() {
    // Saving comes first because UpdateControls reads the values, and applying may have changed
    // them for a newly chosen target.
    SaveAndApply();
    UpdateControls();
  }

  // Rebuilds the whole list from the values each time, so a changed target description shows at
  // once. With no button to describe, the list stays empty.
  void ShowSelectedObject() {
    filling_ = true;
    targets_->clear();
    const auto targets = static_cast<PointerList>(Values()[kPageTargets].value.integer);
    ObjectRecord* button = Shown();
    // Targets are numbered from 1 here, so the last one equals the length of the list.
    for (std::int32_t n = 1; button != nullptr && static_cast<std::uint32_t>(n) <= PointerListLength(targets); ++n) {
      char text[kTargetTextSize];
      DescribeAnimationTarget(button, n, text, sizeof text);
      targets_->addItem(CoreText(text));
    }
    const int chosen = static_cast<int>(Values()[kPageChosenTarget].value.integer);
    // A chosen target of 0 gives row -1, which selects nothing.
    targets_->setCurrentRow(chosen - 1);
    filling_ = false;
    // The chosen target stands out in the sketch.
    const bool listed = chosen >= 1 && static_cast<std::uint32_t>(chosen) <= PointerListLength(targets);
    // The pointer list counts from 0, so target 3 is entry 2. A number outside the list removes
    // the mark instead of reading past the end.
    SetPickedObject(listed ? static_cast<ObjectRecord*>(PointerListAt(targets, static_cast<std::uint32_t>(chosen - 1)))
                           : nullptr);
  }

  void UpdateControls() {
    ShowSelectedObject();
    const DialogValue* values = Values();
    // With no flags set the value does not apply to this target, and the caption is left as it
    // was.
    if (values[kPageSpeedChoice].flags != 0) {
      speed_->setText(PropertiesDialogText(static_cast<int>(values[kPageSpeedChoice].value.integer)));
    }
    const auto mask = static_cast<std::uint32_t>(values[kPageMask].value.integer);
    if (values[kPageDirection].flags != 0) {
      // The mask picks one of three sets of four direction texts, and 0x00020000 wins if
      // 0x04000000 is set too. With only the latter, first is 12, so direction 2 is shown as item
      // 14 and chosen by command 1012.
      const int first = (mask & 0x00020000) != 0 ? 8 : (mask & 0x04000000) != 0 ? 12 : 16;
      direction_->SetItems(DialogTexts(first), kDirectionCommand);
      direction_->setText(PropertiesDialogText(first + static_cast<int>(values[kPageDirection].value.integer)));
    }
    for (const VisibilityRow& row : kVisibility) {
      QWidget* control = FindDialogControl(this, row.controlId);
      if (control == nullptr) continue;
      bool shown = (mask & row.mask) != 0;
      // The unit words also follow how the value changes.
      const bool discreteShown = (values[kPageDiscrete].flags & kDialogValueShown) != 0;
      // Value 0 shows "units per" and value 1 "units each", so the two are never shown together;
      // both are hidden when the choice itself is not shown.
      if (row.controlId == 1314) shown = shown && discreteShown && values[kPageDiscrete].value.integer == 0;
      if (row.controlId == 1327) shown = shown && discreteShown && values[kPageDiscrete].value.integer == 1;
      control->setVisible(shown);
    }
  }

  QListWidget* targets_;
  PopupMenuButton* direction_;
  PopupMenuButton* speed_;
  // True while the list is being refilled, so that row changes made by the code are not taken for
  // the user's choice.
  bool filling_ = false;
};

}  // namespace

FGTPropPage* NewAnimationPage(DialogValue* values, CPropDlg* sheet) { return new PropAnimationPage(values, sheet); }
