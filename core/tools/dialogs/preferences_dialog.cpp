/*
 * Runs the Preferences dialog on a working copy, so that nothing reaches the program or a sketch
 * before OK. The page records load from State.work and store back into it; ApplyToProgram then
 * compares the working copy with the program's preferences and spreads it by scope. While the
 * sheet is up, it calls ApplyPreferencesChange to keep dependent pages in step, and a reset
 * refills the same records. A request made with no sketch in front waits as an idle task. State is
 * shared by all of these, so one dialog runs on it at a time.
 */
#include "core/tools/dialogs/preferences_dialog.h"

#include <algorithm>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/idle_task.h"
#include "core/foundation/memory.h"
#include "core/model/documents/documents.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/sketch_tick.h"
#include "core/foundation/colours.h"
#include "core/services/dialogs.h"
#include "core/services/views.h"

namespace {

constexpr std::int32_t kPreferencesHelpTopic = 20;

constexpr std::int32_t kRequestPriority = 5;
constexpr ResultCode kNoSymbolFontMessage = 139;

// The work part is the target of each page's exchange, and the System page's values point into its
// text buffers, so it must stay in place while the records live.
struct PreferencesDialogState {
  PreferencesWork work;
  bool reset;
  std::int32_t lastPage;  // the page shown last, opened first next time
  IdleTask request;       // opens the dialog for the math symbol font once a sketch is in front
  bool requestTellsWhy;
  bool requestRunning;
};
PreferencesDialogState State{};
CORE_STATE(State);

bool Advanced(const PreferencesSheetRecord& sheet) { return sheet.pages[kPreferencesSystem] != nullptr; }

void EndPages(PreferencesSheetRecord* sheet, PageOperation operation) {
  // Pages that were not built are null and are skipped, so this also cleans up after BuildPages
  // stopped part-way.
  for (std::int32_t kind = kPreferencesPageCount - 1; kind >= 0; --kind) {
    EndPageRecord(PreferencesPage(kind), &State.work, &sheet->pages[kind], operation);
  }
}

bool BuildPages(PreferencesSheetRecord* sheet, bool advanced) {
  const std::int32_t count = advanced ? kPreferencesPageCount : kFirstAdvancedPreferencesPage;
  for (std::int32_t kind = 0; kind < count; ++kind) {
    sheet->pages[kind] = BuildPageRecord(PreferencesPage(kind), &State.work);
    if (sheet->pages[kind] == nullptr) return false;
  }
  return true;
}

// The remembered page may belong to the other form of the dialog: an advanced page falls back to
// page 0 in the normal form, and a normal page moves up to the first advanced one in the advanced
// form.
std::int32_t FirstPage(std::int32_t mode) {
  const std::int32_t last = std::clamp(State.lastPage, 0, kPreferencesPageCount - 1);
  if (mode == kPreferencesForSymbolFont) return kPreferencesSystem;
  if (mode == kPreferencesAdvanced) return std::max(last, kFirstAdvancedPreferencesPage);
  return last < kFirstAdvancedPreferencesPage ? last : 0;
}

// After each change the sheet saved: the counts for new curves follow the maximum, and the
// System page follows the Units page's distance unit. Nonzero asks the sheet to load again.
std::int32_t ApplyPreferencesChange(PreferencesSheetRecord* sheet) {
  DialogValue* sampling = sheet->pages[kPreferencesSampling];
  DialogValue* system = sheet->pages[kPreferencesSystem];
  std::int32_t reload = 0;
  if (sampling != nullptr) {
    const std::int32_t maximum = static_cast<std::int32_t>(sampling[kSamplingMaximum].value.integer);
    for (const std::int32_t count : {kSamplingNewLoci, kSamplingNewPlots}) {
      if (sampling[count].limit != maximum) reload = 1;
      // The limit never drops below the row's minimum: a maximum of 300 gives a limit of 300, one
      // of 5 gives 10.
      sampling[count].limit = std::max(maximum, sampling[count].minimum);
    }
  }
  const DialogValue* units = sheet->pages[kPreferencesUnits];
  if (system != nullptr && units != nullptr) {
    const auto unit = static_cast<std::int32_t>(units[kUnitsDistanceUnit].value.integer);
    // The work's unit is the one the System page is shown in now; converting updates it, so the
    // same choice is not converted twice.
    if (unit != State.work.systemUnit) {
      ConvertSystemPageUnit(&State.work, system, unit);
      reload = 1;
    }
  }
  return reload;
}

// Scope decides the document part alone. Without a sketch it goes to new sketches whatever the
// scope says, and after a reset it goes to both. The other preferences belong to the program and
// change only in the advanced form or after a reset.
void ApplyToProgram(const PreferencesSheetRecord& sheet, bool advanced) {
  const ApplicationPreferences& working = State.work.record;
  SketchRecord* sketch = CurrentSketch;
  const bool toSketch = sketch != nullptr && (State.reset || sheet.scope != kScopeNewSketches);
  const bool toNewSketches = sketch == nullptr || State.reset || sheet.scope != kScopeThisSketch;
  // Compared here because the assignments below overwrite the old mode.
  const bool smoothingChanged = working.antiAliasingMode != Preferences.antiAliasingMode;
  if (State.reset) {
    Preferences = working;
  } else if (advanced) {
    // The working document part may have come from the current sketch, so the program's own is put
    // back; the scope test below decides whether it is replaced.
    const DocumentPreferences kept = Preferences.document;
    Preferences = working;
    Preferences.document = kept;
  }
  if (toNewSketches) Preferences.document = working.document;
  DerivePreferenceFields(&Preferences);
  if (smoothingChanged && (State.reset || advanced)) RedrawAllSketchesAfterSmoothingChange();
  if (!toSketch) return;
  // Read before the sketch's preferences are replaced, so that the tick is started only when
  // fading goes from off to on.
  const bool fadingWasOff = sketch->preferences.traceFading == 0;
  sketch->preferences = working.document;
  // Units and precisions change what every text shows, not what it measures.
  RecomputeAllObjects(true, true);
  if (fadingWasOff && sketch->preferences.traceFading != 0) StartSketchTick(sketch);
  MarkSketchDocumentModified(sketch);
  InvalidateFrontSketchViews(0);
  UpdateSketchViews(false);
}

// Returning 1 keeps the request waiting, 0 ends it. The running flag turns away a second entry
// while the notice or the dialog is still up.
int RunRequestedDialog(IdleTask*, int) {
  if (FrontSketch == nullptr || State.requestRunning) return 1;
  State.requestRunning = true;
  if (State.requestTellsWhy) (void)AlertByCode(kNoSymbolFontMessage, false);  // a notice: nothing to answer
  ResultCode result = kResultSuccess;
  {
    // The dialog works on the current sketch, so the front one is made current for just this
    // block.
    CurrentSketchScope front(FrontSketch);
    result = RunPreferencesDialog(kPreferencesForSymbolFont);
  }
  if (result != kResultSuccess) (void)AlertByCode(result, false);  // told; the request is over either way
  State.requestRunning = false;
  return 0;
}

}  // namespace

ResultCode RunPreferencesDialog(std::int32_t mode) {
  State.work = PreferencesWork{};
  State.work.record = Preferences;
  if (CurrentSketch != nullptr) State.work.record.document = CurrentSketch->preferences;
  State.work.systemUnit = std::clamp(State.work.record.document.lengthUnit, 0, 2);
  State.reset = false;
  // Starts with null pages, which the clean-up after a failed build relies on.
  PreferencesSheetRecord sheet{};
  const bool advanced = mode != kPreferencesNormal;
  if (!BuildPages(&sheet, advanced)) {
    EndPages(&sheet, kPageRelease);
    return kResultOutOfMemory;
  }
  sheet.page = FirstPage(mode);
  sheet.scope = kScopeThisSketch;
  const bool ok = RunDialogByKind(kPreferencesDialog, &sheet, ApplyPreferencesChange, kPreferencesHelpTopic, 0) == 1;
  // Remembered after Cancel too.
  State.lastPage = std::clamp(sheet.page, 0, kPreferencesPageCount - 1);
  // A store needs no release after it: the colour list is the one thing a load allocates, and the
  // System page's store hands it to the menu.
  EndPages(&sheet, ok ? kPageStore : kPageRelease);
  if (ok) ApplyToProgram(sheet, advanced);
  State.reset = false;
  return kResultSuccess;
}

// Changes only the working copy and the records; the reset flag makes OK apply them everywhere,
// and Cancel drops them.
void ResetAllPreferences(PreferencesSheetRecord* sheet) {
  if (sheet == nullptr) return;
  SetDefaultPreferences(&State.work.record, 0);
  // Set before the reload, since the System page's load shows speed and resolution in this unit.
  State.work.systemUnit = std::clamp(State.work.record.document.lengthUnit, 0, 2);
  State.reset = true;
  const bool advanced = Advanced(*sheet);
  for (std::int32_t kind = 0; kind < kPreferencesPageCount; ++kind) {
    if (sheet->pages[kind] != nullptr) ReloadPageRecord(PreferencesPage(kind), &State.work, sheet->pages[kind]);
  }
  if (!advanced) return;
  DialogValue& colors = sheet->pages[kPreferencesSystem][kSystemColorMenu];
  // The reload has just put a copy of the menu's present colours here; it is freed before the
  // default list takes its place.
  if (colors.value.pointer != nullptr) FreeCoreMemory(colors.value.pointer);
  colors.value.pointer = NewDefaultColorMenuList();
}

void RequestPreferencesDialog(bool tellWhy) {
  State.requestTellsWhy = tellWhy;
  // A request already waiting is not inserted again, but it takes the newer tellWhy.
  if (State.request.active == 0) InsertIdleTask(&State.request, RunRequestedDialog, kRequestPriority);
}
