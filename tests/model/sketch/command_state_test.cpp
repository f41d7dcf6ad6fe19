/*
 * Exercises three pieces of sketch state: command groups waiting for a refresh, the bits of active
 * modes, and tool lists with counted, flagged entries. The first two tests work on state that
 * outlives a test, so they uninstall their callbacks and leave ActiveModes at 0. Those callbacks
 * capture nothing and report into the vectors here, whose contents give both the calls and their
 * order. The tool list test builds one list and changes it step by step, so its later checks
 * depend on the earlier ones.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/foundation/idle_task.h"
#include "core/model/documents/tool_list.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"

namespace {

std::vector<int> Refreshed;

TEST(CommandGroups, DirtyGroupsAreRefreshedOnceEachLowestFirstAtIdle) {
  // Empties bits that may still be pending, because the whole mask is compared below.
  FlushCommandStates();
  Refreshed.clear();
  SetCommandGroupRefresh([](int group) { Refreshed.push_back(group); });
  MarkCommandGroupDirty(6);
  MarkCommandGroupDirty(4);
  MarkCommandGroupDirty(6);
  MarkCommandGroupDirty(16);  // no such group
  // 16 + 64 = 80: the repeated 6 sets a bit already set.
  EXPECT_EQ(DirtyCommandGroups(), (1u << 4) | (1u << 6));
  while (DirtyCommandGroups() != 0) RunIdleTasks();
  EXPECT_EQ(Refreshed, (std::vector<int>{4, 6}));
  MarkCommandGroupDirty(1);
  FlushCommandStates();
  EXPECT_EQ(DirtyCommandGroups(), 0u);
  EXPECT_EQ(Refreshed.back(), 1);
  SetCommandGroupRefresh(nullptr);
}

std::vector<int> Ended;

TEST(ActiveModes, ModesEndInOrderExceptThoseKeptAndFollowTheFrontSketch) {
  SetModeEnder(kModeToolInUse, [] { Ended.push_back(1); });
  SetModeEnder(kModeTextEditing, [] { Ended.push_back(8); });
  Ended.clear();
  ActiveModes = kModeToolInUse | kModeTextEditing;
  // The argument is the mask of modes to keep, so only the first ender runs.
  EndModesExcept(kModeTextEditing);
  EXPECT_EQ(Ended, (std::vector<int>{1}));
  EXPECT_EQ(ActiveModes, kModeTextEditing);
  EndModesExcept(0);
  EXPECT_EQ(Ended, (std::vector<int>{1, 8}));
  EXPECT_EQ(ActiveModes, 0);
  SetModeEnder(kModeToolInUse, nullptr);
  SetModeEnder(kModeTextEditing, nullptr);

  SketchRecord* paused = CreateSketch(0, nullptr);
  paused->tick.motion.paused = 1;
  // The arguments are the sketch being left and the one coming to the front.
  SyncMotionModeFlags(nullptr, paused);
  EXPECT_EQ(ActiveModes, kModeMotionPaused);
  SyncMotionModeFlags(paused, nullptr);
  EXPECT_EQ(ActiveModes, 0);
  FreeSketch(paused);
}

TEST(ToolLists, EntriesGrowByFiveAndAreTakenReleasedAndFlagged) {
  ToolList* list = NewToolList(0, 42);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->capacity, 5);
  EXPECT_EQ(ToolListOwner(list), 42);
  for (int i = 0; i < 6; ++i) {
    // Entry 3 has no sketch and serves as the unavailable tool below.
    ToolListEntry entry{i == 3 ? nullptr : CreateSketch(0, nullptr), 0, 0, 0};
    // The list goes in by address, so growing at the sixth entry can replace it.
    ASSERT_TRUE(AppendToolListEntry(&list, &entry, i));
  }
  EXPECT_EQ(ToolListCount(list), 6);
  EXPECT_EQ(list->capacity, 10);
  SketchRecord* tool = nullptr;
  EXPECT_EQ(TakeToolListEntry(list, 3, &tool), 204);  // missing
  EXPECT_EQ(TakeToolListEntry(list, 1, &tool), kResultSuccess);
  EXPECT_EQ(list->entries[1].useCount, 1);
  ReleaseToolListEntry(list, 1);
  EXPECT_EQ(list->entries[1].useCount, 0);
  SetToolListEntryFlags(list, 2, kToolChanged | kToolRenamed);
  ClearToolListEntryFlags(list, 2, kToolRenamed);
  EXPECT_TRUE(TestToolListEntryFlags(list, 2, kToolChanged));
  EXPECT_FALSE(TestToolListEntryFlags(list, 2, kToolRenamed));
  EXPECT_FALSE(TestToolListEntryFlags(list, 9, kToolChanged));
  char name[8];
  EXPECT_FALSE(ToolListEntryName(list, 3, name, sizeof name));
  // Eight bytes hold seven characters and the NUL.
  EXPECT_STREQ(name, "(Unavai");
  EXPECT_TRUE(ToolListEntryName(list, 1, name, sizeof name));
  EXPECT_STREQ(name, "Constru");
  ASSERT_EQ(SetToolListEntryName(list, 1, "Square"), kResultSuccess);
  EXPECT_TRUE(ToolListEntryName(list, 1, name, sizeof name));
  EXPECT_STREQ(name, "Square");
  SwapToolListEntries(list, 0, 5);
  EXPECT_EQ(list->entries[0].value, 5);
  RemoveToolListEntry(list, 0, true);
  EXPECT_EQ(ToolListCount(list), 5);
  // The swap put value 5 first; removing it moves value 1 down.
  EXPECT_EQ(list->entries[0].value, 1);
  FreeToolList(list);
  EXPECT_EQ(ToolListCount(nullptr), 0);
}

}  // namespace
