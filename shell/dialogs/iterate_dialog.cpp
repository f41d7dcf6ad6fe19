/*
 * Keeps no state of its own beyond the widgets: everything the person chooses lives in the record
 * shared with the core. Keys and menu picks become action numbers, RunAction passes them to
 * IterateDialogAction, and UpdateAndApply follows. DoDataExchange therefore works in one
 * direction, from the record to the widgets. Both menus are built afresh from the record's values
 * each time they open, so their checks and grayed items match that moment. From the end of its
 * constructor to its destructor the dialog is registered to hear of picks in the sketch.
 */
#include "shell/dialogs/iterate_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/model/sketch/dialog_value.h"
#include "core/strings/indexed_strings.h"
#include "core/tools/commands/iterate_command.h"
#include "core/tools/commands/open_dialog_refresh.h"
#include "shell/dialogs/dialog_values.h"

namespace {

// Kept outside the dialog so that the position outlasts each instance; RememberedPosition hands
// out a reference to it.
RememberedDialogPosition IteratePosition;

bool Enabled(const DialogValue& value) { return (value.flags & kDialogValueEnabled) != 0; }

// The popup menus' texts are items of the miscellaneous string group.
constexpr std::int32_t kMenuTextGroup = 3;
// Item numbers within the group, in the order the menus show them: 32 to 41 belong to the
// structure menu, 42 to 47 to the display menu.
constexpr int kMappingsHeading = 32;
constexpr int kAddMapText = 33;
constexpr int kRemoveMapText = 34;
constexpr int kCreateHeading = 35;
constexpr int kAllImagesText = 36;
constexpr int kNonPointImagesText = 37;
constexpr int kTabulateText = 38;
constexpr int kMovePointsHeading = 39;
constexpr int kSameLocationsText = 40;
constexpr int kRandomLocationsText = 41;
constexpr int kIterationsHeading = 42;
constexpr int kIncreaseDepthText = 43;
constexpr int kDecreaseDepthText = 44;
constexpr int kDisplayAsHeading = 45;
constexpr int kFullOrbitText = 46;
constexpr int kFinalOnlyText = 47;

// One menu item: a grayed heading (action -1), a separator (action -2), or an action that is
// enabled and checked as the record says.
struct MenuItem {
  int text;  // item of the miscellaneous string group; unread for a separator
  int action;
  bool enabled;
  bool checkable;
  bool checked;
};

// The caller owns the menu, and the menu owns its actions, so an action picked from it must be
// read while the menu is still held.
std::unique_ptr<QMenu> BuildMenu(const MenuItem* items, int count) {
  auto menu = std::make_unique<QMenu>();
  for (int i = 0; i < count; ++i) {
    const MenuItem& item = items[i];
    if (item.action == -2) {
      menu->addSeparator();
      continue;
    }
    char text[256];
    GetIndexedString256(kMenuTextGroup, item.text, text);
    QAction* action = menu->addAction(CoreText(text));
    // A heading's action of -1 fails the first test, so it stays gray whatever its enabled field
    // says.
    action->setEnabled(item.action >= 0 && item.enabled);
    if (item.checkable) {
      action->setCheckable(true);
      action->setChecked(item.checked);
    }
    // An action is stored with the base of 1000 added, so action 0 becomes 1000. A heading keeps
    // -1, which lies outside the range OnPopupChoice accepts.
    action->setData(item.action >= 0 ? kIterateActionCommandBase + item.action : -1);
  }
  return menu;
}

}

IterateDialog::IterateDialog(IterateDialogRecord* record, DialogApply<IterateDialogRecord> apply)
    : CFGTDialog(BindDialogApply(record, apply), true), record_(record) {
  setWindowTitle("Iterate");
  table_ = new IterateMappingTable(record, this);
  SetControlId(table_, kIterateMappingTable);
  prompt_ = new QLabel(this);
  prompt_->setWordWrap(true);
  prompt_->setFrameShape(QFrame::Panel);
  SetControlId(prompt_, kIteratePromptText);
  structure_ = new PopupMenuButton("&Structure", kIterateStructureButton, this);
  structure_->SetChoiceHandler([this](int command) { OnPopupChoice(command); });
  display_ = new PopupMenuButton("&Display", kIterateDisplayButton, this);
  display_->SetChoiceHandler([this](int command) { OnPopupChoice(command); });
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* iterate = buttons->addButton("&Iterate", QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  QPushButton* help = buttons->addButton("&Help", QDialogButtonBox::HelpRole);
  // QDialog presses the default button on Return even when no button has the focus, and here none
  // can take it.
  iterate->setDefault(true);
  SetControlId(iterate, kOkButtonId);
  SetControlId(cancel, kCancelButtonId);
  SetControlId(help, kHelpButtonId);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Keys go to the table's actions, never to a button.
  for (QPushButton* button : {iterate, cancel, help, static_cast<QPushButton*>(structure_),
                              static_cast<QPushButton*>(display_)}) {
    button->setFocusPolicy(Qt::NoFocus);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addWidget(prompt_);
  auto* row = new QHBoxLayout;
  row->addWidget(structure_);
  row->addWidget(display_);
  row->addStretch();
  row->addWidget(buttons);
  layout->addLayout(row);
  // This comes last because a pick from now on may refresh the dialog, which uses the table, the
  // prompt and the layout.
  SetOpenDialogRefresh(this);
}

// Withdraws the registration so that a later pick is not sent to a destroyed dialog.
IterateDialog::~IterateDialog() { SetOpenDialogRefresh(nullptr); }

RememberedDialogPosition& IterateDialog::RememberedPosition() { return IteratePosition; }

bool IterateDialog::DoDataExchange(bool save) {
  if (save) return true;  // the menus, keys and clicks set the record themselves
  const DialogValue* values = record_->values;
  // This value carries its text as a pointer to characters, where the menus' values carry
  // integers.
  prompt_->setText(CoreText(static_cast<const char*>(values[kIteratePromptValue].value.pointer)));
  if (QWidget* iterate = Control(kOkButtonId)) iterate->setEnabled(Enabled(values[kIterateButtonValue]));
  // updateGeometry makes the layout forget the table's old size, so the size hint read below
  // already counts new rows and columns; update only asks for a repaint.
  table_->updateGeometry();
  table_->update();
  // The dialog grows to fit a wider or taller table, and never shrinks by itself.
  const QSize wanted = layout() != nullptr ? layout()->sizeHint() : size();
  // expandedTo takes the larger figure in each direction: a dialog of 400 by 300 that wants 350 by
  // 320 becomes 400 by 320.
  if (wanted.width() > width() || wanted.height() > height()) resize(size().expandedTo(wanted));
  return true;
}

// One record value drives each pair of alternatives, so just one item of a pair is checked. For
// Create, 1 checks the non-point images and any other integer checks all images; for Move, 0
// checks the same locations and any other integer the random ones.
std::unique_ptr<QMenu> IterateDialog::StructureMenu() const {
  const DialogValue* v = record_->values;
  const bool create = Enabled(v[kIterateCreateValue]);
  const bool move = Enabled(v[kIterateMoveValue]);
  const MenuItem items[] = {
      {kMappingsHeading, -1, false, false, false},
      {kAddMapText, kIterateAddMap, Enabled(v[kIterateAddMapValue]), false, false},
      {kRemoveMapText, kIterateRemoveMap, Enabled(v[kIterateRemoveMapValue]), false, false},
      {0, -2, false, false, false},
      {kCreateHeading, -1, false, false, false},
      {kAllImagesText, kIterateAllImages, create, true, v[kIterateCreateValue].value.integer != 1},
      {kNonPointImagesText, kIterateNonPointImages, create, true, v[kIterateCreateValue].value.integer == 1},
      {0, -2, false, false, false},
      {kTabulateText, kIterateTabulate, Enabled(v[kIterateTabulateValue]), true,
       v[kIterateTabulateValue].value.integer == 1},
      {0, -2, false, false, false},
      {kMovePointsHeading, -1, false, false, false},
      {kSameLocationsText, kIterateSameLocations, move, true, v[kIterateMoveValue].value.integer == 0},
      {kRandomLocationsText, kIterateRandomLocations, move, true, v[kIterateMoveValue].value.integer != 0},
  };
  return BuildMenu(items, static_cast<int>(std::size(items)));
}

std::unique_ptr<QMenu> IterateDialog::DisplayMenu() const {
  const DialogValue* v = record_->values;
  // The depth moves between minimum and limit, both included, and each item grays at its own end.
  // With a minimum of 1 and a limit of 5, a depth of 5 grays the increase and leaves the decrease
  // enabled.
  const DialogValue& depth = v[kIterateDepthValue];
  const bool display = Enabled(v[kIterateDisplayValue]);
  const MenuItem items[] = {
      {kIterationsHeading, -1, false, false, false},
      {kIncreaseDepthText, kIterateIncreaseDepth, Enabled(depth) && depth.value.integer < depth.limit, false, false},
      {kDecreaseDepthText, kIterateDecreaseDepth, Enabled(depth) && depth.value.integer > depth.minimum, false,
       false},
      {0, -2, false, false, false},
      {kDisplayAsHeading, -1, false, false, false},
      {kFullOrbitText, kIterateFullOrbit, display, true, v[kIterateDisplayValue].value.integer != 1},
      {kFinalOnlyText, kIterateFinalOnly, display, true, v[kIterateDisplayValue].value.integer == 1},
  };
  return BuildMenu(items, static_cast<int>(std::size(items)));
}

// Menu picks and keys meet here. The action must change the record before UpdateAndApply, or the
// old state would be applied.
void IterateDialog::RunAction(int action) {
  IterateDialogAction(record_, action);
  (void)UpdateAndApply(true);  // nothing to refuse: the record is set already
}

// A button's command is its control id plus kPopupButtonCommandBase; other commands are ignored.
// The menu is held in a local until the function ends, which keeps the chosen action valid while
// its data is read.
void IterateDialog::OnPopupChoice(int command) {
  std::unique_ptr<QMenu> menu;
  QWidget* button = nullptr;
  if (command == kPopupButtonCommandBase + kIterateStructureButton) {
    menu = StructureMenu();
    button = structure_;
  } else if (command == kPopupButtonCommandBase + kIterateDisplayButton) {
    menu = DisplayMenu();
    button = display_;
  } else {
    return;
  }
  // Blocks until a pick or a dismissal, and answers null for the latter. The menu opens at the
  // button's top left corner, so it covers the button.
  QAction* chosen = menu->exec(button->mapToGlobal(QPoint(0, 0)));
  if (chosen == nullptr) return;
  const int picked = chosen->data().toInt();
  if (picked >= kIterateActionCommandBase && picked <= kIterateActionCommandBase + kIterateClearCell) {
    RunAction(picked - kIterateActionCommandBase);
  }
}

// An action still at -1 after the switch means the key is not ours; it goes to the base class, so
// the dialog's ordinary keys keep working.
void IterateDialog::keyPressEvent(QKeyEvent* event) {
  int action = -1;
  switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete: action = kIterateClearCell; break;
    case Qt::Key_Left: action = kIterateRowUp; break;
    case Qt::Key_Right: action = kIterateRowDown; break;
    case Qt::Key_Up: action = kIteratePreviousColumn; break;
    case Qt::Key_Down: action = kIterateNextColumn; break;
    case Qt::Key_Plus: action = kIterateIncreaseDepth; break;
    case Qt::Key_Minus: action = kIterateDecreaseDepth; break;
    case Qt::Key_A:
      // Without Ctrl the letter goes on to the base class. Other modifiers are not looked at, so
      // Ctrl+Shift+A adds a map too.
      if ((event->modifiers() & Qt::ControlModifier) != 0) action = kIterateAddMap;
      break;
    default: break;
  }
  if (action < 0) {
    CFGTDialog::keyPressEvent(event);
    return;
  }
  RunAction(action);
  event->accept();
}
