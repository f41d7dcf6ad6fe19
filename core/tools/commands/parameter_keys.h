// The "+" and "-" keys: every selected parameter steps by its keyboard step. Presses that follow
// each other quickly, on the same sketch and selection and in the same direction, make one undo
// step, so holding a key down is undone at once.
#pragma once

#include <cstdint>

// Presses closer together than this join one undo step.
inline constexpr std::uint32_t kParameterStepJoinMilliseconds = 750;

void StepSelectedParameters(bool increase);
// Forgets the previous press, so that the next one begins a new undo step.
void ForgetParameterStep();
