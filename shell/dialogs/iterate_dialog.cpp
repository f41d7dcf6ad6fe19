#include "shell/dialogs/iterate_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/model/sketch/dialog_value.h"
#include "core/tools/commands/iterate_command.h"
#include "core/tools/commands/open_dialog_refresh.h"
#include "shell/dialogs/dialog_values.h"

namespace {

RememberedDialogPosition IteratePosition;

bool Enabled(const DialogValue& value) { return (value.flags & kDialogValueEnabled) != 0; }

// One menu item: a grayed heading (action -1), a separator (action -2), or an action that is
// enabled and checked as the record says.
struct MenuItem {
  const char* text;
  int action;
  bool enabled;
  bool checkable;
  bool checked;
};

std::unique_ptr<QMenu> BuildMenu(const MenuItem* items, int count) {
  auto menu = std::make_unique<QMenu>();
  for (int i = 0; i < count; ++i) {
    const MenuItem& item = items[i];
    if (item.action == -2) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(item.text);
    action->setEnabled(item.action >= 0 && item.enabled);
    if (item.checkable) {
      action->setCheckable(true);
      action->setChecked(item.checked);
    }
    action->setData(item.action >= 0 ? kIterateActionCommandBase + item.action : -1);
  }
  return menu;
}

}  // namespace

IterateDialog::IterateDialog(IterateDialogRecord* record, DialogApplyCallback apply)
    : CFGTDialog(record, apply, true), record_(record) {
  setWindowTitle("Iterate");
  table_ = new IterateMappingTable(record, this);
  SetControlId(table_, kIterateMappingTable);
  prompt_ = new QLabel(this);
  prompt_->setWordWrap(true);
  prompt_->setFrameShape(QFrame::Panel);
  SetControlId(prompt_, kIteratePromptText);
  structure_ = new PopupMenuButton("&Structure", kIterateStructureButton, this);
  display_ = new PopupMenuButton("&Display", kIterateDisplayButton, this);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* iterate = buttons->addButton("&Iterate", QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  QPushButton* help = buttons->addButton("&Help", QDialogButtonBox::HelpRole);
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
  // A pick in the sketch fills a cell and moves the current one on.
  SetOpenDialogRefresh([](void* dialog) { (void)static_cast<IterateDialog*>(dialog)->UpdateAndApply(false); }, this);
}

IterateDialog::~IterateDialog() { SetOpenDialogRefresh(nullptr, nullptr); }

RememberedDialogPosition& IterateDialog::RememberedPosition() { return IteratePosition; }

bool IterateDialog::DoDataExchange(bool save) {
  if (save) return true;  // the menus, keys and clicks set the record themselves
  const DialogValue* values = record_->values;
  prompt_->setText(CoreText(static_cast<const char*>(values[kIteratePromptValue].value.pointer)));
  if (QWidget* iterate = Control(kOkButtonId)) iterate->setEnabled(Enabled(values[kIterateButtonValue]));
  table_->updateGeometry();
  table_->update();
  // The dialog grows to fit a wider or taller table, and never shrinks by itself.
  const QSize wanted = layout() != nullptr ? layout()->sizeHint() : size();
  if (wanted.width() > width() || wanted.height() > height()) resize(size().expandedTo(wanted));
  return true;
}

std::unique_ptr<QMenu> IterateDialog::StructureMenu() const {
  const DialogValue* v = record_->values;
  const bool create = Enabled(v[kIterateCreateValue]);
  const bool move = Enabled(v[kIterateMoveValue]);
  const MenuItem items[] = {
      {"-- Mappings --", -1, false, false, false},
      {"&Add New Map\tCtrl+A", kIterateAddMap, Enabled(v[kIterateAddMapValue]), false, false},
      {"Remove This &Map", kIterateRemoveMap, Enabled(v[kIterateRemoveMapValue]), false, false},
      {nullptr, -2, false, false, false},
      {"-- Create --", -1, false, false, false},
      {"All &Object Images", kIterateAllImages, create, true, v[kIterateCreateValue].value.integer != 1},
      {"&Non-Point Images Only", kIterateNonPointImages, create, true, v[kIterateCreateValue].value.integer == 1},
      {nullptr, -2, false, false, false},
      {"&Tabulate Iterated Values", kIterateTabulate, Enabled(v[kIterateTabulateValue]), true,
       v[kIterateTabulateValue].value.integer == 1},
      {nullptr, -2, false, false, false},
      {"-- Move Points On Objects --", -1, false, false, false},
      {"To &Same Relative Location", kIterateSameLocations, move, true, v[kIterateMoveValue].value.integer == 0},
      {"To New &Random Locations", kIterateRandomLocations, move, true, v[kIterateMoveValue].value.integer != 0},
  };
  return BuildMenu(items, static_cast<int>(std::size(items)));
}

std::unique_ptr<QMenu> IterateDialog::DisplayMenu() const {
  const DialogValue* v = record_->values;
  const DialogValue& depth = v[kIterateDepthValue];
  const bool display = Enabled(v[kIterateDisplayValue]);
  const MenuItem items[] = {
      {"-- Iterations --", -1, false, false, false},
      {"&Increase Iterations\t+", kIterateIncreaseDepth, Enabled(depth) && depth.value.integer < depth.limit, false, false},
      {"&Decrease Iterations\t-", kIterateDecreaseDepth, Enabled(depth) && depth.value.integer > depth.minimum, false,
       false},
      {nullptr, -2, false, false, false},
      {"-- Display As --", -1, false, false, false},
      {"F&ull Orbit (All Iterations)", kIterateFullOrbit, display, true, v[kIterateDisplayValue].value.integer != 1},
      {"Fi&nal Iteration Only", kIterateFinalOnly, display, true, v[kIterateDisplayValue].value.integer == 1},
  };
  return BuildMenu(items, static_cast<int>(std::size(items)));
}

void IterateDialog::RunAction(int action) {
  IterateDialogAction(record_, action);
  (void)UpdateAndApply(true);  // nothing to refuse: the record is set already
}

void IterateDialog::OnCommand(int command) {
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
  QAction* chosen = menu->exec(button->mapToGlobal(QPoint(0, 0)));
  if (chosen == nullptr) return;
  const int picked = chosen->data().toInt();
  if (picked >= kIterateActionCommandBase && picked <= kIterateActionCommandBase + kIterateClearCell) {
    RunAction(picked - kIterateActionCommandBase);
  }
}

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
