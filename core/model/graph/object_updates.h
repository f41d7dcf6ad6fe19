// Recomputing objects and their dependents in dependency order, and redrawing what changed.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"
#include "core/model/sketch/object_record.h"

std::int32_t UpdateObject(ObjectRecord* object, ShortRect* rectangle, bool stamp);
void UpdateObjectAndRedraw(ObjectRecord* object);
void UpdateAndRedrawEach(ObjectRecord* first, bool isChain, ObjectRecord** array);
void ApplyUpdatePlan(const UpdatePlanEntry* plan, ShortRect* rectangle, bool recomputeOnly);
std::int32_t CollectDescendants(ObjectRecord** chainHead, bool singleRoot);
