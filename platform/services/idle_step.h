// One idle step of the platform: the core's idle tasks for the front sketch (held back while an
// alert is up), then the views get what changed. The application runs it from its idle routine
// and the frame's timers; a nested call answers "at once" without doing anything.
#pragma once

#include <QString>
#include <cstdint>

// Answers the milliseconds until the next step is wanted: 0 at once, kNoIdleStepDue when only
// an input event or a new task can give it work.
inline constexpr std::int32_t kNoIdleStepDue = -1;
std::int32_t RunIdleStep(std::int32_t idleCount);
// The status line: the main window installs it once it is ready for texts and takes it back as
// it closes; without one, texts are dropped.
using StatusLine = void (*)(const QString& text);
void SetStatusLine(StatusLine line);

// The feedback of a long operation that cannot tell its steps (a picture or a web page being
// written): the wait cursor and the text of item message of string group 19 in the status line,
// shown at once. EndProgressFeedback (core/services/feedback.h) takes them away; false and
// *record null when the record cannot be made.
struct ProgressRecord;
bool BeginBusyFeedback(std::int32_t message, ProgressRecord** record);
