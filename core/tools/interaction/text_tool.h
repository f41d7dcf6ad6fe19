// The text tool and the open caption editor's share of the mouse: a press with the text tool
// makes a new caption (a click, or a box dragged out for it), opens a caption's text for
// editing, resizes a caption by its width handle, drags or toggles a label, or offers to split
// a merged text; while an editor is open every press, move and release of the sketch goes to it,
// and a press outside its frame ends the editing.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"

// A press while an editor is open; false when there is none (the press is not used).
bool EditorSketchMouseDown(std::uint32_t flags, ShortPoint point);
// A move or release that belongs to a press in the open editor; false when it does not.
bool EditorSketchMouseMove(ShortPoint point);
bool EditorSketchMouseUp(ShortPoint point);

void TextToolMouseDown(std::uint32_t flags, ShortPoint point, bool isDouble);
// Moves of the text tool's own drag states (pressed, box, caption width).
void TextToolDrag(ShortPoint point);
// The release in one of those states.
void TextToolMouseUp(std::int32_t state, ShortPoint point);
// The cursor over the sketch while the text tool is chosen or an editor is open; false when
// neither applies.
bool TextToolHover(ShortPoint point);
