// The chain through which other parts of the core draw overlays once each pass over the screen is
// done. Nodes are owned by whoever registers them; the newest node is at the head, and the chain is
// notified from the oldest to the newest.
#pragma once

#include "core/foundation/short_geometry.h"

struct SketchRecord;
struct DrawingPort;
struct ChangeListener;

using ChangeListenerCallback = void (*)(ChangeListener* node, ShortRect area, DrawingPort* port);

struct ChangeListener {
  ChangeListenerCallback callback;
  ChangeListener* next;
  SketchRecord* sketch;  // null: called for every sketch
};

void AddChangeListener(ChangeListener* node, ChangeListenerCallback callback, SketchRecord* sketch);
void RemoveChangeListener(ChangeListener* node);
// Calls every node whose sketch is null or the current sketch; returns the number of nodes.
int NotifyChangeListeners(ShortRect area, DrawingPort* port);
