// Figures for transformed images: one update of a chain of 10,000 images, rotations by a fixed
// angle and dilations by a fixed factor in turn about one centre, each the image of the one
// before, after the first pre-image moves (its descendants collected each time, or once as a
// drag collects them). Target: an update of the whole chain under 1 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/foundation/pointer_list.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/objects/transformations.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"

namespace {

// Builds and updates one object in the current sketch. The stored numbers, when there are any,
// travel as raw bytes in a second list; without them that list stays 0. Answers null when a list
// or the object cannot be made.
ObjectRecord* Build(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                    const double* stored = nullptr, std::uint32_t storedBytes = 0) {
  PointerList list = 0;
  if (!PointerListNew(static_cast<std::uint32_t>(parents.size()), 0, &list)) return nullptr;
  for (ObjectRecord* parent : parents) PointerListAppend(&list, parent);
  PointerList data = 0;
  if (storedBytes > 0) {
    // The size is counted in whole pool words, so storedBytes must be a multiple of the word size:
    // the division would drop a remainder that the copy below still writes.
    const std::uint32_t words = storedBytes / sizeof(PoolWord);
    if (!PointerListNew(words, words, &data)) {
      // The parent list has not been handed to ConstructObject yet, so it is freed here.
      PointerListFree(&list);
      return nullptr;
    }
    std::memset(PointerListData(data), 0, storedBytes);
    std::memcpy(PointerListData(data), stored, storedBytes);
  }
  ObjectRecord* object = ConstructObject(construction, nullptr, list, data, {.insert = true}).object;
  if (object != nullptr) UpdateObject(object, nullptr, false);
  return object;
}

// The chain's sketch, current while it lives.
class ImageChain {
 public:
  // Each early return leaves last_ null, and so does a build that fails partway, since the loop
  // then stops with a null image. That is how ok() tells a whole chain from a broken one.
  explicit ImageChain(std::int64_t count) {
    sketch_ = CreateSketch(0, nullptr);
    if (sketch_ == nullptr) return;
    SetCurrentSketch(sketch_, &previous_);
    start_ = Build(IndependentObjectConstruction, {});
    ObjectRecord* centre = Build(IndependentObjectConstruction, {});
    if (start_ == nullptr || centre == nullptr) return;
    SetPointPosition(start_, RealPoint{300, 200}, 1, nullptr);
    SetPointPosition(centre, RealPoint{250, 250}, 1, nullptr);
    // The angle block: sine, cosine, the angle in its unit, the unit and 4 bytes.
    const double angle = 0.0005;
    // The final 0 fills the last eight bytes of the block: the unit and the 4 bytes after it.
    double rotation[4] = {std::sin(angle), std::cos(angle), angle, 0};
    // Both steps are tiny so that a long chain stays near its centre. Over 10,000 images the 5,000
    // rotations add up to 2.5 radians, and the 5,000 dilations multiply the distance by about
    // 1.05, from about 70.7 to 74.3.
    const double ratio = 1.00001;
    ObjectRecord* last = start_;
    for (std::int64_t i = 0; i < count && last != nullptr; ++i) {
      // Each image has the one before as its first parent, so moving the start reaches all of
      // them, one after another.
      last = i % 2 == 0 ? Build(RotateByFixedAngleConstruction, {last, centre}, rotation, sizeof rotation)
                        : Build(DilateByFixedFactorConstruction, {last, centre}, &ratio, sizeof ratio);
    }
    last_ = last;
    // The start must end its own list before descendants are collected from it;
    // BM_UpdateCollectedImageChain relies on this and does not clear the link itself.
    start_->chainLink = nullptr;
  }
  // The sketch is freed while it is still current, and then the earlier one comes back. If no
  // sketch was created, nothing was switched and there is nothing to restore.
  ~ImageChain() {
    if (sketch_ == nullptr) return;
    FreeSketch(sketch_);
    SetCurrentSketch(previous_, nullptr);
  }
  bool ok() const { return last_ != nullptr; }
  ObjectRecord* start() const { return start_; }
  ObjectRecord* last() const { return last_; }

 private:
  SketchRecord* sketch_ = nullptr;
  SketchRecord* previous_ = nullptr;
  ObjectRecord* start_ = nullptr;
  ObjectRecord* last_ = nullptr;
};

void BM_UpdateImageChainAfterMove(benchmark::State& state) {
  ImageChain chain(state.range(0));
  if (!chain.ok()) {
    state.SkipWithError("no memory for the chain");
    return;
  }
  double h = 300;
  std::int64_t updated = 0;
  for (auto _ : state) {
    h += 0.5;
    SetPointPosition(chain.start(), RealPoint{h, 200}, 1, nullptr);
    ObjectRecord* descendants = chain.start();
    // The previous pass left the start linked to its descendants. Cleared, it is again a list of
    // one for CollectDescendants to extend.
    chain.start()->chainLink = nullptr;
    updated += CollectDescendants(&descendants, true);
    UpdateAndRedrawEach(descendants, true, nullptr);
    benchmark::DoNotOptimize(chain.last()->bounds);
  }
  state.SetItemsProcessed(updated);
  // Shows whether the last image is still defined after the moves, so that a fast time from a
  // chain that fell undefined would be noticed.
  state.counters["defined"] = chain.last()->defined;
}
BENCHMARK(BM_UpdateImageChainAfterMove)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The descendants are collected once, outside the measured loop, and the same linked list serves
// every pass. This holds because nothing in the loop adds objects or changes parents.
void BM_UpdateCollectedImageChain(benchmark::State& state) {
  ImageChain chain(state.range(0));
  if (!chain.ok()) {
    state.SkipWithError("no memory for the chain");
    return;
  }
  ObjectRecord* descendants = chain.start();
  const std::int32_t count = CollectDescendants(&descendants, true);
  double h = 300;
  for (auto _ : state) {
    h += 0.5;
    SetPointPosition(chain.start(), RealPoint{h, 200}, 1, nullptr);
    UpdateAndRedrawEach(descendants, true, nullptr);
    benchmark::DoNotOptimize(chain.last()->bounds);
  }
  // The list does not change between passes, so the items are simply passes times its count.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UpdateCollectedImageChain)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
