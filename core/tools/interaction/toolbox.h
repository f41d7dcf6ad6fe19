// The toolbox model: the core validates and keeps the layout the shell's toolbox shows (a flat
// array of records: a header, the top-level group, its tools and groups, each group's tools
// after it), answers which entries exist and which is current, and switches the current tool.
// Entries are addressed by (group, entry), 1-based over usable records; group 0 is the top level.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/foundation/result_code.h"

// Record kinds.
inline constexpr std::int16_t kToolboxHeader = 0;
inline constexpr std::int16_t kToolboxTool = 1;
inline constexpr std::int16_t kToolboxGroup = 2;
inline constexpr std::int16_t kToolboxCustomTool = 3;

// header: a default record index, b current group, c current entry. group: a entry count, b
// usable entries, c current choice (1-based). tool: a ToolId, b the ToolId when usable, else 0.
// custom tool: a custom tool index, b 1 when usable.
struct ToolboxRecord {
  std::int16_t kind;
  std::uint16_t a;
  std::uint16_t b;
  std::uint16_t c;
};

inline constexpr std::uint16_t kNoToolboxEntry = 0xFFFF;
inline constexpr ResultCode kResultBadToolboxLayout = 35;
inline constexpr ResultCode kResultEmptyToolbox = 300;
inline constexpr ResultCode kResultToolboxEntriesUnusable = 301;
inline constexpr std::size_t kDefaultToolboxRecords = 14;

// Accepts a custom tool index for the toolbox; null accepts none.
using CustomToolContext = bool (*)(std::uint16_t index);

bool IsToolboxToolId(std::int32_t id);
std::size_t DefaultToolboxLayoutSize();
ToolboxRecord* CopyDefaultToolboxLayout();
// Installs the layout; 35 and 300 keep the previous one (previous set to null), else previous
// receives the layout that was installed, for the caller to free. Null uninstalls.
[[nodiscard]] ResultCode SetToolboxLayout(ToolboxRecord* layout, ToolboxRecord** previous, CustomToolContext context);
[[nodiscard]] ResultCode ValidateToolboxGroup(ToolboxRecord* group, ToolboxRecord** end, bool* unusable,
                                              CustomToolContext context);
std::int32_t ToolboxGroupEntryCount(std::int32_t group);
ToolboxRecord* FindToolboxRecord(std::int32_t group, std::int32_t entry, ToolboxRecord** groupRecord);
bool GetToolboxEntry(std::int32_t group, std::int32_t entry, std::int32_t* toolId, bool* isCurrent, bool* hasChoices,
                     std::int32_t* customIndex);
void SelectDefaultTool();
bool SelectToolboxEntry(std::int32_t group, std::int32_t entry, bool fallback);
bool ChooseToolboxEntry(std::int32_t group, std::int32_t entry);
void GetCurrentToolboxEntry(std::int32_t* group, std::int32_t* entry);
bool FindToolboxEntryOfTool(std::int32_t toolId, std::int32_t* group, std::int32_t* entry);

// Switches the current tool: a tool in use and text editing end; construction tools start at
// once. False when the tool could not be started (the default tool is then selected).
bool SetToolMode(std::int32_t toolId);
// Starts the current construction tool in the tool engine; false, the default tool selected,
// when it cannot start.
bool PrepareCurrentTool();
// The custom tool entry and a custom tool in use. The custom tool chosen last (CurrentTool) is
// used by clicks in the sketch; with none chosen the status line says that there is none.
bool IsCustomToolId(std::int32_t toolId);
// Makes the custom tool chosen last the current tool and starts it.
bool SelectCustomTool();
inline constexpr std::int32_t kToolHintGroup = 16;
inline constexpr std::int32_t kHintNoCustomTools = 13;
void ShowNoCustomToolPrompt();
// 0 translate, 1 rotate, 2 dilate: how the arrow tool drags.
std::int32_t ArrowToolVariant();
