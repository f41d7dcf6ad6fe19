/*
 * Moves animation settings between a dialog page and the working records, one target at a time.
 * ExchangeAnimationSettings loads the controls when the chosen target differs from the shown one,
 * and otherwise stores them into that target's record. AnimationPageMask works out from the
 * target's kind and settings which controls apply; SetShown turns that mask into flags on the
 * controls, and the next store goes by those flags to decide what to read. A store can itself
 * change the mask, which the caller learns from the answer 1.
 */
#include "core/tools/buttons/animation_page.h"

#include <cmath>
#include <utility>

#include "core/foundation/pointer_list.h"
#include "core/geometry/packed_real.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/units.h"

namespace {

// Mask bits: which controls a target's settings use.
constexpr std::uint32_t kMaskOnceEnabled = 0x8000;
constexpr std::uint32_t kMaskSpeedChoice = 0x10000;
constexpr std::uint32_t kMaskForwardBackward = 0x20000;
constexpr std::uint32_t kMaskOnceShown = 0x40000;
constexpr std::uint32_t kMaskCustomSpeed = 0x100000;
constexpr std::uint32_t kMaskDiscrete = 0x200000;
constexpr std::uint32_t kMaskStep = 0xC00000;
constexpr std::uint32_t kMaskSeconds = 0x1C00000;
constexpr std::uint32_t kMaskTurning = 0x04000000;
constexpr std::uint32_t kMaskDirections = 0x0C020000;
constexpr std::uint32_t kMaskRange = 0x10000000;
constexpr std::uint32_t kMaskFreePoint = 0x02010000;
constexpr std::uint32_t kMaskUnitPoint = 0x40010000;
constexpr std::uint32_t kMaskOtherPoint = 0x80000000;
// A control applies when its own mask shares at least one bit with the target's. 0x18600000 has
// direction, range and discrete bits plus 0x400000, which lies in both kMaskStep and kMaskSeconds.
// 0x19000000 has 0x1000000 instead, which lies in kMaskSeconds alone, so a random parameter shows
// its seconds but no step.
constexpr std::uint32_t kMaskRandomParameter = 0x19000000;
constexpr std::uint32_t kMaskRandomOnceParameter = 0x38000000;
constexpr std::uint32_t kMaskParameter = 0x18600000;
constexpr std::uint32_t kMaskDiscreteParameter = 0x18A00000;

// The mask bits each control follows, in value order from the direction on.
struct ControlMask {
  std::int32_t value;
  std::uint32_t shownBy;
  std::uint32_t enabledBy;
};
constexpr ControlMask kControls[] = {
    {kPageDirection, kMaskDirections, kMaskDirections},
    {kPageSpeedChoice, kMaskSpeedChoice, kMaskSpeedChoice},
    {kPageCustomSpeed, kMaskCustomSpeed, kMaskCustomSpeed},
    {kPageOnceOnly, kMaskOnceShown, kMaskOnceEnabled},
    {kPageDiscrete, kMaskDiscrete, kMaskDiscrete},
    {kPageStep, kMaskStep, kMaskStep},
    {kPageSeconds, kMaskSeconds, kMaskSeconds},
    {kPageRangeStart, kMaskRange, kMaskRange},
    {kPageRangeEnd, kMaskRange, kMaskRange},
};

constexpr double kSpeedChoices[] = {1, 3, 5};
constexpr std::int32_t kCustomSpeedChoice = 3;
constexpr double kCustomSpeedScale = 3;

std::uint32_t DirectionOf(std::uint32_t flags) { return (flags & kAnimateDirectionMask) >> kAnimateDirectionShift; }
// The flag keeps a speed custom even at 1, 3 or 5; without the flag, an unlisted speed such as 4
// is custom too.
bool IsCustomSpeed(std::uint32_t flags, double speed) {
  return (flags & kAnimateCustomSpeed) != 0 || !(speed == 1 || speed == 3 || speed == 5);
}

bool IsUnitPoint(std::int32_t construction) {
  return construction == HorizontalUnitPointConstruction || construction == VerticalUnitPointConstruction ||
         construction == VerticalUnitPointAlongPointsConstruction;
}

// Between stored units (radians, pixels) and the sketch's, by the record's unit kind.
double ToShown(double stored, std::uint32_t flags) {
  const std::uint32_t unit = (flags & kAnimateUnitMask) >> kAnimateUnitShift;
  if (unit == kAnimateUnitAngle) return RadiansToSketchAngle(stored, true);
  if (unit == kAnimateUnitDistance) return PixelsToSketchLength(stored);
  return stored;
}
double ToStored(double shown, std::uint32_t flags) {
  const std::uint32_t unit = (flags & kAnimateUnitMask) >> kAnimateUnitShift;
  if (unit == kAnimateUnitAngle) {
    return AngleToRadians(shown, SketchAngleUnit() == kAngleRadians ? kAngleRadians : kAngleDirectedDegrees);
  }
  if (unit == kAnimateUnitDistance) return LengthToPixels(shown, SketchLengthUnit());
  return shown;
}

void SetShown(DialogValue* page, std::uint32_t mask) {
  for (const ControlMask& control : kControls) {
    std::int32_t flags = 0;
    if ((mask & control.shownBy) != 0) flags |= kDialogValueShown;
    if ((mask & control.enabledBy) != 0) flags |= kDialogValueEnabled;
    page[control.value].flags = flags;
  }
}

bool Shown(const DialogValue* page, std::int32_t value) { return (page[value].flags & kDialogValueShown) != 0; }

}  // namespace

std::uint32_t AnimationPageMask(const ObjectRecord* target, std::uint32_t flags, double speed) {
  const std::uint32_t direction = DirectionOf(flags);
  const bool custom = IsCustomSpeed(flags, speed);
  std::uint32_t mask = 0;
  const bool parameter = target->objectClass != kPointClass;
  if (parameter) {
    if (direction == kAnimateRandom) {
      mask = (flags & kAnimateOnceOnly) != 0 ? kMaskRandomOnceParameter : kMaskRandomParameter;
    } else {
      mask = (flags & kAnimateDiscrete) != 0 ? kMaskDiscreteParameter : kMaskParameter;
    }
  } else if (target->constructionIndex == PointOnObjectConstruction && ObjectParent(target, 0) != nullptr) {
    const ObjectRecord* path = ObjectParent(target, 0);
    const bool turning = path->objectClass == kCircleClass || path->objectClass == kCircleInteriorClass;
    // A circle at custom speed 4 gives 0x04110000 here; if it moves one way, the block below adds
    // 0x48000, making 0x04158000.
    mask = (turning ? kMaskTurning : kMaskForwardBackward) | kMaskSpeedChoice | (custom ? kMaskCustomSpeed : 0);
  } else if (target->constructionIndex == IndependentObjectConstruction) {
    mask = kMaskFreePoint | (custom ? kMaskCustomSpeed : 0);
  } else if (IsUnitPoint(target->constructionIndex)) {
    mask = kMaskUnitPoint | (custom ? kMaskCustomSpeed : 0);
  } else {
    // This bit is in no row of kControls, so such a point shows no controls.
    mask = kMaskOtherPoint;
  }
  if ((mask & kMaskDirections) != 0) {
    // Once only appears wherever a direction does, but is disabled for a bidirectional move.
    if (direction == kAnimateBidirectional) {
      mask |= kMaskOnceShown;
    } else {
      mask |= kMaskOnceShown | kMaskOnceEnabled;
      if (parameter && direction == kAnimateRandom && (flags & kAnimateOnceOnly) != 0) {
        mask &= ~(kMaskSpeedChoice | kMaskCustomSpeed);
      }
    }
  }
  return mask;
}

std::int32_t ExchangeAnimationSettings(DialogValue* page) {
  auto* records = static_cast<AnimationSettingsRecord*>(page[kPageSettings].value.pointer);
  const auto targets = static_cast<PointerList>(page[kPageTargets].value.integer);
  const auto chosen = static_cast<std::int32_t>(page[kPageChosenTarget].value.integer);
  // The records run parallel to the target list, so checking the choice against the list serves
  // both. A choice of 0 or past the end answers 0 with nothing changed.
  if (records == nullptr || chosen < 1 || static_cast<std::uint32_t>(chosen) > PointerListLength(targets)) return 0;
  const auto* target = static_cast<const ObjectRecord*>(PointerListAt(targets, static_cast<std::uint32_t>(chosen - 1)));
  AnimationSettingsRecord& record = records[chosen - 1];
  const double speed = DecodePackedReal(record.speed);

  // No record is written on this path. Edits made for the earlier target must have been stored by
  // a call made while it was still the chosen one.
  if (page[kPageShownTarget].value.integer != chosen) {
    page[kPageShownTarget].value.integer = chosen;
    const std::uint32_t mask = AnimationPageMask(target, record.flags, speed);
    page[kPageMask].value.integer = mask;
    if ((mask & kMaskDirections) != 0) page[kPageDirection].value.integer = DirectionOf(record.flags);
    if ((mask & kMaskSpeedChoice) != 0) {
      std::int32_t choice = kCustomSpeedChoice;
      if ((record.flags & kAnimateCustomSpeed) == 0) {
        for (std::int32_t i = 0; i < 3; ++i) {
          if (speed == kSpeedChoices[i]) choice = i;
        }
      }
      page[kPageSpeedChoice].value.integer = choice;
    }
    if ((mask & kMaskCustomSpeed) != 0) page[kPageCustomSpeed].value.real = speed / kCustomSpeedScale;
    // Written even where the box does not apply, to clear what the previous target left there.
    page[kPageOnceOnly].value.integer = (mask & kMaskOnceEnabled) != 0 && (record.flags & kAnimateOnceOnly) != 0;
    if ((mask & kMaskDiscrete) != 0) page[kPageDiscrete].value.integer = (record.flags & kAnimateDiscrete) != 0;
    if ((mask & kMaskRange) != 0) {
      page[kPageRangeStart].value.real = ToShown(DecodePackedReal(record.rangeLow), record.flags);
      page[kPageRangeEnd].value.real = ToShown(DecodePackedReal(record.rangeHigh), record.flags);
    }
    // For a parameter, the record's speed field holds the step size in stored units, and its step
    // field holds the seconds.
    if ((mask & kMaskStep) != 0) page[kPageStep].value.real = ToShown(speed, record.flags);
    if ((mask & kMaskSeconds) != 0) page[kPageSeconds].value.real = DecodePackedReal(record.step);
    SetShown(page, mask);
    return 1;
  }

  // Flags and speed are gathered in copies and stored together at the end. The controls read are
  // those flagged by the last SetShown, so one that starts to apply through this call's changes is
  // not read until a later call.
  std::uint32_t flags = record.flags;
  double newSpeed = speed;
  if (Shown(page, kPageDirection)) {
    flags = (flags & ~kAnimateDirectionMask) |
            ((static_cast<std::uint32_t>(page[kPageDirection].value.integer) << kAnimateDirectionShift) &
             kAnimateDirectionMask);
  }
  if (Shown(page, kPageSpeedChoice)) {
    const auto choice = static_cast<std::int32_t>(page[kPageSpeedChoice].value.integer);
    if (choice == kCustomSpeedChoice) {
      flags |= kAnimateCustomSpeed;
      // Just after custom is chosen its box is not shown yet, so the old speed is kept: going from
      // fast leaves 5 with the custom flag set.
      if (Shown(page, kPageCustomSpeed)) newSpeed = page[kPageCustomSpeed].value.real * kCustomSpeedScale;
    } else if (choice >= 0 && choice < 3) {
      flags &= ~kAnimateCustomSpeed;
      newSpeed = kSpeedChoices[choice];
    }
  }
  if (Shown(page, kPageOnceOnly)) {
    flags = page[kPageOnceOnly].value.integer != 0 ? flags | kAnimateOnceOnly : flags & ~kAnimateOnceOnly;
  }
  if (Shown(page, kPageDiscrete)) {
    flags = page[kPageDiscrete].value.integer != 0 ? flags | kAnimateDiscrete : flags & ~kAnimateDiscrete;
  }
  if (Shown(page, kPageRangeStart)) {
    double start = page[kPageRangeStart].value.real;
    double end = page[kPageRangeEnd].value.real;
    // The ends are put right in shown units, so the gap made is one sketch unit: 5 to 5 becomes 5
    // to 6. The swap then puts the lower end first, and 8 to 2 becomes 2 to 8.
    if (end == start) end = start + 1;
    if (end < start) std::swap(start, end);
    record.rangeLow = EncodePackedReal(ToStored(start, flags));
    record.rangeHigh = EncodePackedReal(ToStored(end, flags));
  }
  if (Shown(page, kPageStep)) {
    double step = std::fabs(page[kPageStep].value.real);
    // The sign is dropped and 0 becomes 1. No mask has both a step and a speed choice, so this
    // does not override a speed chosen above.
    if (step == 0) step = 1;
    newSpeed = ToStored(step, flags);
  }
  if (Shown(page, kPageSeconds)) {
    double seconds = page[kPageSeconds].value.real;
    if (seconds == 0) seconds = 1;
    record.step = EncodePackedReal(seconds);
  }
  record.flags = flags;
  record.speed = EncodePackedReal(newSpeed);
  const std::uint32_t mask = AnimationPageMask(target, flags, newSpeed);
  // The record is already stored by now; the answer tells only whether the set of controls
  // changed. Turning a continuous increasing parameter random, with once only off, takes the mask
  // from 0x18648000 to 0x19048000 and hides step and discrete.
  if (mask == static_cast<std::uint32_t>(page[kPageMask].value.integer)) return 0;
  page[kPageMask].value.integer = mask;
  SetShown(page, mask);
  return 1;
}
