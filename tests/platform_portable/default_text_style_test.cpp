/*
 * Checks that InitDefaultTextStyle gives slots 0 to 4 the same style apart from the size, which is
 * 12 for slots 0 to 3 and 10 for slot 4.
 */
#include "core/services/default_text_style.h"

#include <gtest/gtest.h>

namespace {

TEST(InitDefaultTextStyle, IsPlainBlackFontOneAtTheSlotsSize) {
  for (std::int32_t slot = 0; slot <= 4; ++slot) {
    SCOPED_TRACE(slot);
    TextStyle style;
    TextStyleInit(&style, 77);
    InitDefaultTextStyle(slot, &style);
    const std::int16_t size = slot == 4 ? 10 : 12;
    //                              P  #     W  S  U  O  T  R  G  L  +
    const TextStyle expected = {{1, size, 1, 1, 1, 1, 1, 1, 1, 1, 0}};
    EXPECT_TRUE(TextStyleEqual(&style, &expected));
    EXPECT_EQ(style.fields[kStyleScriptLevel], 0);
  }
}

}  // namespace
