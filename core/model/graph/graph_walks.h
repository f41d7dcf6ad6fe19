// Walks over the construction graph of the current sketch (dependents, bounds, text children)
// and the program-wide state that object creation and evaluation read.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"
#include "core/model/sketch/object_record.h"

void UnionObjectBounds(ShortRect* rectangle, const ObjectRecord* object);
bool IsHiddenUnreferenced(ObjectRecord* object);
bool HasShowingTextChild(ObjectRecord* object);
using VisitCallback = bool (*)(ObjectRecord* object, void* data);
void VisitAncestors(bool includeSelf, ObjectRecord* object, VisitCallback callback, void* data);
void VisitDescendants(bool includeSelf, ObjectRecord* object, VisitCallback callback, void* data);
bool SetVisitMark(ObjectRecord* object, std::uint32_t value);
void ReverseObjectChain(ObjectRecord** chainHead);

// The line style new objects of line-styled classes get (the line style command sets it).
extern std::int32_t CurrentLineStyle;

// Raised while loci, plots and iterations move objects to evaluate samples.
extern std::int32_t NestedEvaluationDepth;
