// The commands that open a dialog: each runs its dialog kind through the dialog service on the
// record the core keeps for it, and does nothing further when the dialog is cancelled or no
// dialog answers.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

ResultCode TransformCommand(std::uint32_t type);
ResultCode PropertiesCommand(std::uint32_t page);
ResultCode PreferencesCommand(std::uint32_t advanced);
ResultCode TextStyleCommand(std::uint32_t param);
ResultCode DocumentOptionsCommand(std::uint32_t param);
ResultCode ParametricColorCommand(std::uint32_t three);
// Add Table Data's record: three dialog values, the mode (0 adds a single entry at once, 1
// adds entries whenever the values change), how many entries and the seconds between them.
enum AddTableDataValue : std::int32_t { kAddTableMode, kAddTableCount, kAddTableSeconds, kAddTableDataValues };
inline constexpr std::int32_t kFewestAutomaticEntries = 2;
inline constexpr std::int32_t kMostAutomaticEntries = 25;
inline constexpr std::int32_t kDefaultAutomaticEntries = 10;
ResultCode AddTableDataCommand(std::uint32_t param);
ResultCode RemoveTableDataCommand(std::uint32_t param);
ResultCode ActionButtonCommand(std::uint32_t type);
// Several selected objects are relabelled in sequence; one gets its label shown and its
// Properties on the label page.
ResultCode LabelCommand(std::uint32_t param);
