// Making action buttons: the settings a fresh button of each kind gets, the automatic label of a
// button nobody has named, and the creation of one over the chosen targets.
#pragma once

#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/model/objects/action_buttons.h"

struct DocumentRecord;
struct SketchRecord;

// The attributes of a new button of the action type with these targets, on page of document
// (either may be null). A link to a page in a one-page document becomes a link to an address.
// The face goes to the first free spot of the current sketch's window, clear of the captions,
// buttons and pictures already shown there.
ButtonAttributes NewButtonAttributes(std::int32_t action, PointerList targets, DocumentRecord* document,
                                     SketchRecord* page);

// Writes the default label into buffer (size bytes with the NUL) and answers its label level.
std::int32_t ButtonDefaultLabel(ObjectRecord* button, char* buffer, std::int32_t size);
// Makes the default labels the labels of buttons nobody named, keeping the label machinery's
// other sources; with false, buttons get no default labels again.
void InstallButtonDefaultLabels(bool install);

// Builds a button of the action over the targets (handed over) and the data block (handed over)
// in the current sketch, recording the step when asked. Null when it could not be built.
ObjectRecord* CreateActionButton(std::int32_t action, PointerList targets, PointerList data, bool record);
