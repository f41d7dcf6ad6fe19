// The Properties sheet of an object: the core makes a record for each page the object has,
// runs the sheet (dialog kind 4) with an apply callback for the changes that show at once, and on
// OK stores every page and keeps what changed as one undoable step; Cancel leaves the object as
// it was. While the sheet is open a click on another object in the sketch retargets it.
#pragma once

#include <cstdint>

#include "core/tools/dialogs/properties_pages.h"

struct ObjectRecord;

inline constexpr std::int32_t kPropertiesHelpTopic = 6;

// Runs the sheet on the object, opening the page (the object page when that one does not
// apply). True when it ended with OK; *notApplied (optional) is true unless the sheet applied.
// OK keeps the changes as a step of their own unless newObject says the object was only just
// made, when its creation holds them. showLabel shows the object's label as the sheet opens, a
// change of the sheet's like any other. Without memory for the pages, for the state Cancel gives
// back or for the label shown, the sheet is not opened and the person is told.
bool RunPropertiesDialog(ObjectRecord* object, std::int32_t page, bool* notApplied, bool newObject = false,
                         bool showLabel = false);
// Runs the sheet on an object just made, opening the page; what is changed there belongs to the
// object's creation, which is its one step. Cancel takes the object away again, with its creation
// step when recorded says there is one, and answers null; OK answers the object, left the only
// one selected. (A step kept meanwhile on another object picked into the sheet leaves the new
// object standing, its creation a step of its own.)
ObjectRecord* RunPropertiesForNewObject(ObjectRecord* object, std::int32_t page, bool recorded);
// While the sheet is open: stores its pages to the object shown, which keeps those changes as
// its own step, and rebuilds the pages for the object picked into the object page's value 1,
// on the page shown unless keepPage is false or that page does not apply to it.
void SwitchPropertiesToObject(bool keepPage);
// The page the next Properties command opens on.
std::int32_t LastPropertiesPage();
// Whether a Properties sheet is open now (its pages apply their changes while it is).
bool PropertiesSheetIsOpen();
