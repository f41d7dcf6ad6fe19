// Copying part of a construction: the selected objects with what they are built from, as a tool
// whose givens are the objects the copy starts from and whose results are the objects built on
// them, in the order of construction.
#pragma once

#include <cstdint>
#include <span>

#include "core/files/sketch_stream.h"
#include "core/foundation/core_allocator.h"
#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/model/graph/selection.h"

// The copy's objects: the givens first (unselected ones in object order, then the selected ones
// in the order of selecting), then the results in object order. A given with parents is copied
// as a free object; a result that was not selected is copied hidden.
struct CopyClassification {
  CoreVector<ToolStreamEntry> entries;
  std::uint32_t givenCount = 0;
};

// Adds to the selection the unselected dependants of selected objects: on a cut all of them, on a
// copy only those that do not exist at present. Puts the selection then in the list, oldest
// first; false, with the selection as it was, when memory for the list ran out.
[[nodiscard]] bool ExtendSelectionForCopy(bool cut, SelectionList* selected);
// The copy of the selection given oldest first (as SelectionOldestFirst gives it). Its lists hold
// an entry for each object copied: throws std::bad_alloc when there is no room for them, before
// anything has changed.
CopyClassification ClassifySelectionForCopy(std::span<ObjectRecord* const> selected);

// A copied construction: its tool stream in core memory and the area of the copied objects.
struct CopiedConstruction {
  std::uint8_t* bytes = nullptr;
  std::uint32_t size = 0;
  ShortRect extent{};
};
void FreeCopiedConstruction(CopiedConstruction* copy);

// Extends the selection and writes its construction; nothing selected leaves the copy empty.
[[nodiscard]] ResultCode CopySelectionConstruction(bool cut, CopiedConstruction* copy);
