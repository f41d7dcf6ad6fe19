#include "core/tools/commands/command_actions.h"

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
#include "core/tools/interaction/split_merge.h"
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

ResultCode DoNothing(std::uint32_t) { return kResultSuccess; }

ResultCode UndoAction(std::uint32_t param) { return UndoCommand(static_cast<std::int32_t>(param)); }

ResultCode LocusAction(std::uint32_t param) {
  ConstructLocusCommand(static_cast<std::int32_t>(param));
  return kResultSuccess;
}

ResultCode SplitMergedTextAction(std::uint32_t) {
  SplitMergedTextCommand();
  return kResultSuccess;
}

ResultCode MergeTextAction(std::uint32_t toPoint) {
  MergeTextCommand(toPoint != 0);
  return kResultSuccess;
}

ResultCode DeleteAction(std::uint32_t) {
  if (FrontSketch != nullptr && FrontSketch->editor != nullptr) {
    // Typing the editor's selection away is the editor's own undoable step.
    (void)EditorDeleteSelection(FrontSketch->editor);
    return kResultSuccess;
  }
  EndModesExcept(kModeMotionRunning | kModeMotionPaused | kModeTextEditing);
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
  MarkCommandGroupDirty(kGroupMotion);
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

ResultCode ChangeSpeedAction(std::uint32_t param) {
  constexpr double kFaster = 1.2599210498949;  // the cube root of 2: three steps double the speed
  constexpr double kSlower = 0.7937005259841;
  SetMotionSpeed((param & kSpeedFaster) != 0 ? kFaster : kSlower, (param & kSpeedSelectionOnly) != 0, true);
  MarkCommandGroupDirty(kGroupMotion);
  return kResultSuccess;
}

ResultCode StopAllSketchesAction(std::uint32_t) {
  StopMotionInAllSketches();
  MarkCommandGroupDirty(kGroupMotion);
  MarkCommandGroupDirty(kGroupMotionShift);
  return kResultSuccess;
}

ResultCode SnapPointsAction(std::uint32_t) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  CurrentSketch->snapPoints = CurrentSketch->snapPoints != 0 ? 0 : 1;
  MarkSketchDocumentModified(CurrentSketch);
  MarkCommandGroupDirty(kGroupSnapping);
  return kResultSuccess;
}

// Bit 0 hides, bit 1 takes the whole system (axes, origin and unit points) along with the grid.
ResultCode GridAction(std::uint32_t param) {
  const bool hide = (param & 1) != 0;
  const bool whole = (param & 2) != 0;
  ObjectRecord* system = CurrentCoordinateSystem();
  if (system == nullptr && hide) return kResultAbandoned;
  if (system == nullptr) {
    // Showing the grid of a sketch without a system builds one, which is shown already.
    if (BuildCoordinateSystem(0) == nullptr) {
      (void)AlertByCode(kResultOutOfMemory, false);  // a notice: nothing was made
      return kResultOutOfMemory;
    }
    DeselectAll();
  } else if (whole) {
    if (hide || !CoordinateSystemShown(system)) {
      const ResultCode result = SetCoordinateSystemVisible(system, !hide);
      if (result != kResultSuccess) (void)AlertByCode(result, false);  // nothing changed without its step
    }
  } else if (hide != (system->hidden != kShown)) {
    const bool wasSelected = IsSelected(system);
    if (hide && wasSelected) DeselectObject(system);
    const ResultCode result = SetObjectHiddenAsStep(system, hide ? kHiddenByUser : kShown);
    if (result != kResultSuccess) {
      if (wasSelected && !IsSelected(system)) (void)SelectObject(system);  // as it was: nothing changed
      (void)AlertByCode(result, false);  // one button, nothing to read back
    }
  }
  MarkCommandGroupDirty(kGroupGrid);
  UpdateSketchViews(false);
  return kResultSuccess;
}

// A sketch without a system gets one of the form chosen.
ResultCode GridFormAction(std::uint32_t form) {
  ObjectRecord* system = CurrentCoordinateSystem();
  bool changed = false;
  if (system == nullptr) {
    CoordinateSystemBuild how;
    how.gridForm = static_cast<std::int32_t>(form);
    changed = BuildCoordinateSystem(0, how) != nullptr;
    if (!changed) {
      (void)AlertByCode(kResultOutOfMemory, false);  // a notice: nothing was made
      return kResultOutOfMemory;
    }
    DeselectAll();
  } else {
    changed = ChangeGridForm(system, static_cast<std::int32_t>(form), false);
  }
  MarkCommandGroupDirty(kGroupSnapping);
  MarkCommandGroupDirty(kGroupGrid);
  UpdateSketchViews(false);
  return changed ? kResultSuccess : kResultAbandoned;
}

}  // namespace

// CommandActionTable.
const CommandActionFunction kCommandActionTable[kCommandActionCount] = {
    /*  0 recipe             */ ConstructByRecipe,
    /*  1 segments           */ SegmentsCommand,
    /*  2 intersection       */ IntersectionCommand,
    /*  3 points on objects  */ PointsOnObjectsCommand,
    /*  4 transform          */ TransformCommand,
    /*  5 mark               */ MarkCommand,
    /*  6 quit               */ QuitCommand,
    /*  7 open               */ SendFileOpenCommand,
    /*  8 save               */ SendFileSaveCommand,
    /*  9 locus              */ LocusAction,
    /* 10 hide               */ HideCommand,
    /* 11 show all hidden    */ ShowAllHiddenCommand,
    /* 12 new                */ SendFileNewCommand,
    /* 13 undo, redo         */ UndoAction,
    /* 14 split point        */ SplitPointCommand,
    /* 15 merge points       */ MergeCommand,
    /* 16 split merged text  */ SplitMergedTextAction,
    /* 17 merge text         */ MergeTextAction,
    /* 18 animate            */ AnimateAction,
    /* 19 trace              */ TraceCommand,
    /* 20 change speed       */ ChangeSpeedAction,
    /* 21 delete             */ DeleteAction,
    /* 22 about (the shell)  */ DoNothing,
    /* 23 select all         */ SelectAllCommand,
    /* 24 select relatives   */ SelectRelativesCommand,
    /* 25 action button      */ ActionButtonCommand,
    /* 26 define coordinates */ DefineCoordinateSystemCommand,
    /* 27 grid               */ GridAction,
    /* 28 snap points        */ SnapPointsAction,
    /* 29 plot points        */ PlotPointsCommand,
    /* 30 grid form          */ GridFormAction,
    /* 31 erase traces       */ EraseTracesCommand,
    /* 32 stop motion        */ StopMotionAction,
    /* 33 pause motion       */ PauseMotionAction,
    /* 34 labels             */ LabelsCommand,
    /* 35 preferences        */ PreferencesCommand,
    /* 36 properties         */ PropertiesCommand,
    /* 37 toolbox            */ ToolboxVisibilityCommand,
    /* 38 line style         */ LineStyleCommand,
    /* 39 calculation        */ CalculationCommand,
    /* 40 equation           */ EquationCommand,
    /* 41 document options   */ DocumentOptionsCommand,
    /* 42 text style         */ TextStyleCommand,
    /* 43 text palette       */ TextPaletteCommand,
    /* 44 stop all documents */ StopAllSketchesAction,
    /* 45 close              */ CloseCommand,
    /* 46 parametric colour  */ ParametricColorCommand,
    /* 47 colour             */ ColorCommand,
    /* 48 motion controller  */ MotionControllerCommand,
    /* 49 plot function      */ PlotFunctionsCommand,
    /* 50 derivative         */ DerivativeCommand,
    /* 51 arc interior       */ ConstructArcInteriorCommand,
    /* 52 cut                */ ClipboardAction<CutCommand>,
    /* 53 copy               */ ClipboardAction<CopyCommand>,
    /* 54 paste              */ ClipboardAction<PasteCommand>,
    /* 55 clear              */ ClipboardAction<ClearCommand>,
    /* 56 print              */ PrintCommand,
    /* 57 print preview      */ PrintPreviewCommand,
    /* 58 print setup        */ PrintSetupCommand,
    /* 59 new parameter      */ NewParameterCommand,
    /* 60 iterate            */ RunIterateCommand,
    /* 61 add table data     */ AddTableDataCommand,
    /* 62 remove table data  */ RemoveTableDataCommand,
    /* 63 plot table data    */ PlotTableDataCommand,
    /* 64 label              */ LabelCommand,
};

ResultCode RunCommandAction(int action, std::uint32_t param) {
  if (action < 0 || action >= kCommandActionCount) return kResultSuccess;
  return kCommandActionTable[action](param);
}
