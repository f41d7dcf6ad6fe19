// What a measurement offers to the texts that show it (merged texts, table cells): its value with
// its unit, its own displayed text, its name from its caption template, and its label.
#pragma once

#include <cstdint>

#include "core/foundation/text_style.h"

struct MarkupNode;
struct ObjectRecord;

inline constexpr std::int32_t kMeasurementItemValue = 0;
inline constexpr std::int32_t kMeasurementItemDisplay = 1;
inline constexpr std::int32_t kMeasurementItemTemplateName = 2;
inline constexpr std::int32_t kMeasurementItemLabel = 3;

bool MeasurementHasItems(ObjectRecord* measurement);
std::int32_t MeasurementTextItemCount(ObjectRecord* measurement);
void MeasurementTextItemInfo(ObjectRecord* measurement, std::int32_t item, std::int32_t* refreshOnRecompute,
                             std::int32_t* dropOnInvalidate);
// Items 0, 2 and 3 are new trees (fresh 1) or null when memory is short; item 1, and any item
// past 3, is the measurement's own displayed tree, to be copied, set in the returned style.
MarkupNode* MeasurementItemMarkup(ObjectRecord* measurement, std::int32_t item, std::int32_t* dropFont,
                                  std::int32_t* oneLine, std::int32_t* wrap, TextStyle* style, std::int32_t* fresh);
