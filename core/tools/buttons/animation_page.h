// The Animate page of an Animate button's Properties: its record holds the working copy of the
// button's settings records, the target shown and the target chosen, the mask of the controls
// that apply to that target, and the controls' values (direction, speed, once only, discrete,
// step, period and range); the exchange moves the values between the controls and the records.
#pragma once

#include <cstdint>

#include "core/model/sketch/dialog_value.h"

struct ObjectRecord;

// Values of the page record.
enum AnimationPageValue : std::int32_t {
  kPageSettings = 0,      // pointer: the working AnimationSettingsRecords, one per target
  kPageShownTarget = 1,   // integer: the target whose settings the controls show (1-based, 0 none)
  kPageTargets = 2,       // integer: the button's targets, a PointerList
  kPageMask = 3,          // integer: the controls that apply
  kPageChosenTarget = 4,  // integer: 1-based index of the list's chosen target
  kPageDirection = 5,
  kPageSpeedChoice = 6,   // 0 slow, 1 medium, 2 fast, 3 custom
  kPageCustomSpeed = 7,
  kPageOnceOnly = 8,
  kPageDiscrete = 9,
  kPageStep = 10,
  kPageSeconds = 11,
  kPageRangeStart = 12,
  kPageRangeEnd = 13,
  kAnimationPageValueCount = 14,
};

// The controls that apply to a target with these settings.
std::uint32_t AnimationPageMask(const ObjectRecord* target, std::uint32_t flags, double speed);

// When another target was chosen (or on the first load), shows its settings and answers 1;
// otherwise stores the shown values into the chosen target's record and answers 1 when the
// controls that apply changed (the page must be loaded again), else 0.
std::int32_t ExchangeAnimationSettings(DialogValue* page);
