/*
 * Converts an object's label text from one platform's character set to another and stores it back
 * through the label hooks. A label without text, a missing store hook or a conversion that alters
 * nothing leaves the object as it was.
 */
#include "core/model/objects/label_translation.h"

#include "core/foundation/platform_text.h"
#include "core/model/sketch/label_hooks.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"

namespace {

constexpr std::int32_t kLongestTranslatedLabel = 80;

}  // namespace

void TranslateLabelText(ObjectRecord* object, std::int32_t fromPlatform, std::int32_t toPlatform) {
  if (ObjectLabel(object)->level <= kLabelNone || LabelHooks.storeLabelText == nullptr) return;
  const char* text = ObjectLabelText(object);
  const std::int32_t length = ObjectLabelTextLength(object);
  bool changed = false;
  // The first pass writes nothing and yields the length and whether any character differs, so the
  // second pass cannot overrun the buffer.
  const std::int32_t translated = TranslatePlatformText(nullptr, toPlatform, text, length, fromPlatform, &changed);
  if (!changed || translated >= kLongestTranslatedLabel) return;
  char buffer[kLongestTranslatedLabel];
  TranslatePlatformText(buffer, toPlatform, text, length, fromPlatform, nullptr);
  // Storing can fail only for memory; the label then keeps its untranslated text, still readable.
  (void)LabelHooks.storeLabelText(object, buffer, translated, false);
}
