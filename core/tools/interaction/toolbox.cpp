/*
 * Holds the installed layout and turns (group, entry) positions into tool switches.
 * SetToolboxLayout validates a record array in place and adopts it; lookups then walk that array,
 * and SelectToolboxEntry starts the tool found through SetToolMode before recording it as current.
 * The header, the groups' choices and the global ToolId together form the selection state, and
 * ToolId can change without the header moving. A failed start falls back to the default tool or
 * the translate arrow.
 */
#include "core/tools/interaction/toolbox.h"

#include <cstring>
#include <iterator>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/model/documents/tool_list.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/status_prompt.h"
#include "core/text/descriptions/fixed_prompts.h"
#include "core/tools/interaction/hover_hints.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/tool_engine.h"

namespace {

// The default layout: the arrows, the point tool, the compass, the straightedges, the text tool
// and the custom tool entry.
//                 kind            a   b   c
constexpr ToolboxRecord kDefaultLayout[] = {
    /*  0 */ {kToolboxHeader, 3, kNoToolboxEntry, kNoToolboxEntry},  // default: record 3
    /*  1 */ {kToolboxGroup, 6, 0, 1},                                // the top level
    /*  2 */ {kToolboxGroup, 3, 0, 1},                                // the arrows
    /*  3 */ {kToolboxTool, kToolTranslateArrow, 0, 0},
    /*  4 */ {kToolboxTool, kToolRotateArrow, 0, 0},
    /*  5 */ {kToolboxTool, kToolDilateArrow, 0, 0},
    /*  6 */ {kToolboxTool, kToolPoint, 0, 0},
    /*  7 */ {kToolboxTool, kToolCompass, 0, 0},
    /*  8 */ {kToolboxGroup, 3, 0, 1},                                // the straightedges
    /*  9 */ {kToolboxTool, kToolSegment, 0, 0},
    /* 10 */ {kToolboxTool, kToolRay, 0, 0},
    /* 11 */ {kToolboxTool, kToolLine, 0, 0},
    /* 12 */ {kToolboxTool, kToolText, 0, 0},
    /* 13 */ {kToolboxTool, kToolCustomEntry, 0, 0},
};
// CopyDefaultToolboxLayout allocates by the constant but copies by the array's size, so the two
// have to agree.
static_assert(std::size(kDefaultLayout) == kDefaultToolboxRecords);

// The limits apply to the entries listed in a group, nested groups included, not to the usable
// ones; a valid group may end up with one usable entry or none.
constexpr std::uint16_t kMinimumGroupEntries = 2;
constexpr std::uint16_t kMaximumGroupEntries = 100;

// Points at the array the caller passed in, not at a copy, so that array has to stay alive until
// SetToolboxLayout hands it back.
ToolboxRecord* Layout = nullptr;
CORE_STATE(Layout);

// Header and TopGroup need an installed layout; callers test Layout for null first.
ToolboxRecord* Header() { return Layout; }
ToolboxRecord* TopGroup() { return Layout + 1; }

// Field b is filled in by ValidateToolboxGroup. In the raw default layout it is 0 for every tool
// and group, so nothing there counts as usable yet.
bool IsUsable(const ToolboxRecord* record) {
  switch (record->kind) {
    case kToolboxTool:
    case kToolboxCustomTool:
    case kToolboxGroup: return record->b != 0;
    default: return false;
  }
}

// The record after a record and, for a group, its body.
ToolboxRecord* AfterRecord(ToolboxRecord* record) {
  if (record->kind != kToolboxGroup) return record + 1;
  ToolboxRecord* next = record + 1;
  // Field a counts direct entries, not records, so nested groups have to be stepped over whole. In
  // the default layout the group at record 2 has 3 entries and ends before record 6; the top group
  // has 6 entries and ends at 14, just past the array.
  for (std::uint16_t i = 0; i < record->a; ++i) next = AfterRecord(next);
  return next;
}

// The position-th usable entry of a group (1-based), or null.
ToolboxRecord* EntryOf(ToolboxRecord* group, std::int32_t position) {
  ToolboxRecord* entry = group + 1;
  std::int32_t seen = 0;
  for (std::uint16_t i = 0; i < group->a; ++i, entry = AfterRecord(entry)) {
    // Unusable entries take no position, so positions run without gaps from 1 to the group's b.
    // With all default entries usable, top-level position 4 is record 8, the straightedges.
    // Position 0 or one beyond b gives null.
    if (!IsUsable(entry)) continue;
    if (++seen == position) return entry;
  }
  return nullptr;
}

std::int32_t ToolOfEntry(const ToolboxRecord* record) {
  if (record->kind == kToolboxCustomTool) return kToolCustomInUse;
  return record->kind == kToolboxTool ? record->a : 0;
}

// The tool an entry stands for: a tool's own, a group's current choice's.
std::int32_t EffectiveTool(ToolboxRecord* record) {
  if (record->kind != kToolboxGroup) return ToolOfEntry(record);
  ToolboxRecord* choice = EntryOf(record, record->c);
  // Only one level is resolved: a choice that is itself a group yields 0, as does a missing
  // choice.
  return choice != nullptr ? ToolOfEntry(choice) : 0;
}

void SetCurrent(std::uint16_t group, std::uint16_t entry) {
  Header()->b = group;
  Header()->c = entry;
}

}  // namespace

bool IsToolboxToolId(std::int32_t id) { return id >= kToolTranslateArrow && id <= kToolCustomEntry && id != kToolInformation; }

std::size_t DefaultToolboxLayoutSize() { return sizeof kDefaultLayout; }

ToolboxRecord* CopyDefaultToolboxLayout() {
  // The copy is unvalidated and has to go through SetToolboxLayout before its entries can be
  // found. Null means that the allocation failed.
  auto* copy = AllocCoreRecords<ToolboxRecord>(kDefaultToolboxRecords, 0);
  if (copy != nullptr) std::memcpy(copy, kDefaultLayout, sizeof kDefaultLayout);
  return copy;
}

// Recomputes b and c throughout a group and returns in *end the record after its body, which is
// where the enclosing group continues. Records are changed as the walk proceeds, so a layout
// refused halfway is already partly rewritten.
[[nodiscard]] ResultCode ValidateToolboxGroup(ToolboxRecord* group, ToolboxRecord** end, bool* unusable, CustomToolContext context) {
  if (group->kind != kToolboxGroup || group->a < kMinimumGroupEntries || group->a > kMaximumGroupEntries) {
    return kResultBadToolboxLayout;
  }
  // Values left from an earlier validation are discarded: usable entries are counted anew and the
  // choice returns to the first one.
  group->b = 0;
  group->c = 1;
  ToolboxRecord* entry = group + 1;
  for (std::uint16_t i = 0; i < group->a; ++i) {
    switch (entry->kind) {
      case kToolboxTool:
        if (IsToolboxToolId(entry->a)) {
          entry->b = entry->a;
          ++group->b;
        } else {
          entry->b = 0;
          *unusable = true;
        }
        ++entry;
        break;
      case kToolboxGroup: {
        ToolboxRecord* after = nullptr;
        const ResultCode result = ValidateToolboxGroup(entry, &after, unusable, context);
        if (result != kResultSuccess) return result;
        // A nested group with no usable entry is valid but not counted, and EntryOf skips it in
        // the same way.
        if (entry->b != 0) ++group->b;
        entry = after;
        break;
      }
      case kToolboxCustomTool:
        // The custom tool in use is no toolbox tool, so such entries are never usable.
        entry->b = IsToolboxToolId(kToolCustomInUse) && context != nullptr && context(entry->a) ? 1 : 0;
        if (entry->b != 0) {
          ++group->b;
        } else {
          *unusable = true;
        }
        ++entry;
        break;
      default:
        return kResultBadToolboxLayout;
    }
  }
  *end = entry;
  return kResultSuccess;
}

[[nodiscard]] ResultCode SetToolboxLayout(ToolboxRecord* layout, ToolboxRecord** previous, CustomToolContext context) {
  if (layout == nullptr) {
    *previous = Layout;
    Layout = nullptr;
    return kResultSuccess;
  }
  *previous = nullptr;
  if (layout[0].kind != kToolboxHeader) return kResultBadToolboxLayout;
  ToolboxRecord* end = nullptr;
  bool unusable = false;
  if (ValidateToolboxGroup(layout + 1, &end, &unusable, context) != kResultSuccess) return kResultBadToolboxLayout;
  // Unusable entries alone do not refuse a layout, but a top level without any usable entry does.
  if (layout[1].b == 0) return kResultEmptyToolbox;
  *previous = Layout;
  Layout = layout;
  // Old positions mean nothing in the new layout, so no entry is current until one is selected.
  // ToolId is not changed here.
  SetCurrent(kNoToolboxEntry, kNoToolboxEntry);
  // The layout is installed in both cases; the second code only reports that some entries were
  // left out.
  return unusable ? kResultToolboxEntriesUnusable : kResultSuccess;
}

std::int32_t ToolboxGroupEntryCount(std::int32_t group) {
  if (Layout == nullptr) return 0;
  if (group == 0) return TopGroup()->b;
  ToolboxRecord* record = EntryOf(TopGroup(), group);
  return record != nullptr && record->kind == kToolboxGroup ? record->b : 0;
}

// The owning group is reported even when the entry itself is not found, so a non-null *groupRecord
// does not mean success.
ToolboxRecord* FindToolboxRecord(std::int32_t group, std::int32_t entry, ToolboxRecord** groupRecord) {
  if (groupRecord != nullptr) *groupRecord = nullptr;
  if (Layout == nullptr) return nullptr;
  ToolboxRecord* owner = TopGroup();
  if (group != 0) {
    owner = EntryOf(TopGroup(), group);
    if (owner == nullptr || owner->kind != kToolboxGroup) return nullptr;
  }
  if (groupRecord != nullptr) *groupRecord = owner;
  return EntryOf(owner, entry);
}

bool GetToolboxEntry(std::int32_t group, std::int32_t entry, std::int32_t* toolId, bool* isCurrent, bool* hasChoices,
                     std::int32_t* customIndex) {
  ToolboxRecord* record = FindToolboxRecord(group, entry, nullptr);
  if (record == nullptr) return false;
  // A top-level group also counts as current when one of its members is. With (4, 1) current, both
  // that entry and (0, 4) report true. Entries inside a group always report choices, a top-level
  // group only when it has more than one usable entry.
  const std::int32_t currentGroup = Header()->b;
  const std::int32_t currentEntry = Header()->c;
  *isCurrent = (currentGroup == group && currentEntry == entry) ||
               (group == 0 && record->kind == kToolboxGroup && currentGroup == entry);
  *toolId = EffectiveTool(record);
  *hasChoices = record->kind == kToolboxGroup ? record->b > 1 : group != 0;
  if (customIndex != nullptr) *customIndex = record->kind == kToolboxCustomTool ? record->a : -1;
  return true;
}

void SelectDefaultTool() {
  if (Layout == nullptr) {
    SetToolMode(kToolTranslateArrow);
    return;
  }
  // The default is a record index, not a position, so the usable entries are walked until one lies
  // at that index. In the default layout, record 3 is found as (1, 1). If the wanted record is
  // missing or unusable, the first usable built-in tool is taken, and failing that the translate
  // arrow.
  const std::int32_t wanted = Header()->a;
  std::int32_t firstGroup = -1;
  std::int32_t firstEntry = -1;
  const std::int32_t top = TopGroup()->b;
  for (std::int32_t position = 1; position <= top; ++position) {
    // The result cannot be null, since b counts exactly the entries that EntryOf accepts.
    ToolboxRecord* record = EntryOf(TopGroup(), position);
    if (record->kind != kToolboxGroup) {
      if (record - Layout == wanted) {
        SelectToolboxEntry(0, position, true);
        return;
      }
      // Custom tool entries are passed over as a substitute, though one can be selected when it is
      // the wanted record itself.
      if (firstGroup < 0 && record->kind == kToolboxTool) {
        firstGroup = 0;
        firstEntry = position;
      }
      continue;
    }
    for (std::int32_t inner = 1; inner <= record->b; ++inner) {
      ToolboxRecord* member = EntryOf(record, inner);
      if (member - Layout == wanted) {
        SelectToolboxEntry(position, inner, true);
        return;
      }
      if (firstGroup < 0 && member->kind == kToolboxTool) {
        firstGroup = position;
        firstEntry = inner;
      }
    }
  }
  if (firstGroup >= 0) {
    SelectToolboxEntry(firstGroup, firstEntry, true);
  } else {
    SelectToolboxEntry(kNoToolboxEntry, kNoToolboxEntry, true);
  }
}

// Returns whether a switch was made, not whether the requested entry was reached: a tool that
// fails to start still gives true, because another one was selected in its place.
bool SelectToolboxEntry(std::int32_t group, std::int32_t entry, bool fallback) {
  if (Layout == nullptr) return false;
  const bool empty = group == kNoToolboxEntry && entry == kNoToolboxEntry;
  // The same position is a no-op only if ToolId still agrees with it. SelectCustomTool, for one,
  // changes ToolId without recording a position, and choosing the old entry again then has to
  // switch back.
  if (group == Header()->b && entry == Header()->c) {
    if (empty && ToolId == kToolTranslateArrow) return false;
    ToolboxRecord* current = empty ? nullptr : FindToolboxRecord(group, entry, nullptr);
    if (current != nullptr && EffectiveTool(current) == ToolId) return false;
  }
  if (empty) {
    SetCurrent(kNoToolboxEntry, kNoToolboxEntry);
    SetToolMode(kToolTranslateArrow);
    return true;
  }
  ToolboxRecord* owner = nullptr;
  ToolboxRecord* record = FindToolboxRecord(group, entry, &owner);
  if (record == nullptr) return false;
  // Choosing a top-level group means choosing its remembered member: (0, 4) with a current choice
  // of 2 becomes (4, 2).
  if (record->kind == kToolboxGroup) return SelectToolboxEntry(entry, record->c, fallback);
  if (!SetToolMode(ToolOfEntry(record))) {
    if (fallback) {
      SelectToolboxEntry(kNoToolboxEntry, kNoToolboxEntry, true);
    } else {
      SelectDefaultTool();
    }
    return true;
  }
  // Recorded only after the tool has started. On failure the fallback has already set its own
  // position, which must not be overwritten.
  SetCurrent(static_cast<std::uint16_t>(group), static_cast<std::uint16_t>(entry));
  // The group remembers this member, so choosing the group later brings the same tool back. For a
  // top-level entry the owner is the top group itself.
  owner->c = static_cast<std::uint16_t>(entry);
  if (group != 0) TopGroup()->c = static_cast<std::uint16_t>(group);
  return true;
}

bool ChooseToolboxEntry(std::int32_t group, std::int32_t entry) {
  SketchRecord* previous = nullptr;
  // PrepareCurrentTool starts a tool only when the current sketch is the front one, so the front
  // sketch is made current for the switch and the previous one restored afterwards.
  SetCurrentSketch(FrontSketch, &previous);
  const bool changed = SelectToolboxEntry(group, entry, false);
  SetCurrentSketch(previous, nullptr);
  return changed;
}

void GetCurrentToolboxEntry(std::int32_t* group, std::int32_t* entry) {
  *group = Layout != nullptr ? Header()->b : kNoToolboxEntry;
  *entry = Layout != nullptr ? Header()->c : kNoToolboxEntry;
}

// Reports the first usable entry in layout order. Nested groups inside a group are not searched,
// and both outputs stay untouched when nothing matches.
bool FindToolboxEntryOfTool(std::int32_t toolId, std::int32_t* group, std::int32_t* entry) {
  if (Layout == nullptr) return false;
  const std::int32_t top = TopGroup()->b;
  for (std::int32_t position = 1; position <= top; ++position) {
    ToolboxRecord* record = EntryOf(TopGroup(), position);
    if (record->kind != kToolboxGroup) {
      if (ToolOfEntry(record) == toolId) {
        *group = 0;
        *entry = position;
        return true;
      }
      continue;
    }
    for (std::int32_t inner = 1; inner <= record->b; ++inner) {
      if (ToolOfEntry(EntryOf(record, inner)) == toolId) {
        *group = position;
        *entry = inner;
        return true;
      }
    }
  }
  return false;
}

bool SetToolMode(std::int32_t toolId) {
  // Running modes end while ToolId still names the old tool. The status line is cleared before the
  // branches below, which may put a new prompt on it.
  EndMode(kModeToolInUse);
  EndMode(kModeTextEditing);
  ToolId = toolId;
  MarkCommandGroupDirty(kGroupTool);
  ClearStatusPrompt(0);
  if (toolId >= kToolTranslateArrow && toolId <= kToolDilateArrow) {
    CursorKind = kCursorPointer;
    SetSelectionSummaryPrompt(CurrentSketch);
  } else if ((toolId >= kToolPoint && toolId <= kToolLine) || toolId == kToolCustomEntry) {
    CursorKind = kCursorToolTarget;
  } else if (toolId == kToolText) {
    CursorKind = kCursorTextBox;
  }
  // ToolId has to be set by now, since PrepareCurrentTool reads it to decide what to start.
  if ((toolId >= kToolPoint && toolId <= kToolLine) || toolId == kToolCustomInUse) return PrepareCurrentTool();
  // Only the custom tool entry gets this far as a custom id; a custom tool in use has returned
  // above.
  if (IsCustomToolId(toolId)) ShowNoCustomToolPrompt();
  return true;
}

bool SelectCustomTool() { return SetToolMode(kToolCustomInUse); }

bool IsCustomToolId(std::int32_t toolId) { return toolId == kToolCustomEntry || toolId == kToolCustomInUse; }

void ShowNoCustomToolPrompt() {
  ShowPromptText(kToolHintGroup, kHintNoCustomTools);
}

// The tool sketch of the custom tool chosen last; null when none is, or it went missing.
SketchRecord* CurrentCustomToolSketch() {
  const ToolList* list = CurrentTool.list;
  // The chosen tool is kept as a list and an index, so the index is checked against the list's
  // present count at each call.
  if (list == nullptr || CurrentTool.index < 0 || CurrentTool.index >= ToolListCount(list)) return nullptr;
  return list->entries[CurrentTool.index].tool;
}

bool PrepareCurrentTool() {
  EndMode(kModeToolInUse);
  // With no sketch, or one that is not in front, there is nothing to start. That counts as
  // success, and ToolId stays as chosen.
  if (CurrentSketch == nullptr || CurrentSketch != FrontSketch) return true;
  if (IsCustomToolId(ToolId)) {
    SketchRecord* tool = CurrentCustomToolSketch();
    // Having no custom tool is not a failure either: the hint is shown and the tool stays
    // selected.
    if (tool == nullptr) {
      ShowNoCustomToolPrompt();
      return true;
    }
    // A tool that cannot start has ended itself and selected the default tool.
    const ResultCode started = BeginCustomTool(tool);
    // A tool that reports itself complete right at its start has also started properly.
    if (started == kResultSuccess || started == kResultToolComplete) return true;
    (void)AlertByCode(started, false);  // the alert only tells
    return false;
  }
  if (PrepareBuiltInTool() == kResultSuccess) return true;
  // Unlike a custom tool, a built-in tool that fails leaves the switch to the default tool to this
  // function.
  SelectDefaultTool();
  return false;
}

std::int32_t ArrowToolVariant() {
  switch (ToolId) {
    case kToolRotateArrow: return 1;
    case kToolDilateArrow: return 2;
    // Tools that are not arrows also give 0, so the result alone does not tell that the translate
    // arrow is current.
    default: return 0;
  }
}
