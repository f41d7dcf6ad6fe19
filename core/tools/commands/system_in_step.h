// Commands that put objects on a coordinate system the sketch may not show or have yet (plotted
// points, function plots) make the system part of their own step: the system is shown or built
// without a step of its own, the objects are built without one, and one step then holds both, so
// that Undo takes back system and objects at once.
#pragma once

#include <cstdint>
#include <vector>

struct ObjectRecord;

// The sketch's current system, shown when hidden (the pieces shown are added to *shown), or a new
// one of the grid form, fitted to show x and y up to the given extents (0: no fitting). Null when
// none could be made.
ObjectRecord* SystemForStep(std::int32_t gridForm, double fitX, double fitY, std::vector<ObjectRecord*>* shown);

// One step for what was shown and for every object made after before (null: from the first
// object). When the step cannot be recorded, or made is false, nothing of it stays: the objects
// made go, newest first, and the pieces shown are hidden again. Whether the step was kept.
bool KeepOrTakeBackStep(ObjectRecord* before, const std::vector<ObjectRecord*>& shown, bool made);
