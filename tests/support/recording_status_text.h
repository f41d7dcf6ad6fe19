// Test double for the status line (core/services/status_text.h): every text the core shows there
// is recorded, in order; "(none)" stands for a null text.
//
//   ClearShownStatusTexts();
//   SetStatusPrompt(&provider, 1);
//   EXPECT_EQ(ShownStatusTexts(), (std::vector<std::string>{"prompt 7"}));
#pragma once

#include <string>
#include <vector>

const std::vector<std::string>& ShownStatusTexts();
void ClearShownStatusTexts();
