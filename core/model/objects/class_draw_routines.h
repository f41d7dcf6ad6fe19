// The draw and selection-draw routines of the object classes. They paint onto the platform's
// drawing ports, which the core cannot see, so the platform installs them when it starts (and a
// test may install its own); a class with no routine installed draws nothing.
#pragma once

#include <cstdint>

#include "core/model/objects/object_classes.h"

struct ClassDrawRoutines {
  DrawRoutine draw;
  DrawRoutine highlight;
  // The highlight paints the object's bounds, and a pixel round them, opaquely before anything
  // else of it (a box under a text), so that nothing drawn there before it shows.
  bool highlightCoversBounds = false;
  // Optional: the same drawing for a run of objects of the class (none: drawn one at a time).
  DrawRunRoutine drawRun = nullptr;
  DrawRunRoutine highlightRun = nullptr;
};

// One entry per ObjectClass; null puts back the empty table. Answers the table it replaced.
const ClassDrawRoutines* InstallClassDrawRoutines(const ClassDrawRoutines* routines);
// The routines installed for a class; both null when none are.
ClassDrawRoutines InstalledClassDrawRoutines(std::int32_t objectClass);
// A number that changes with every installation and never reads 0, so that what is made from the
// installed routines can be kept until the next one.
std::uint32_t ClassDrawRoutinesRevision();
