/*
 * Answers the core's alerts and questions without showing a dialog. Each service function packs
 * its arguments into an AlertCall and passes it to Dispatch, which hands it to the living
 * RecordingAlerts, or picks a default button when there is none. Questions then reduce the pressed
 * button to a bool. Beeps are counted apart, in a global that the shared double reset sets to
 * zero.
 */
#include "tests/support/recording_alerts.h"

#include <gtest/gtest.h>

#include <utility>

#include "core/strings/indexed_strings.h"
#include "tests/support/double_resets.h"

namespace {

RecordingAlerts* active = nullptr;
std::int32_t Beeps = 0;
const bool kResetRegistered = RegisterDoubleReset([] { Beeps = 0; });

// Cancel is tried before No: a Yes/No/Cancel set answers Cancel, Yes/No answers No, and a set with
// neither answers OK.
std::int32_t UnscriptedPress(std::int32_t buttons) {
  for (std::int32_t button : {kAlertButtonCancel, kAlertButtonNo}) {
    if ((buttons & button) != 0) return button;
  }
  return kAlertButtonOk;
}

std::int32_t Dispatch(AlertCall call) {
  if (active != nullptr) return active->Answer(std::move(call));
  return UnscriptedPress(call.buttons);
}

std::string TextOf(const char* text) { return text == nullptr ? std::string() : std::string(text); }

bool IsAffirmative(std::int32_t pressed) {
  return pressed == kAlertButtonOk || pressed == kAlertButtonYes;
}

}  // namespace

RecordingAlerts::RecordingAlerts() {
  // The expectation does not stop the test, so the newer object takes over; the destructor's
  // comparison keeps an older one from unregistering it.
  EXPECT_EQ(active, nullptr) << "only one RecordingAlerts may be alive";
  active = this;
}

RecordingAlerts::~RecordingAlerts() {
  if (active == this) active = nullptr;
}

void RecordingAlerts::Press(std::int32_t button) { presses_.push_back(button); }

void RecordingAlerts::Clear() {
  presses_.clear();
  calls_.clear();
}

std::int32_t RecordingAlerts::Answer(AlertCall call) {
  call.scripted = !presses_.empty();
  if (call.scripted) {
    call.pressed = presses_.front();
    presses_.pop_front();
    // Buttons are bits, so a zero intersection means the button was not shown. The press is still
    // recorded and returned after the failure.
    EXPECT_NE(call.buttons & call.pressed, 0)
        << "scripted button " << call.pressed << " is not among the buttons " << call.buttons
        << " of \"" << call.caption << "\"";
  } else {
    call.pressed = UnscriptedPress(call.buttons);
  }
  calls_.push_back(std::move(call));
  return calls_.back().pressed;
}

std::int32_t ShowCoreAlert(const char* caption, const char* text, ResultCode code,
                           std::int32_t helpTopic, bool keepIdle, bool okButton) {
  // The values follow the field order of AlertCall; the last two, pressed and scripted, are filled
  // in by Answer.
  return Dispatch({AlertCall::Kind::kAlert, TextOf(caption), TextOf(text), code, helpTopic, 0,
                   okButton ? kAlertButtonOk : kAlertButtonCancel, keepIdle, -1, -1, 0, false});
}

bool AskCoreQuestion(const char* caption, const char* text, std::uint32_t questionFlags,
                     ResultCode code, bool keepIdle) {
  return IsAffirmative(Dispatch({AlertCall::Kind::kQuestion, TextOf(caption), TextOf(text), code,
                                 0, questionFlags, QuestionButtonSet(questionFlags), keepIdle, -1,
                                 -1, 0, false}));
}

bool AskCoreQuestionIndexed(std::int32_t group, std::int32_t index, const char* text,
                            std::uint32_t questionFlags, bool keepIdle) {
  char caption[256];
  GetIndexedString256(group, index, caption);
  return IsAffirmative(Dispatch({AlertCall::Kind::kIndexedQuestion, caption, TextOf(text), 0, 0,
                                 questionFlags, QuestionButtonSet(questionFlags), keepIdle, group,
                                 index, 0, false}));
}

void SystemBeep() { ++Beeps; }
std::int32_t BeepCount() { return Beeps; }
void ResetBeepCount() { Beeps = 0; }
