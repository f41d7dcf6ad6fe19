// The document's commands of the menus the core does not own: the text style, size and font
// items of the Text submenu and the text palette, the colour swatches of the colour menus, and
// the Arc Sector and Arc Segment items of the arc interior popup.
#pragma once

class CScribbleDoc;

void BindDocumentCommands(CScribbleDoc* document);
