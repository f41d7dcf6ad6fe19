// Constructing an object from a short list of parents and a zeroed data block of some words, as
// the tools and commands that build a few objects at a time do.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/model/graph/object_creation.h"

// The creation's answer; without memory for the lists, no object and kResultOutOfMemory.
CreatedObject ConstructFromParents(std::int32_t construction, void* attributes,
                                   std::initializer_list<ObjectRecord*> parents, std::uint32_t dataWords);
