/*
 * Measures, hit-tests, draws and fills text runs on a TextTarget through its QPainter; the drawing
 * and filling operations return early without one. Hit testing adds up the selected face's
 * advances itself. An outline is a bracket: BeginOutlineDrawing records the depth of the target's
 * saved states and the colour in force, and EndOutlineDrawing unwinds to that depth and puts the
 * colour back.
 */
#include <vector>

#include "platform/strings_fonts_colours/colours.h"
#include "platform/textlayer/text_layer.h"
#include "platform/textlayer/text_layer_state_qt.h"

namespace {

// Advances are indexed by byte value; as a signed char, a byte above 0x7F would be a negative
// index.
const unsigned char* Bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// The right and bottom of a ShortRect are exclusive, while a QRect made from two points includes
// both, hence the 1 less.
QRect RectOf(const ShortRect* rect) { return QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)); }

// The outline states: each keeps the state to go back to.
struct OutlineState {
  TextTarget* target;
  std::size_t savedDepth;
  QColor previousColor;
};

std::vector<OutlineState> gOutlines;
QColor gOutlineColor = Qt::black;

}  // namespace

void MeasureTextRun(TextDrawContext* context, const char* bytes, std::int32_t count, std::int32_t* width) {
  *width = count > 0 ? FaceRunWidth(SelectedFace(ContextTarget(context)), Bytes(bytes), count) : 0;
}

// With advances 8, 6 and 10 and offset 15, two characters fit (14) and 1 remains, less than half
// of 10, so the answer is 2 with cut 1. Offset 20 leaves 6, more than 5, and the answer is 3 with
// cut 0.
void CountFittingChars(const char* bytes, std::int32_t count, TextDrawContext* context, std::int32_t offset,
                       std::int32_t* characters, std::int32_t* cut) {
  const FontFace* face = SelectedFace(ContextTarget(context));
  const unsigned char* text = Bytes(bytes);
  std::int32_t fitting = 0;
  std::int32_t extent = 0;
  while (fitting < count && extent + face->advances[text[fitting]] <= offset) extent += face->advances[text[fitting++]];
  if (fitting >= count) {
    *characters = count < 0 ? 0 : count;
    *cut = 0;
    return;
  }
  const std::int32_t remaining = fitting == 0 ? offset : offset - extent;
  if (face->advances[text[fitting]] / 2 < remaining) {
    *characters = fitting + 1;
    *cut = 0;
  } else {
    *characters = fitting;
    *cut = 1;
  }
}

void HitTestTextRun(const char* bytes, std::int32_t count, TextDrawContext* context, std::int32_t x,
                    std::int32_t* characters, std::int32_t* cut) {
  CountFittingChars(bytes, count, context, x, characters, cut);
}

void DrawTextRun(TextDrawContext* context, const char* bytes, std::int32_t count, std::int32_t ascent,
                 std::int32_t descent) {
  TextTarget* target = ContextTarget(context);
  if (target == nullptr || target->painter == nullptr || count <= 0) return;
  const FontFace* face = SelectedFace(target);
  // The run's top is the baseline less the ascent the caller measured; the font's own ascent
  // below that top is where its glyphs sit. The run is cut to its box, widened by the ascent to
  // the right and by the descent downward so that an italic overhang still shows.
  const std::int32_t top = context->baselineV - ascent;
  const unsigned char* text = Bytes(bytes);
  const QRect box(context->penH, top, FaceRunWidth(face, text, count) + ascent,
                  face->ascent + face->descent + descent);
  // With baselineV 100, ascent 12 and a face ascent of 10, top is 88 and the glyphs' baseline is
  // 98; it is 100 only when the caller's ascent equals the face's.
  DrawFaceRun(target->painter, face, text, count, context->penH, top + face->ascent, target->state.textColor, &box);
}

void InvertTextRect(TextDrawContext* context, const ShortRect* rect) {
  TextTarget* target = ContextTarget(context);
  if (target == nullptr || target->painter == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) return;
  QPainter* painter = target->painter;
  const QPainter::CompositionMode mode = painter->compositionMode();
  // This mode flips the pixels beneath whatever the fill colour, so a second call undoes the
  // first. The old mode is put back because the painter outlives the call.
  painter->setCompositionMode(QPainter::RasterOp_NotDestination);
  painter->fillRect(RectOf(rect), Qt::black);
  painter->setCompositionMode(mode);
}

void DarkenedWindowColor(PackedColor* color) {
  const PackedColor window = SystemWindowColor();
  PackedColor darkened = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const PackedColor channel = (window >> shift) & 0xFF;
    // The floor of 1 keeps a channel from going below zero: 0x80 gives 0x67 (128 - 25 = 103).
    darkened |= (channel <= 25 ? 1 : channel - 25) << shift;
  }
  *color = darkened;
}

void EraseRectToWindowColor(TextDrawContext* context, const ShortRect* rect) {
  TextTarget* target = ContextTarget(context);
  if (target == nullptr || target->painter == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) return;
  target->painter->fillRect(RectOf(rect), ToQColor(SystemWindowColor()));
}

void BeginOutlineDrawing(TextDrawContext* context) {
  TextTarget* target = ContextTarget(context);
  if (target == nullptr) return;
  // The depth is taken before SaveTargetState adds its state, so the unwinding removes that one
  // too.
  gOutlines.push_back({target, target->saved.size(), gOutlineColor});
  gOutlineColor = ToQColor(TextStyleColor(&context->style));
  SaveTargetState(target);
  SelectSolidPen(target, gOutlineColor, 1);
}

void EndOutlineDrawing(TextDrawContext* context) {
  if (gOutlines.empty() || ContextTarget(context) == nullptr) return;
  // A copy, since the pop destroys the entry.
  const OutlineState outline = gOutlines.back();
  gOutlines.pop_back();
  while (outline.target->saved.size() > outline.savedDepth) RestoreTargetState(outline.target);
  gOutlineColor = outline.previousColor;
}

void FillRectWithOutlineColor(TextDrawContext* context, const ShortRect* rect) {
  TextTarget* target = ContextTarget(context);
  if (target == nullptr || target->painter == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) return;
  target->painter->fillRect(RectOf(rect), gOutlineColor);
}
