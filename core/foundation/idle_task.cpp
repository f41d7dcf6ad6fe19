#include "core/foundation/idle_task.h"

namespace {
IdleTask* gHead = nullptr;
}

void InsertIdleTask(IdleTask* task, IdleTaskCallback callback, std::int32_t priority) {
  task->active = 1;
  task->callback = callback;
  task->priority = priority;
  IdleTask** link = &gHead;
  if (priority != 0) {
    // Past every priority-0 task and every higher priority: among equals the newest runs first.
    while (*link != nullptr && ((*link)->priority == 0 || (*link)->priority > priority)) link = &(*link)->next;
  }
  task->next = *link;
  *link = task;
}

void RemoveIdleTask(IdleTask* task) {
  task->active = 0;
  for (IdleTask** link = &gHead; *link != nullptr; link = &(*link)->next) {
    if (*link == task) {
      // The task keeps its link, so that a pass that is calling it goes on to its successor.
      *link = task->next;
      return;
    }
  }
}

void FinishIdleTask(IdleTask* task) {
  while (task->active != 0 && task->callback(task, kIdleFinish) != 0) {
  }
  if (task->active != 0) RemoveIdleTask(task);
}

bool RunIdleTasks() {
  std::int32_t level = 0;
  for (IdleTask* task = gHead; task != nullptr; task = task->next) {
    if (task->priority != level && task->active != 0) {
      if (level != 0) break;
      level = task->priority;
    }
    if (task->active != 0 && task->callback(task, kIdleStep) == 0 && task->active != 0) RemoveIdleTask(task);
  }
  return gHead != nullptr;
}

void ForgetIdleTasks() {
  // Each task learns it is out of the list, so that its owner queues it again when next asked.
  for (IdleTask* task = gHead; task != nullptr;) {
    IdleTask* next = task->next;
    task->active = 0;
    task->next = nullptr;
    task = next;
  }
  gHead = nullptr;
}
