#include "core/tools/interaction/custom_tool_in_use.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "core/foundation/core_allocator.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/random.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/auto_label_counters.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/strings/indexed_strings.h"
#include "core/tools/custom_tools/script_view.h"
#include "core/tools/custom_tools/tool_instantiation.h"
#include "core/tools/interaction/tool_engine.h"
#include "core/tools/interaction/tool_prompt.h"

namespace {

constexpr std::int32_t kNotBuilt = -2;
constexpr std::size_t kUnlisted = SIZE_MAX;  // an entry of the order being taken out
constexpr std::int32_t kBuiltAtStart = -1;
constexpr std::int32_t kMiscellaneousGroup = 3;
constexpr std::int32_t kConstructionItem = 1;

struct CustomToolUse {
  bool active = false;
  // Its lists hold an entry for each object of the tool, made at full size when the use begins.
  ToolInstantiation context;
  CoreVector<std::uint16_t> flags;     // per entry
  CoreVector<std::int32_t> builtFor;   // per entry: the given whose match built it
  CoreVector<std::size_t> order;       // the entries in the order they were mapped (room for each)
  bool discarding = false;             // DiscardCustomSteps is walking the order
  std::int32_t current = -1;            // the given being matched
  std::int32_t firstClicked = 0;        // givens are numbered from the first one not found at once
  char undoName[256] = {};
  // The sketch the tool builds in, and its random seed and label counters as they were before the
  // current given was sought: a preview that goes takes back what it drew of them.
  SketchRecord* sketch = nullptr;
  std::uint32_t savedSeed = 0;
  AutoLabelCounter savedCounters[kAutoLabelCategoryCount] = {};
};
CustomToolUse Use;
CORE_STATE(Use);

std::int32_t GivenCount() { return static_cast<std::int32_t>(Use.context.givenEntries.size()); }

std::size_t GivenEntry(std::int32_t given) { return Use.context.givenEntries[static_cast<std::size_t>(given)]; }

bool IsGivenEntry(std::size_t entry) { return Use.context.isGiven[entry] != 0; }

bool IsAssumed(std::int32_t given) {
  const ObjectRecord* object = Use.context.tool->givens[given].object;
  return ObjectLabel(object)->useInTools != 0;
}

void Map(std::size_t entry, ObjectRecord* object, std::uint16_t flags, std::int32_t builtFor) {
  Use.context.mapped[entry] = object;
  Use.flags[entry] = flags;
  Use.builtFor[entry] = builtFor;
  Use.order.push_back(entry);  // an entry is listed once at most: its room was made at the start
}

void Unmap(std::size_t entry) {
  Use.context.mapped[entry] = nullptr;
  Use.flags[entry] = 0;
  Use.builtFor[entry] = kNotBuilt;
  // While steps are being discarded their walk holds places in the order: the entry's place is
  // only marked, and the order closes up when the walk ends.
  if (Use.discarding) {
    std::replace(Use.order.begin(), Use.order.end(), entry, kUnlisted);
  } else {
    Use.order.erase(std::remove(Use.order.begin(), Use.order.end(), entry), Use.order.end());
  }
}

// Builds, in entry order, every step whose parents all have objects now.
[[nodiscard]] ResultCode BuildCompletedSteps(std::int32_t builtFor, bool preview) {
  for (const std::size_t entry : Use.context.stepEntries) {
    if (Use.context.mapped[entry] != nullptr || !ToolStepReady(Use.context, entry)) continue;
    const ResultCode result = InstantiateToolStep(&Use.context, entry);
    ObjectRecord* object = Use.context.mapped[entry];
    if (object == nullptr) return result;
    const bool reused = Use.context.reused[entry];
    Use.context.mapped[entry] = nullptr;
    Map(entry, object, reused ? kSlotExisting : 0, builtFor);
    if (!reused && preview) object->toolPreview = 1;
    InvalidateObject(object);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// The object of the category whose label is the given's: one whose label and self are shown
// wins at once; else the most visible, the later one on a tie.
ObjectRecord* FindObjectByLabel(const ObjectRecord* given, std::int32_t category) {
  if (ObjectLabel(given)->level < kLabelOnShow) return nullptr;
  const char* text = ObjectLabelText(given);
  const std::int32_t length = ObjectLabelTextLength(given);
  ObjectRecord* best = nullptr;
  std::int32_t bestScore = -1;
  for (ObjectRecord* object = CurrentSketch->lastObject; object != nullptr; object = object->previous) {
    if (object->defined == 0 || object->toolPreview != 0 || !CategoryIsA(object->category, category)) continue;
    if (ObjectLabel(object)->level <= kLabelFromParents || !ObjectLabelTextEquals(object, text, length)) continue;
    const std::int32_t score = (ObjectLabelShown(object) != 0 ? 2 : 0) + (object->hidden == kShown ? 1 : 0);
    if (score == 3) return object;
    if (score > bestScore) {
      best = object;
      bestScore = score;
    }
  }
  return best;
}

[[nodiscard]] ResultCode MatchAssumedGivens() {
  bool found = false;
  for (std::int32_t given = 0; given < GivenCount() && IsAssumed(given); ++given) {
    const ToolGiven& wanted = Use.context.tool->givens[given];
    bool shownAgain = false;
    ObjectRecord* object = IsCoordinateSystemGiven(wanted) ? TakeSketchCoordinateSystem(&shownAgain)
                                                           : FindObjectByLabel(wanted.object, wanted.category);
    if (object == nullptr) continue;
    const std::uint16_t flags = shownAgain ? kSlotExisting | kSlotShownAgain : kSlotExisting;
    Map(GivenEntry(given), object, flags, kBuiltAtStart);
    found = true;
  }
  Use.firstClicked = 0;
  while (Use.firstClicked < GivenCount() && Use.context.mapped[GivenEntry(Use.firstClicked)] != nullptr) ++Use.firstClicked;
  if (!found) return kResultSuccess;
  const ResultCode result = BuildCompletedSteps(kBuiltAtStart, false);
  for (const std::size_t entry : Use.order) {
    if (Use.builtFor[entry] == kBuiltAtStart && Use.flags[entry] == 0) UpdateObjectAndRedraw(Use.context.mapped[entry]);
  }
  return result;
}

}  // namespace

[[nodiscard]] ResultCode BeginCustomToolUse(SketchRecord* tool) {
  EndCustomToolUse();
  if (tool == nullptr || CurrentSketch == nullptr) return kResultOutOfMemory;
  if (RestoreMemoryCushion()) return kResultOutOfMemory;
  const ResultCode begun = BeginToolInstantiation(&Use.context, tool);
  if (begun != kResultSuccess) {
    Use = CustomToolUse{};
    return begun;
  }
  Use.sketch = CurrentSketch;
  const std::size_t entries = Use.context.entries.size();
  try {
    Use.flags.assign(entries, 0);
    Use.builtFor.assign(entries, kNotBuilt);
    Use.order.reserve(entries);
  } catch (const std::bad_alloc&) {
    Use = CustomToolUse{};
    return kResultOutOfMemory;
  }
  Use.active = true;
  return MatchAssumedGivens();
}

[[nodiscard]] ResultCode NextCustomGiven(std::int32_t* category) {
  Use.current = -1;
  for (std::int32_t given = 0; given < GivenCount(); ++given) {
    if (Use.context.mapped[GivenEntry(given)] != nullptr) continue;
    Use.current = given;
    Use.savedSeed = GetRandomSeed();
    CopyAutoLabelCounters(Use.savedCounters, Use.sketch->labelCounters);
    *category = Use.context.tool->givens[given].category;
    SetScriptViewStep(Use.context.tool, given, true);
    return kResultSuccess;
  }
  return kResultToolComplete;
}

ObjectRecord* CurrentCustomGivenObject() {
  return Use.active && Use.current >= 0 ? Use.context.tool->givens[Use.current].object : nullptr;
}

[[nodiscard]] ResultCode MatchCustomGiven(ObjectRecord* object, std::uint16_t flags, bool preview) {
  if (!Use.active || Use.current < 0) return kResultSuccess;
  const std::size_t entry = GivenEntry(Use.current);
  if (Use.context.mapped[entry] != nullptr) Unmap(entry);
  Map(entry, object, flags, Use.current);
  return BuildCompletedSteps(Use.current, preview);
}

void DiscardCustomSteps(void (*remove)(ObjectRecord* object)) {
  if (!Use.active || Use.current < 0) return;
  // Newest first, each entry built for the current given is unmapped and its place in the order
  // marked; the order closes up once, at the end, rather than once for each entry.
  CoreVector<std::size_t>& order = Use.order;
  Use.discarding = true;
  for (std::size_t at = order.size(); at-- > 0;) {
    const std::size_t entry = order[at];
    if (entry == kUnlisted || Use.builtFor[entry] != Use.current) continue;
    ObjectRecord* object = Use.context.mapped[entry];
    const std::uint16_t flags = Use.flags[entry];
    Use.context.mapped[entry] = nullptr;
    Use.flags[entry] = 0;
    Use.builtFor[entry] = kNotBuilt;
    order[at] = kUnlisted;
    if (IsGivenEntry(entry)) continue;
    if ((flags & kSlotExisting) == 0) {
      remove(object);
    } else if ((flags & kSlotShownAgain) != 0) {
      SetObjectHidden(object, kHiddenByUser);
    }
  }
  Use.discarding = false;
  order.erase(std::remove(order.begin(), order.end(), kUnlisted), order.end());
  SetRandomSeed(Use.savedSeed);
  CopyAutoLabelCounters(Use.sketch->labelCounters, Use.savedCounters);
}

void ConfirmCustomSteps() {
  if (!Use.active || Use.current < 0) return;
  for (const std::size_t entry : Use.order) {
    ObjectRecord* object = Use.context.mapped[entry];
    if (Use.builtFor[entry] != Use.current || object->toolPreview == 0) continue;
    object->toolPreview = 0;
    InvalidateObject(object);
  }
}

void RecomputeCustomSteps() {
  if (!Use.active || Use.current < 0) return;
  for (const std::size_t entry : Use.order) {
    if (Use.builtFor[entry] != Use.current || IsGivenEntry(entry) || (Use.flags[entry] & kSlotExisting) != 0) continue;
    UpdateObjectAndRedraw(Use.context.mapped[entry]);
  }
}

void LabelLikeCurrentGiven(ObjectRecord* object) {
  const ObjectRecord* given = CurrentCustomGivenObject();
  if (given == nullptr || object == nullptr || ObjectLabelTextLength(given) == 0) return;
  const std::string text = ObjectLabelText(given);
  // Where the given's letter is the one the sketch would give next, the sketch's letters go on
  // after it, so the tool's results and later points do not take that letter again.
  TakeAutoLabelIfSame(Use.sketch, object, text.c_str());
  if (SetLabelText(object, text.c_str(), false) != kResultSuccess) return;  // the point stays unlabelled
  const LabelAllowedRoutine allowed = ObjectClassTable[object->objectClass].labelAllowed;
  if (text[0] == '.' || (allowed != nullptr && !allowed(object))) return;
  (void)SetLabelShown(object, true, false);  // the point is drawn anew as it moves
}

std::size_t CustomToolSlotCount() { return Use.active ? Use.order.size() : 0; }

ToolSlot CustomToolSlotAt(std::size_t index) {
  const std::size_t entry = Use.order[index];
  return ToolSlot{Use.context.mapped[entry], Use.flags[entry]};
}

bool CustomToolHolds(const ObjectRecord* object) {
  if (!Use.active || object == nullptr) return false;
  return std::find(Use.context.mapped.begin(), Use.context.mapped.end(), object) != Use.context.mapped.end();
}

void ForgetCustomToolObject(const ObjectRecord* object) {
  if (!Use.active) return;
  for (std::size_t entry = 0; entry < Use.context.mapped.size(); ++entry) {
    if (Use.context.mapped[entry] == object) Unmap(entry);
  }
}

void SelectCustomToolResults() {
  if (!Use.active) return;
  for (const std::size_t entry : Use.context.stepEntries) {
    ObjectRecord* object = Use.context.mapped[entry];
    bool shownInTool = false;
    {
      CurrentSketchScope scope(Use.context.tool);
      shownInTool = Use.context.entries[entry]->hidden == kShown;
    }
    if (object == nullptr || !shownInTool) continue;
    if (object->defined != 0 && object->hidden == kShown && object->selectable != 0) (void)SelectObject(object);
  }
}

const char* CustomToolUndoName() {
  const SketchRecord* tool = Use.context.tool;
  if (tool != nullptr && tool->name != nullptr && tool->name[0] != '\0') return tool->name;
  GetIndexedString256(kMiscellaneousGroup, kConstructionItem, Use.undoName);
  return Use.undoName;
}

void SetCustomToolPrompt(std::int32_t code) {
  if (!Use.active || Use.current < 0) {
    SetToolPrompt(nullptr);
    return;
  }
  const ToolPrompt prompt{code, 0, Use.context.tool->givens[Use.current].object, Use.context.tool,
                          Use.current - Use.firstClicked + 1};
  SetToolPrompt(&prompt);
}

void EndCustomToolUse() {
  if (!Use.active) return;
  SketchRecord* tool = Use.context.tool;
  // What stays of the use has its derivatives made exact; a failure was alerted and leaves them
  // approximate.
  (void)DifferentiateToolDerivatives(&Use.context, Use.sketch);
  Use = CustomToolUse{};
  SetScriptViewStep(tool, -1, false);
}
