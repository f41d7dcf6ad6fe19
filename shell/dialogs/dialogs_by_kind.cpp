#include "shell/dialogs/dialogs_by_kind.h"

#include <iterator>
#include <memory>

#include "core/foundation/text_style.h"
#include "platform/services/dialogs_by_kind.h"
#include "shell/dialogs/document_options_dialog.h"
#include "shell/dialogs/parametric_colour_dialog.h"
#include "shell/dialogs/text_style_dialog.h"

namespace {

using DialogMaker = std::unique_ptr<CFGTDialog> (*)(void* record, DialogApplyCallback apply, bool pickThrough);

std::unique_ptr<CFGTDialog> MakeTextStyleDialog(void* record, DialogApplyCallback, bool) {
  return std::make_unique<TextStyleDialog>(static_cast<TextStyle*>(record));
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
    /*  0 */ {nullptr, true},              // translate
    /*  1 */ {nullptr, true},              // rotate
    /*  2 */ {nullptr, true},              // dilate
    /*  3 */ {nullptr, false},             // none
    /*  4 */ {nullptr, false},             // object properties
    /*  5 */ {nullptr, false},             // preferences
    /*  6 */ {MakeTextStyleDialog, true},  // text style
    /*  7 */ {nullptr, true},              // plot points
    /*  8 */ {nullptr, false},             // none
    /*  9 */ {nullptr, true},              // parameter
    /* 10 */ {MakeParametricColourDialog, true},   // parametric colour, one parameter
    /* 11 */ {MakeParametricColoursDialog, true},  // parametric colour, three parameters
    /* 12 */ {MakeDocumentOptionsDialog, true},    // document options
    /* 13 */ {nullptr, true},              // iterate
    /* 14 */ {nullptr, true},              // add table data
    /* 15 */ {nullptr, true},              // remove table data
    /* 16 */ {nullptr, true},              // plot table data
    /* 17 */ {nullptr, true},              // label multiple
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
