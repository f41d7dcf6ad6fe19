// An Animate button's settings for a parameter target, taken from the parameter's own motion
// settings in its stored units (radians, pixels).
#pragma once

struct AnimationSettingsRecord;
struct ObjectRecord;

// Range, speed (the parameter's rate), step (its period), discrete bit, unit kind and direction.
void InitParameterAnimationSettings(AnimationSettingsRecord* record, const ObjectRecord* parameter);
