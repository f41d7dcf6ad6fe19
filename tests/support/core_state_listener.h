// The listener that every test program installs at start (see core_state_listener.cpp): each
// test starts from a reset core and reset test doubles (double_resets.h), whatever ran before
// it, and a sketch that a test leaves current or in front must still hold its invariants when
// the test ends. A broken one fails the program, naming the test.
#pragma once

#include <gtest/gtest.h>

class CoreStateListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& test) override;
  void OnTestEnd(const ::testing::TestInfo& test) override;
};
