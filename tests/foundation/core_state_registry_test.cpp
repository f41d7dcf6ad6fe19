#include "core/foundation/core_state_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/foundation/memory.h"

namespace {

// Records of this test program, registered as the core's own are.
struct Settings {
  int count = 7;
  std::string name = "first";
};

int Counter = 3;
CORE_STATE(Counter);
Settings Chosen;
CORE_STATE(Chosen);
char Text[8] = "abc";
CORE_STATE(Text);

// The order the steps ran in, each with what the owned record held when its free ran.
std::vector<std::string> StepsRun;
int* Owned = nullptr;

void LogStep(const char* name) { StepsRun.emplace_back(name); }
void FreeOwned() {
  LogStep(Owned != nullptr ? "owned memory, record still held" : "owned memory, record already gone");
  FreeCoreMemory(Owned);
}

// Registered against the phases' order, which the reset must not follow.
CORE_STATE_RESET(AllocatorStep, kAllocator, [] { LogStep("allocator"); });
CORE_STATE_RESET(RecordsStep, kRecords, [] { LogStep("records"); });
CORE_STATE_FREED(Owned, FreeOwned);
CORE_STATE_RESET(QueuesStep, kQueues, [] { LogStep("queues"); });

TEST(CoreStateRegistry, TheResetGivesEachRecordItsFirstValueWhateverItHoldsNow) {
  Counter = 40;
  Chosen.count = -1;
  Chosen.name.assign(100, 'x');
  Text[0] = 'z';
  Text[7] = 'q';

  ResetRegisteredCoreState();

  EXPECT_EQ(Counter, 3);
  EXPECT_EQ(Chosen.count, 7);
  EXPECT_EQ(Chosen.name, "first");
  EXPECT_STREQ(Text, "abc");
}

TEST(CoreStateRegistry, ThePhasesRunInTheirOrderAndAnOwnedRecordIsFreedBeforeItIsRestored) {
  Owned = static_cast<int*>(AllocCoreMemory(sizeof(int), 0));
  ASSERT_NE(Owned, nullptr);
  StepsRun.clear();

  ResetRegisteredCoreState();

  EXPECT_EQ(Owned, nullptr);
  const std::vector<std::string> expected = {"queues", "owned memory, record still held", "records", "allocator"};
  EXPECT_EQ(StepsRun, expected);
}

}  // namespace
