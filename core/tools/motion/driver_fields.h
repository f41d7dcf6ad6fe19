// What the point driver classes share: their own fields kept in the driver's class words, and the
// list and involvement routines of a driver that moves just its one object.
#pragma once

#include <cstdint>

#include "core/tools/motion/motion_drivers.h"

template <typename Fields>
Fields* DriverFieldsOf(MotionDriver* driver) {
  static_assert(sizeof(Fields) <= sizeof driver->classData);
  return reinterpret_cast<Fields*>(driver->classData);
}

std::int32_t ListTheMovedObject(MotionDriver* driver, std::int32_t n, ObjectRecord** object, std::int32_t* isParameter);
bool InvolvesTheMovedObject(MotionDriver* driver, ObjectRecord* object);
// The objects InvolvesTheMovedObject answers true for: the moved object.
std::int32_t ListInvolvedMovedObject(MotionDriver* driver, std::int32_t n, ObjectRecord** object);
