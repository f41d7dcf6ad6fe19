// The sentence the Animate page lists for each target of an Animate button: how the target will
// move under its settings ("Point A counterclockwise around Circle c at medium speed.").
#pragma once

#include <cstdint>

struct ObjectRecord;

// Target n (from 1) of the button, into buffer (size bytes with the NUL, cut to fit); answers
// the length written. Nothing for a target the button does not have.
std::int32_t DescribeAnimationTarget(ObjectRecord* button, std::int32_t n, char* buffer, std::int32_t size);
