// The core's messages: every failure, notice and question reaches the user by a code, looked up
// in the CoreMessageTable for its caption and text (items of string group 9), its help topic and
// whether it is a notice, and shown through the platform's alert service.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/foundation/result_code.h"

struct CoreMessage {
  ResultCode code;
  std::uint16_t title;     // item of string group 9
  std::uint16_t text;      // item of string group 9
  std::int32_t helpTopic;  // 0: none
  std::int32_t notice;     // 1 marks a notice; 0 an error or a question
};

inline constexpr std::int32_t kCoreMessageStringGroup = 9;
inline constexpr std::size_t kCoreMessageRows = 87;
extern const CoreMessage CoreMessageTable[kCoreMessageRows];
// The fallback for a code with no row, shown as an error without a help topic:
// "Error", "That operation could not complete because an error occurred."
extern const CoreMessage GenericErrorMessage;

// The row of a code, the generic error for a code without one.
const CoreMessage& FindCoreMessage(ResultCode code);

// Shows the alert of a code and answers the platform's result; nested tells that a modal state
// is already open. Codes 0 and 104 show nothing and answer 0.
std::int32_t AlertByCode(ResultCode code, bool nested);
// Shows the alert of a code once the program is next idle, for a failure met in the middle of
// work that no alert may interrupt (a recompute, a construction under way); codes given before
// then are told as one alert, of the largest.
void AlertByCodeAtIdle(ResultCode code);
// Tells of something refused: the out-of-memory alert when the core's allocator has failed since
// it counted memoryFailuresBefore (CoreMemoryFailures), else a beep, or nothing when beep is false.
void TellRefusal(std::uint64_t memoryFailuresBefore, bool beep);
// Puts a code's question to the person, as OK/Cancel (offerCancel) or Yes/No; 1 means OK or Yes.
// Codes 0 and 104 answer 1 and 0 at once, with nothing shown.
std::int32_t AskByCode(ResultCode code, bool offerCancel, bool nested);
// How many alerts and questions have been put to the person: whoever reports the result of some
// work can tell whether the work already spoke for itself.
std::uint32_t CoreMessagesShown();
