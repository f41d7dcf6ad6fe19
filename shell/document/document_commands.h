// The document's commands of the menus the core does not own: the text style, size and font
// items of the Text submenu and the text palette, the Text Style dialog, and the colour swatches
// of the colour menus.
#pragma once

class CScribbleDoc;

void BindDocumentCommands(CScribbleDoc* document);
