// The two table-data dialogs: Add Table Data (one entry now, or a number of entries as the values
// change, at most one every so many seconds) and Remove Table Data (the last entry, or every
// entry).
#pragma once

#include <QRadioButton>
#include <QLineEdit>
#include <array>

#include "core/model/sketch/dialog_value.h"
#include "shell/dialogs/fgt_dialog.h"

inline constexpr int kAddOneEntryNow = 1266;
inline constexpr int kAddEntriesAsValuesChange = 1267;
inline constexpr int kAutomaticEntryCount = 1252;
inline constexpr int kAutomaticEntrySeconds = 1253;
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

// Add Table Data over the core's three values: the mode, the number of entries and the seconds
// between them; the two fields take input only while entries are to follow the values.
class AddTableDataDialog : public CFGTDialog {
 public:
  explicit AddTableDataDialog(DialogValue* values);

 protected:
  bool DoDataExchange(bool save) override;
  RememberedDialogPosition& RememberedPosition() override;

 private:
  void SelectMode(int id);

  DialogValue* values_;
  QLineEdit* count_ = nullptr;
  QLineEdit* seconds_ = nullptr;
};
