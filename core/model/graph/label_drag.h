// Dragging a shown label by the mouse: the box keeps the offset at which it was grabbed, and
// stays as near the pointer as its object lets it (a few pixels from its anchor).
#pragma once

#include "core/foundation/short_geometry.h"

struct ObjectRecord;

void BeginLabelDrag(ObjectRecord* object, ShortPoint point);
// Both places of the box, before and after, are redrawn.
void DragLabel(ShortPoint point);
// The last move; the object is then forgotten.
void EndLabelDrag(ShortPoint point);
// The object whose label is being dragged, or null.
ObjectRecord* DraggedLabelObject();
