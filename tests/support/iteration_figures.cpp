/*
 * Builds iteration figures through the program's own object creation, so the results are linked
 * into the construction graph. Construct is the common path: it turns a vector of parents into a
 * pointer list, creates the object and computes it. BuildIterationRule makes the rule, and the Add
 * functions hang images or tables on it and then recompute the rule with its children.
 * BuildMidpointIteration puts a complete small figure together from these steps.
 */
#include "tests/support/iteration_figures.h"

#include "core/foundation/pointer_list.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/points.h"

namespace {

// Returns null when creation fails. An object that comes back with a status other than kCreatedNew
// is returned as it is, without an update.
ObjectRecord* Construct(std::int32_t construction, const std::vector<ObjectRecord*>& parents, void* attributes) {
  PointerList list = 0;
  for (ObjectRecord* parent : parents) PointerListAppend(&list, parent);
  const CreatedObject made = ConstructObject(construction, attributes, list, 0, {.insert = true, .record = true});
  if (made.object != nullptr && made.status == kCreatedNew) UpdateObject(made.object, nullptr, true);
  return made.object;
}

ObjectRecord* FreePoint(double h, double v) {
  ObjectRecord* point = Construct(IndependentObjectConstruction, {}, nullptr);
  if (point != nullptr) SetPointPosition(point, RealPoint{h, v}, 1, nullptr);
  return point;
}

}  // namespace

// The order of parents is fixed: the depth parameter if there is one, pre-images, images, then the
// chain. The record carries just the pre-image and map counts, so the lists must agree with them.
// One pre-image with 3 maps, 3 images and a chain of 6 gives 10 parents.
ObjectRecord* BuildIterationRule(const std::vector<ObjectRecord*>& preImages, const std::vector<ObjectRecord*>& images,
                                 const std::vector<ObjectRecord*>& chain, std::uint16_t mapCount,
                                 const IterationFigureSettings& settings) {
  std::vector<ObjectRecord*> parents;
  if (settings.depthParameter != nullptr) parents.push_back(settings.depthParameter);
  parents.insert(parents.end(), preImages.begin(), preImages.end());
  parents.insert(parents.end(), images.begin(), images.end());
  parents.insert(parents.end(), chain.begin(), chain.end());
  IterationSettings record{static_cast<std::uint16_t>(preImages.size()), mapCount, settings.depth,
                           settings.finalOnly ? 1u : 0u, 0, 0x00010002u};
  return Construct(settings.depthParameter != nullptr ? IterationRuleToDepthConstruction : IterationRuleConstruction,
                   parents, &record);
}

// The rule comes first so that its children are updated from its new state. Only direct children
// are updated; objects built on those are not.
void RecomputeRuleAndChildren(ObjectRecord* rule) {
  UpdateObject(rule, nullptr, true);
  for (std::uint32_t i = 0; i < PointerListLength(rule->children); ++i) {
    UpdateObject(static_cast<ObjectRecord*>(PointerListAt(rule->children, i)), nullptr, true);
  }
}

// The source precedes the rule here, whereas a table takes the rule first and its values after it.
// The rule is recomputed because it was last updated before this child existed.
ObjectRecord* AddIteratedImage(ObjectRecord* rule, ObjectRecord* source) {
  ObjectRecord* image = Construct(IteratedImageConstruction, {source, rule}, nullptr);
  if (image != nullptr) RecomputeRuleAndChildren(rule);
  return image;
}

ObjectRecord* AddIterationTable(ObjectRecord* rule, const std::vector<ObjectRecord*>& values) {
  std::vector<ObjectRecord*> parents{rule};
  parents.insert(parents.end(), values.begin(), values.end());
  ObjectRecord* table = Construct(IterationTableConstruction, parents, nullptr);
  if (table != nullptr) RecomputeRuleAndChildren(rule);
  return table;
}

MidpointIteration BuildMidpointIteration(std::uint16_t mapCount, std::int32_t depth, bool finalOnly) {
  MidpointIteration figure{};
  figure.preImage = FreePoint(128, 0);
  // The pre-image (128, 0) maps to its midpoints with these anchors: (64, 0), (64, 64) and (128,
  // 64). The coordinates are powers of two, so repeated halving stays exact; the first map alone
  // gives 64, 32, 16 and so on. The anchors cover a mapCount of up to 3.
  const RealPoint anchors[] = {{0, 0}, {0, 128}, {128, 128}};
  std::vector<ObjectRecord*> chain;
  for (std::uint16_t k = 0; k < mapCount && k < 3; ++k) {
    figure.anchors.push_back(FreePoint(anchors[k].h, anchors[k].v));
    figure.segments.push_back(Construct(SegmentThroughTwoPointsConstruction, {figure.preImage, figure.anchors[k]}, nullptr));
    figure.images.push_back(Construct(MidpointConstruction, {figure.segments[k]}, nullptr));
    // The chain lists each segment before the midpoint built on it, so parents precede children:
    // with two maps it is segment 0, image 0, segment 1, image 1.
    chain.push_back(figure.segments[k]);
    chain.push_back(figure.images[k]);
  }
  figure.rule = BuildIterationRule({figure.preImage}, figure.images, chain, mapCount, {depth, finalOnly});
  return figure;
}
