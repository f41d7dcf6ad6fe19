// The core side of the New Parameter and Edit Parameter Value dialog: the record the dialog edits
// (name, value, unit kind) filled from a parameter or from defaults, and what OK does with it.
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"

struct ObjectRecord;

inline constexpr std::int32_t kParameterNameSize = 256;
// Unit kinds of the dialog.
inline constexpr std::int32_t kUnitKindScalar = 0;
inline constexpr std::int32_t kUnitKindAngle = 1;
inline constexpr std::int32_t kUnitKindDistance = 2;
// Help topics.
inline constexpr std::int32_t kEditParameterHelp = 36;
inline constexpr std::int32_t kNewParameterHelp = 37;

struct ParameterDialogRecord {
  char title[64];
  char name[kParameterNameSize];
  double value;  // in display units
  std::int32_t unitKind;
  std::int32_t unitKindState;  // 3 while creating (the kind can be chosen), 0 while editing
};

// With a parameter: edits its value (one undoable step when it changed); the name typed is the
// dialog's to report in name. Without: creating, the definition gets the value's tokens and name
// the name typed. name holds kParameterNameSize bytes (the default name when creating). Answers 1
// for OK, 0 for Cancel or when the value cannot be written.
std::int32_t RunParameterDialog(ObjectRecord* parameter, ExpressionDefinition* definition, char* name,
                                std::int32_t tokenCapacity);
