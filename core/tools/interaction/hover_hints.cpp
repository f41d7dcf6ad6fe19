#include "core/tools/interaction/hover_hints.h"

#include <cstdio>
#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/model/graph/object_labels.h"
#include "core/model/objects/category_names.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/status_prompt.h"
#include "core/strings/indexed_strings.h"
#include "core/text/descriptions/fixed_prompts.h"
#include "core/text/descriptions/text_templates.h"
#include "core/tools/interaction/toolbox.h"

namespace {

// Built hints: the object under an arrow, and the selection over empty space.
constexpr std::int32_t kHintSelect = 19;
constexpr std::int32_t kHintDeselect = 20;
constexpr std::int32_t kHintSelectNext = 21;
constexpr std::int32_t kHintDeselectOfSeveral = 22;
constexpr std::int32_t kHintIntersection = 23;
constexpr std::int32_t kHintSelectedSeveral = 25;
constexpr std::int32_t kHintSelectedOne = 26;
constexpr std::int32_t kPromptSize = 256;

// The built prompt now shown: its hint, the object it names, and a serial that changes with its
// text, so that the status line asks for the text again.
struct HoverPrompt {
  std::int32_t hint;
  ObjectRecord* object;
  std::uintptr_t serial;
};
HoverPrompt Shown{};
CORE_STATE(Shown);
char ShownText[kPromptSize] = "";
CORE_STATE(ShownText);
bool FixedShown = false;
CORE_STATE(FixedShown);
// The number of selected objects and the category they share, counted again only when the
// selection changed.
void CountSelection(SketchRecord* sketch, int* category, int* count) {
  HoverSelectionRecord& named = sketch->hover;
  if (named.countedAt != sketch->selectionCounter) {
    named.countedAt = sketch->selectionCounter;
    named.category = 0;
    named.count = 0;
    for (const ObjectRecord* object = sketch->selectionHead; object != nullptr; object = object->selectionLink) {
      named.category = named.count == 0 ? object->category : CommonCategory(named.category, object->category);
      ++named.count;
    }
  }
  *category = named.category;
  *count = named.count;
}

ObjectTemplateArgument Category(std::int32_t category, bool plural) {
  return ObjectTemplateArgument{kArgumentCategory, category, plural ? kCategoryPlural : kCategorySingular};
}

// A numbered placeholder ("#2") names nothing a person sees: such an object goes by its category.
ObjectTemplateArgument Label(ObjectRecord* object) {
  if (ObjectLabel(object)->level < kLabelFromParents) return ObjectTemplateArgument{kArgumentText, 0, 0};
  return ObjectTemplateArgument{kArgumentLabel, reinterpret_cast<std::intptr_t>(object), 0};
}

// The selection as ^C names it: the one selected object's category and label, else the plural of
// the selection's common category.
ObjectTemplateArgument SelectionArgument(SketchRecord* sketch, char* scratch, std::int32_t size) {
  int category = 0;
  int count = 0;
  CountSelection(sketch, &category, &count);
  ObjectRecord* only = sketch->selectionHead;
  if (count == 1 && only != nullptr) {
    const ObjectTemplateArgument arguments[2] = {Category(EffectiveObjectCategory(only), false), Label(only)};
    ExpandObjectTemplate("^A ^B", scratch, arguments, 2, size);
    const std::size_t length = std::strlen(scratch);
    if (length > 0 && scratch[length - 1] == ' ') scratch[length - 1] = '\0';
    return ObjectTemplateArgument{kArgumentText, reinterpret_cast<std::intptr_t>(scratch), 0};
  }
  return Category(category, true);
}

// Builds the text of the prompt now shown over the sketch into ShownText.
void BuildHoverPromptText(SketchRecord* sketch) {
  char* text = ShownText;
  text[0] = '\0';
  char pattern[256];
  GetIndexedString256(kToolHintGroup, Shown.hint, pattern);
  char scratch[256];
  char count[16];
  ObjectTemplateArgument arguments[3]{};
  if (Shown.hint == kHintSelectedSeveral) {
    int category = 0;
    int selected = 0;
    CountSelection(sketch, &category, &selected);
    std::snprintf(count, sizeof count, "%d", selected);
    arguments[0] = Category(category, true);
    arguments[1] = ObjectTemplateArgument{kArgumentText, reinterpret_cast<std::intptr_t>(count), 0};
  } else if (Shown.hint == kHintSelectedOne) {
    ObjectRecord* selected = sketch->selectionHead;
    arguments[0] = Category(EffectiveObjectCategory(selected), false);
    arguments[2] = Label(selected);
  } else {
    arguments[0] = Label(Shown.object);
    arguments[1] = Category(EffectiveObjectCategory(Shown.object), false);
    arguments[2] = SelectionArgument(sketch, scratch, sizeof scratch);
  }
  ExpandObjectTemplate(pattern, text, arguments, 3, kPromptSize);
  // An object without a label leaves the blank before it at the end.
  std::size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
}

// The provider hands out a copy of the text built when the prompt changed, so that nothing it
// names needs to outlive the hover.
void HoverPromptText(char** slot, const PromptProvider*) {
  char* text = static_cast<char*>(AllocCoreMemory(kPromptSize, 0));
  *slot = text;
  if (text != nullptr) std::memcpy(text, ShownText, sizeof ShownText);
}

void ShowBuiltPrompt(SketchRecord* sketch, std::int32_t hint, ObjectRecord* object) {
  char before[kPromptSize];
  std::memcpy(before, ShownText, sizeof before);
  const std::int32_t hintBefore = Shown.hint;
  Shown.hint = hint;
  Shown.object = object;
  BuildHoverPromptText(sketch);
  if (hint != hintBefore || std::strcmp(before, ShownText) != 0) ++Shown.serial;
  FixedShown = true;
  const PromptProvider provider{HoverPromptText, Shown.serial};
  SetStatusPrompt(&provider, 0);
}

}  // namespace

void ShowHoverHint(std::int32_t hint) {
  // A selection named before is no longer what the line says.
  ++Shown.serial;
  if (hint != 0) {
    ShowPromptText(kToolHintGroup, hint);
    FixedShown = true;
  } else if (FixedShown) {
    ClearStatusPrompt(0);
    FixedShown = false;
  }
}

void SetObjectHoverPrompt(SketchRecord* sketch, ObjectRecord* object, ObjectRecord* selectedUnder, bool crossing) {
  if (sketch == nullptr || object == nullptr) return;
  std::int32_t hint = kHintSelect;
  if (crossing) {
    hint = kHintIntersection;
  } else if (selectedUnder != nullptr && selectedUnder != object) {
    hint = kHintSelectNext;
  } else if (!IsSelected(object)) {
    hint = kHintSelect;
  } else {
    hint = sketch->selectionHead == object && object->selectionLink == nullptr ? kHintDeselect : kHintDeselectOfSeveral;
  }
  // The line names an object now, not a selection, even when its text is the one it had.
  ++Shown.serial;
  ShowBuiltPrompt(sketch, hint, object);
}

void SetSelectionSummaryPrompt(SketchRecord* sketch) {
  if (sketch == nullptr) return;
  int category = 0;
  int count = 0;
  CountSelection(sketch, &category, &count);
  if (count == 0) {
    ShowHoverHint(0);
  } else {
    ShowBuiltPrompt(sketch, count == 1 ? kHintSelectedOne : kHintSelectedSeveral, nullptr);
  }
  sketch->hover.summaryShown = true;
  sketch->hover.summarySerial = Shown.serial;
}

void FollowSelectionInSummaryPrompt(SketchRecord* sketch) {
  if (sketch == nullptr || !sketch->hover.summaryShown || sketch->hover.summarySerial != Shown.serial) return;
  const PromptTextRoutine shown = InstalledStatusPromptRoutine();
  if (shown == nullptr || shown == HoverPromptText) SetSelectionSummaryPrompt(sketch);
}
