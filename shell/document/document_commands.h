// The document's part in the items of the core's popups that the menu manager makes: the Text
// submenu's larger and smaller text and its fonts, the colour menus' swatches, and Arc Sector and
// Arc Segment of the arc interior popup. The shell's rows run them on the active document.
#pragma once

#include <cstdint>

class CScribbleDoc;

// Whether the document has text to style now (a caption selected or being edited).
bool CanStyleText(CScribbleDoc* document);
// Makes the text a size larger (1) or smaller (-1), as an undo step.
void StepTextSize(CScribbleDoc* document, std::int32_t step);
// The font of the Text submenu's item (0 is the first font item).
void ApplyFontItem(CScribbleDoc* document, int index);
// The colour of the colour menu's swatch (0 to 15).
void ApplyColourSwatch(CScribbleDoc* document, int index);
// Chooses the arc interior (segments or sectors) and runs the command the popup stands for.
void RunArcInteriorItem(bool segments);
