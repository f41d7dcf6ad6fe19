#include "core/startup/core_state.h"

#include "core/expr/calculation_objects.h"
#include "core/expr/curve_handles.h"
#include "core/expr/expression_objects.h"
#include "core/expr/iteration.h"
#include "core/expr/loci.h"
#include "core/files/document_file.h"
#include "core/files/font_records.h"
#include "core/files/preferences_file.h"
#include "core/files/previous_format_reader.h"
#include "core/files/streams.h"
#include "core/files/style_tables.h"
#include "core/foundation/idle_task.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/random.h"
#include "core/model/documents/document_menus.h"
#include "core/model/documents/page_working_list.h"
#include "core/model/documents/tool_working_list.h"
#include "core/model/drawing/change_listener.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/label_drag.h"
#include "core/model/graph/motion_analysis.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/undo_chunks.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/calculation_slots.h"
#include "core/model/objects/category_names.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/coordinate_texts.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/merged_text_slots.h"
#include "core/model/objects/object_values.h"
#include "core/model/objects/tables.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/label_hooks.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/model/sketch/sketch_tick.h"
#include "core/model/sketch/status_prompt.h"
#include "core/startup/core_startup.h"
#include "core/startup/label_text_sources.h"
#include "core/text/objects/caption_editing.h"
#include "core/text/objects/captions.h"
#include "core/text/objects/live_references.h"
#include "core/text/objects/marked_object_texts.h"
#include "core/text/objects/merged_texts.h"
#include "core/text/objects/object_label_markup.h"
#include "core/text/markup/stack.h"
#include "core/text/objects/table_object.h"
#include "core/text/descriptions/text_templates.h"
#include "core/tools/buttons/button_actions.h"
#include "core/tools/buttons/button_creation.h"
#include "core/tools/buttons/button_motion_services.h"
#include "core/tools/commands/arrow_nudge.h"
#include "core/tools/commands/construction_recipes.h"
#include "core/tools/commands/iterate_command.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/commands/open_dialog_refresh.h"
#include "core/tools/commands/parametric_colour_command.h"
#include "core/tools/commands/parameter_keys.h"
#include "core/tools/commands/selection_summary.h"
#include "core/tools/constructions/clipboard_formats.h"
#include "core/tools/commands/transform_dialog_driver.h"
#include "core/tools/constructions/paste_placement.h"
#include "core/tools/dialogs/preferences_dialog.h"
#include "core/tools/dialogs/properties_dialog.h"
#include "core/tools/custom_tools/custom_tool_commands.h"
#include "core/tools/custom_tools/custom_tools_menu.h"
#include "core/tools/custom_tools/script_view.h"
#include "core/tools/custom_tools/tool_folder.h"
#include "core/tools/interaction/double_click_editors.h"
#include "core/tools/custom_tools/tool_instantiation.h"
#include "core/tools/interaction/hit_testing.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/mouse_interaction.h"
#include "core/tools/interaction/object_picking.h"
#include "core/tools/interaction/repeat_press.h"
#include "core/tools/interaction/text_tool.h"
#include "core/tools/commands/calculation_command.h"
#include "core/tools/calculator/calculator_editor.h"
#include "core/tools/interaction/tool_engine.h"
#include "core/tools/interaction/toolbox.h"
#include "core/tools/motion/animation_engine.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/pictures/picture_resize.h"

namespace {

// The records that hold memory of their own free it first, while the allocator that gave it is
// still installed.
void FreeOwnedState() {
  ResetStatusPromptState();
  ResetCurveHandleDrag();
  ResetPageWorkingList();
  ResetToolWorkingList();
  FreeToolFolderList();
  ResetScriptView();
  FreeMenuBindings();
  StreamsShutdown();
}

void ResetSketchState() {
  ResetCurrentSketch();
  SetCurrentPointerListPool(nullptr);  // the pools belong to their sketches
  Preferences = ApplicationPreferences{};
  ResetDisplayMetrics();
  ResetScaledDrawing();
  ResetActiveModes();
  ResetCommandGroups();
  ResetCoreMessagesShown();
  LabelHooks = ObjectLabelHooks{};
  ActivityHooks = SketchActivityHooks{};
  TickPacing = BackgroundPacing{0, 0};
}

void ResetGraphState() {
  SetConstructionRules(nullptr);
  ResetCurrentLineStyle();
  ResetLabelDrag();
  ResetMotionAnalysis();
  ResetObjectLabels();
  SetObjectActivityStopper(nullptr);
  SetHiddenStateWatcher(nullptr);
  ResetUndoChunkTypes();
  ForgetChangeListeners();
}

void ResetObjectClassSlots() {
  SetParameterAnimationSource(nullptr);
  SetCalculationClassRoutines(nullptr);
  ResetCategoryNames();
  InstallClassDrawRoutines(nullptr);
  SetCoordinateTextUpdate(nullptr);
  NestedEvaluationDepth = 0;
  SetCurveSamplerRoutines(nullptr);
  SetIterationClassRoutines(nullptr);
  SetMergedTextRoutines(nullptr);
  SetObjectValueProvider(nullptr);
  SetTableClassRoutines(nullptr);
  SetTextObjectMarkupHooks(nullptr);
}

void ResetExpressionAndTextState() {
  ResetCalculationClassInstallation();
  SetExpressionObjectAccess(nullptr);
  ResetIterationClassInstallation();
  ResetLocusSearch();
  ResetCaptionEditing();
  ResetCaptionResize();
  ResetLiveReferences();
  ResetMarkedObjectTexts();
  ResetMergedTextWalk();
  LabelNestingDepth = 0;
  SetMarkupWrapEnabled(true);
  ResetTableClassInstallation();
  SetObjectTemplateTexts(nullptr);
}

void ResetFileState() {
  SetPreviousFormatReader(nullptr);
  SetPreviousSystemBuilder(nullptr);
  SetButtonPageLinkAccess(nullptr);
  SetFontTableAccess(nullptr);
  SetPreferencesFilePath(nullptr);
  ResetStyleTables();
  ResetDocumentMenus();
}

void ResetToolState() {
  ResetTransformDialogDriver();
  ResetIterateCommand();
  ResetOpenDialogRefresh();
  ResetButtonMotionServices();
  SetButtonActionServices(nullptr);
  ResetButtonLabelSources();
  ResetParameterKeys();
  ResetArrowNudge();
  ResetSelectionSummary();
  SetArcInteriorSegments(false);
  ForgetPastePlaces();
  ResetHitTesting();
  ResetInteractionState();
  ResetMouseInteraction();
  ResetDoubleClickEditors();
  ResetObjectPicking();
  ResetTextToolPress();
  ClearRepeatPress();
  ResetToolEngine();
  ForgetToolboxLayout();
  ResetDragMotion();
  ResetMotionDrivers();
  ResetPictureResize();
  ResetPreferencesDialog();
  ResetPropertiesDialog();
  ResetClipboardFormats();
  ResetCalculatorEditor();
  ResetCalculationCommand();
  ResetCustomToolCommands();
  ResetToolInstantiation();
  ResetCustomToolsMenu();
  ResetParametricColourSettings();
}

}  // namespace

void ResetCoreState() {
  // First, while every queued task is still linked: the resets below zero records that sit in
  // the list, which would cut it short and leave the tasks after them thinking they are queued.
  ForgetIdleTasks();
  FreeOwnedState();
  ResetSketchState();
  ResetGraphState();
  ResetObjectClassSlots();
  ResetExpressionAndTextState();
  ResetFileState();
  ResetToolState();
  ResetCoreStartup();
  ResetLabelTextSourcesInstallation();
  SetRandomSeed(kFirstRandomSeed);
  ResetCoreMemory();
}
