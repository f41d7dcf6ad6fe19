// The selected objects' side of the text style and colour commands: the style the selection has
// in common, a style change or a size step given to every selected object that carries a text
// or a label, and a colour given to the selection. The caption editor's commands reach them,
// when no editor is open, through the routines installed at start-up.
#pragma once

#include <cstdint>

#include "core/foundation/text_style.h"
#include "core/foundation/colours.h"

struct ObjectRecord;

// The common style of the front sketch's selection; false when no selected object carries one.
bool GetSelectionTextStyle(TextStyle* style);

// Unless objectsOnly, the change also becomes the default of each selected object's kind of
// text (and a size the stepped objects share, their default size).
void ApplyTextStyleToSelection(const TextStyle* change, std::int32_t sizeStep, bool objectsOnly);
// One object: the change merged into its style, its size stepped (0: kept), its text laid out.
void ApplyTextStyleChange(ObjectRecord* object, const TextStyle* change, std::int32_t sizeStep);
// The selected objects' colour change is one undoable step, as a style change is. With remember, the colour also becomes the sketch's colour for new objects of each selected
// object's colour group.
void SetSelectionColor(PackedColor colour, bool remember);

void InstallSelectionTextStyles();
