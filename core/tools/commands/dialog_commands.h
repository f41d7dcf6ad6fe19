// The commands that open a dialog: each runs its dialog kind through the dialog service on the
// record the core keeps for it, and does nothing further when the dialog is cancelled or no
// dialog answers.
#pragma once

#include <cstdint>

int TransformCommand(std::uint32_t type);
int PropertiesCommand(std::uint32_t page);
int PreferencesCommand(std::uint32_t advanced);
int TextStyleCommand(std::uint32_t param);
int DocumentOptionsCommand(std::uint32_t param);
int ParametricColorCommand(std::uint32_t three);
// Add Table Data's record: three dialog values, the mode (0 adds a single entry at once, 1
// adds entries whenever the values change), how many entries and the seconds between them.
enum AddTableDataValue : std::int32_t { kAddTableMode, kAddTableCount, kAddTableSeconds, kAddTableDataValues };
inline constexpr std::int32_t kFewestAutomaticEntries = 2;
inline constexpr std::int32_t kMostAutomaticEntries = 25;
inline constexpr std::int32_t kDefaultAutomaticEntries = 10;
int AddTableDataCommand(std::uint32_t param);
int RemoveTableDataCommand(std::uint32_t param);
int ActionButtonCommand(std::uint32_t type);
// Several selected objects are relabelled in sequence; one gets its label shown and its
// Properties on the label page.
int LabelCommand(std::uint32_t param);
