// Where a shown label sits: its box is measured from its text, hung from an anchor on its object
// (a point of the object's path at the anchor parameter, or the centre of an object that is no
// path) at an offset that never leaves the box more than 8 pixels across or 5 down from it.
#pragma once

#include "core/foundation/short_geometry.h"

struct ObjectRecord;

// Box size and base width from the label's text in the object's text style.
void MeasureLabelText(ObjectRecord* object);
// Measures a visible, defined object's shown label; any other label's box becomes unmeasured.
void MeasureLabel(ObjectRecord* object);
void ClampLabelOffset(ObjectRecord* object);
// Hangs a shown label on its object again (first placement: a fixed share along the path).
void UpdateLabelPosition(ObjectRecord* object);
// Moves the label so that its box's top-left corner is as near the point as the anchor allows.
void SetLabelOffsetFromPoint(ObjectRecord* object, ShortPoint point);
