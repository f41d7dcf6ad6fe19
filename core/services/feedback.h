// Feedback between the core and the person at the screen beside drawing: the short flash that
// shows which objects were just marked, the key or click that stops a long operation, and the
// progress of a long operation that the person may cancel.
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

// A long operation's progress: the wait cursor and status text once it has run half a second,
// a progress dialog (with a Cancel button when asked) after a second. The record is the
// platform's; the core only hands it back.
struct ProgressRecord;
// Starts a record with the text of item message of string group 19 and a range (0: none) and
// its continue flag set; false and *record null when it cannot be made.
bool BeginProgressFeedback(std::int32_t message, std::int32_t range, bool cancelButton, ProgressRecord** record);
// Advances the progress by step; answers the continue flag, false once the person pressed Cancel.
bool StepProgressFeedback(std::int32_t step, ProgressRecord* record);
// Clears the wait cursor and status text, closes the dialog and frees the record (null: nothing).
void EndProgressFeedback(ProgressRecord* record);
