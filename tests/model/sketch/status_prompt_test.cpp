#include "core/model/sketch/status_prompt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/memory.h"
#include "tests/support/recording_status_text.h"

namespace {

int gRuns = 0;

// Writes "prompt <value>" as a new heap text.
void NumberedPrompt(char** slot, const PromptProvider* provider) {
  ++gRuns;
  const std::string text = "prompt " + std::to_string(provider->value);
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
    const char* ignored = nullptr;
    GetStatusPromptText(&ignored);
    ClearStatusTextRequests();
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

TEST_F(StatusPromptTest, TheSameProviderTwiceAsksForOneDisplay) {
  const PromptProvider provider{NumberedPrompt, 7};
  SetStatusPrompt(&provider, 1);
  SetStatusPrompt(&provider, 0);
  const PromptProvider sameAgain{NumberedPrompt, 7};
  SetStatusPrompt(&sameAgain, 0);
  EXPECT_EQ(StatusTextRequests(), (std::vector<std::int32_t>{1}));

  const PromptProvider otherValue{NumberedPrompt, 8};
  SetStatusPrompt(&otherValue, 0);
  EXPECT_EQ(StatusTextRequests(), (std::vector<std::int32_t>{1, 0}));

  ResetStatusPrompt();  // asks for nothing itself, but forgets the provider
  EXPECT_EQ(StatusTextRequests().size(), 2u);
  SetStatusPrompt(&otherValue, 1);
  EXPECT_EQ(StatusTextRequests(), (std::vector<std::int32_t>{1, 0, 1}));
}

TEST_F(StatusPromptTest, TheTextIsBuiltOncePerChange) {
  const PromptProvider provider{NumberedPrompt, 3};
  SetStatusPrompt(&provider, 0);
  const char* first = nullptr;
  EXPECT_TRUE(GetStatusPromptText(&first));
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "prompt 3");
  const char* second = nullptr;
  EXPECT_FALSE(GetStatusPromptText(&second));
  EXPECT_EQ(second, first);
  EXPECT_EQ(gRuns, 1);

  const PromptProvider next{NumberedPrompt, 4};
  SetStatusPrompt(&next, 0);
  EXPECT_EQ(Text(), "prompt 4");
  EXPECT_EQ(gRuns, 2);
}

TEST_F(StatusPromptTest, ClearingRemovesTheTextAndAsksOnlyWhenAProviderWasInstalled) {
  ClearStatusPrompt(1);
  EXPECT_TRUE(StatusTextRequests().empty());

  const PromptProvider provider{NumberedPrompt, 1};
  SetStatusPrompt(&provider, 0);
  EXPECT_EQ(Text(), "prompt 1");
  ClearStatusPrompt(1);
  EXPECT_EQ(StatusTextRequests(), (std::vector<std::int32_t>{0, 1}));
  const char* text = "unchanged";
  EXPECT_TRUE(GetStatusPromptText(&text));
  EXPECT_EQ(text, nullptr);

  SetStatusPrompt(&provider, 0);  // the same provider again after a clear is a change
  EXPECT_EQ(Text(), "prompt 1");
}

TEST_F(StatusPromptTest, AProviderThatWritesNothingShowsAnEmptyPrompt) {
  const PromptProvider provider{NoPrompt, 0};
  SetStatusPrompt(&provider, 0);
  EXPECT_EQ(Text(), "(none)");
  EXPECT_EQ(gRuns, 1);
  const PromptProvider empty{nullptr, 0};
  SetStatusPrompt(&empty, 0);
  EXPECT_EQ(Text(), "(none)");
  SetStatusPrompt(nullptr, 1);
  EXPECT_EQ(Text(), "(none)");
}

}  // namespace
