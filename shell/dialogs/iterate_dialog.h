// Dialog of the Iterate command: a grid of pre-images and their images, filled from clicks in the
// sketch (which stays clickable while it is up) and on grid cells, a prompt line, and two menu
// buttons; each change is handed to the core straight away so that the preview follows.
#pragma once

#include <QLabel>
#include <QMenu>
#include <memory>

#include "core/tools/commands/open_dialog_refresh.h"
#include "shell/dialogs/fgt_dialog.h"
#include "shell/dialogs/iterate_mapping_table.h"
#include "shell/dialogs/popup_menu_button.h"

struct IterateDialogRecord;

inline constexpr int kIteratePromptText = 1298;
inline constexpr int kIterateStructureButton = 1299;
inline constexpr int kIterateDisplayButton = 1300;
inline constexpr int kIterateMappingTable = 1302;
inline constexpr int kIterateActionCommandBase = 1000;

class IterateDialog : public CFGTDialog, public PickingDialog {
 public:
  IterateDialog(IterateDialogRecord* record, DialogApply<IterateDialogRecord> apply);
  ~IterateDialog() override;

  // The two menus as they stand now; each action's data is its command (1000 + action).
  std::unique_ptr<QMenu> StructureMenu() const;
  std::unique_ptr<QMenu> DisplayMenu() const;
  // A command of the menus: the action, then applied.
  void RunAction(int action);
  // A popup button's command.
  void OnPopupChoice(int command);
  IterateDialogRecord* Record() const { return record_; }
  // A pick in the sketch fills a cell and moves the current one on.
  void RefreshAfterPick() override { (void)UpdateAndApply(false); }

 protected:
  bool DoDataExchange(bool save) override;
  RememberedDialogPosition& RememberedPosition() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  IterateDialogRecord* record_;
  IterateMappingTable* table_;
  QLabel* prompt_;
  PopupMenuButton* structure_;
  PopupMenuButton* display_;
};
