// The state functions of the command rows: each decides a row's item from the program's state
// (the selection through the menu conditions, or undo, documents, palettes, grids and tools).
#include "core/foundation/short_geometry.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/motion_state.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/shell_commands.h"
#include "core/text/objects/live_references.h"
#include "core/text/objects/merged_texts.h"
#include "core/text/editor/text_editor.h"
#include "core/tools/constructions/clipboard_commands.h"
#include "core/tools/split_merge/split_merge.h"
#include "core/tools/commands/command_table.h"
#include "core/tools/commands/menu_predicates.h"
#include "core/tools/commands/selection_summary.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/motion/motion_drivers.h"

namespace {

constexpr std::uint16_t kVariantUndoText = 4;
constexpr std::uint16_t kVariantChecked = 8;
constexpr std::uint32_t kUndoAll = 0x200;
constexpr int kGridHide = 1;
constexpr int kGridWholeSystem = 2;

using StateRoutine = MenuConditionResult (*)(int binding, int row, std::uint16_t param);

// The variant comes last here, since most rows have none, but second in the result. Text, variant
// and action are cut to 16 bits, while param keeps its 32.
MenuConditionResult Item(int text, int action, std::uint32_t param, bool enabled, int variant = 0) {
  return {static_cast<std::uint16_t>(text), static_cast<std::uint16_t>(variant), static_cast<std::uint16_t>(action),
          param, enabled ? 1 : 0};
}

bool SketchCurrent() { return CurrentSketch != nullptr; }
TextEditorRecord* FrontEditor() { return FrontSketch != nullptr ? FrontSketch->editor : nullptr; }

bool DocumentNeedsSaving() { return CurrentDocument != nullptr && DocumentNeedsSave(CurrentDocument); }

// The row's param packs two numbers, text in the high byte and action in the low one: 0x1234 gives
// text 0x12 and action 0x34. Neither can therefore exceed 255 in such a row. The action's
// parameter is the row number itself.
MenuConditionResult PlainState(int, int row, std::uint16_t param) {
  return Item(param >> 8, param & 0xFF, static_cast<std::uint32_t>(row), true);
}

// The only state function that uses the binding; the others decide from the row, its param and the
// program's state.
MenuConditionResult ConditionState(int binding, int row, std::uint16_t param) {
  return EvaluateMenuCondition(binding, row, param);
}

// An editor open in the front sketch comes first: its own undo state then decides the item and the
// sketch's lists are not looked at. Otherwise the head of the current sketch's undo or redo list
// decides, and the text naming the step is used only when there is a step to name.
MenuConditionResult UndoRedoState(int, int, std::uint16_t param) {
  const bool redo = param != 0;
  const bool shift = SummaryShiftVariant();
  // The row's param and the Shift bit travel together: a param of 1 with Shift gives 0x201,
  // without it 1.
  const std::uint32_t actionParam = param | (shift ? kUndoAll : 0);
  if (const TextEditorRecord* editor = FrontEditor(); editor != nullptr) {
    return Item(redo ? kTextRedo : kTextUndo, kActionUndo, actionParam, EditorCanUndo(editor, redo), kVariantUndoText);
  }
  const bool exists = CurrentSketch != nullptr && (redo ? CurrentSketch->redoHead : CurrentSketch->undoHead) != nullptr;
  if (shift) return Item(redo ? kTextRedoAll : kTextUndoAll, kActionUndo, actionParam, exists, kVariantUndoText);
  if (!exists) return Item(redo ? kTextRedo : kTextUndo, kActionUndo, actionParam, false, kVariantUndoText);
  return Item(redo ? kTextRedoNamed : kTextUndoNamed, kActionUndo, actionParam, true, kVariantUndoText);
}


// The cases run from the most particular to the general, and the first that fits decides: a text
// merged to a point under Shift, one merged text split, several texts merged, and last the rules
// for points.
MenuConditionResult SplitMergeState(int, int, std::uint16_t) {
  if (!SketchCurrent()) return Item(kTextSplitMerge, 0, 0, false);
  const SelectionSummary& summary = CurrentSelectionSummary();
  // Null when nothing is selected, so it may be read only once the summary has counted an object,
  // as the test for a single selected object does.
  ObjectRecord* newest = CurrentSketch->selectionHead;
  if (SelectionFlagSet(summary, kFlagShiftVariant) && summary.selected == 2 && SummaryCount(summary, kPointCategory) == 1 &&
      SummaryCount(summary, kTextCategory) == 1) {
    return Item(kTextMergeTextToPoint, kActionMergeText, 1, true);
  }
  if (summary.selected == 1 && newest->category == kMergedTextCategory) {
    return Item(kTextSplitMergedText, kActionSplitMergedText, 0, true);
  }
  // An object counts in its own category and in every ancestor, so a text count equal to the
  // selection means that all are texts of some kind. Merged texts are ruled out by a count of
  // their own: three texts with one merged among them fall through to the points' rules.
  if (summary.selected >= 2 && SummaryCount(summary, kTextCategory) == summary.selected &&
      SummaryCount(summary, kMergedTextCategory) == 0 && SelectionFlagSet(summary, kFlagAllShowText)) {
    // More texts than a reference can name are not merged: the item says so by being disabled.
    return Item(kTextMergeText, kActionMergeText, 0, summary.selected <= kLastReferencedParent);
  }
  // Otherwise the points' rules: split a point apart or from its parents, merge onto a point or
  // a path.
  std::uint16_t text = kTextSplitMerge;
  // These starting values stand for whatever the call below leaves unwritten, so the item is
  // complete in either case.
  std::uint16_t variant = 0;
  std::uint16_t action = 0;
  std::uint32_t param = 0;
  const std::int32_t enable = SplitMergeMenuState(0, 0, &text, &variant, &action, &param);
  return Item(text, action, param, enable != 0, variant);
}

MenuConditionResult MotionState(int, int row, std::uint16_t param) {
  // With Shift the stop row covers all sketches, so the count of running drivers enables it rather
  // than the mode bits tested below.
  if (row == kStopAnimationRow && SummaryShiftVariant()) {
    return Item(kTextStopAllSketches, kActionStopAllDocuments, 0, RunningDriverCount > 0);
  }
  const bool running = (ActiveModes & kModeMotionRunning) != 0;
  const bool paused = (ActiveModes & kModeMotionPaused) != 0;
  // A paused motion can still be stopped: with both bits set the stop row is enabled and the other
  // motion rows are not. Without the running bit all of them are disabled.
  return Item(param >> 8, param & 0xFF, 0, running && (!paused || row == kStopAnimationRow));
}

MenuConditionResult ToolboxState(int, int, std::uint16_t) {
  const bool visible = IsToolboxVisible();
  // The parameter is the visibility asked for, the opposite of the present one: a visible toolbox
  // gives 0.
  return Item(visible ? kTextHideToolbox : kTextShowToolbox, kActionToolbox, visible ? 0 : 1, true);
}

// The active tool narrows the command to its own category, which goes along as the action's
// parameter. A tool not in the table leaves the general text and kObjectCategory.
MenuConditionResult SelectAllState(int, int, std::uint16_t) {
  struct ToolText {
    std::int32_t tool;
    int text;
    std::int32_t category;
  };
  static constexpr ToolText kToolTexts[] = {
      {kToolPoint, kTextSelectAllPoints, kPointCategory},      {kToolCompass, kTextSelectAllCircles, kCircleCategory},
      {kToolSegment, kTextSelectAllSegments, kSegmentCategory}, {kToolRay, kTextSelectAllRays, kRayCategory},
      {kToolLine, kTextSelectAllLines, kLineCategory},          {kToolText, kTextSelectAllText, kTextCategory},
  };
  int text = kTextSelectAll;
  std::int32_t category = kObjectCategory;
  for (const ToolText& entry : kToolTexts) {
    if (entry.tool == ToolId) {
      text = entry.text;
      category = entry.category;
    }
  }
  return Item(text, kActionSelectAll, static_cast<std::uint32_t>(category), FrontSketch != nullptr);
}

MenuConditionResult GridFormState(int, int, std::uint16_t form) {
  const ObjectRecord* system = CurrentCoordinateSystem();
  const bool current = system != nullptr && CoordinateSystemOf(system)->gridForm == form;
  // The text is found by offset, so the grid texts must be numbered consecutively from
  // kTextPolarGrid in the order of the form values. Without a system no form is checked, yet the
  // items stay enabled while a sketch is current.
  return Item(kTextPolarGrid + form, kActionGridForm, form, SketchCurrent(), current ? kVariantChecked : 0);
}

MenuConditionResult GridState(int, int, std::uint16_t) {
  const bool shift = SummaryShiftVariant();
  const ObjectRecord* system = CurrentCoordinateSystem();
  // A system that is missing, undefined or hidden offers to show; only one both defined and shown
  // offers to hide.
  const bool hide = system != nullptr && system->defined != 0 && system->hidden == kShown;
  const int text = shift ? (hide ? kTextHideCoordinateSystem : kTextShowCoordinateSystem)
                         : (hide ? kTextHideGrid : kTextShowGrid);
  // The two bits are independent: Shift with a shown system gives 2 | 1 = 3, and no Shift with a
  // hidden one gives 0.
  return Item(text, kActionGrid, (shift ? kGridWholeSystem : 0) | (hide ? kGridHide : 0), SketchCurrent());
}

MenuConditionResult ShowAllHiddenState(int, int, std::uint16_t) {
  return Item(kTextShowAllHidden, kActionShowAllHidden, 0, SketchCurrent() && CurrentSketch->hiddenCount != 0);
}

MenuConditionResult EraseTracesState(int, int, std::uint16_t) {
  return Item(kTextEraseTraces, kActionEraseTraces, 0, SketchCurrent() && !ShortRectIsEmpty(&CurrentSketch->traceArea));
}

MenuConditionResult SnapPointsState(int, int, std::uint16_t) {
  const ObjectRecord* system = CurrentSketch != nullptr ? CurrentSketch->marks.roles[20].object : nullptr;
  // A non-null system implies a current sketch, so the role's state can be read after that test.
  // The item needs the role set and its object defined, while the check mark follows the sketch's
  // setting alone and can show on a disabled item.
  const bool defined = system != nullptr && CurrentSketch->marks.roles[20].state == kMarkSet && system->defined != 0;
  const bool on = SketchCurrent() && CurrentSketch->snapPoints != 0;
  return Item(kTextSnapPoints, kActionSnapPoints, 0, defined, on ? kVariantChecked : 0);
}

MenuConditionResult TextPaletteState(int, int, std::uint16_t) {
  const bool visible = IsTextPaletteVisible();
  return Item(visible ? kTextHideTextPalette : kTextShowTextPalette, kActionTextPalette, visible ? 0 : 1, true);
}

MenuConditionResult SketchCommandState(int, int row, std::uint16_t param) {
  return Item(param >> 8, param & 0xFF, static_cast<std::uint32_t>(row), SketchCurrent());
}

MenuConditionResult SaveState(int, int, std::uint16_t) {
  const bool inPlace = CanSaveFrontDocumentInPlace();
  return Item(inPlace ? kTextSave : kTextSaveDialog, kActionFileSave, 0, DocumentNeedsSaving());
}

MenuConditionResult SaveAsState(int, int, std::uint16_t) {
  const bool html = SummaryShiftVariant();
  // The parameter selects the entry of kSaveCommands in SendFileSaveCommand: 1 saves under a new
  // name, 2 as HTML.
  return Item(html ? kTextSaveAsHtml : kTextSaveAs, kActionFileSave, html ? 2 : 1, CurrentDocument != nullptr);
}

MenuConditionResult CloseState(int, int, std::uint16_t) {
  return Item(DocumentNeedsSaving() ? kTextCloseDialog : kTextClose, kActionClose, 0, CurrentDocument != nullptr);
}

MenuConditionResult PreferencesState(int, int, std::uint16_t) {
  // Shift counts only with a document; without one the plain preferences are offered, and the item
  // is enabled either way.
  const bool advanced = CurrentDocument != nullptr && SummaryShiftVariant();
  return Item(advanced ? kTextAdvancedPreferences : kTextPreferences, kActionPreferences, advanced ? 1 : 0, true);
}

MenuConditionResult PasteState(int, int, std::uint16_t) {
  const bool offered = SketchCurrent() && CanPaste();
  if (FrontEditor() != nullptr) return Item(kTextPasteText, kActionPaste, 0, offered);
  // The clipboard is asked about a picture only when a paste is possible at all, so a disabled
  // item keeps the plain text.
  return Item(offered && PasteTakesPicture() ? kTextPastePicture : kTextPaste, kActionPaste, 0, offered);
}

// StateFunctionTable.
constexpr StateRoutine kStateFunctions[] = {
    /*  0 */ PlainState,        /*  1 */ ConditionState,     /*  2 */ UndoRedoState,
    /*  3 */ SplitMergeState,   /*  4 */ MotionState,        /*  5 */ ToolboxState,
    /*  6 */ SelectAllState,    /*  7 */ GridFormState,      /*  8 */ GridState,
    /*  9 */ ShowAllHiddenState, /* 10 */ EraseTracesState,  /* 11 */ SnapPointsState,
    /* 12 */ TextPaletteState,  /* 13 */ SketchCommandState, /* 14 */ SaveState,
    /* 15 */ SaveAsState,       /* 16 */ CloseState,         /* 17 */ PreferencesState,
    /* 18 */ PasteState,
};
// Only the number of entries is checked here. Their order matters as much, because a row's state
// number is the index: a new routine goes at the end, together with a larger kStateFunctionCount.
static_assert(std::size(kStateFunctions) == kStateFunctionCount, "one routine per state function");

}  // namespace

// Both the row and its state number are checked before they index a table, and a bad one yields an
// empty result instead of a call. A row with state 7, for example, reaches GridFormState with the
// row's param as the form.
MenuConditionResult EvaluateCommandRow(int binding, int row) {
  if (row < 0 || row >= kCommandRowCount) return {};
  const CommandRow& entry = kCommandTable[row];
  if (entry.state >= kStateFunctionCount) return {};
  return kStateFunctions[entry.state](binding, row, entry.param);
}
