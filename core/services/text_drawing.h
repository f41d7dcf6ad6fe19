// Text drawing layer: how the markup engine measures and draws characters, symbols, delimiters,
// strokes and carets. Every call takes a TextDrawContext (a drawing port, the current style and a
// pen at the left edge and baseline); the layer maps styles to fonts and pens, and its pushed
// drawing states let a nested element change them and undo all of its changes with one pop.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/foundation/text_style.h"

struct DrawingPort;
struct SketchRecord;

struct TextDrawContext {
  DrawingPort* port;
  TextStyle style;
  std::int16_t penH;       // left edge, device pixels
  std::int16_t baselineV;  // baseline, device pixels, growing downward
};

// Symbol codes above the characters of the symbol face: glyphs the layer draws itself.
inline constexpr std::int32_t kSymbolCircleGlyph = 256;
inline constexpr std::int32_t kSymbolParallelGlyph = 257;
inline constexpr std::int32_t kSymbolTriangleGlyph = 258;

// A port to measure or draw with: the given one, else the sketch's view port, else a desktop
// port that ReleaseScreenDC gives back.
DrawingPort* AcquireScreenDC(SketchRecord* sketch, DrawingPort* port);
void ReleaseScreenDC(SketchRecord* sketch, DrawingPort* port);

// Save and restore the device state; fonts and pens created inside a level die with it.
void TextContextPushState(TextDrawContext* context);
void TextContextPopState(TextDrawContext* context);
// A level for measuring: inside another level on the same port it puts back only the font and the
// text colour (all that measuring changes), and the fonts made inside it die with it; outside
// one it is a whole push. Never draw inside it.
void TextContextPushStyle(TextDrawContext* context);
void TextContextPopStyle(TextDrawContext* context);
// Bracket a whole drawing, hit test, caret query or highlight.
void BeginTextDrawing(TextDrawContext* context);
void EndTextDrawing(TextDrawContext* context);
// A 1-pixel pen in the text colour and a null brush, for filled bars and rules.
void BeginOutlineDrawing(TextDrawContext* context);
void EndOutlineDrawing(TextDrawContext* context);
void FillRectWithOutlineColor(TextDrawContext* context, const ShortRect* rect);

// Makes the context's style current: text colour and font (size from ScriptLevelFontSize).
void SelectTextStyle(TextDrawContext* context);
// A solid pen of the style's colour, max(width, minimumWidth) wide, for strokes.
void SelectTextStylePen(TextDrawContext* context, std::int32_t width, std::int32_t minimumWidth);
// Line strokes made from the device's own move and line calls, in the pen currently selected.
void TextContextMoveTo(TextDrawContext* context, std::int32_t h, std::int32_t v);
void TextContextLineTo(TextDrawContext* context, std::int32_t h, std::int32_t v);

// Metrics of whichever font the context's device has selected.
void GetTextAscentDescent(TextDrawContext* context, std::int32_t* ascent, std::int32_t* descent,
                          std::int32_t* internalLeading);
void MeasureTextRun(TextDrawContext* context, const char* bytes, std::int32_t count, std::int32_t* width);
// Draws with the top at baseline - ascent and the left edge at the pen, transparent background.
void DrawTextRun(TextDrawContext* context, const char* bytes, std::int32_t count, std::int32_t ascent,
                 std::int32_t descent);
// How many characters lie left of x, where a character straddling x is counted if most of its
// width is on the left; *cut tells that the character at x was left out.
void HitTestTextRun(const char* bytes, std::int32_t count, TextDrawContext* context, std::int32_t x,
                    std::int32_t* characters, std::int32_t* cut);

std::int32_t SymbolCharWidth(TextDrawContext* context, std::int32_t code, std::int32_t size);
void DrawSymbolChar(TextDrawContext* context, std::int32_t code, std::int32_t size);
// A pair of delimiter characters of the symbol face at a character height of height pixels.
void MeasureBigDelimiters(TextDrawContext* context, char opening, char closing, std::int32_t height,
                          std::int32_t* openingWidth, std::int32_t* closingWidth,
                          std::int32_t* ascentLessLeading, std::int32_t* descent);
void DrawBigDelimiters(TextDrawContext* context, char opening, char closing, std::int32_t height,
                       std::int32_t distance);
// The top quarter of the ellipse inscribed in rect, centred on straight up: the arc accent.
void DrawArcAccent(TextDrawContext* context, const ShortRect* rect);

void InvertTextRect(TextDrawContext* context, const ShortRect* rect);
void EraseRectToWindowColor(TextDrawContext* context, const ShortRect* rect);
// Fills the rectangle a shade darker than the window colour: the box under a value in the
// calculator's expression.
void ShadeTextRect(TextDrawContext* context, const ShortRect* rect);
// An inverting line; drawing it twice removes it. Mode 1 draws it only if the context draws into
// the editing port.
void DrawCaretLine(TextDrawContext* context, ShortPoint top, ShortPoint bottom, std::int32_t mode);
// Italic carets lean like the text; others move one pixel left.
void SlantCaretForItalic(ShortPoint* top, ShortPoint* bottom, const TextStyle* style);

// In-place editing: the port of the current sketch's view becomes the caret's port (101 when
// the sketch has no view port); the end forgets it.
[[nodiscard]] ResultCode BeginEditorPort(DrawingPort** port);
void EndEditorPort();
