// The Properties sheet of an object: the core builds one page record per page that applies,
// runs the sheet (dialog kind 4) with an apply callback for the changes that show at once, and on
// OK stores every page and keeps what changed as one undoable step; Cancel leaves the object as
// it was. While the sheet is open a click on another object in the sketch retargets it.
#pragma once

#include <cstdint>

#include "core/tools/dialogs/properties_pages.h"

struct ObjectRecord;

inline constexpr std::int32_t kPropertiesDialogKind = 4;
inline constexpr std::int32_t kPropertiesHelpTopic = 6;

// Runs the sheet on the object, opening the page (the object page when that one does not
// apply). True when it ended with OK; *notApplied (optional) is true unless the sheet applied.
bool RunPropertiesDialog(ObjectRecord* object, std::int32_t page, bool* notApplied);
// While the sheet is open: stores its pages to the object shown, which keeps those changes as
// its own step, and rebuilds the pages for the object picked into the object page's value 1,
// on the page shown unless keepPage is false or that page does not apply to it.
void SwitchPropertiesToObject(bool keepPage);
// The page the next Properties command opens on.
std::int32_t LastPropertiesPage();

void ResetPropertiesDialog();
