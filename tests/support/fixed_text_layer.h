// Test double of the text drawing layer with fixed, exact metrics, so that markup layout gives
// exact numbers in tests, and a log of everything drawn.
//
// Metrics of a font of effective size s (ScriptLevelFontSize of the selected style; 12 when the
// style has no size): ascent s - s/4, descent s/4, internal leading s/6; every byte advances
// s/2 (+1 when bold; x4/5 condensed, x5/4 expanded, truncated). Size 12: ascent 9, descent 3,
// 6 pixels a character.
// Symbols of size a: codes 0-254 and unknown codes a/2 wide, 256 and 258 a, 257 a*7/8.
// Big delimiters at height h: each character h/3 + 1 wide, ascent less leading h - h/4,
// descent h/4 + 2.
// The device keeps the style last selected with SelectTextStyle; push and pop save and restore it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/foundation/short_geometry.h"
#include "core/services/text_drawing.h"

struct FixedTextRun {
  std::string text;
  std::int32_t h;
  std::int32_t top;
  std::int32_t size;  // effective size of the font it was drawn in
  TextStyle style;
};

struct FixedStroke {
  std::int32_t fromH, fromV, toH, toV, width;
};

struct FixedSymbol {
  std::int32_t code, h, baseline, size;
};

struct FixedDelimiters {
  char opening, closing;
  std::int32_t h, baseline, height, distance;
};

struct FixedTextLayerLog {
  std::vector<std::string> measured;  // every MeasureTextRun, in order
  std::vector<FixedTextRun> drawn;
  std::vector<FixedStroke> strokes;
  std::vector<ShortRect> filled;    // FillRectWithOutlineColor
  std::vector<ShortRect> inverted;  // InvertTextRect
  std::vector<ShortRect> shaded;    // ShadeTextRect
  std::vector<ShortRect> arcs;      // DrawArcAccent
  std::vector<FixedSymbol> symbols;
  std::vector<FixedDelimiters> delimiters;
  std::vector<std::pair<ShortPoint, ShortPoint>> carets;
  int editorPorts = 0;          // BeginEditorPort calls less EndEditorPort calls
  bool editorPortFails = false;  // set by a test: BeginEditorPort answers 101
  int pushDepth = 0;     // open push or begin levels
  int outlineDepth = 0;  // open outline levels
  // Benchmarks that measure millions of runs clear it: the texts measured are then not kept.
  bool keepMeasured = true;
};

// The log since the last reset; the reset also empties the device state.
FixedTextLayerLog& FixedTextLog();
void ResetFixedTextLayer();

// The metrics of the double, for expected values in tests.
std::int32_t FixedFontSize(const TextStyle* style);
std::int32_t FixedAscent(std::int32_t size);
std::int32_t FixedDescent(std::int32_t size);
std::int32_t FixedCharWidth(const TextStyle* style);

// The port BeginEditorPort lends.
DrawingPort* FixedEditorPort();
// A context with the given style at pen (h, baseline), on no port.
TextDrawContext FixedContext(const TextStyle& style, std::int16_t h = 0, std::int16_t baseline = 0);
// A plain style of a size: font 1, plain, black, script level 0.
TextStyle PlainStyle(std::int16_t size);
