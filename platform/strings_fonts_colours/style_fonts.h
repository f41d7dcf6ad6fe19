// The fonts of text styles: a style's LOGFONT (its font table face at the style's effective
// size, weight, slant, underline and width) and the fonts made from it, in the style's own face
// or in the math symbol face.
#pragma once

#include "core/foundation/text_style.h"
#include "platform/winapi/gdi.h"

void StyleToLogFont(const TextStyle* style, winapi::LOGFONT* font);
// The LOGFONT is filled when asked; a null font when it cannot be made.
winapi::HFONT CreateStyleFont(const TextStyle* style, winapi::LOGFONT* font);
winapi::HFONT CreateSymbolStyleFont(const TextStyle* style, winapi::LOGFONT* font);
// The style's LOGFONT in the math symbol face, with the symbol character set.
void SymbolStyleLogFont(const TextStyle* style, winapi::LOGFONT* font);
