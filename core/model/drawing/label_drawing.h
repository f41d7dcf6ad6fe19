// Drawing a shown label at its box: the text in the object's text style, and a bracketed
// subscript ("P[12]") as its base at full size and the number smaller, a third of the box lower.
#pragma once

struct DrawingPort;
struct ObjectRecord;

void DrawLabel(DrawingPort* port, ObjectRecord* object);
