#include <vector>

#include "platform/strings_fonts_colours/colours.h"
#include "platform/textlayer/text_layer.h"
#include "platform/textlayer/text_layer_state.h"
#include "platform/winapi/text_out.h"

namespace {

// The outline states: each keeps what to go back to.
struct OutlineState {
  HDC dc;
  HPEN pen;
  int savedLevel;
  COLORREF previousColor;
};

std::vector<OutlineState> gOutlines;
COLORREF gOutlineColor = 0;

bool IsEmpty(const ShortRect* rect) { return rect->right <= rect->left || rect->bottom <= rect->top; }

}  // namespace

void MeasureTextRun(TextDrawContext* context, const char* bytes, std::int32_t count, std::int32_t* width) {
  SIZE size{0, 0};
  const HDC dc = ContextDc(context);
  if (count > 0 && dc) GetTextExtentPoint32(dc, bytes, count, &size);
  *width = size.cx;
}

void CountFittingChars(const char* bytes, std::int32_t count, TextDrawContext* context, std::int32_t offset,
                       std::int32_t* characters, std::int32_t* cut) {
  const HDC dc = ContextDc(context);
  if (!dc || count <= 0) {
    *characters = 0;
    *cut = 0;
    return;
  }
  // One width a character: on the stack for short runs, else in a buffer of its own.
  constexpr std::int32_t kStackWidths = 256;
  int stackWidths[kStackWidths];
  std::vector<int> heapWidths;
  int* widths = stackWidths;
  if (count >= kStackWidths) {
    heapWidths.resize(static_cast<std::size_t>(count));
    widths = heapWidths.data();
  }
  int fitting = 0;
  GetTextExtentExPoint(dc, bytes, count, offset, &fitting, widths, nullptr);
  if (fitting >= count) {
    *characters = count;
    *cut = 0;
    return;
  }
  SIZE next{0, 0};
  GetTextExtentPoint32(dc, bytes + fitting, 1, &next);
  const std::int32_t remaining = fitting == 0 ? offset : offset - widths[fitting - 1];
  if (next.cx / 2 < remaining) {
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
  const HDC dc = ContextDc(context);
  if (!dc || count <= 0) return;
  // The run's box from its top (the baseline less the ascent), widened to the right by the
  // ascent and down by the descent so that an italic overhang is not cut off.
  const std::int32_t top = context->baselineV - ascent;
  RECT box{context->penH, top, context->penH, top};
  DrawText(dc, bytes, count, &box, DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE);
  box.right += ascent;
  box.bottom += descent;
  const int mode = SetBkMode(dc, TRANSPARENT);
  DrawText(dc, bytes, count, &box, DT_NOPREFIX | DT_SINGLELINE);
  SetBkMode(dc, mode);
}

void InvertTextRect(TextDrawContext* context, const ShortRect* rect) {
  const HDC dc = ContextDc(context);
  if (!dc || IsEmpty(rect)) return;
  PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

void DarkenedWindowColor(PackedColor* color) {
  const PackedColor window = SystemWindowColor();
  PackedColor darkened = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const PackedColor channel = (window >> shift) & 0xFF;
    darkened |= (channel <= 25 ? 1 : channel - 25) << shift;
  }
  *color = darkened;
}

void EraseRectToWindowColor(TextDrawContext* context, const ShortRect* rect) {
  const HDC dc = ContextDc(context);
  if (!dc || IsEmpty(rect)) return;
  const HBRUSH brush = CreateSolidBrush(ColorRefOf(SystemWindowColor()));
  if (!brush) return;
  const RECT area{rect->left, rect->top, rect->right, rect->bottom};
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

void BeginOutlineDrawing(TextDrawContext* context) {
  const HDC dc = ContextDc(context);
  if (!dc) return;
  const COLORREF color = ColorRefOf(TextStyleColor(&context->style));
  const HPEN pen = CreatePen(PS_SOLID, 1, color);
  gOutlines.push_back({dc, pen, SaveDC(dc), gOutlineColor});
  gOutlineColor = color;
  if (pen) SelectObject(dc, pen);
  SelectObject(dc, GetStockObject(NULL_BRUSH).As<GdiObjectKind::kBrush>());
}

void EndOutlineDrawing(TextDrawContext* context) {
  if (gOutlines.empty() || !ContextDc(context)) return;
  const OutlineState outline = gOutlines.back();
  gOutlines.pop_back();
  RestoreDC(outline.dc, outline.savedLevel);
  if (outline.pen) DeleteObject(outline.pen);
  gOutlineColor = outline.previousColor;
}

void FillRectWithOutlineColor(TextDrawContext* context, const ShortRect* rect) {
  const HDC dc = ContextDc(context);
  if (!dc || IsEmpty(rect)) return;
  const HBRUSH brush = CreateSolidBrush(gOutlineColor);
  if (!brush) return;
  const HBRUSH previous = SelectObject(dc, brush);
  Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
  SelectObject(dc, previous);
  DeleteObject(brush);
}
