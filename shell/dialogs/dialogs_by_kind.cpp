#include "shell/dialogs/dialogs_by_kind.h"

#include <iterator>
#include <memory>

#include "core/foundation/text_style.h"
#include "platform/services/dialogs_by_kind.h"
#include "shell/dialogs/preferences_sheet.h"
#include "shell/dialogs/properties_sheet.h"
#include "core/tools/commands/iterate_command.h"
#include "shell/dialogs/dilate_dialog.h"
#include "shell/dialogs/iterate_dialog.h"
#include "shell/dialogs/rotate_dialog.h"
#include "core/expr/parameter_dialog.h"
#include "core/text/objects/marked_object_texts.h"
#include "core/tools/commands/plot_points.h"
#include "core/tools/commands/plot_table_data.h"
#include "shell/dialogs/label_multiple_dialog.h"
#include "shell/dialogs/parameter_dialog.h"
#include "shell/dialogs/plot_points_dialog.h"
#include "shell/dialogs/plot_table_data_dialog.h"
#include "shell/dialogs/table_data_dialogs.h"
#include "shell/dialogs/document_options_dialog.h"
#include "shell/dialogs/parametric_colour_dialog.h"
#include "shell/dialogs/text_style_dialog.h"
#include "shell/dialogs/translate_dialog.h"

namespace {

using DialogMaker = std::unique_ptr<CFGTDialog> (*)(void* record, DialogApplyCallback apply, bool pickThrough);

std::unique_ptr<CFGTDialog> MakePreferencesSheet(void* record, DialogApplyCallback apply, bool) {
  return std::make_unique<PreferencesSheet>(static_cast<PreferencesSheetRecord*>(record), apply);
}

template <typename Dialog>
std::unique_ptr<CFGTDialog> MakeTransformDialog(void* record, DialogApplyCallback apply, bool pickThrough) {
  return std::make_unique<Dialog>(static_cast<TransformDialogSettings*>(record), apply, pickThrough);
}

std::unique_ptr<CFGTDialog> MakeIterateDialog(void* record, DialogApplyCallback apply, bool) {
  return std::make_unique<IterateDialog>(static_cast<IterateDialogRecord*>(record), apply);
}

std::unique_ptr<CFGTDialog> MakeTextStyleDialog(void* record, DialogApplyCallback, bool) {
  return std::make_unique<TextStyleDialog>(static_cast<TextStyle*>(record));
}

std::unique_ptr<CFGTDialog> MakeParameterDialog(void* record, DialogApplyCallback, bool) {
  return std::make_unique<ParameterDialog>(static_cast<ParameterDialogRecord*>(record));
}

std::unique_ptr<CFGTDialog> MakeAddTableDataDialog(void* record, DialogApplyCallback, bool) {
  return std::make_unique<AddTableDataDialog>(static_cast<DialogValue*>(record));
}

std::unique_ptr<CFGTDialog> MakeRemoveTableDataDialog(void* record, DialogApplyCallback, bool) {
  return std::make_unique<TableChoiceDialog>(static_cast<std::int32_t*>(record), "Remove Table Data", kRemoveLastEntry,
                                             "Remove Last Entry", "Remove All Table Entries");
}

std::unique_ptr<CFGTDialog> MakePlotPointsDialog(void* record, DialogApplyCallback apply, bool) {
  return std::make_unique<PlotPointsDialog>(static_cast<PlotPointsRecord*>(record), apply);
}

std::unique_ptr<CFGTDialog> MakePlotTableDataDialog(void* record, DialogApplyCallback, bool) {
  return std::make_unique<PlotTableDataDialog>(static_cast<PlotTableDataRecord*>(record));
}

std::unique_ptr<CFGTDialog> MakeLabelMultipleDialog(void* record, DialogApplyCallback apply, bool) {
  return std::make_unique<LabelMultipleDialog>(static_cast<LabelSequenceRecord*>(record), apply);
}

std::unique_ptr<CFGTDialog> MakeParametricColourDialog(void* record, DialogApplyCallback apply, bool pickThrough) {
  return std::make_unique<ParametricColorDialog>(static_cast<ParametricColourSettings*>(record), apply, pickThrough,
                                                 false);
}

std::unique_ptr<CFGTDialog> MakeParametricColoursDialog(void* record, DialogApplyCallback apply, bool pickThrough) {
  return std::make_unique<ParametricColorDialog>(static_cast<ParametricColourSettings*>(record), apply, pickThrough,
                                                 true);
}

std::unique_ptr<CFGTDialog> MakeDocumentOptionsDialog(void* record, DialogApplyCallback, bool pickThrough) {
  return std::make_unique<DocumentOptionsDialog>(static_cast<DocumentOptionsRecord*>(record), pickThrough);
}

// DialogKinds, one row per kind the core asks for; a row without a maker has no dialog yet.
//                       maker                help topic set
struct DialogKindRow {
  DialogMaker maker;
  bool setsHelpTopic;
};
constexpr DialogKindRow kDialogKinds[] = {
    /*  0 */ {MakeTransformDialog<TranslateDialog>, true},  // translate
    /*  1 */ {MakeTransformDialog<RotateDialog>, true},     // rotate
    /*  2 */ {MakeTransformDialog<DilateDialog>, true},     // dilate
    /*  3 */ {nullptr, false},             // none
    /*  4 */ {MakePropertiesDialog, false},  // object properties
    /*  5 */ {MakePreferencesSheet, true},   // preferences
    /*  6 */ {MakeTextStyleDialog, true},  // text style
    /*  7 */ {MakePlotPointsDialog, true},  // plot points
    /*  8 */ {nullptr, false},             // none
    /*  9 */ {MakeParameterDialog, true},  // parameter
    /* 10 */ {MakeParametricColourDialog, true},   // parametric colour, one parameter
    /* 11 */ {MakeParametricColoursDialog, true},  // parametric colour, three parameters
    /* 12 */ {MakeDocumentOptionsDialog, true},    // document options
    /* 13 */ {MakeIterateDialog, true},    // iterate
    /* 14 */ {MakeAddTableDataDialog, true},     // add table data
    /* 15 */ {MakeRemoveTableDataDialog, true},  // remove table data
    /* 16 */ {MakePlotTableDataDialog, true},  // plot table data
    /* 17 */ {MakeLabelMultipleDialog, true},    // label multiple
};
static_assert(std::size(kDialogKinds) == 18);

}  // namespace

std::int32_t RunShellDialog(std::int32_t kind, void* record, DialogApplyCallback apply, std::int32_t helpTopic,
                            bool pickThrough) {
  if (kind < 0 || kind >= static_cast<std::int32_t>(std::size(kDialogKinds)) || record == nullptr) return 0;
  const DialogKindRow& row = kDialogKinds[kind];
  if (row.maker == nullptr) return 0;
  std::unique_ptr<CFGTDialog> dialog = row.maker(record, apply, pickThrough);
  if (dialog == nullptr) return 0;
  if (row.setsHelpTopic) dialog->SetHelpTopic(helpTopic);
  return dialog->DoModal();
}

void InstallShellDialogs(bool install) { (void)SetDialogRunner(install ? RunShellDialog : nullptr); }
