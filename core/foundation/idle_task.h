// Background work done a slice at a time while the program is idle. Priority 0 tasks run on
// every pass; of the rest only the most urgent group runs, so a long low-priority job never
// delays a short urgent one. The task records belong to their users, usually embedded.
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

// Empties the list without calling the tasks, whose records their owners reset.
void ForgetIdleTasks();
