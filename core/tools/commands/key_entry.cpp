#include "core/tools/commands/key_entry.h"

#include "core/expr/calculation_objects.h"
#include "core/expr/iteration.h"
#include "core/expr/parameters.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/front_sketch_scope.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/objects/caption_editing.h"
#include "core/text/objects/table_object.h"
#include "core/text/editor/text_editor.h"
#include "core/tools/interaction/delete_selection.h"
#include "core/tools/commands/arrow_nudge.h"
#include "core/tools/commands/command_table.h"
#include "core/tools/commands/escape_key.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/commands/parameter_keys.h"
#include "core/tools/commands/text_stacking.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/mouse_interaction.h"
#include "core/tools/interaction/toolbox.h"

namespace {

// The custom tool entry can be chosen only with a custom tool to put in use, and documents
// carry none yet.
bool Choosable(std::int32_t group, std::int32_t entry) {
  std::int32_t toolId = 0;
  bool isCurrent = false;
  bool hasChoices = false;
  if (!GetToolboxEntry(group, entry, &toolId, &isCurrent, &hasChoices, nullptr)) return false;
  return toolId != kToolCustomEntry;
}

// The next choosable position after position among count entries, or 0 when there is none.
std::int32_t StepPosition(std::int32_t group, std::int32_t position, std::int32_t count, bool forward) {
  for (std::int32_t tries = 0; tries < count; ++tries) {
    position = forward ? position % count + 1 : (position + count - 2) % count + 1;
    if (Choosable(group, position)) return position;
  }
  return 0;
}

// "+" and "-" on every selected curve: more or fewer samples.
void ScaleSelectedCurves(bool up) {
  for (ObjectRecord* each = CurrentSketch->selectionHead; each != nullptr && each != kNotLinked;
       each = each->selectionLink) {
    if (each->objectClass == kCurveClass) ScaleCurveSampleCount(each, up);
  }
}

// "+" gives every selected value table an entry more, "-" takes its last entry away, or beeps
// for a table that has none it may lose; tables that refuse an entry are told of once, after
// the others took theirs. Answers whether a table was selected.
bool StepSelectedTables(bool up) {
  bool any = false;
  ResultCode refused = kResultSuccess;
  for (ObjectRecord* each = CurrentSketch->selectionHead; each != nullptr && each != kNotLinked;
       each = each->selectionLink) {
    if (each->constructionIndex != ValueTableConstruction) continue;
    any = true;
    (void)RaiseResult(&refused, StepTableEntries(each, up));  // every table takes its step
  }
  if (refused != kResultSuccess) (void)AlertByCode(refused, false);  // OK is the only answer
  return any;
}

// Whether "+" and "-" act on anything selected: parameters step, curves change their samples.
bool SelectionTakesSteps() {
  for (ObjectRecord* each = CurrentSketch->selectionHead; each != nullptr && each != kNotLinked;
       each = each->selectionLink) {
    if (each->objectClass == kCurveClass || (IsCalculationObject(each) && IsParameter(each))) return true;
  }
  return false;
}

}  // namespace

bool PrepareKeyCommand() {
  if (FrontSketch == nullptr || CurrentSketch != FrontSketch) return false;
  bool buttonDown = false;
  if (GetDragState(&buttonDown) == kDragStateToolInUse && !buttonDown) EndMode(kModeToolInUse);
  return GetDragState(nullptr) == kDragStateNone;
}

bool CycleToolboxEntry(bool forward, bool withinGroup) {
  std::int32_t group = 0;
  std::int32_t entry = 0;
  GetCurrentToolboxEntry(&group, &entry);
  if (group == kNoToolboxEntry || entry == kNoToolboxEntry) return false;
  if (withinGroup && group == 0) return false;
  // Seen from the top level, a grouped entry counts as its group.
  const std::int32_t owner = withinGroup ? group : 0;
  const std::int32_t position = withinGroup || group == 0 ? entry : group;
  const std::int32_t next = StepPosition(owner, position, ToolboxGroupEntryCount(owner), forward);
  if (next == 0 || next == position) return false;
  return ChooseToolboxEntry(owner, next);
}

bool HandleSpecialKey(std::int32_t code, bool shift) {
  FrontSketchScope scope;
  if (code == kKeyEscape) {
    EscapeKeyCommand();
    return true;
  }
  // While a caption is being edited every other key belongs to its editor.
  if (TextEditorRecord* editor = CurrentSketch != nullptr ? CurrentSketch->editor : nullptr; editor != nullptr) {
    EditorKey(editor, code, shift);
    ScrollCaretIntoView();
    return true;
  }
  switch (code) {
    case kKeyBackspace:
    case kKeyDelete:
      // The keys do what the Delete or Clear item would, and only when one of them could.
      if (!PrepareKeyCommand() || CurrentSketch->selectionHead == nullptr) return false;
      if (!IsCommandRowAvailable(kDeleteRow) && !IsCommandRowAvailable(kClearRow)) return false;
      if (const ResultCode result = DeleteSelection(); result != kResultSuccess) AlertByCode(result, false);
      return true;
    case kKeyLeft:
    case kKeyRight:
      if (shift) return CycleToolboxEntry(code == kKeyRight, true);
      return NudgeSelection(code);
    case kKeyUp:
    case kKeyDown:
      if (shift) return CycleToolboxEntry(code == kKeyDown, false);
      return NudgeSelection(code);
    case kKeyEnter:
      return shift && PrepareKeyCommand() && StackTextObjects();
    default:
      // The other codes (Home, End, Alt with an arrow) only move an editor's caret.
      return false;
  }
}

bool HandleCharacterKey(char character) {
  FrontSketchScope scope;
  if (CurrentSketch == nullptr) return false;
  if (TextEditorRecord* editor = CurrentSketch->editor; editor != nullptr) {
    EditorInsertPlainText(editor, &character, 1);
    ScrollCaretIntoView();
    return true;
  }
  if (character == '!') {
    // The selected iterations take a new random mapping.
    if (!AdjustSelectedIterations(kIterationSeedProperty, 0)) return false;
  } else if (character == '+' || character == '-') {
    const bool up = character == '+';
    // The selected iterations go one level deeper or shallower, never below one.
    const bool iterated = AdjustSelectedIterations(kIterationDepthProperty, up ? 1 : -1);
    const bool tables = StepSelectedTables(up);
    if (!SelectionTakesSteps()) return iterated || tables;
    StepSelectedParameters(up);
    ScaleSelectedCurves(up);
  } else {
    return false;
  }
  // What lies under the mouse may have moved: hover feedback is worked out afresh.
  ForgetMousePosition();
  return true;
}
