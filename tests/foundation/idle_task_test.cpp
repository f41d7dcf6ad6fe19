/*
 * Checks the order in which idle tasks run, how they leave the list, and what a pass reports about
 * the next one. The tasks write a letter to a log or give a set answer, and the tests compare the
 * result after each RunIdleTasks. The list is shared by the whole program and points at tasks on
 * the test's stack, so each test must leave it empty.
 */
#include "core/foundation/idle_task.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The IdleTask has to stay the first member, because the step gets a pointer to it and casts that
// back to the whole record.
struct CountingTask {
  IdleTask task;
  char name;
  int stepsLeft;
  std::string* log;
};

int Step(IdleTask* task, int mode) {
  auto* counting = reinterpret_cast<CountingTask*>(task);
  *counting->log += counting->name;
  // A call to finish does not use up a step, and its answer is 0.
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

  // The tick runs at priority 0, then both tasks of priority 20. Menu a had one step and leaves; b
  // had two and runs once more. Only when both are gone does the status task at 5 get its turn.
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
  // The tick still has steps left, so it would stay in the list after its record is gone.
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
  // The task is out of the list when it returns 1, and that answer must not bring it back.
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
  // The successor joins during the pass but waits for the next one, while the task after the
  // removed one still runs.
  EXPECT_EQ(log, "hz");
  EXPECT_EQ(first.task.active, 0);
  log.clear();
  EXPECT_FALSE(RunIdleTasks());
  EXPECT_EQ(log, "n");
}

// A task that answers as its row says: 0 finished, 1 again at once, or a wait for its deadline.
struct WaitingTask {
  IdleTask task;
  int answer;
  Deadline deadline;
};

int AnswerAsTold(IdleTask* task, int) {
  auto* waiting = reinterpret_cast<WaitingTask*>(task);
  // The deadline is told during the step, before the answer that refers to it.
  if (waiting->answer == kIdleWait) IdleWakeBy(waiting->deadline);
  return waiting->answer;
}

TEST(IdleTaskTest, APassOfTasksThatOnlyWaitTellsTheEarliestDeadlineAndNoRunAtOnce) {
  struct Case {
    const char* what;
    WaitingTask first;
    WaitingTask second;
    bool remaining;
    bool atOnce;
    Deadline wake;
  };
  // Deadlines are compared across the wrap: 0xFFFFFFF0 comes before 0x10. A deadline already due
  // counts as work wanted at once.
  const Case cases[] = {
      {"two waits: the earlier", {{}, kIdleWait, 1040}, {{}, kIdleWait, 1016}, true, false, 1016},
      {"a wait across the wrap of the count", {{}, kIdleWait, 0xFFFFFFF0u}, {{}, kIdleWait, 0x10}, true, false, 0xFFFFFFF0u},
      {"a wait and a task wanting more", {{}, kIdleWait, 1016}, {{}, kIdleAgain, 0}, true, true, 1016},
      {"a wait and a task finishing", {{}, kIdleWait, 1016}, {{}, 0, 0}, true, false, 1016},
      {"both finishing", {{}, 0, 0}, {{}, 0, 0}, false, false, kNoDeadline},
      {"a wait for a deadline already due", {{}, kIdleWait, kNoDeadline}, {{}, 0, 0}, true, true, kNoDeadline},
  };
  // Each case is copied, since the list writes to the tasks and the table is constant.
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    InsertIdleTask(&c.first.task, AnswerAsTold, 0);
    InsertIdleTask(&c.second.task, AnswerAsTold, 0);
    EXPECT_EQ(RunIdleTasks(), c.remaining);
    // Seven is no expected answer, so the call must write the deadline even when there is none.
    Deadline wake = 7;
    EXPECT_EQ(IdleWantedAtOnce(&wake), c.atOnce);
    EXPECT_EQ(wake, c.wake);
    RemoveIdleTask(&c.first.task);
    RemoveIdleTask(&c.second.task);
  }
}

TEST(IdleTaskTest, TasksOfALowerPriorityLeftForALaterPassAreWantedAtOnce) {
  WaitingTask tick{{}, kIdleWait, 1016};
  WaitingTask menu{{}, 0, 0};
  WaitingTask status{{}, kIdleAgain, 0};
  InsertIdleTask(&tick.task, AnswerAsTold, 0);
  InsertIdleTask(&menu.task, AnswerAsTold, 20);
  InsertIdleTask(&status.task, AnswerAsTold, 5);
  EXPECT_TRUE(RunIdleTasks());  // the tick and the menu refresh, which finishes
  // The status task at 5 was passed over for the menu at 20, so another pass is wanted although
  // the tick only waits.
  EXPECT_TRUE(IdleWantedAtOnce(nullptr));
  status.answer = 0;
  EXPECT_TRUE(RunIdleTasks());  // the tick and the status text, which finishes
  Deadline wake = kNoDeadline;
  EXPECT_FALSE(IdleWantedAtOnce(&wake));
  EXPECT_EQ(wake, 1016u);
  RemoveIdleTask(&tick.task);
}

}  // namespace
