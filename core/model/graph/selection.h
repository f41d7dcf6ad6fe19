// The selection of the current sketch: a list of objects, newest first, linked through the
// objects' selection links, with the object of each drawing layer that was selected last.
#pragma once

#include <cstdint>
#include <vector>

#include "core/foundation/pointer_list.h"

struct ObjectRecord;
struct SketchRecord;

// Answers the layer the object draws in, or 0 if it was selected before.
std::int32_t SelectObject(ObjectRecord* object);
void DeselectObject(ObjectRecord* object);
// Deselects, in one pass over the selection, every selected object whose visit stamp is the
// given one (a new visit generation of the sketch): for many objects at once, where
// DeselectObject searches the selection for each.
void DeselectStamped(std::uint32_t stamp);
void DeselectAll();
// ChainSelection and DeselectAll in one walk of the selection: answers the chain's head.
ObjectRecord* ChainAndDeselectAll();
std::uint32_t SelectionCount();
// Copies the selection, oldest first, into a new list with extra free slots for the caller to
// fill; with nothing to hold (count + extra == 0) no list is made. False when out of memory.
bool SelectionToPointerList(std::uint32_t* count, PointerList* list, std::uint32_t extra);
// The sketch's selection, oldest first.
std::vector<ObjectRecord*> SelectionOldestFirst(const SketchRecord* sketch);
ObjectRecord* ChainSelection();
