// The new layout of an object's text after its text, its style or the drawing scale changed: each
// text kind has its own layout (a label's box, a caption's or a value's text box).
#pragma once

struct ObjectRecord;

// With redraw, what the text covers is invalidated before and after: the label for labels, the
// object for the other kinds.
void RelayoutObjectText(ObjectRecord* object, bool redraw);
