/*
 * Gives one point many dependents by constructing and updating one fixed translation of it per
 * round. It stops at the first failure, leaving the images already made in the sketch.
 */
#include "tests/support/translated_images.h"

#include <cstring>

#include "core/foundation/pointer_list.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/transformations.h"

bool AddTranslatedImages(ObjectRecord* point, std::uint32_t count, double from, double step) {
  const auto words =
      static_cast<std::uint32_t>(TransformKindTable[TransformKindOf(TranslateFixedRectangularConstruction)].liveWords);
  for (std::uint32_t i = 0; i < count; ++i) {
    PointerList parents = 0;
    PointerList data = 0;
    if (!PointerListAppend(&parents, point) || !PointerListNew(words, words, &data)) {
      PointerListFree(&parents);
      return false;
    }
    // Words not written below, the upward distance among them, must read as zero.
    std::memset(PointerListData(data), 0, words * sizeof(PoolWord));
    // The distance across, in pixels and as shown; nothing up.
    auto* bytes = reinterpret_cast<std::uint8_t*>(PointerListData(data));
    // Multiplying keeps rounding errors from adding up over many images: from 0.001 by 0.001, i =
    // 2 gives 0.003.
    const double across = from + step * i;
    std::memcpy(bytes, &across, sizeof across);
    std::memcpy(bytes + 8, &across, sizeof across);
    const CreatedObject made = ConstructObject(TranslateFixedRectangularConstruction, nullptr, parents, data, CreationOptions{});
    // Any status but kCreatedNew also fails, so each counted image is a new object.
    if (made.object == nullptr || made.status != kCreatedNew) return false;
    UpdateObject(made.object, nullptr, true);
  }
  return true;
}
