/*
 * Replaces the text drawing calls with integer formulas on the font size and records what is drawn
 * in a log instead of painting it. Two globals carry the state from call to call: the device, with
 * its selected font, saved fonts and pen, and the log that tests reach through FixedTextLog.
 * Measuring and hit testing read the device's font and not the context's style, so SelectTextStyle
 * has to run first for a style to count. ResetFixedTextLayer puts both globals back to their
 * starting state.
 */
#include "tests/support/fixed_text_layer.h"

#include "core/text/markup/script_level_font_size.h"
#include "tests/support/double_resets.h"
#include "tests/support/recording_drawing_port.h"

namespace {

struct Device {
  TextStyle font{};
  bool fontSelected = false;
  std::vector<TextStyle> saved;
  std::int32_t penWidth = 1;
  std::int32_t penH = 0;
  std::int32_t penV = 0;
};

FixedTextLayerLog gLog;
Device gDevice;

std::int32_t DeviceSize() { return FixedFontSize(&gDevice.font); }

// Saves the font alone; pen position and pen width are not part of the saved state and survive a
// Pop unchanged.
void Push() {
  gDevice.saved.push_back(gDevice.font);
  ++gLog.pushDepth;
}

// An extra Pop leaves the font as it is but still lowers pushDepth, so unbalanced calls show in
// the log as a negative depth.
void Pop() {
  if (!gDevice.saved.empty()) {
    gDevice.font = gDevice.saved.back();
    gDevice.saved.pop_back();
  }
  --gLog.pushDepth;
}

}  // namespace

FixedTextLayerLog& FixedTextLog() { return gLog; }

// Assigns over the globals, so a reference from FixedTextLog stays valid across a reset. The
// switches a test has set, editorPortFails and keepMeasured, return to their defaults too.
void ResetFixedTextLayer() {
  gLog = FixedTextLayerLog{};
  gDevice = Device{};
  TextStyleInit(&gDevice.font, 0);
}

namespace {
// Runs during static initialization. It stands below gLog and gDevice because globals of one
// source file are built in order, so both exist before the reset is registered.
const bool kResetRegistered = RegisterDoubleReset(ResetFixedTextLayer);
}  // namespace

std::int32_t FixedFontSize(const TextStyle* style) {
  const std::int32_t size = ScriptLevelFontSize(style);
  return size > 0 ? size : 12;
}
// Subtracting the truncated quarter keeps ascent plus descent equal to the size: size 10 gives 8
// and 2.
std::int32_t FixedAscent(std::int32_t size) { return size - size / 4; }
std::int32_t FixedDescent(std::int32_t size) { return size / 4; }
std::int32_t FixedCharWidth(const TextStyle* style) {
  std::int32_t width = FixedFontSize(style) / 2;
  // Bold widens before the width scaling, and each step truncates: at size 10, bold gives 6, then
  // 6 * 4 / 5 = 4 condensed or 6 * 5 / 4 = 7 expanded. Scaling first would give 5 for bold
  // condensed.
  if (style->fields[kStyleBold] == kStyleOn) width += 1;
  if (style->fields[kStyleWidth] == 2) width = width * 4 / 5;
  if (style->fields[kStyleWidth] >= 3) width = width * 5 / 4;
  return width;
}

TextDrawContext FixedContext(const TextStyle& style, std::int16_t h, std::int16_t baseline) {
  return TextDrawContext{nullptr, style, h, baseline};
}

TextStyle PlainStyle(std::int16_t size) {
  TextStyle style;
  TextStyleInit(&style, 1);
  style.fields[kStyleSize] = size;
  style.fields[kStyleScriptLevel] = 0;
  return style;
}

DrawingPort* AcquireScreenDC(SketchRecord*, DrawingPort* port) { return port; }
void ReleaseScreenDC(SketchRecord*, DrawingPort*) {}

// State, style and drawing levels share one stack and one depth count, so they must close in the
// reverse order of opening. Outline levels below are only counted and save no font.
void TextContextPushState(TextDrawContext*) { Push(); }
void TextContextPopState(TextDrawContext*) { Pop(); }
void TextContextPushStyle(TextDrawContext*) { Push(); }
void TextContextPopStyle(TextDrawContext*) { Pop(); }
void BeginTextDrawing(TextDrawContext*) { Push(); }
void EndTextDrawing(TextDrawContext*) { Pop(); }
void BeginOutlineDrawing(TextDrawContext*) { ++gLog.outlineDepth; }
void EndOutlineDrawing(TextDrawContext*) { --gLog.outlineDepth; }
void FillRectWithOutlineColor(TextDrawContext*, const ShortRect* rect) { gLog.filled.push_back(*rect); }

void SelectTextStyle(TextDrawContext* context) {
  gDevice.font = context->style;
  gDevice.fontSelected = true;
}

void SelectTextStylePen(TextDrawContext*, std::int32_t width, std::int32_t minimumWidth) {
  gDevice.penWidth = width > minimumWidth ? width : minimumWidth;
}

void TextContextMoveTo(TextDrawContext*, std::int32_t h, std::int32_t v) {
  gDevice.penH = h;
  gDevice.penV = v;
}

// Moves the pen to the end of the stroke, so successive calls chain: a move to (0, 0) and lines to
// (10, 0) and (10, 5) log a second stroke that starts at (10, 0). This pen is separate from the
// context's penH, which places text.
void TextContextLineTo(TextDrawContext*, std::int32_t h, std::int32_t v) {
  gLog.strokes.push_back({gDevice.penH, gDevice.penV, h, v, gDevice.penWidth});
  gDevice.penH = h;
  gDevice.penV = v;
}

void GetTextAscentDescent(TextDrawContext*, std::int32_t* ascent, std::int32_t* descent,
                          std::int32_t* internalLeading) {
  const std::int32_t size = DeviceSize();
  *ascent = FixedAscent(size);
  *descent = FixedDescent(size);
  if (internalLeading != nullptr) *internalLeading = size / 6;
}

void MeasureTextRun(TextDrawContext*, const char* bytes, std::int32_t count, std::int32_t* width) {
  // The text is copied, so the log does not depend on the caller's buffer; count is in bytes and
  // no NUL is needed.
  if (gLog.keepMeasured) gLog.measured.emplace_back(bytes, static_cast<std::size_t>(count));
  *width = count * FixedCharWidth(&gDevice.font);
}

void DrawTextRun(TextDrawContext* context, const char* bytes, std::int32_t count, std::int32_t ascent,
                 std::int32_t) {
  // The top comes from the caller's ascent, not from FixedAscent: baseline 20 with ascent 9 logs
  // top 11. The context's pen is not advanced here.
  gLog.drawn.push_back({std::string(bytes, static_cast<std::size_t>(count)), context->penH,
                        context->baselineV - ascent, DeviceSize(), gDevice.font});
}

void HitTestTextRun(const char*, std::int32_t count, TextDrawContext*, std::int32_t x, std::int32_t* characters,
                    std::int32_t* cut) {
  const std::int32_t width = FixedCharWidth(&gDevice.font);
  // Counts the characters that end at or before x; reaching count means x lies at or past the end
  // of the run.
  std::int32_t fit = 0;
  while (fit < count && (fit + 1) * width <= x) ++fit;
  if (fit == count) {
    *characters = count;
    *cut = 0;
    return;
  }
  const std::int32_t remaining = x - fit * width;
  // Rounds to the nearer character edge, with an exact half going left. At 6 pixels a character, x
  // = 16 leaves 4, and 6 < 8 answers 3 with cut 0; x = 15 leaves 3 and answers 2 with cut 1.
  if (width < 2 * remaining) {
    *characters = fit + 1;
    *cut = 0;
  } else {
    *characters = fit;
    *cut = 1;
  }
}

std::int32_t SymbolCharWidth(TextDrawContext*, std::int32_t code, std::int32_t size) {
  if (code == kSymbolCircleGlyph || code == kSymbolTriangleGlyph) return size;
  if (code == kSymbolParallelGlyph) return size * 7 / 8;
  return size / 2;
}

void DrawSymbolChar(TextDrawContext* context, std::int32_t code, std::int32_t size) {
  gLog.symbols.push_back({code, context->penH, context->baselineV, size});
}

void MeasureBigDelimiters(TextDrawContext*, char, char, std::int32_t height, std::int32_t* openingWidth,
                          std::int32_t* closingWidth, std::int32_t* ascentLessLeading, std::int32_t* descent) {
  *openingWidth = height / 3 + 1;
  *closingWidth = height / 3 + 1;
  *ascentLessLeading = height - height / 4;
  *descent = height / 4 + 2;
}

void DrawBigDelimiters(TextDrawContext* context, char opening, char closing, std::int32_t height,
                       std::int32_t distance) {
  gLog.delimiters.push_back({opening, closing, context->penH, context->baselineV, height, distance});
}

void DrawArcAccent(TextDrawContext*, const ShortRect* rect) { gLog.arcs.push_back(*rect); }
void InvertTextRect(TextDrawContext*, const ShortRect* rect) { gLog.inverted.push_back(*rect); }
void EraseRectToWindowColor(TextDrawContext*, const ShortRect*) {}
void ShadeTextRect(TextDrawContext*, const ShortRect* rect) { gLog.shaded.push_back(*rect); }
void DrawCaretLine(TextDrawContext*, ShortPoint top, ShortPoint bottom, std::int32_t) {
  gLog.carets.emplace_back(top, bottom);
}

DrawingPort* FixedEditorPort() {
  static DrawingPort port{26};
  return &port;
}

[[nodiscard]] ResultCode BeginEditorPort(DrawingPort** port) {
  // On failure the caller's pointer is cleared and editorPorts is not raised, so a failed begin
  // must not be paired with EndEditorPort.
  if (port != nullptr) *port = gLog.editorPortFails ? nullptr : FixedEditorPort();
  if (gLog.editorPortFails) return 101;
  ++gLog.editorPorts;
  return kResultSuccess;
}

void EndEditorPort() { --gLog.editorPorts; }
