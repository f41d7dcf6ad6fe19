// The scaled-draw routines of points, straight objects, axes, circles, circle interiors, polygon
// interiors, coordinate grids and pictures, used when a page is printed or drawn into a picture: each puts the object's
// geometry at its device position for the call, draws it with the platform's routine of its
// class, and puts everything back as it was.
#pragma once

#include "core/model/objects/object_classes.h"

void ScaledDrawPoint(DrawingPort* port, ObjectRecord* point);
void ScaledDrawStraight(DrawingPort* port, ObjectRecord* object);
// Also the origin and the unit, so that the ticks are laid out for the device.
void ScaledDrawAxis(DrawingPort* port, ObjectRecord* axis);
void ScaledDrawCircle(DrawingPort* port, ObjectRecord* circle);
void ScaledDrawCircleInterior(DrawingPort* port, ObjectRecord* interior);
void ScaledDrawPolygon(DrawingPort* port, ObjectRecord* polygon);
// The grid's spacing is chosen again for the device.
void ScaledDrawGrid(DrawingPort* port, ObjectRecord* system);
// A picture is drawn into its bounds' device rectangle.
void ScaledDrawPicture(DrawingPort* port, ObjectRecord* picture);
// The platform's draw routine of the object's class, when one is installed.
void DrawWithInstalledRoutine(DrawingPort* port, ObjectRecord* object);
