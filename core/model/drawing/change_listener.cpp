/*
 * Chains overlay callbacks through the callers' own nodes, allocating nothing, so a node must stay
 * alive while it is linked.
 */
#include "core/model/drawing/change_listener.h"

#include "core/foundation/core_state_registry.h"
#include "core/model/sketch/current_sketch.h"

namespace {
ChangeListener* gHead = nullptr;
CORE_STATE(gHead);
}

void AddChangeListener(ChangeListener* node, ChangeListenerCallback callback, SketchRecord* sketch) {
  node->callback = callback;
  node->sketch = sketch;
  node->next = gHead;
  gHead = node;
}

void RemoveChangeListener(ChangeListener* node) {
  // Holding the link rather than the node lets the head be unlinked like any other.
  for (ChangeListener** link = &gHead; *link != nullptr; link = &(*link)->next) {
    if (*link == node) {
      *link = node->next;
      node->next = nullptr;
      return;
    }
  }
}

int NotifyChangeListeners(ShortRect area, DrawingPort* port) {
  int count = 0;
  for (ChangeListener* node = gHead; node != nullptr; node = node->next) ++count;

  // The links run newest to oldest, so each pass walks from the head again: with 3 nodes, 2, 1,
  // then 0 steps.
  for (int k = 1; k <= count; ++k) {
    ChangeListener* node = gHead;
    for (int step = 0; step < count - k && node != nullptr; ++step) node = node->next;
    // Null when a callback has shortened the chain below the count taken above.
    if (node == nullptr) continue;
    if (node->sketch == nullptr || node->sketch == CurrentSketch) node->callback(node, area, port);
  }
  return count;
}
