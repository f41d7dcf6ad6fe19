// The text drawing layer's calls beyond the services the markup engine uses: the editor's caret
// port, the symbol glyph helpers, colours of the window, the hook through which the views lend
// their ports, and shut-down.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/colours.h"
#include "core/services/text_drawing.h"
#include "platform/winapi/gdi_handles.h"

// The views answer the drawing port of a sketch's view (null when it has none); installed by the
// shell at start-up.
using SketchPortLookup = DrawingPort* (*)(SketchRecord* sketch);
void SetSketchPortLookup(SketchPortLookup lookup);

// The colour of a style's colour fields (black when it has none), passed through the colour
// filter when one is installed.
PackedColor TextStyleColor(const TextStyle* style);
// The renderers draw ghosts and flashing objects dimmed; their texts follow through this filter,
// which sees every text colour before it is used. Null draws colours as their styles give them.
using TextColourFilter = void (*)(PackedColor* colour);
void SetTextColourFilter(TextColourFilter filter);
// The characters of the run before the horizontal offset; a character is included when most of
// its width is left of the offset, and *cut tells that the next character did not count.
void CountFittingChars(const char* bytes, std::int32_t count, TextDrawContext* context, std::int32_t offset,
                       std::int32_t* characters, std::int32_t* cut);
// Effective font size / 9, at least 1: the stroke width of the drawn symbol glyphs.
std::int32_t GlyphLineWidth(TextDrawContext* context);

// Makes a port the caret's port (null: none).
void SetEditorCaretPort(DrawingPort* port);

// A context and a port for drawing markup into a DC of a shell control: every style field
// explicitly plain and black, the DC's font face (its font number), its size less the internal
// leading (two larger and bold with the bold flag); with a front sketch, the port gets that
// sketch's contrast and tool-target colours.
void InitTextContextFromDC(TextDrawContext* context, DrawingPort* port, winapi::HDC dc, bool bold);

// A shade darker than the window colour: 25 off each channel, channels of 25 or less become 1.
void DarkenedWindowColor(PackedColor* color);

// Frees both stacks, the cached pen and the fonts (at exit).
void ShutdownTextDrawingLayer();
