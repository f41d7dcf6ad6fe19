// Fixture for tests that touch the core memory cushion: each test starts with a full cushion
// and leaves one behind.
#pragma once

#include <gtest/gtest.h>

#include "core/foundation/memory.h"

class FullCushionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeMemoryCushion();
    InitCoreMemory(nullptr);
  }
  void TearDown() override {
    FreeMemoryCushion();
    CreateMemoryCushion();
  }
};
