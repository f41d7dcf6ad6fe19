/*
 * Tests the scripted recorder that answers the core's alerts and questions in place of a user.
 * Press queues buttons, a shown alert or question takes the next one in order, and Calls keeps
 * what was asked. The functions that ask take no recorder argument, so the recorder has to exist
 * before they are called.
 */
#include "tests/support/recording_alerts.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(QuestionButtonSet, FollowsTheQuestionFlags) {
  struct Case {
    std::uint32_t flags;
    std::int32_t buttons;
  };
  const Case cases[] = {
      {0, kAlertButtonOk},
      {1, kAlertButtonOk},
      {kQuestionOkCancel, kAlertButtonOk | kAlertButtonCancel},
      {kQuestionYesNo, kAlertButtonYes | kAlertButtonNo},
      {kQuestionYesNoCancel, kAlertButtonYes | kAlertButtonNo | kAlertButtonCancel},
      {4, kAlertButtonOk},
      {8, kAlertButtonOk},
      {13, kAlertButtonOk},  // bit 0 wins over bits 2 and 3
      {15, kAlertButtonOk | kAlertButtonCancel},
  };
  for (const Case& c : cases) EXPECT_EQ(QuestionButtonSet(c.flags), c.buttons) << c.flags;
}

TEST(RecordingAlerts, RecordsEveryCallAndAnswersFromTheScript) {
  RecordingAlerts alerts;
  alerts.Press(kAlertButtonOk);
  alerts.Press(kAlertButtonNo);
  alerts.Press(kAlertButtonYes);

  EXPECT_EQ(ShowCoreAlert("Title", "Text", 19, 12, true, true), kAlertButtonOk);
  // Takes the second press, No, so the answer is false; the question after it takes Yes.
  EXPECT_FALSE(AskCoreQuestion("Q", "Really?", kQuestionYesNo, 140, false));
  EXPECT_TRUE(AskCoreQuestionIndexed(9, 27, "Again?", kQuestionYesNoCancel, true));
  // Unscripted: the alert's one button, the question's Cancel.
  EXPECT_EQ(ShowCoreAlert("T", "x", 3, 0, false, false), kAlertButtonCancel);
  EXPECT_FALSE(AskCoreQuestion("Q", "OK?", kQuestionOkCancel, 0, false));

  const auto& calls = alerts.Calls();
  // Stops here on a wrong count, because the lines below index up to calls[4].
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].kind, AlertCall::Kind::kAlert);
  EXPECT_EQ(calls[0].caption, "Title");
  EXPECT_EQ(calls[0].code, 19);
  EXPECT_EQ(calls[0].helpTopic, 12);
  EXPECT_TRUE(calls[0].keepIdle);
  EXPECT_EQ(calls[1].flags, kQuestionYesNo);
  EXPECT_EQ(calls[1].pressed, kAlertButtonNo);
  // The indexed question is passed no caption, so this one is filled in by the callee; its first
  // argument, 9, is recorded as the group.
  EXPECT_EQ(calls[2].caption, "Duplicate Name");
  EXPECT_EQ(calls[2].group, 9);
  EXPECT_EQ(calls[2].text, "Again?");
  EXPECT_TRUE(calls[2].scripted);
  EXPECT_EQ(calls[3].buttons, kAlertButtonCancel);
  EXPECT_FALSE(calls[3].scripted);
  EXPECT_EQ(calls[4].pressed, kAlertButtonCancel);
  EXPECT_EQ(alerts.PendingPresses(), 0u);
}

TEST(RecordingAlerts, APressOfAButtonNotShownFailsTheTest) {
  RecordingAlerts alerts;
  alerts.Press(kAlertButtonYes);
  // Yes is not in the set of OK and Cancel. The macro catches the failure this raises and passes
  // only if the message contains the given text.
  EXPECT_NONFATAL_FAILURE(AskCoreQuestion("Q", "OK?", kQuestionOkCancel, 0, false),
                          "not among the buttons");
}

}  // namespace
