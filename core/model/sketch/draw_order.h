// The objects of each drawing layer of a sketch in ring order (oldest first), kept in one array
// so that a drawing pass can walk a layer of 10^5 objects with their records fetched ahead,
// where following the ring's links would wait on every record in turn. The array is made again
// only after a ring changed (the sketch's ring counter moved), so a drag or an animation, which
// moves objects but changes no ring, walks the same array frame after frame.
#pragma once

#include <cstdint>

#include "core/model/sketch/draw_layers.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"

struct DrawOrder {
  std::uint32_t ringCounter;                    // the sketch's ring counter when it was made
  std::uint32_t layerStart[kDrawLayerCount + 1];  // layer L holds objects[layerStart[L], layerStart[L + 1])
  std::uint32_t capacity;
  ObjectRecord** objects;
  std::uint32_t* picked;  // room for a pass to note the objects of a layer it picked (capacity entries)
  bool taken;             // a pass is walking it
};

// The sketch's draw order as its rings stand, made again if a ring changed since it was made, for
// one pass until it is given back; null when memory for it runs out or another pass over the
// sketch has it (a pass started from inside a draw routine): the rings are then walked instead.
DrawOrder* TakeDrawOrder(SketchRecord* sketch);
void GiveBackDrawOrder(DrawOrder* order);
void FreeDrawOrder(SketchRecord* sketch);
// Whether the draw order, where one is kept and current, lists every ring exactly.
bool DrawOrderMatchesRings(const SketchRecord* sketch);

// Calls visit(object) for each entry of the layer's ring from its oldest to its head; the visitor
// may not change the ring.
template <typename Visit>
void ForEachInDrawLayer(const SketchRecord* sketch, std::int32_t layer, Visit visit) {
  ObjectRecord* head = sketch->layerRings[layer];
  if (head == nullptr) return;
  ObjectRecord* object = head->ringNext;
  for (;;) {
    visit(object);
    if (object == head) return;
    object = object->ringNext;
  }
}
