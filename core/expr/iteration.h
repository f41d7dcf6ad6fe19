// Recomputing iterations: the rule moves its pre-images to their images' states level by level
// (depth first, one branch per map), updates the chain after each move and has every iterated
// image record its source and every iteration table write its row; afterwards the sketch is put
// back as it was. Also the depth limits applied to the image buffers, the rule's properties and
// the keys that change them. Installed into the iteration classes at start-up.
#pragma once

#include <cstdint>

#include "core/model/sketch/object_record.h"

void InstallIterationClass();
void UninstallIterationClass();

// What one pre-image or image looked like: its defined flag, a point's position, a value's flag and value.
struct IterationState {
  std::uint32_t defined;
  std::uint32_t valueDefined;
  double first;   // x, or the value
  double second;  // y
};
void SaveObjectGeometry(const ObjectRecord* object, IterationState* state);
void RestoreObjectGeometry(ObjectRecord* object, const IterationState* state);

void RecomputeIteration(ObjectRecord* rule);
// The depth a parameter gives (see IterationDepthFromValue).
std::int32_t IterationDepthFromParameter(const ObjectRecord* parameter, std::int32_t mapCount);
// Applies a depth: lowered while the image count exceeds the maximum, then every image buffer and
// (outside nested evaluations) every iteration table is resized; a failure lowers the depth again
// and retries. False when even depth 0 could not be had (memory exhausted); the depth is then 0.
bool LowerIterationDepth(ObjectRecord* rule, std::int32_t* depth);

// Properties: 0 depth, 1 final only, 2 seed (0 draws a new one), 3 random locations, 4 begin a
// batch, 5 end it.
inline constexpr std::int32_t kIterationDepthProperty = 0;
inline constexpr std::int32_t kIterationFinalOnlyProperty = 1;
inline constexpr std::int32_t kIterationSeedProperty = 2;
inline constexpr std::int32_t kIterationRandomProperty = 3;
inline constexpr std::int32_t kIterationBeginBatch = 4;
inline constexpr std::int32_t kIterationEndBatch = 5;
void SetIterationProperty(ObjectRecord* rule, std::int32_t property, std::int32_t value);
// Recompute: the rule and its dependents are updated and redrawn; otherwise its children are redrawn.
void CommitIterationChange(ObjectRecord* rule, bool recompute);
// The effect of the plus, minus and exclamation keys on the rules behind the selection (each rule once): a depth
// step that keeps the depth above 0, a fresh seed (or random places switched on), or any other
// property set to amount. Answers whether some rule changed.
bool AdjustSelectedIterations(std::int32_t mode, std::int32_t amount);
// A new random seed built from two draws, the earlier one filling the upper half.
std::uint32_t NewIterationSeed();
