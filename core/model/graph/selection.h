// The selection of the current sketch: a list of objects, newest first, linked through the
// objects' selection links, with the object of each drawing layer that was selected last.
#pragma once

#include <cstdint>

#include "core/foundation/core_allocator.h"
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
// A copy of a selection, on the core's allocator.
using SelectionList = CoreVector<ObjectRecord*>;
// Puts the sketch's selection, oldest first, in the list. False when memory for the copy ran out:
// the list is then empty, and the command that asked changes nothing and says so.
[[nodiscard]] bool SelectionOldestFirst(const SketchRecord* sketch, SelectionList* selected);
ObjectRecord* ChainSelection();
