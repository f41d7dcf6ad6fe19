// The Preferences dialog's driver: it copies the program's preferences (with the current
// sketch's own part in place of the program's), builds one page record per page the dialog
// shows, runs the sheet, and on OK hands the changes to this sketch, to new sketches or to both,
// as the person chose; Cancel changes nothing.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/model/sketch/dialog_value.h"
#include "core/tools/dialogs/preferences_pages.h"

// Where the Units, Color and Text pages apply.
enum PreferencesScope : std::int32_t {
  kScopeThisSketch = 0,
  kScopeNewSketches = 1,
  kScopeBoth = 2,
};

enum PreferencesDialogMode : std::int32_t {
  kPreferencesNormal = 0,
  kPreferencesAdvanced = 1,
  kPreferencesForSymbolFont = 2,
};

// The record the sheet gets: a page record per page kind (null for the advanced pages of the
// normal form), the page to open, which the sheet writes back as the page shown last, and the
// apply scope, which the sheet's pages show and set.
struct PreferencesSheetRecord {
  DialogValue* pages[kPreferencesPageCount];
  std::int32_t page;
  std::int32_t scope;
};

[[nodiscard]] ResultCode RunPreferencesDialog(std::int32_t mode);
// The System page's button: every preference back to its default in the sheet's pages; OK then
// makes the defaults the program's. The pages are loaded again in place.
void ResetAllPreferences(PreferencesSheetRecord* sheet);
// Opens the dialog on its System page as soon as a sketch is in front, so that the person names
// a math symbol font; tellWhy first says that no symbol font was found.
void RequestPreferencesDialog(bool tellWhy);
