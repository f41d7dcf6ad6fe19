// Feedback between the core and the person at the screen beside drawing: the short flash that
// shows which objects were just marked, and the key or click that stops a long operation.
#pragma once

#include <cstdint>

struct ObjectRecord;

// Flashes up to three objects of a mark group of the current sketch (null entries are skipped).
void FlashMarkAnimation(ObjectRecord* const* objects, std::int32_t count, std::int32_t role);

// Polling flags of PollAbortEvent.
inline constexpr std::int32_t kAbortOnKey = 1;
inline constexpr std::int32_t kAbortOnClick = 2;
inline constexpr std::int32_t kAbortOnEscape = 4;
// 1 when an awaited event (a key press, a mouse click, the Escape key, by the flags) was taken
// from the queue, else 0.
std::int32_t PollAbortEvent(std::int32_t flags);
