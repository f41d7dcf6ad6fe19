// The distinctness check a construction makes of its chosen parents before an object is built
// (construction commands, custom tools, split and merge).
#pragma once

#include <cstdint>

struct ObjectRecord;

// True when the parents satisfy the construction's distinctness rule: 0 none, 255 all pairwise
// distinct, 1 at least three distinct objects; any other rule is read byte by byte as bit
// strings naming anchor parents and the later parents that must differ from them. Only the
// first eight parents take part in a byte rule. An unknown construction satisfies nothing.
bool CheckDistinctParents(std::int32_t constructionIndex, ObjectRecord* const* parents,
                          std::int32_t count);
