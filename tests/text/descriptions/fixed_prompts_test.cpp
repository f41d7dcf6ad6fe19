/*
 * Tests prompts chosen by list and item: display waits for the idle tasks, while asking for the
 * text gives it at once. The fixture resets the prompt around each test.
 */
#include "core/text/descriptions/fixed_prompts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/foundation/idle_task.h"
#include "core/model/sketch/status_prompt.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_status_text.h"

namespace {

constexpr std::int32_t kToolHints = 16;

class FixedPromptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStatusPrompt();
    // Asking for the text after the reset, then clearing the record, keeps an earlier prompt out
    // of the test's results.
    const char* ignored = nullptr;
    GetStatusPromptText(&ignored);
    ClearShownStatusTexts();
  }
  void TearDown() override {
    ResetStatusPrompt();
    FreeStatusPromptText();
  }
  static std::string Text() {
    const char* text = nullptr;
    GetStatusPromptText(&text);
    // A null text reads as "(none)", which keeps it apart from an item whose text is empty.
    return text == nullptr ? "(none)" : text;
  }
};

TEST_F(FixedPromptsTest, ShowsTheToolHintAndLoadsItWhenAsked) {
  ShowPromptText(kToolHints, 29);
  EXPECT_TRUE(ShownStatusTexts().empty()) << "shown at idle";
  RunIdleTasks();
  EXPECT_EQ(ShownStatusTexts(), (std::vector<std::string>{"Click to include this function in the expression"}));
  ShowPromptText(kToolHints, 29);  // the same prompt again asks for no new display
  RunIdleTasks();
  EXPECT_EQ(ShownStatusTexts().size(), 1u);
  ShowPromptText(kToolHints, 38);
  EXPECT_EQ(Text(), "Click to view this object's properties");
  ShowPromptText(kToolHints, 1);  // an item without text
  EXPECT_EQ(Text(), "");
}

TEST_F(FixedPromptsTest, WithoutMemoryThereIsNoText) {
  ShowPromptText(kToolHints, 30);
  // Installed only after the prompt is chosen, so the failing requests are those made when its
  // text is asked for.
  FailingAllocator allocator;
  allocator.FailFromRequest(1);
  EXPECT_EQ(Text(), "(none)");
}

}  // namespace
