/*
 * Brings the core up and takes it down again, and holds two small pieces of shared state: the
 * texts loaded at start-up and a one-slot pending command. CoreStartup runs in two stages: first
 * the steps that can fail, which are undone on failure, then the installation of object classes,
 * hooks and callbacks that connect the core's parts. CoreShutdown belongs after a CoreStartup that
 * returned true. The pending command passes from SetPendingCommand to GetPendingCommand and
 * ClearPendingCommand, and its code also decides at shutdown whether the preferences are written.
 */
#include "core/startup/core_startup.h"

#include <cstring>

#include "core/expr/calculation_objects.h"
#include "core/expr/iteration.h"
#include "core/expr/loci.h"
#include "core/expr/parameter_animation_settings.h"
#include "core/files/document_file.h"
#include "core/files/preferences_file.h"
#include "core/files/previous_format_reader.h"
#include "core/files/streams.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/model/documents/documents.h"
#include "core/model/drawing/label_drawing.h"
#include "core/model/drawing/print_scaling.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/category_names.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/model/sketch/status_prompt.h"
#include "core/strings/indexed_strings.h"
#include "core/startup/label_text_sources.h"
#include "core/text/objects/caption_editing.h"
#include "core/text/objects/coordinate_text_markup.h"
#include "core/text/descriptions/label_template_texts.h"
#include "core/text/objects/text_object_markup.h"
#include "core/text/objects/table_object.h"
#include "core/tools/commands/plot_points.h"
#include "core/tools/buttons/button_actions.h"
#include "core/tools/buttons/button_creation.h"
#include "core/tools/buttons/button_motion_services.h"
#include "core/tools/commands/calculation_command.h"
#include "core/tools/commands/custom_colors.h"
#include "core/tools/commands/locus_item_state.h"
#include "core/tools/commands/selection_text_style.h"
#include "core/tools/dialogs/properties_dialog.h"
#include "core/tools/interaction/double_click_editors.h"
#include "core/tools/commands/coordinate_system_command.h"
#include "core/tools/commands/tool_coordinate_system.h"
#include "core/tools/custom_tools/tool_instantiation.h"
#include "core/tools/interaction/interaction_startup.h"
#include "core/tools/split_merge/split_merge.h"
#include "core/tools/pictures/picture_resize.h"

// These texts are empty until LoadStartupTexts points them into StartupTexts; nobody frees them.
const char* RangeSeparatorText = "";
CORE_STATE(RangeSeparatorText);
const char* EllipsisText = "";
CORE_STATE(EllipsisText);
std::int32_t EllipsisLength = 0;
CORE_STATE(EllipsisLength);
const char* PiText = "";
CORE_STATE(PiText);
std::int32_t PiLength = 0;
CORE_STATE(PiLength);
PendingCommandRecord PendingCommand = {};
CORE_STATE(PendingCommand);

namespace {

constexpr std::int32_t kMiscellaneousGroup = 3;
constexpr std::int32_t kHelpLinkGroup = 21;
constexpr std::int32_t kHelpGroup = 23;
constexpr std::int32_t kBuildStampItem = 4;
// The order matters: LoadStartupTexts takes the items as range separator, ellipsis and pi, by
// position.
constexpr std::int32_t kStartupTextItems[] = {29, 30, 31};
// Shared by all three texts, their NULs included.
constexpr std::size_t kStartupTextSize = 40;

char StartupTexts[kStartupTextSize];
CORE_STATE(StartupTexts);

int EditCalculationInCalculator(bool function) {
  return CalculationCommand(kCalculateEdit | (function ? kCalculateFunction : 0));
}

// Without a request for the label page, the sheet opens on the page LastPropertiesPage gives.
void OpenPropertiesSheet(ObjectRecord* object, bool labelPage) {
  // The sheet keeps its own changes; whether OK was pressed asks nothing more of the click.
  (void)RunPropertiesDialog(object, labelPage ? kLabelPage : LastPropertiesPage(), nullptr);
}

}  // namespace

// LoadStartupTexts returns this result, so a string resource whose stamp differs from the
// program's stops the start-up.
bool CheckResourceBuildStamp() {
  char stamp[256];
  GetIndexedString(kHelpGroup, kBuildStampItem, stamp, static_cast<std::int32_t>(sizeof stamp));
  return std::strcmp(stamp, kProgramBuildStamp) == 0;
}

// Packs the three texts one after another into StartupTexts, each with its NUL. With lengths 1, 3
// and 2 they start at offsets 0, 2 and 6, and room falls from 40 to 38, 34 and 31.
bool LoadStartupTexts() {
  std::int32_t room = static_cast<std::int32_t>(kStartupTextSize);
  char* free = StartupTexts;
  const char* starts[3] = {};
  std::int32_t lengths[3] = {};
  for (int i = 0; i < 3; ++i) {
    starts[i] = free;
    if (room > 0) {
      lengths[i] = GetIndexedString(kMiscellaneousGroup, kStartupTextItems[i], free, room);
    } else {
      // With no room left the text becomes empty: it points at the buffer's last byte, the NUL
      // that ends the text which filled the buffer, and its length stays 0.
      starts[i] = StartupTexts + kStartupTextSize - 1;
    }
    free += lengths[i] + 1;
    room -= lengths[i] + 1;
    if (room < 0) room = 0;
  }
  RangeSeparatorText = starts[0];
  EllipsisText = starts[1];
  EllipsisLength = lengths[1];
  PiText = starts[2];
  PiLength = lengths[2];
  return CheckResourceBuildStamp();
}

bool CoreStartup() {
  if (!InitCoreMemory(OutOfMemoryExit)) return false;
  const bool streams = StreamsInit();
  // The texts are not loaded unless the streams started.
  bool ready = streams && LoadStartupTexts();
  if (ready) {
    // Defaults go in first because the file may supply only some of the values; the custom colours
    // and the start counter follow the read so that they work on the final values.
    SetDefaultPreferences(&Preferences, 1);
    // A missing or damaged file leaves the defaults, or what was read before the damage.
    (void)ReadPreferencesFile();
    UseStoredCustomColours();
    ++Preferences.startCounter;
    ready = InitDisplayMetrics() != 0;
  }
  // No class or hook is installed yet, so only the streams, if they started, and the memory
  // cushion have to be given back.
  if (!ready) {
    if (streams) StreamsShutdown();
    FreeMemoryCushion();
    return false;
  }
  InstallCalculationClass();
  InstallCurveClass();
  InstallIterationClass();
  InstallTableClass();
  SetButtonPageLinkAccess(ButtonPageLinkTarget);
  SetPreviousFormatReader(ReadPreviousFormat);
  SetPreviousSystemBuilder(BuildStoredCoordinateSystem);
  ActivityHooks.serviceButtonQueue = ServiceButtonQueue;
  InstallButtonDefaultLabels(true);
  InstallButtonMotions(true);
  SetHiddenStateWatcher(SyncButtonsOfObject, SettleButtonModes);
  SetParameterAnimationSource(InitParameterAnimationSettings);
  RegisterPictureResizeUndo();
  RegisterSplitMergeUndo();
  RegisterPlotPointsUndo();
  ResetStatusPrompt();
  InitCategoryNameFields();
  InstallObjectLabelHooks();
  InstallLabelTextSources();
  ActivityHooks.drawLabel = DrawLabel;
  ActivityHooks.sketchModified = MarkSketchDocumentModified;
  InstallLabelTemplateTexts();
  InstallTextObjectMarkup();
  InstallCoordinateTexts();
  InstallSelectionTextStyles();
  InstallLocusItemState();
  InstallCaptionEditing();
  InstallInteraction();
  SetDoubleClickEditors({EditCalculationInCalculator, OpenPropertiesSheet});
  SetSketchSystemSource(SketchSystemForTool);
  // The code is cleared as well as the flag, because CoreShutdown tests it. The parameter can
  // stay: it is not handed out until SetPendingCommand has written it.
  PendingCommand.raised = 0;
  PendingCommand.code = 0;
  FitPrintScale(nullptr, nullptr);
  return true;
}

// Writes the preferences while classes and streams are still up, then uninstalls the classes in
// the reverse of their installation order.
void CoreShutdown() {
  // Only a quit keeps the preferences: the command word stays after the request was taken.
  if (PendingCommand.code != 0) WritePreferencesFile();
  UninstallTableClass();
  UninstallIterationClass();
  UninstallCurveClass();
  UninstallCalculationClass();
  StreamsShutdown();
  FreeStatusPromptText();
  FreeMemoryCushion();
}

// There is one slot, no queue: a second command set before the first is taken replaces it.
void SetPendingCommand(std::int32_t code, std::int32_t parameter) {
  PendingCommand.raised = 1;
  PendingCommand.code = code;
  PendingCommand.parameter = parameter;
}

// Reading does not take the command; it is reported again until ClearPendingCommand. On false both
// outputs are left untouched.
bool GetPendingCommand(std::int32_t* code, std::int32_t* parameter) {
  if (PendingCommand.raised == 0) return false;
  *code = PendingCommand.code;
  *parameter = PendingCommand.parameter;
  return true;
}

// Lowers the flag but keeps the code, which CoreShutdown still reads.
void ClearPendingCommand() { PendingCommand.raised = 0; }

// The topic number serves directly as the item number in the string group, so the two numberings
// must stay in step.
void GetHelpTopicText(std::int32_t topic, char* buffer, std::int32_t size) {
  GetIndexedString(kHelpLinkGroup, topic, buffer, size);
}
