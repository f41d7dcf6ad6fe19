// Background work done a slice at a time while the program is idle. Priority 0 tasks run on
// every pass; of the rest only the most urgent group runs, so a long low-priority job never
// delays a short urgent one. The task records belong to their users, usually embedded.
#pragma once

#include <cstdint>

#include "core/foundation/deadline_arithmetic.h"

struct IdleTask;

inline constexpr int kIdleStep = 0;
inline constexpr int kIdleFinish = 1;

// A task's step says what it wants next: 0 that it is done and leaves the list, kIdleAgain
// another step in the next pass, kIdleWait a step once its deadline comes, which it names with
// IdleWakeBy first. A pass of waiting tasks lets the program sleep to the earliest deadline.
using IdleTaskCallback = int (*)(IdleTask* task, int mode);
inline constexpr int kIdleAgain = 1;
inline constexpr int kIdleWait = 2;

struct IdleTask {
  IdleTask* next;
  IdleTaskCallback callback;
  std::int32_t priority;
  std::int32_t active;  // 1 from insertion until removal
};

// Priorities in use.
inline constexpr std::int32_t kIdlePriorityTick = 0;
inline constexpr std::int32_t kIdlePriorityToolFolderScan = 2;
inline constexpr std::int32_t kIdlePriorityStatusText = 5;
inline constexpr std::int32_t kIdlePriorityLocusSearch = 10;
inline constexpr std::int32_t kIdlePriorityDiscardedUndo = 15;
inline constexpr std::int32_t kIdlePriorityMenuRefresh = 20;

void InsertIdleTask(IdleTask* task, IdleTaskCallback callback, std::int32_t priority);
void RemoveIdleTask(IdleTask* task);
void FinishIdleTask(IdleTask* task);
bool RunIdleTasks();
// Called by a task before it answers kIdleWait.
void IdleWakeBy(Deadline deadline);
// After a pass: true when some task of it asked to run again at once; else, when tasks remain,
// *wake is the earliest deadline they waited for.
bool IdleWantedAtOnce(Deadline* wake);
