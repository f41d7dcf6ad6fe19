/*
 * Turns an action number and a 32-bit parameter into a call of the command that carries it out.
 * RunCommandAction uses the number as an index into kNamedActions, where every entry takes the
 * parameter and answers a ResultCode. Commands that already have that shape stand in the table
 * directly; small wrappers adapt the rest by converting the parameter, choosing which answer goes
 * back, or marking command groups dirty after a change. The wrappers keep no state of their own
 * and work on the front or current sketch. The table's order is part of its meaning, so two
 * compile-time checks tie it to the action numbers.
 */
#include "core/tools/commands/command_actions.h"

#include <iterator>

#include "core/foundation/result_code.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/motion_state.h"
#include "core/model/sketch/sketch_record.h"
#include "core/expr/loci.h"
#include "core/model/graph/grid_form_change.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/documents/documents.h"
#include "core/text/objects/merged_texts.h"
#include "core/services/views.h"
#include "core/text/editor/text_editor.h"
#include "core/tools/commands/calculation_command.h"
#include "core/tools/commands/construct_commands.h"
#include "core/tools/commands/construction_recipes.h"
#include "core/tools/commands/coordinate_system_command.h"
#include "core/tools/commands/coordinate_system_visibility.h"
#include "core/tools/interaction/delete_selection.h"
#include "core/tools/commands/dialog_commands.h"
#include "core/tools/commands/display_commands.h"
#include "core/tools/constructions/clipboard_commands.h"
#include "core/tools/split_merge/split_merge.h"
#include "core/tools/commands/function_commands.h"
#include "core/tools/commands/iterate_command.h"
#include "core/tools/commands/menu_predicates.h"
#include "core/tools/commands/plot_points.h"
#include "core/tools/commands/plot_table_data.h"
#include "core/tools/commands/selection_commands.h"
#include "core/tools/commands/shell_command_actions.h"
#include "core/tools/motion/animate_command.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/undo/undo_command.h"

namespace {

// Fills the slot of kActionNothing, because RunCommandAction calls the entry's function without
// testing it for null.
ResultCode DoNothing(std::uint32_t) { return kResultSuccess; }

ResultCode UndoAction(std::uint32_t param) { return UndoCommand(static_cast<std::int32_t>(param)); }

// Answers success whatever the construction did, so a caller cannot tell from the result whether a
// locus was made.
ResultCode LocusAction(std::uint32_t param) {
  ConstructLocusCommand(static_cast<std::int32_t>(param));
  return kResultSuccess;
}

ResultCode SplitMergedTextAction(std::uint32_t) {
  SplitMergedTextCommand();
  return kResultSuccess;
}

// Any nonzero parameter counts as toPoint, not just 1.
ResultCode MergeTextAction(std::uint32_t toPoint) {
  MergeTextCommand(toPoint != 0);
  return kResultSuccess;
}

// Delete has two meanings. While the front sketch has a text editor open it removes the editor's
// selection and leaves the selected objects alone; otherwise it deletes the selected objects and
// passes that command's result on.
ResultCode DeleteAction(std::uint32_t) {
  if (FrontSketch != nullptr && FrontSketch->editor != nullptr) {
    // Typing the editor's selection away is the editor's own undoable step.
    (void)EditorDeleteSelection(FrontSketch->editor);
    return kResultSuccess;
  }
  // Only the object path ends modes, and does so before the deletion starts; the editor path has
  // returned by now with the modes untouched.
  EndModesExcept(kModesKeptByMenus);
  return DeleteSelection();
}

// The clipboard commands tell their own failures; their answer says only whether anything
// went to or came from the clipboard.
template <ResultCode (*Command)(std::uint32_t)>
ResultCode ClipboardAction(std::uint32_t param) {
  (void)Command(param);
  return kResultSuccess;
}

ResultCode AnimateAction(std::uint32_t) {
  // Nothing to animate is no error a person is told about: the command simply does nothing.
  const ResultCode result = AnimateSelection();
  // Marked whatever the result, so the motion group is refreshed after a failed start too.
  MarkCommandGroupDirty(kGroupMotion);
  // Only kResultNothingToMove is turned into success; any other failure reaches the caller
  // unchanged.
  return result == kResultNothingToMove ? kResultSuccess : result;
}

ResultCode StopMotionAction(std::uint32_t flags) {
  StopAllMotion(static_cast<std::int32_t>(flags));
  MarkCommandGroupDirty(kGroupMotion);
  return kResultSuccess;
}

ResultCode PauseMotionAction(std::uint32_t) {
  TogglePauseMotion();
  MarkCommandGroupDirty(kGroupMotion);
  return kResultSuccess;
}

// The two bits are independent: kSpeedFaster picks the factor and kSpeedSelectionOnly the reach. A
// parameter of 0 therefore slows down without limiting the change to the selection.
ResultCode ChangeSpeedAction(std::uint32_t param) {
  constexpr double kFaster = 1.2599210498949;  // the cube root of 2: three steps double the speed
  // The reciprocal of kFaster, so one step up and one step down cancel out to within rounding, and
  // three steps down halve the speed. Change both constants together.
  constexpr double kSlower = 0.7937005259841;
  SetMotionSpeed((param & kSpeedFaster) != 0 ? kFaster : kSlower, (param & kSpeedSelectionOnly) != 0, true);
  MarkCommandGroupDirty(kGroupMotion);
  return kResultSuccess;
}

ResultCode StopAllSketchesAction(std::uint32_t) {
  StopMotionInAllSketches();
  MarkCommandGroupDirty(kGroupMotion);
  // Unlike the other motion actions, this one marks a second group as well.
  MarkCommandGroupDirty(kGroupMotionShift);
  return kResultSuccess;
}

ResultCode SnapPointsAction(std::uint32_t) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  // A toggle: any nonzero value becomes 0, and 0 becomes 1.
  CurrentSketch->snapPoints = CurrentSketch->snapPoints != 0 ? 0 : 1;
  MarkSketchDocumentModified(CurrentSketch);
  MarkCommandGroupDirty(kGroupSnapping);
  return kResultSuccess;
}

// Bit 0 hides, bit 1 takes the whole system (axes, origin and unit points) along with the grid.
ResultCode GridAction(std::uint32_t param) {
  // The parameter reads as 0 show the grid, 1 hide the grid, 2 show the whole system, 3 hide the
  // whole system.
  const bool hide = (param & 1) != 0;
  const bool whole = (param & 2) != 0;
  ObjectRecord* system = CurrentCoordinateSystem();
  // Nothing exists to hide, so no system is built and no view is updated.
  if (system == nullptr && hide) return kResultAbandoned;
  if (system == nullptr) {
    // Showing the grid of a sketch without a system builds one, which is shown already.
    if (BuildCoordinateSystem(0) == nullptr) {
      (void)AlertByCode(kResultOutOfMemory, false);  // a notice: nothing was made
      return kResultOutOfMemory;
    }
    // Leaves nothing selected after the build, the new system's own objects included. The whole
    // bit is not consulted on this path, so 0 and 2 do the same here.
    DeselectAll();
  } else if (whole) {
    // Showing a system that is already shown is skipped, while hiding always goes through.
    if (hide || !CoordinateSystemShown(system)) {
      const ResultCode result = SetCoordinateSystemVisible(system, !hide);
      if (result != kResultSuccess) (void)AlertByCode(result, false);  // nothing changed without its step
    }
  } else if (hide != (system->hidden != kShown)) {
    // Reached only when the grid's state differs from the one asked for. The selection state is
    // kept so that a failed hide can put it back.
    const bool wasSelected = IsSelected(system);
    // Deselected before it is hidden, so the grid does not stay selected while out of sight.
    if (hide && wasSelected) DeselectObject(system);
    const ResultCode result = SetObjectHiddenAsStep(system, hide ? kHiddenByUser : kShown);
    if (result != kResultSuccess) {
      // The second test avoids selecting the grid again when it was never deselected, as in a
      // failed show.
      if (wasSelected && !IsSelected(system)) (void)SelectObject(system);  // as it was: nothing changed
      (void)AlertByCode(result, false);  // one button, nothing to read back
    }
  }
  MarkCommandGroupDirty(kGroupGrid);
  UpdateSketchViews(false);
  // A failed visibility change also ends here: it has been alerted already, and the answer is
  // still success.
  return kResultSuccess;
}

// A sketch without a system gets one of the form chosen.
ResultCode GridFormAction(std::uint32_t form) {
  ObjectRecord* system = CurrentCoordinateSystem();
  bool changed = false;
  if (system == nullptr) {
    CoordinateSystemBuild how;
    // Only the form is set; the other build settings keep their defaults.
    how.gridForm = static_cast<std::int32_t>(form);
    changed = BuildCoordinateSystem(0, how) != nullptr;
    if (!changed) {
      (void)AlertByCode(kResultOutOfMemory, false);  // a notice: nothing was made
      return kResultOutOfMemory;
    }
    DeselectAll();
  } else {
    // An existing system is changed in place, and the selection is left as it is.
    changed = ChangeGridForm(system, static_cast<std::int32_t>(form), false);
  }
  MarkCommandGroupDirty(kGroupSnapping);
  MarkCommandGroupDirty(kGroupGrid);
  UpdateSketchViews(false);
  // Abandoned can only come from ChangeGridForm answering false, since a failed build has already
  // returned.
  return changed ? kResultSuccess : kResultAbandoned;
}

}  // namespace

// CommandActionTable: each action beside its name, checked against its position below.
constexpr NamedCommandAction kNamedActions[] = {
    {kActionRecipe, ConstructByRecipe},
    {kActionSegments, SegmentsCommand},
    {kActionIntersection, IntersectionCommand},
    {kActionPointsOnObjects, PointsOnObjectsCommand},
    {kActionTransform, TransformCommand},
    {kActionMark, MarkCommand},
    {kActionQuit, QuitCommand},
    {kActionFileOpen, SendFileOpenCommand},
    {kActionFileSave, SendFileSaveCommand},
    {kActionLocus, LocusAction},
    {kActionHide, HideCommand},
    {kActionShowAllHidden, ShowAllHiddenCommand},
    {kActionFileNew, SendFileNewCommand},
    {kActionUndo, UndoAction},
    {kActionSplitPoint, SplitPointCommand},
    {kActionMerge, MergeCommand},
    {kActionSplitMergedText, SplitMergedTextAction},
    {kActionMergeText, MergeTextAction},
    {kActionAnimate, AnimateAction},
    {kActionTrace, TraceCommand},
    {kActionChangeSpeed, ChangeSpeedAction},
    {kActionDelete, DeleteAction},
    {kActionNothing, DoNothing},
    {kActionSelectAll, SelectAllCommand},
    {kActionSelectRelatives, SelectRelativesCommand},
    {kActionActionButton, ActionButtonCommand},
    {kActionDefineCoordinateSystem, DefineCoordinateSystemCommand},
    {kActionGrid, GridAction},
    {kActionSnapPoints, SnapPointsAction},
    {kActionPlotPoints, PlotPointsCommand},
    {kActionGridForm, GridFormAction},
    {kActionEraseTraces, EraseTracesCommand},
    {kActionStopMotion, StopMotionAction},
    {kActionPauseMotion, PauseMotionAction},
    {kActionLabels, LabelsCommand},
    {kActionPreferences, PreferencesCommand},
    {kActionProperties, PropertiesCommand},
    {kActionToolbox, ToolboxVisibilityCommand},
    {kActionLineStyle, LineStyleCommand},
    {kActionCalculation, CalculationCommand},
    {kActionEquation, EquationCommand},
    {kActionDocumentOptions, DocumentOptionsCommand},
    {kActionTextStyle, TextStyleCommand},
    {kActionTextPalette, TextPaletteCommand},
    {kActionStopAllDocuments, StopAllSketchesAction},
    {kActionClose, CloseCommand},
    {kActionParametricColour, ParametricColorCommand},
    {kActionColour, ColorCommand},
    {kActionMotionController, MotionControllerCommand},
    {kActionPlotFunction, PlotFunctionsCommand},
    {kActionDerivative, DerivativeCommand},
    {kActionArcInterior, ConstructArcInteriorCommand},
    {kActionCut, ClipboardAction<CutCommand>},
    {kActionCopy, ClipboardAction<CopyCommand>},
    {kActionPaste, ClipboardAction<PasteCommand>},
    {kActionClear, ClipboardAction<ClearCommand>},
    {kActionPrint, PrintCommand},
    {kActionPrintPreview, PrintPreviewCommand},
    {kActionPrintSetup, PrintSetupCommand},
    {kActionNewParameter, NewParameterCommand},
    {kActionIterate, RunIterateCommand},
    {kActionAddTableData, AddTableDataCommand},
    {kActionRemoveTableData, RemoveTableDataCommand},
    {kActionPlotTableData, PlotTableDataCommand},
    {kActionLabel, LabelCommand},
};
// Checked first because the loop below and RunCommandAction both index the table up to
// kCommandActionCount.
static_assert(std::size(kNamedActions) == kCommandActionCount, "one action per action number");

// Every entry stands at the position its name gives, so an action added, removed or moved out of
// step with CommandAction stops the build.
consteval bool EachActionAtItsName() {
  // For example, kActionRecipe stands first and so must be 0, and kActionSegments must be 1;
  // swapping those two rows makes the first comparison fail.
  for (int action = 0; action < kCommandActionCount; ++action) {
    if (kNamedActions[action].name != action) return false;
  }
  return true;
}
static_assert(EachActionAtItsName(), "each action stands at the number its name gives");


ResultCode RunCommandAction(int action, std::uint32_t param) {
  // The number is signed, so both ends are tested before it is used as an index. A number outside
  // the table does nothing and counts as success.
  if (action < 0 || action >= kCommandActionCount) return kResultSuccess;
  return kNamedActions[action].run(param);
}
