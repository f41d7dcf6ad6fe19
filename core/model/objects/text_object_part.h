// The part of the class data that every text-carrying class (texts, measurements, calculations)
// starts with, and the settings record their init routines take. The markup trees are owned
// here but made, laid out and freed by the text layer above the model, through the routines
// it installs (measurements.h); this layer only keeps the pointers.
#pragma once

#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/foundation/text_style.h"

struct MarkupNode;

struct TextObjectPart {
  PointerList references;  // one slot per live reference of the text; 0 when it has none
  std::int32_t frozen;     // while set the text is never refreshed
  MarkupNode* markup;      // the displayed tree
  TextStyle style;         // mirrors the object's own text style
  std::uint16_t styleExtra;
  std::int32_t rebuilding;  // 1 while the displayed tree is being rebuilt
};

struct TextObjectSettings {
  MarkupNode* markup;  // handed over to the object
  TextStyle style;
  std::uint16_t styleExtra;
  std::int32_t h;
  std::int32_t v;
};
