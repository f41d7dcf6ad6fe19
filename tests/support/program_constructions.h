// Test helpers: objects built through the construction graph with the program's own tables,
// in the current sketch (as NewDocumentWithPage leaves it).
//
//   ObjectRecord* a = ProgramFreePoint(0, 0);
//   ObjectRecord* s = ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, b});
//   DragPoint(a, 5, 5);   // a moves and everything that depends on it is recomputed
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/model/sketch/object_record.h"

ObjectRecord* ProgramFreePoint(double h, double v);
// dataWords pool words of zeroed parameter data; attributes go to the class's init routine.
ObjectRecord* ProgramConstruct(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                               std::uint32_t dataWords = 0, void* attributes = nullptr);
void DragPoint(ObjectRecord* point, double h, double v);

// A square grid built the way the program builds one: an origin, a horizontal unit point unit
// pixels to its right, the vertical unit point derived from it, the two axes and the system.
struct ProgramGrid {
  ObjectRecord* origin;
  ObjectRecord* unitH;
  ObjectRecord* unitV;
  ObjectRecord* axisX;
  ObjectRecord* axisY;
  ObjectRecord* system;
};
ProgramGrid ProgramSquareGrid(double h, double v, double unit);
