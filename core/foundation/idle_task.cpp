#include "core/foundation/idle_task.h"

#include "core/foundation/core_state_registry.h"

namespace {
IdleTask* gHead = nullptr;
// What the last pass asked of the next one.
bool gAtOnce = false;
CORE_STATE(gAtOnce);
bool gWaiting = false;
CORE_STATE(gWaiting);
Deadline gWake = kNoDeadline;
CORE_STATE(gWake);
}

void InsertIdleTask(IdleTask* task, IdleTaskCallback callback, std::int32_t priority) {
  // A new task is due at once, also when a pass that is running has gone past its place.
  gAtOnce = true;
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
  gAtOnce = false;
  gWaiting = false;
  gWake = kNoDeadline;
  std::int32_t level = 0;
  for (IdleTask* task = gHead; task != nullptr; task = task->next) {
    if (task->priority != level && task->active != 0) {
      if (level != 0) {
        gAtOnce = true;  // a lower group waits for a pass of its own
        break;
      }
      level = task->priority;
    }
    if (task->active == 0) continue;
    const int answer = task->callback(task, kIdleStep);
    if (answer == 0) {
      if (task->active != 0) RemoveIdleTask(task);
    } else if (answer != kIdleWait) {
      gAtOnce = true;
    }
  }
  // Tasks remain but none named a deadline to wait for: the next pass is wanted at once.
  if (gHead != nullptr && !gWaiting) gAtOnce = true;
  return gHead != nullptr;
}

void IdleWakeBy(Deadline deadline) {
  // The earliest of the pass; a deadline that has no wait is due at once.
  if (deadline == kNoDeadline) {
    gAtOnce = true;
    return;
  }
  if (!gWaiting || static_cast<std::int32_t>(deadline - gWake) < 0) gWake = deadline;
  gWaiting = true;
}

bool IdleWantedAtOnce(Deadline* wake) {
  if (wake != nullptr) *wake = gWaiting ? gWake : kNoDeadline;
  return gAtOnce;
}

namespace {

// Empties the list without calling the tasks, whose records their owners reset: first of all,
// while every queued task is still linked, since restoring a task's record would cut the list.
void ForgetIdleTasks() {
  // Each task learns it is out of the list, so that its owner queues it again when next asked.
  for (IdleTask* task = gHead; task != nullptr;) {
    IdleTask* next = task->next;
    task->active = 0;
    task->next = nullptr;
    task = next;
  }
  gHead = nullptr;
  gAtOnce = false;
  gWaiting = false;
  gWake = kNoDeadline;
}
CORE_STATE_RESET(gHead, kQueues, ForgetIdleTasks);

}  // namespace
