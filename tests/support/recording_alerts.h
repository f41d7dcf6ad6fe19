// Test double for the alert services (core/services/alerts.h). While a RecordingAlerts object
// lives, every alert and question the core shows is recorded and answered from a script of
// button presses, in order:
//
//   RecordingAlerts alerts;
//   alerts.Press(kAlertButtonNo);         // the next alert or question is answered with No
//   ... code under test ...
//   ASSERT_EQ(alerts.Calls().size(), 1u);
//   EXPECT_EQ(alerts.Calls()[0].caption, "Duplicate Name");
//
// A scripted press of a button the alert does not show fails the test. With the script used up
// (or no RecordingAlerts alive) an alert answers its one button and a question answers Cancel,
// else No, else OK; such calls are recorded with scripted == false.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/foundation/result_code.h"
#include "core/services/alerts.h"

struct AlertCall {
  enum class Kind { kAlert, kQuestion, kIndexedQuestion };
  Kind kind;
  std::string caption;
  std::string text;
  ResultCode code;          // 0 for an indexed question, which has none
  std::int32_t helpTopic;   // alerts only; 0 for questions
  std::uint32_t flags;      // questions: the QuestionFlags; alerts: 0
  std::int32_t buttons;     // the kAlertButton set shown
  bool keepIdle;
  std::int32_t group;       // indexed questions: where the caption came from; else -1
  std::int32_t index;
  std::int32_t pressed;     // the button that answered
  bool scripted;
};

class RecordingAlerts {
 public:
  RecordingAlerts();
  ~RecordingAlerts();
  RecordingAlerts(const RecordingAlerts&) = delete;
  RecordingAlerts& operator=(const RecordingAlerts&) = delete;

  // Queues the button that answers the next unanswered alert or question.
  void Press(std::int32_t button);

  const std::vector<AlertCall>& Calls() const { return calls_; }
  // Scripted presses not used yet.
  std::size_t PendingPresses() const { return presses_.size(); }
  void Clear();

  // Records a call and answers the button pressed; used by the service definitions.
  std::int32_t Answer(AlertCall call);

 private:
  std::deque<std::int32_t> presses_;
  std::vector<AlertCall> calls_;
};

// SystemBeep calls since the start or the last reset.
std::int32_t BeepCount();
void ResetBeepCount();
