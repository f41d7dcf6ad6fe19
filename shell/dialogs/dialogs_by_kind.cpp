/*
 * Answers the core's dialog requests by building the matching dialog and running it modally. An
 * entry function passes on the request's record, with the apply callback and the pick-through flag
 * where the dialog takes them, and hands the new dialog to Shown. The temporary unique_ptr owns
 * the dialog until the modal run has ended, so it is destroyed before the entry returns its 1 or
 * 0. InstallShellDialogs registers the constant table of these entries or withdraws it.
 */
#include "shell/dialogs/dialogs_by_kind.h"

#include <memory>

#include "core/expr/parameter_dialog.h"
#include "core/foundation/text_style.h"
#include "core/text/objects/marked_object_texts.h"
#include "core/tools/commands/iterate_command.h"
#include "core/tools/commands/plot_points.h"
#include "core/tools/commands/plot_table_data.h"
#include "platform/services/dialogs_by_kind.h"
#include "platform/services/over_modal_window.h"
#include "shell/dialogs/dilate_dialog.h"
#include "shell/dialogs/document_options_dialog.h"
#include "shell/dialogs/iterate_dialog.h"
#include "shell/dialogs/label_multiple_dialog.h"
#include "shell/dialogs/parameter_dialog.h"
#include "shell/dialogs/parametric_colour_dialog.h"
#include "shell/dialogs/plot_points_dialog.h"
#include "shell/dialogs/plot_table_data_dialog.h"
#include "shell/dialogs/preferences_sheet.h"
#include "shell/dialogs/properties_sheet.h"
#include "shell/dialogs/rotate_dialog.h"
#include "shell/dialogs/table_data_dialogs.h"
#include "shell/dialogs/text_style_dialog.h"
#include "shell/dialogs/translate_dialog.h"

namespace {

// Shows the dialog modally over whatever modal window is up; 1 for OK, 0 for Cancel.
std::int32_t Shown(const std::unique_ptr<CFGTDialog>& dialog) {
  // A DoModal result other than 1 becomes 0, so callers have just two answers to tell apart.
  return RunOverModalWindow([&dialog] { return dialog->DoModal() == 1 ? 1 : 0; });
}

// The same for a dialog that shows the request's help topic.
template <typename Record>
std::int32_t Shown(const std::unique_ptr<CFGTDialog>& dialog, const DialogRequest<Record>& request) {
  // The topic has to be set first, because the modal run doesn't return until the dialog is
  // closed.
  dialog->SetHelpTopic(request.helpTopic);
  return Shown(dialog);
}

// Serves the translate, rotate and dilate dialogs; a type used here needs a constructor taking
// record, apply and pickThrough in that order.
template <typename Dialog>
std::int32_t RunTransformDialog(const DialogRequest<TransformDialogSettings>& request) {
  return Shown(std::make_unique<Dialog>(request.record, request.apply, request.pickThrough), request);
}

// The sheet's pages show help topics of their own.
std::int32_t RunPropertiesSheet(const DialogRequest<PropertiesSheetRecord>& request) {
  // This constructor takes pickThrough before apply, the reverse of the transform dialogs. The
  // one-argument Shown is used, so the request's helpTopic is not read.
  return Shown(std::make_unique<CPropDlg>(request.record, request.pickThrough, request.apply));
}

std::int32_t RunPreferencesSheet(const DialogRequest<PreferencesSheetRecord>& request) {
  return Shown(std::make_unique<PreferencesSheet>(request.record, request.apply), request);
}

// This dialog works on the record alone; the request's apply and pickThrough are not passed on.
std::int32_t RunTextStyleDialog(const DialogRequest<TextStyle>& request) {
  return Shown(std::make_unique<TextStyleDialog>(request.record), request);
}

std::int32_t RunPlotPointsDialog(const DialogRequest<PlotPointsRecord>& request) {
  return Shown(std::make_unique<PlotPointsDialog>(request.record, request.apply), request);
}

std::int32_t RunParameterDialog(const DialogRequest<ParameterDialogRecord>& request) {
  return Shown(std::make_unique<ParameterDialog>(request.record), request);
}

// The choice is a template parameter so that both variants are plain functions of the same
// signature and can stand in the table.
template <bool three>
std::int32_t RunParametricColourDialog(const DialogRequest<ParametricColourSettings>& request) {
  return Shown(std::make_unique<ParametricColorDialog>(request.record, request.apply, request.pickThrough, three),
               request);
}

// Takes pickThrough but no apply callback, unlike the preferences and iterate entries.
std::int32_t RunDocumentOptionsDialog(const DialogRequest<DocumentOptionsRecord>& request) {
  return Shown(std::make_unique<DocumentOptionsDialog>(request.record, request.pickThrough), request);
}

std::int32_t RunIterateDialog(const DialogRequest<IterateDialogRecord>& request) {
  return Shown(std::make_unique<IterateDialog>(request.record, request.apply), request);
}

std::int32_t RunAddTableDataDialog(const DialogRequest<DialogValue>& request) {
  return Shown(std::make_unique<AddTableDataDialog>(request.record), request);
}

// The table choice dialog gets its title and its two button texts here, so the wording of the
// removal belongs to this entry.
std::int32_t RunRemoveTableDataDialog(const DialogRequest<std::int32_t>& request) {
  return Shown(std::make_unique<TableChoiceDialog>(request.record, "Remove Table Data", kRemoveLastEntry,
                                                   "Remove Last Entry", "Remove All Table Entries"),
               request);
}

std::int32_t RunPlotTableDataDialog(const DialogRequest<PlotTableDataRecord>& request) {
  return Shown(std::make_unique<PlotTableDataDialog>(request.record), request);
}

std::int32_t RunLabelMultipleDialog(const DialogRequest<LabelSequenceRecord>& request) {
  return Shown(std::make_unique<LabelMultipleDialog>(request.record, request.apply), request);
}

// The initializers must keep the order in which DialogEntries declares its members. The table has
// static storage, so the pointer handed over on installing stays valid for the whole run.
constexpr DialogEntries kShellDialogs{
    .translate = RunTransformDialog<TranslateDialog>,
    .rotate = RunTransformDialog<RotateDialog>,
    .dilate = RunTransformDialog<DilateDialog>,
    .properties = RunPropertiesSheet,
    .preferences = RunPreferencesSheet,
    .textStyle = RunTextStyleDialog,
    .plotPoints = RunPlotPointsDialog,
    .parameter = RunParameterDialog,
    .parametricColour = RunParametricColourDialog<false>,
    .parametricColours = RunParametricColourDialog<true>,
    .documentOptions = RunDocumentOptionsDialog,
    .iterate = RunIterateDialog,
    .addTableData = RunAddTableDataDialog,
    .removeTableData = RunRemoveTableDataDialog,
    .plotTableData = RunPlotTableDataDialog,
    .labelSequence = RunLabelMultipleDialog,
};

}  // namespace

// Null takes the entries back; the table itself is never changed.
void InstallShellDialogs(bool install) { (void)InstallDialogEntries(install ? &kShellDialogs : nullptr); }
