// The two table-data dialogs: Add Table Data (one entry now, or entries as the values change) and
// Remove Table Data (the last entry, or every entry). Each edits the one choice the core keeps.
#pragma once

#include <QRadioButton>
#include <array>

#include "shell/dialogs/fgt_dialog.h"

inline constexpr int kAddOneEntryNow = 1266;
inline constexpr int kAddEntriesAsValuesChange = 1267;
inline constexpr int kRemoveLastEntry = 1366;
inline constexpr int kRemoveAllEntries = 1367;

// A choice between two radio buttons, stored as 0 or 1 in the core's record.
class TableChoiceDialog : public CFGTDialog {
 public:
  TableChoiceDialog(std::int32_t* choice, const QString& title, int firstId, const QString& first,
                    const QString& second);

 protected:
  bool DoDataExchange(bool save) override;
  RememberedDialogPosition& RememberedPosition() override;

 private:
  std::int32_t* choice_;
  std::array<QRadioButton*, 2> buttons_{};
  RememberedDialogPosition* position_;
};
