// Test helpers: iterations built through the construction graph in the current sketch, the way
// the Iterate command builds them: the rule from its pre-images, images (map by map) and chain,
// then its iterated images and table, and a recompute that fills them.
//
//   MidpointIteration figure = BuildMidpointIteration(2, 3);   // two maps, depth 3
//   ObjectRecord* image = AddIteratedImage(figure.rule, figure.images[0]);
#pragma once

#include <cstdint>
#include <vector>

#include "core/model/sketch/object_record.h"

struct IterationFigureSettings {
  std::int32_t depth;
  bool finalOnly = false;
  ObjectRecord* depthParameter = nullptr;  // construction 17 when given
};

ObjectRecord* BuildIterationRule(const std::vector<ObjectRecord*>& preImages, const std::vector<ObjectRecord*>& images,
                                 const std::vector<ObjectRecord*>& chain, std::uint16_t mapCount,
                                 const IterationFigureSettings& settings);
// The image of source under the rule; the rule is recomputed and the image takes the result.
ObjectRecord* AddIteratedImage(ObjectRecord* rule, ObjectRecord* source);
// An iteration table of the rule listing the values.
ObjectRecord* AddIterationTable(ObjectRecord* rule, const std::vector<ObjectRecord*>& values);
// Recomputes the rule and then its children, as a change of its parents does.
void RecomputeRuleAndChildren(ObjectRecord* rule);

// P at (128, 0) iterated by m maps, map k taking P to the midpoint of P and anchor k (anchor 0 at
// the origin, anchor 1 at (0, 128), anchor 2 at (128, 128)).
struct MidpointIteration {
  ObjectRecord* preImage;
  std::vector<ObjectRecord*> anchors;
  std::vector<ObjectRecord*> segments;
  std::vector<ObjectRecord*> images;  // one midpoint per map
  ObjectRecord* rule;
};
MidpointIteration BuildMidpointIteration(std::uint16_t mapCount, std::int32_t depth, bool finalOnly = false);
