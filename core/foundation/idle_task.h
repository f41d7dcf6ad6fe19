// The core's cooperative background scheduler. Each idle pass runs every task of priority 0 and
// then only the tasks of the highest non-zero priority present; lower priorities wait until the
// higher ones have finished. Tasks are owned by their users, usually inside a larger record.
#pragma once

#include <cstdint>

struct IdleTask;

inline constexpr int kIdleStep = 0;
inline constexpr int kIdleFinish = 1;

// Answers non-zero to be called again, 0 when finished.
using IdleTaskCallback = int (*)(IdleTask* task, int mode);

struct IdleTask {
  IdleTask* next;
  IdleTaskCallback callback;
  std::int32_t priority;
  std::int32_t active;  // 1 while the task is in the list
};

// Priorities in use.
inline constexpr std::int32_t kIdlePriorityTick = 0;
inline constexpr std::int32_t kIdlePriorityToolFolderScan = 2;
inline constexpr std::int32_t kIdlePriorityStatusText = 5;
inline constexpr std::int32_t kIdlePriorityLocusSearch = 10;
inline constexpr std::int32_t kIdlePriorityMenuRefresh = 20;

void InsertIdleTask(IdleTask* task, IdleTaskCallback callback, std::int32_t priority);
void RemoveIdleTask(IdleTask* task);
void FinishIdleTask(IdleTask* task);
bool RunIdleTasks();
