// Alerts and questions: how the core tells the user of a failure or notice and asks a yes/no
// question. The platform shows them over its main window; the core only hands over the texts and
// learns the answer. Every call runs on the user-interface thread.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

// The buttons an alert can show and the answers it gives: the answer is the button's bit.
inline constexpr std::int32_t kAlertButtonOk = 1;
inline constexpr std::int32_t kAlertButtonCancel = 2;
inline constexpr std::int32_t kAlertButtonYes = 4;
inline constexpr std::int32_t kAlertButtonNo = 8;

// QuestionFlags, the style of a question. Bit 0 asks for an OK question, bits 2 and 3 together for
// a Yes/No one; bit 1 adds Cancel to either. Anything else shows OK alone.
inline constexpr std::uint32_t kQuestionOkCancel = 3;
inline constexpr std::uint32_t kQuestionYesNo = 12;
inline constexpr std::uint32_t kQuestionYesNoCancel = 14;

// The buttons a question of these flags shows, as a set of kAlertButton bits.
constexpr std::int32_t QuestionButtonSet(std::uint32_t questionFlags) {
  const bool second = (questionFlags & 2) != 0;
  if ((questionFlags & 1) != 0) return second ? kAlertButtonOk | kAlertButtonCancel : kAlertButtonOk;
  if ((questionFlags & 12) == 12) {
    return second ? kAlertButtonYes | kAlertButtonNo | kAlertButtonCancel
                  : kAlertButtonYes | kAlertButtonNo;
  }
  return kAlertButtonOk;
}

// Shows an alert with one button: OK when okButton is set, else Cancel in OK's place. The code is
// handed over for the record and never shown; a help topic of 0 shows no Help button. Unless
// keepIdle is set, the core's idle tasks are held back while the alert is up. Answers the bit of
// the button that closed it.
std::int32_t ShowCoreAlert(const char* caption, const char* text, ResultCode code,
                           std::int32_t helpTopic, bool keepIdle, bool okButton);

// Asks a question in the style of the flags; true when the answer is OK or Yes, false for Cancel
// and No alike.
bool AskCoreQuestion(const char* caption, const char* text, std::uint32_t questionFlags,
                     ResultCode code, bool keepIdle);

// AskCoreQuestion with the caption taken from string item (group, index).
bool AskCoreQuestionIndexed(std::int32_t group, std::int32_t index, const char* text,
                            std::uint32_t questionFlags, bool keepIdle);

// The short warning sound of an action that could not be done.
void SystemBeep();
