// Loci: the path an object traces while a driver point runs over its path. The locus's parents
// are the traced object, the path, the driver and the chain between driver and traced object;
// sampling moves the driver, updates the chain, records the traced object and puts everything
// back. Installed into the curve class at start-up.
#pragma once

#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/model/sketch/object_record.h"

// Updates parents 3 onward of a locus in order, up to and including the stop object.
void UpdateLocusChain(ObjectRecord** parents, std::uint32_t count, ObjectRecord* stop);
// The locus's update handler.
void SampleCurve(ObjectRecord* curve, ObjectRecord** parents);
// True when the traced object depends on the driver through a chain and the path does not; the
// chain is linked through chainLink from the driver and ends with the traced object.
bool LocusDriverIsAncestor(ObjectRecord* driver, ObjectRecord* traced, ObjectRecord* path);
// The locus's parent list; 0 with error 0 when the ancestry fails, error 1 out of memory.
PointerList BuildLocusParents(ObjectRecord* traced, ObjectRecord* driver, ObjectRecord* path, std::int32_t* error);
// Builds (or reuses) the locus and selects it; null when the parents cannot be built.
ObjectRecord* ConstructLocus(ObjectRecord* traced, ObjectRecord* driver, ObjectRecord* path, bool* reused);

void InstallCurveClass();
void UninstallCurveClass();
