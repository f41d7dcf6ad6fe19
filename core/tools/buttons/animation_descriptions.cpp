/*
 * Writes the sentence for one target of an Animate button. DescribeAnimationTarget reads the
 * target's settings record, fills a table of arguments indexed by placeholder letter, and picks a
 * sentence by the kind of target: parameter, free point, unit point, point on a path or other
 * point. ExpandObjectTemplate then works the arguments into the sentence and writes the buffer.
 * Custom speed and range ends are text in local arrays, which must still exist at that last call.
 */
#include "core/tools/buttons/animation_descriptions.h"

#include <cstdio>
#include <cstring>

#include "core/geometry/packed_real.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/units.h"
#include "core/strings/indexed_strings.h"
#include "core/text/descriptions/text_templates.h"

namespace {

constexpr std::int32_t kDialogTexts = 17;

// Sentences by target (items of the dialog texts).
constexpr std::int32_t kFreePointSentence = 60;
constexpr std::int32_t kPointOnPathSentence = 61;
constexpr std::int32_t kUnitPointSentence = 62;
constexpr std::int32_t kOtherPointSentence = 63;
constexpr std::int32_t kParameterSentences = 64;  // random, bidirectional, increasing, decreasing

// Words the sentences take.
constexpr std::int32_t kCounterclockwiseWord = 68;
constexpr std::int32_t kForwardWord = 70;
constexpr std::int32_t kBidirectionallyWord = 72;
constexpr std::int32_t kRandomlyWord = 73;
constexpr std::int32_t kAroundWord = 74;
constexpr std::int32_t kAlongWord = 75;
constexpr std::int32_t kSlowSpeedWord = 76;
constexpr std::int32_t kCustomSpeedWord = 79;
constexpr std::int32_t kOnceOnlyWord = 80;
constexpr std::int32_t kContinuouslyWord = 81;
constexpr std::int32_t kDiscretelyWord = 82;

// Arguments by placeholder letter, from 'A' to 'x'.
constexpr std::int32_t kLetterCount = 'x' - 'A' + 1;
constexpr std::int32_t kDerivedLabel = 2;

ObjectTemplateArgument Word(std::int32_t item) { return ObjectTemplateArgument{kArgumentString, kDialogTexts, item}; }

bool IsUnitPoint(std::int32_t construction) {
  return construction == HorizontalUnitPointConstruction || construction == VerticalUnitPointConstruction ||
         construction == VerticalUnitPointAlongPointsConstruction;
}

// A range end of a parameter in the sketch's units.
double DisplayValue(double stored, std::uint32_t unit) {
  if (unit == kAnimateUnitAngle) return RadiansToSketchAngle(stored, true);
  if (unit == kAnimateUnitDistance) return PixelsToSketchLength(stored);
  return stored;
}

}  // namespace

std::int32_t DescribeAnimationTarget(ObjectRecord* button, std::int32_t n, char* buffer, std::int32_t size) {
  if (size <= 0) return 0;
  buffer[0] = 0;
  const AnimationSettingsRecord* record = AnimationSettingsOf(button, static_cast<std::uint32_t>(n - 1));
  // For n below 1 the target stays null, so the call ends with an empty buffer and answers 0.
  ObjectRecord* target = n >= 1 ? ObjectParent(button, static_cast<std::uint32_t>(n - 1)) : nullptr;
  if (record == nullptr || target == nullptr) return 0;
  const std::uint32_t direction = (record->flags & kAnimateDirectionMask) >> kAnimateDirectionShift;
  const bool once = (record->flags & kAnimateOnceOnly) != 0;
  const double speed = DecodePackedReal(record->speed);

  ObjectTemplateArgument arguments[kLetterCount] = {};
  // The index is the distance from 'A': 'P' is 15, 'a' is 32 and 'x' is 55, the last entry.
  // Letters that are not set stay zeroed by the initialiser.
  const auto at = [&arguments](char letter) -> ObjectTemplateArgument& { return arguments[letter - 'A']; };
  at('A') = ObjectTemplateArgument{kArgumentCategoryLabel, reinterpret_cast<std::intptr_t>(target), kDerivedLabel};
  at('a') = ObjectTemplateArgument{kArgumentLabel, reinterpret_cast<std::intptr_t>(target), kDerivedLabel};
  // A bidirectional move gets no once-only word, even when its flag is set.
  if (once && direction != kAnimateBidirectional) at('o') = Word(kOnceOnlyWord);
  at('x') = Word((record->flags & kAnimateDiscrete) != 0 ? kDiscretelyWord : kContinuouslyWord);
  // The speed words; nothing for a random jump made once.
  char custom[32] = "";
  if (!(once && direction >= kAnimateRandom)) {
    if (speed == 1 || speed == 3 || speed == 5) {
      // Whole-number halving turns the speeds 1, 3 and 5 into 0, 1 and 2, giving items 76, 77 and
      // 78.
      at('s') = Word(kSlowSpeedWord + static_cast<std::int32_t>(speed) / 2);
    } else {
      at('s') = Word(kCustomSpeedWord);
      // A custom speed is shown relative to the medium speed 3, so a stored 4.5 reads "1.5".
      std::snprintf(custom, sizeof custom, "%g", speed / 3);
      at('S') = ObjectTemplateArgument{kArgumentText, reinterpret_cast<std::intptr_t>(custom), 0};
    }
  }

  std::int32_t sentence = kOtherPointSentence;
  // Declared outside the branch because the arguments hold their addresses until the template is
  // expanded.
  char low[32];
  char high[32];
  if (target->objectClass != kPointClass) {
    const std::uint32_t unit = (record->flags & kAnimateUnitMask) >> kAnimateUnitShift;
    std::snprintf(low, sizeof low, "%g", DisplayValue(DecodePackedReal(record->rangeLow), unit));
    std::snprintf(high, sizeof high, "%g", DisplayValue(DecodePackedReal(record->rangeHigh), unit));
    at('L') = ObjectTemplateArgument{kArgumentText, reinterpret_cast<std::intptr_t>(low), 0};
    at('H') = ObjectTemplateArgument{kArgumentText, reinterpret_cast<std::intptr_t>(high), 0};
    // Random, bidirectional, increasing, decreasing.
    constexpr std::int32_t kByDirection[] = {2, 3, 1, 0};
    // The table leads from the direction number to a place among the four sentences: direction 0
    // gives 64 + 2 = 66, increasing, and direction 1 gives 67, decreasing. A value beyond
    // kAnimateRandom takes the random sentence at 64 instead of reading past the table.
    sentence = kParameterSentences + (direction <= kAnimateRandom ? kByDirection[direction] : 0);
  } else if (target->constructionIndex == IndependentObjectConstruction) {
    sentence = kFreePointSentence;
  } else if (IsUnitPoint(target->constructionIndex)) {
    sentence = kUnitPointSentence;
  } else if (target->constructionIndex == PointOnObjectConstruction && ObjectParent(target, 0) != nullptr) {
    sentence = kPointOnPathSentence;
    ObjectRecord* path = ObjectParent(target, 0);
    at('P') = ObjectTemplateArgument{kArgumentCategoryLabel, reinterpret_cast<std::intptr_t>(path), kDerivedLabel};
    const PathInterfaceRow* row = PathRowOfObject(path);
    // A path without a row, or whose row has no endKind, counts as open and is worded as along.
    const bool closed = row != nullptr && row->slots.endKind != nullptr && row->slots.endKind(path) == kPathClosed;
    at('p') = Word(closed ? kAroundWord : kAlongWord);
    const bool turning = path->objectClass == kCircleClass || path->objectClass == kCircleInteriorClass;
    if (direction == kAnimateBidirectional) {
      at('d') = Word(kBidirectionallyWord);
    } else if (direction >= kAnimateRandom) {
      at('d') = Word(kRandomlyWord);
    } else {
      // Bidirectional and random are dealt with above, so the direction is an offset into a pair
      // of words: 1 gives 69 on a circle and 71 on other paths.
      at('d') = Word((turning ? kCounterclockwiseWord : kForwardWord) + static_cast<std::int32_t>(direction));
    }
  }
  char text[256];
  GetIndexedString256(kDialogTexts, sentence, text);
  ExpandObjectTemplate(text, buffer, arguments, kLetterCount, size);
  // Measured in the buffer after expansion, so the answer is the length of the text as cut to
  // size.
  return static_cast<std::int32_t>(std::strlen(buffer));
}
