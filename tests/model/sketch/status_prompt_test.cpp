/*
 * Checks when the status line's prompt text is built and when it is displayed. A provider pairs a
 * function with a value; installing one marks the text as out of date, and the text is built on
 * display, either at once or at the next idle run, or when it is asked for. The installed provider
 * and its text outlive a single test, so the fixture resets them on both sides.
 */
#include "core/model/sketch/status_prompt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/idle_task.h"
#include "core/foundation/memory.h"
#include "tests/support/recording_status_text.h"

namespace {

int gRuns = 0;

// Writes "prompt <value>" as a new heap text.
void NumberedPrompt(char** slot, const PromptProvider* provider) {
  ++gRuns;
  const std::string text = "prompt " + std::to_string(provider->value);
  // One byte more than the text for the NUL: "prompt 7" takes 9. The block is handed over through
  // the slot, and the tests do not free it themselves.
  auto* copy = static_cast<char*>(AllocCoreMemory(text.size() + 1, 0));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  *slot = copy;
}

void NoPrompt(char** slot, const PromptProvider*) {
  ++gRuns;
  *slot = nullptr;
}

class StatusPromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStatusPrompt();
    // Asking for the text uses up any change still pending, so the first answer in a test comes
    // from that test's own calls. The log is cleared last for the same reason.
    const char* ignored = nullptr;
    GetStatusPromptText(&ignored);
    ClearShownStatusTexts();
    gRuns = 0;
  }
  void TearDown() override {
    ResetStatusPrompt();
    FreeStatusPromptText();
  }
  static std::string Text() {
    const char* text = nullptr;
    GetStatusPromptText(&text);
    return text == nullptr ? "(none)" : text;
  }
};

using Shown = std::vector<std::string>;

TEST_F(StatusPromptTest, TheSameProviderTwiceShowsOnce) {
  const PromptProvider provider{NumberedPrompt, 7};
  SetStatusPrompt(&provider, 1);
  EXPECT_EQ(ShownStatusTexts(), Shown{"prompt 7"}) << "at once";
  SetStatusPrompt(&provider, 0);
  // A second struct with equal contents at another address: providers are compared by function and
  // value, not by pointer.
  const PromptProvider sameAgain{NumberedPrompt, 7};
  SetStatusPrompt(&sameAgain, 0);
  RunIdleTasks();
  EXPECT_EQ(ShownStatusTexts(), Shown{"prompt 7"});

  const PromptProvider otherValue{NumberedPrompt, 8};
  SetStatusPrompt(&otherValue, 0);
  EXPECT_EQ(ShownStatusTexts().size(), 1u) << "not before idle";
  RunIdleTasks();
  EXPECT_EQ(ShownStatusTexts(), (Shown{"prompt 7", "prompt 8"}));

  ResetStatusPrompt();  // shows nothing itself, but forgets the provider
  RunIdleTasks();
  EXPECT_EQ(ShownStatusTexts().size(), 2u);
  SetStatusPrompt(&otherValue, 1);
  EXPECT_EQ(ShownStatusTexts(), (Shown{"prompt 7", "prompt 8", "prompt 8"}));
  // One run for 7, one for 8, and one more for 8 after the reset; the repeated installs of 7 ran
  // nothing.
  EXPECT_EQ(gRuns, 3);
}

// Changes made before idle come to one display of the last of them; a display at once takes the
// place of the one waiting.
TEST_F(StatusPromptTest, OneDisplayAtIdleServesEveryChangeBeforeIt) {
  const PromptProvider first{NumberedPrompt, 1};
  const PromptProvider second{NumberedPrompt, 2};
  SetStatusPrompt(&first, 0);
  SetStatusPrompt(&second, 0);
  EXPECT_TRUE(ShownStatusTexts().empty());
  RunIdleTasks();
  EXPECT_EQ(ShownStatusTexts(), Shown{"prompt 2"});
  EXPECT_EQ(gRuns, 1) << "the first provider's text is never built";

  const PromptProvider third{NumberedPrompt, 3};
  SetStatusPrompt(&first, 0);
  SetStatusPrompt(&third, 1);
  RunIdleTasks();
  EXPECT_EQ(ShownStatusTexts(), (Shown{"prompt 2", "prompt 3"}));
}

TEST_F(StatusPromptTest, TheTextIsBuiltOncePerChange) {
  const PromptProvider provider{NumberedPrompt, 3};
  SetStatusPrompt(&provider, 0);
  const char* first = nullptr;
  EXPECT_TRUE(GetStatusPromptText(&first));
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "prompt 3");
  const char* second = nullptr;
  // The result says whether the text is new since the last request. Here it is not, so the same
  // pointer comes back and the provider does not run again.
  EXPECT_FALSE(GetStatusPromptText(&second));
  EXPECT_EQ(second, first);
  EXPECT_EQ(gRuns, 1);

  const PromptProvider next{NumberedPrompt, 4};
  SetStatusPrompt(&next, 0);
  EXPECT_EQ(Text(), "prompt 4");
  EXPECT_EQ(gRuns, 2);
}

TEST_F(StatusPromptTest, ClearingRemovesTheTextAndShowsOnlyWhenAProviderWasInstalled) {
  ClearStatusPrompt(1);
  EXPECT_TRUE(ShownStatusTexts().empty());

  const PromptProvider provider{NumberedPrompt, 1};
  SetStatusPrompt(&provider, 0);
  RunIdleTasks();
  ClearStatusPrompt(1);
  EXPECT_EQ(ShownStatusTexts(), (Shown{"prompt 1", "(none)"}));
  // The starting value shows that the pointer is written, with null, even when the answer is
  // false.
  const char* text = "unchanged";
  EXPECT_FALSE(GetStatusPromptText(&text)) << "the line shows it already";
  EXPECT_EQ(text, nullptr);

  SetStatusPrompt(&provider, 0);  // the same provider again after a clear is a change
  EXPECT_EQ(Text(), "prompt 1");
}

TEST_F(StatusPromptTest, AProviderThatWritesNothingShowsAnEmptyPrompt) {
  const PromptProvider provider{NoPrompt, 0};
  SetStatusPrompt(&provider, 0);
  EXPECT_EQ(Text(), "(none)");
  EXPECT_EQ(gRuns, 1);
  // A provider without a function and no provider at all must both be accepted, and both leave no
  // text.
  const PromptProvider empty{nullptr, 0};
  SetStatusPrompt(&empty, 0);
  EXPECT_EQ(Text(), "(none)");
  SetStatusPrompt(nullptr, 1);
  EXPECT_EQ(Text(), "(none)");
}

}  // namespace
