/*
 * Fills an animation record from a parameter's own motion settings. The four numbers are stored as
 * packed reals, while continuity, unit kind and direction are folded into the flag word.
 */
#include "core/expr/parameter_animation_settings.h"

#include "core/expr/parameters.h"
#include "core/geometry/packed_real.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/object_record.h"

void InitParameterAnimationSettings(AnimationSettingsRecord* record, const ObjectRecord* parameter) {
  const ParameterSettingsView settings = GetParameterSettings(parameter, true);
  record->rangeLow = EncodePackedReal(settings.minimum);
  record->rangeHigh = EncodePackedReal(settings.maximum);
  record->speed = EncodePackedReal(settings.rate);
  record->step = EncodePackedReal(settings.period);
  // Only the three fields set below are cleared; other flag bits keep their value, so the record's
  // flags must be initialised before the call.
  std::uint32_t flags = record->flags & ~(kAnimateDiscrete | kAnimateUnitMask | kAnimateDirectionMask);
  if (!settings.continuous) flags |= kAnimateDiscrete;
  std::uint32_t unit = kAnimateUnitNone;
  if (parameter->category == kAngleParameterCategory) unit = kAnimateUnitAngle;
  if (parameter->category == kDistanceParameterCategory) unit = kAnimateUnitDistance;
  flags |= unit << kAnimateUnitShift;
  // Masking before the shift keeps an out-of-range direction from spilling into neighbouring bits.
  flags |= (static_cast<std::uint32_t>(settings.direction) & kDirectionMask) << kAnimateDirectionShift;
  record->flags = flags;
}
