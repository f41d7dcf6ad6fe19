// The Parameter dialog of New Parameter and Edit Parameter Value: the value in a number field,
// the name, and, while the parameter is new, whether it is a plain number, an angle or a length
// in the sketch's units.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <array>

#include "shell/dialogs/fgt_dialog.h"
#include "shell/dialogs/smart_edit.h"

struct ParameterDialogRecord;

inline constexpr int kParameterValueField = 1252;
inline constexpr int kParameterNameField = 1255;
inline constexpr int kParameterNoUnit = 1266;
inline constexpr int kParameterAngleUnit = 1267;
inline constexpr int kParameterLengthUnit = 1268;
inline constexpr int kParameterUnitGroup = 1305;
inline constexpr int kParameterUnitLabel = 1306;

class ParameterDialog : public CFGTDialog {
 public:
  explicit ParameterDialog(ParameterDialogRecord* record);

 protected:
  bool DoDataExchange(bool save) override;
  RememberedDialogPosition& RememberedPosition() override;

 private:
  void ShowUnitLabel();

  ParameterDialogRecord* record_;
  SmartEdit* value_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLabel* unitLabel_ = nullptr;
  std::array<QRadioButton*, 3> units_{};
};
