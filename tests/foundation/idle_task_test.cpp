#include "core/foundation/idle_task.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CountingTask {
  IdleTask task;
  char name;
  int stepsLeft;
  std::string* log;
};

int Step(IdleTask* task, int mode) {
  auto* counting = reinterpret_cast<CountingTask*>(task);
  *counting->log += counting->name;
  if (mode == kIdleFinish) return 0;
  return --counting->stepsLeft > 0 ? 1 : 0;
}

TEST(IdleTaskTest, APassRunsPriorityZeroAndThenOnlyTheHighestPriorityPresent) {
  std::string log;
  CountingTask tick{{}, 't', 1000, &log};
  CountingTask menuA{{}, 'a', 1, &log};
  CountingTask menuB{{}, 'b', 2, &log};
  CountingTask status{{}, 's', 1, &log};
  InsertIdleTask(&status.task, Step, 5);
  InsertIdleTask(&menuA.task, Step, 20);
  InsertIdleTask(&tick.task, Step, 0);
  InsertIdleTask(&menuB.task, Step, 20);  // among equals the newest runs first

  EXPECT_TRUE(RunIdleTasks());
  EXPECT_EQ(log, "tba");
  EXPECT_EQ(menuA.task.active, 0);
  log.clear();
  EXPECT_TRUE(RunIdleTasks());
  EXPECT_EQ(log, "tb");
  log.clear();
  EXPECT_TRUE(RunIdleTasks());
  EXPECT_EQ(log, "ts");
  EXPECT_EQ(status.task.active, 0);
  log.clear();
  EXPECT_TRUE(RunIdleTasks());
  EXPECT_EQ(log, "t");
  RemoveIdleTask(&tick.task);
  EXPECT_FALSE(RunIdleTasks());
}

TEST(IdleTaskTest, FinishCallsTheTaskWithModeOneAndRemovesIt) {
  std::string log;
  CountingTask search{{}, 'l', 100, &log};
  InsertIdleTask(&search.task, Step, 10);
  FinishIdleTask(&search.task);
  EXPECT_EQ(log, "l");
  EXPECT_EQ(search.task.active, 0);
  EXPECT_FALSE(RunIdleTasks());
}

// A task that removes itself and inserts a successor during its own step.
struct HandingOverTask {
  IdleTask task;
  IdleTask* successor;
  std::string* log;
};

int HandOver(IdleTask* task, int) {
  auto* self = reinterpret_cast<HandingOverTask*>(task);
  *self->log += 'h';
  RemoveIdleTask(task);
  InsertIdleTask(self->successor, Step, 0);
  return 1;
}

TEST(IdleTaskTest, CallbacksMayChangeTheListDuringAPass) {
  std::string log;
  CountingTask next{{}, 'n', 1, &log};
  HandingOverTask first{{}, &next.task, &log};
  CountingTask later{{}, 'z', 1, &log};
  InsertIdleTask(&later.task, Step, 0);
  InsertIdleTask(&first.task, HandOver, 0);
  RunIdleTasks();
  EXPECT_EQ(log, "hz");
  EXPECT_EQ(first.task.active, 0);
  log.clear();
  EXPECT_FALSE(RunIdleTasks());
  EXPECT_EQ(log, "n");
}

}  // namespace
