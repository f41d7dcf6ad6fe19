#include "core/tools/dialogs/properties_dialog.h"

#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/dialogs.h"
#include "core/services/views.h"
#include "core/text/descriptions/fixed_prompts.h"
#include "core/tools/buttons/animation_page.h"
#include "core/tools/dialogs/page_triples.h"
#include "core/tools/dialogs/properties_undo.h"
#include "core/tools/interaction/object_picking.h"
#include "core/tools/interaction/toolbox.h"

namespace {

// The sheet that is open: its record, the object it shows and that object's state when the
// pages were built, and the label text the value page's caption choice last followed.
struct OpenSheet {
  PropertiesSheetRecord record;
  ObjectRecord* object;
  PropertiesSnapshot before;
  bool haveBefore;
  bool newObject;  // the object's creation holds what the sheet changes
  char label[kLabelPageTextSize];
};

OpenSheet* Open = nullptr;
CORE_STATE(Open);
std::int32_t LastPage = kObjectPage;
CORE_STATE(LastPage);

// False when memory ran short for a page the object has, or for the state Cancel and Undo give
// back (an object just made needs none: taking it away undoes the sheet).
bool BuildPages(OpenSheet* sheet, ObjectRecord* object, std::int32_t startPage) {
  sheet->object = object;
  bool built = true;
  for (std::int32_t page = 0; page < kPropertiesPageCount; ++page) {
    const bool applies = PropertiesPageApplies(object, page);
    sheet->record.pages[page] = applies ? BuildPageRecord(PropertiesPageTriple(page), object) : nullptr;
    if (applies && sheet->record.pages[page] == nullptr) built = false;
  }
  // The label page holds its text and style in records of their own; without them it could
  // neither show nor change the label.
  const DialogValue* labelValues = sheet->record.pages[kLabelPage];
  if (labelValues != nullptr &&
      (labelValues[kLabelPageText].value.pointer == nullptr || labelValues[kLabelPageStyle].value.pointer == nullptr)) {
    built = false;
  }
  // Taken after loading, which may have worked out the label; the object shows while the sheet
  // is open, and its hidden state as it was comes from the object page.
  sheet->haveBefore = CapturePropertiesSnapshot(object, &sheet->before);
  if (sheet->haveBefore && sheet->record.pages[kObjectPage] != nullptr) {
    sheet->before.hidden =
        static_cast<std::int16_t>(sheet->record.pages[kObjectPage][kObjectPageHiddenAtLoad].value.integer);
  }
  sheet->record.startPage = PropertiesPageApplies(object, startPage) ? startPage : kObjectPage;
  const DialogValue* labelPage = sheet->record.pages[kLabelPage];
  const auto* text = labelPage != nullptr ? static_cast<const char*>(labelPage[kLabelPageText].value.pointer) : nullptr;
  std::strncpy(sheet->label, text != nullptr ? text : "", sizeof sheet->label - 1);
  sheet->label[sizeof sheet->label - 1] = '\0';
  return built && (sheet->haveBefore || sheet->newObject);
}

// Shows the label of the sheet's object as part of what the sheet changes (Cancel hides it again,
// OK keeps it in the sheet's step), and loads the label page again so that it holds the label
// now shown. False when memory ran short for either.
bool ShowLabelOnSheet(OpenSheet* sheet) {
  ObjectRecord* object = sheet->object;
  DialogValue* labelPage = sheet->record.pages[kLabelPage];
  const LabelAllowedRoutine allowed = ObjectClassTable[object->objectClass].labelAllowed;
  if (labelPage == nullptr || allowed == nullptr || !allowed(object) || IsLabelShown(object)) return true;
  if (SetLabelShown(object, true, true) != kResultSuccess) return false;
  ReloadPageRecord(PropertiesPageTriple(kLabelPage), object, labelPage);
  if (labelPage[kLabelPageText].value.pointer == nullptr || labelPage[kLabelPageStyle].value.pointer == nullptr) {
    return false;
  }
  std::strncpy(sheet->label, static_cast<const char*>(labelPage[kLabelPageText].value.pointer), sizeof sheet->label - 1);
  sheet->label[sizeof sheet->label - 1] = '\0';
  return true;
}

constexpr std::int32_t kDefaultButtonLabelLevel = 6;

// A link or presentation button still named by default is named again after what it now does.
void FollowTargetInDefaultLabel(ObjectRecord* object) {
  if (object->objectClass != kActionButtonClass || ObjectLabel(object)->level != kDefaultButtonLabelLevel) return;
  const std::int32_t action = ButtonData(object)->action;
  if (action != kButtonLinkToPage && action != kButtonLinkToAddress && action != kButtonPresent) return;
  // A button has its block from its creation.
  ObjectLabelBlock* block = ObjectOwnLabelBlock(object);
  if (block == nullptr) return;
  InvalidateLabel(object);
  block->label.level = kLabelNone;
  (void)CategoryAndLabelText(object, 0, kDefaultButtonLabelLevel, nullptr, 0, false);  // only derives it
  block->textStyle.labelBoxWidth = -1;
  RefreshDependentLabels(object);
}

// OK stores every page and keeps the change as one step; otherwise the object gets back the
// state it had when the pages were built. False when the change was stored but could not be
// kept: without memory for its step it is taken back, and the person is told.
bool ClosePages(OpenSheet* sheet, bool store) {
  ObjectRecord* object = sheet->object;
  if (store) InvalidateObject(object);
  for (std::int32_t page = 0; page < kPropertiesPageCount; ++page) {
    ClosePageRecord(PropertiesPageTriple(page), object, sheet->record.pages[page], store);
    sheet->record.pages[page] = nullptr;
  }
  if (!sheet->haveBefore) return true;
  sheet->haveBefore = false;
  if (store) {
    FollowTargetInDefaultLabel(object);
    InvalidateObject(object);
    if (sheet->newObject) {
      FreePropertiesSnapshot(&sheet->before);
      return true;
    }
    const ResultCode recorded = RecordPropertiesUndo(&sheet->before);
    if (recorded == kResultSuccess) return true;
    (void)AlertByCode(recorded, Open != nullptr);  // OK is the only answer
    return false;
  }
  RestorePropertiesSnapshot(&sheet->before);
  FreePropertiesSnapshot(&sheet->before);
  return true;
}

// The value's caption follows a label typed or cleared on the label page; true when the choice
// changed.
bool FollowLabelInCaptionChoice(OpenSheet* sheet) {
  DialogValue* labelPage = sheet->record.pages[kLabelPage];
  DialogValue* valuePage = sheet->record.pages[kValuePage];
  if (labelPage == nullptr || valuePage == nullptr) return false;
  const auto* text = static_cast<const char*>(labelPage[kLabelPageText].value.pointer);
  if (text == nullptr || std::strcmp(text, sheet->label) == 0) return false;
  std::int64_t& choice = valuePage[kValuePageDisplay].value.integer;
  const std::int64_t before = choice;
  const bool wasEmpty = IsBlankLabel(sheet->label);
  if (IsBlankLabel(text)) {
    if (choice == kCaptionLabel) choice = kCaptionNoName;
  } else if (choice == Measurement(sheet->object)->captionMode || (wasEmpty && choice == kCaptionNoName)) {
    choice = kCaptionLabel;
  }
  std::strncpy(sheet->label, text, sizeof sheet->label - 1);
  return choice != before;
}

// After every change the sheet saved: the label and its caption choice show at once, and the
// animate page moves the chosen target's settings in and out of its values.
std::int32_t ApplyProperties(PropertiesSheetRecord* record) {
  OpenSheet* sheet = Open;
  if (sheet == nullptr || record != &sheet->record) return 0;
  std::int32_t reload = FollowLabelInCaptionChoice(sheet) ? 1 : 0;
  if (DialogValue* labelPage = sheet->record.pages[kLabelPage]) {
    PropertiesPageTriple(kLabelPage).exchange(kPageStore, sheet->object, labelPage);
  }
  if (DialogValue* iteration = sheet->record.pages[kIterationPage]) ApplyIterationPage(sheet->object, iteration);
  if (DialogValue* animation = sheet->record.pages[kAnimationPage]) {
    if (ExchangeAnimationSettings(animation) != 0) reload = 1;
  }
  UpdateSketchViews(false);
  return reload;
}

constexpr std::int32_t kPickPrompt = 38;

// While the sheet is open a click on another object of the sketch picks it; the sheet then
// shows that object.
bool AcceptPick(ObjectRecord* object, PickAcceptReason reason, void* user) {
  return reason == kPickOffered && object != nullptr && object != static_cast<OpenSheet*>(user)->object;
}

void TakePick(ObjectRecord* object, void* user) {
  if (DialogValue* objectPage = static_cast<OpenSheet*>(user)->record.pages[kObjectPage]) {
    objectPage[kObjectPagePicked].value.pointer = object;
  }
}

// Objects are picked in document pages; a custom tool's own sketch has no sheet to retarget.
bool PicksInSketch() {
  return CurrentSketch != nullptr && CurrentSketch->document != nullptr && CurrentSketch->givens == nullptr;
}

}  // namespace

bool RunPropertiesDialog(ObjectRecord* object, std::int32_t page, bool* notApplied, bool newObject, bool showLabel) {
  if (notApplied != nullptr) *notApplied = true;
  if (object == nullptr || Open != nullptr) return false;
  OpenSheet sheet{};
  sheet.newObject = newObject;
  bool built = BuildPages(&sheet, object, page);
  if (built && showLabel) built = ShowLabelOnSheet(&sheet);
  if (!built || sheet.record.pages[kObjectPage] == nullptr) {
    (void)ClosePages(&sheet, false);  // nothing was stored, so nothing can fail to be kept
    // A sheet that would show part of the object, or whose changes could not be taken back, is
    // not opened; the person is told why.
    if (!built) (void)AlertByCode(kResultOutOfMemory, false);  // OK is the only answer
    return false;
  }
  DeselectAll();
  (void)SelectObject(object);  // the layer it draws in is not needed
  UpdateSketchViews(false);
  Open = &sheet;
  const bool picking = PicksInSketch();
  if (picking) {
    BeginObjectPicking(AcceptPick, TakePick, nullptr, &sheet);
    ShowPromptText(kToolHintGroup, kPickPrompt);
  }
  bool ok = RunDialogByKind(kPropertiesDialog, &sheet.record, ApplyProperties, kPropertiesHelpTopic, 1) == 1;
  if (picking) EndObjectPicking();
  SetPickedObject(nullptr);  // the pages may have shown one
  Open = nullptr;
  LastPage = sheet.record.startPage;
  const bool kept = ClosePages(&sheet, ok);
  ok = ok && kept;
  if (ok && CurrentSketch != nullptr && CurrentSketch->document != nullptr) {
    SetDocumentModified(CurrentSketch->document, 1);
  }
  UpdateSketchViews(false);
  if (notApplied != nullptr) *notApplied = !ok;
  return ok;
}

ObjectRecord* RunPropertiesForNewObject(ObjectRecord* object, std::int32_t page, bool recorded) {
  SketchRecord* sketch = CurrentSketch;
  UndoRecord* creation = recorded && sketch != nullptr ? sketch->undoHead : nullptr;
  if (RunPropertiesDialog(object, page, nullptr, true)) return object;
  if (sketch == nullptr) return nullptr;
  if (!recorded) {
    InvalidateObject(object);
    DeleteSketchObject(object, true, true);
    return nullptr;
  }
  // Undone, the creation leaves the object on the redo side, which then lets it go for good.
  if (creation == nullptr || sketch->undoHead != creation) return object;
  if (UndoOrRedo(true) != kResultSuccess) return object;
  std::size_t freed = 0;
  DiscardRedoRecords(sketch, &freed);
  UpdateSketchViews(false);
  return nullptr;
}

void SwitchPropertiesToObject(bool keepPage) {
  OpenSheet* sheet = Open;
  if (sheet == nullptr || sheet->record.pages[kObjectPage] == nullptr) return;
  auto* picked = static_cast<ObjectRecord*>(sheet->record.pages[kObjectPage][kObjectPagePicked].value.pointer);
  if (picked == nullptr || picked == sheet->object) return;
  const std::int32_t shown = sheet->record.startPage;
  DeselectAll();
  const bool kept = ClosePages(sheet, true);  // a change not kept is told and taken back
  sheet->newObject = false;  // the picked object was there before
  if (kept && CurrentSketch != nullptr && CurrentSketch->document != nullptr) {
    SetDocumentModified(CurrentSketch->document, 1);
  }
  // Pages short of memory are left out of the sheet; what it could not build it cannot change.
  (void)BuildPages(sheet, picked, keepPage ? shown : kObjectPage);
  (void)SelectObject(picked);  // the layer it draws in is not needed
  UpdateSketchViews(false);
}

bool PropertiesSheetIsOpen() { return Open != nullptr; }

std::int32_t LastPropertiesPage() { return LastPage; }
