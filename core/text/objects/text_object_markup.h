// Gives the text-carrying object classes of the model everything they need of the styled-text
// layer and the graph, in one table: empty texts, freeing, the stored text form both ways,
// layout on a measuring port, character-set translation, the value objects' refresh and record,
// and the relayout and redraw a refresh ends with. Installed at core start-up.
#pragma once

#include <cstdint>

#include "core/text/markup/markup_text.h"

struct MarkupNode;

void InstallTextObjectMarkup();

// The font callbacks of texts kept in documents: while a document is written or read they take
// the font numbers inside a text through its font table; null otherwise.
MarkupWriteFontCallback StoredTextFontWriter();
MarkupReadFontCallback StoredTextFontReader();

// Converts each text run in the tree from one platform's character set to the other's; true
// when some run came out different. A run whose translation cannot be allocated stays as it was.
bool TranslateMarkupText(MarkupNode* root, std::int32_t fromPlatform, std::int32_t toPlatform);
