#include "core/tools/constructions/paste_placement.h"

#include <unordered_map>

#include "core/foundation/core_state_registry.h"
#include "core/model/sketch/sketch_record.h"

namespace {

struct PastePlace {
  std::int32_t count;
  std::uint16_t signature;
};

// Only pages copied from or pasted into since the last copy are held; any other counts 0.
// Keyed on the sketch's serial: a page freed and a new one at its address are told apart.
std::unordered_map<std::uint32_t, PastePlace> PastePlaces;
CORE_STATE(PastePlaces);

std::unordered_map<std::uint32_t, PastePlace>& Places() { return PastePlaces; }

}  // namespace

std::uint16_t WindowSignature(const ShortRect& window) {
  const std::int32_t top = (window.top - 50) / 100;
  const std::int32_t left = (window.left - 50) / 100;
  return static_cast<std::uint16_t>(top ^ left);
}

void NoteCopyMade(const SketchRecord* source) {
  Places().clear();
  if (source != nullptr) Places()[source->serial] = PastePlace{-1, WindowSignature(source->visibleArea)};
}

ShortPoint NextPasteOffset(const SketchRecord* sketch, const ShortRect& extent) {
  const std::uint16_t signature = WindowSignature(sketch->visibleArea);
  auto found = Places().find(sketch->serial);
  PastePlace place = found != Places().end() ? found->second : PastePlace{0, signature};
  if (place.signature != signature) place.count = 0;
  std::int32_t h = 0;
  std::int32_t v = 0;
  if (place.count < 0) {
    h = v = -kPasteStep * place.count;
  } else {
    const ShortRect& window = sketch->visibleArea;
    h = kPasteStep * place.count + ((window.left + window.right) - (extent.left + extent.right)) / 2;
    v = kPasteStep * place.count + ((window.top + window.bottom) - (extent.top + extent.bottom)) / 2;
  }
  place.count = place.count < 0 ? place.count - 1 : place.count + 1;
  place.signature = signature;
  Places()[sketch->serial] = place;
  return ShortPoint{static_cast<std::int16_t>(h), static_cast<std::int16_t>(v)};
}
