// One typed value of a dialog record. The core fills an array of these, the shell moves them
// to and from its controls, and the core reads them back.
#pragma once

#include <cstdint>

enum DialogValueKind : std::int32_t {
  kDialogRadioRun = 0,  // limit = buttons less one
  kDialogCheck = 1,
  kDialogListSelection = 2,
  kDialogTextStyle = 3,
  kDialogTextBuffer = 4,  // limit = buffer size
  kDialogInteger = 5,
  kDialogReal = 6,
  kDialogColour = 7,
  kDialogColourMenuList = 8,
  kDialogInternal = 9,
  kDialogDropDown = 10,  // limit = last index
  kDialogInternalList = 11,
  kDialogAllocatedText = 13,
};

inline constexpr std::int32_t kDialogValueEnabled = 1;
inline constexpr std::int32_t kDialogValueShown = 2;

struct DialogValue {
  std::int32_t kind;
  std::int32_t flags;
  union {
    double real;
    std::int64_t integer;
    void* pointer;
  } value;
  std::int32_t limit;
  std::int32_t minimum;
};
