// The face of an action button: a handle strip at its left and the label on a bevelled face.
// Its size follows the label text measured in the button's text style; the face is laid out again
// whenever the label changes, and for a scaled pass in the scaled device's units.
#pragma once

struct DrawingPort;
struct ObjectRecord;

// The face rectangle's offsets and the bounds from the label measured on the port (the screen
// when null). The text style's label box width, kept non-negative, holds the text width; a
// negative width asks for a new layout.
void LayoutButtonFace(ObjectRecord* button, DrawingPort* port);
// Lays the face out when its label changed since the last layout.
void EnsureButtonFace(ObjectRecord* button);
// Printing and pictures: the face at its scaled place, laid out on the scaled port, drawn by
// the class's draw routine; the button's bounds and layout are restored afterwards.
void ScaledDrawButton(DrawingPort* port, ObjectRecord* button);
