// Loci: where an object goes as a driver point is swept along its path. The locus's parents
// are the traced object, the path, the driver and the chain between driver and traced object;
// sampling moves the driver, updates the chain, records the traced object and puts everything
// back. Installed into the curve class at start-up.
#pragma once

#include <cstdint>

#include "core/foundation/idle_task.h"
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

// The one background search for a driver, traced object and path in the selection: entry 0 of
// each list holds the result when found is 1.
struct LocusSearchTask {
  IdleTask task;
  std::int32_t found;
  std::uint32_t selectionStamp;
  std::int32_t step;  // 0 gathers the candidates, then the 1-based driver to test
  std::int32_t driverCount;
  std::int32_t tracedCount;
  std::int32_t pathCount;
  std::uint16_t menuBinding;
  ObjectRecord* drivers[3];
  ObjectRecord* traced[3];
  ObjectRecord* paths[3];
};
extern LocusSearchTask LocusSearch;

// Called with the menu binding of the Locus item when a search ends without a result, so that
// the item can be disabled; installed by the menus.
using LocusSearchFailedHook = void (*)(std::uint16_t menuBinding);
void SetLocusSearchFailedHook(LocusSearchFailedHook hook);

// Stops a running search and, with start, begins a new one on the front sketch.
void StartLocusSearchTask(std::uint16_t menuBinding, bool start);
int LocusSearchStep(IdleTask* task, int mode);
// The Construct Locus command: parameter 1 traces the one selected object along its own path;
// otherwise the search's result, or message 109 when there is none.
void ConstructLocusCommand(std::int32_t parameter);

void InstallCurveClass();
void UninstallCurveClass();
