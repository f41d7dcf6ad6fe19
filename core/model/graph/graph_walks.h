// Small queries on the construction graph of the current sketch (bounds, text children) and the
// line style that object creation reads.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"
#include "core/model/sketch/object_record.h"

void UnionObjectBounds(ShortRect* rectangle, const ObjectRecord* object);
bool HasShowingTextChild(ObjectRecord* object);
// Whether an object's text is needed by nobody: it is hidden and no shown text depends on it.
bool IsHiddenUnreferenced(ObjectRecord* object);

// The line style new objects of line-styled classes get (the line style command sets it).
inline constexpr std::int32_t kFirstLineStyle = 1;
extern std::int32_t CurrentLineStyle;
