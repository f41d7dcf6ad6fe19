// Test double for the status line (core/services/status_text.h): every request to show the
// core's status prompt is recorded, in order, with its "when" argument.
//
//   ClearStatusTextRequests();
//   SetStatusPrompt(&provider, 1);
//   EXPECT_EQ(StatusTextRequests(), (std::vector<std::int32_t>{1}));
#pragma once

#include <cstdint>
#include <vector>

const std::vector<std::int32_t>& StatusTextRequests();
void ClearStatusTextRequests();
