/*
 * Measures, hit-tests, draws and shades text runs through GDI on the DC of a context's port; with
 * no DC the device is left alone. Extents come from whatever font the DC has selected, so the font
 * must be set before a call. Outline drawing is a bracket: BeginOutlineDrawing pushes what it
 * replaces onto gOutlines, EndOutlineDrawing pops it, and in between gOutlineColor is what
 * FillRectWithOutlineColor paints with.
 */
#include <vector>

#include "platform/strings_fonts_colours/desktop_colours.h"
#include "platform/textlayer/text_layer.h"
#include "platform/textlayer/text_layer_state.h"
#include "platform/winapi/text_out.h"

namespace {

// The outline states: each keeps what to go back to.
struct OutlineState {
  // Kept so that the restore goes to the DC that was saved, whatever port the context has by then.
  winapi::HDC dc;
  winapi::HPEN pen;
  // What SaveDC returned; RestoreDC to it also drops saves made above it and left open.
  int savedLevel;
  winapi::COLORREF previousColor;
};

std::vector<OutlineState> gOutlines;
winapi::COLORREF gOutlineColor = 0;

bool IsEmpty(const ShortRect* rect) { return rect->right <= rect->left || rect->bottom <= rect->top; }

}  // namespace

void MeasureTextRun(TextDrawContext* context, const char* bytes, std::int32_t count, std::int32_t* width) {
  winapi::SIZE size{0, 0};
  const winapi::HDC dc = ContextDc(context);
  if (count > 0 && dc) winapi::GetTextExtentPoint32(dc, bytes, count, &size);
  *width = size.cx;
}

// With characters 10 wide and offset 24, two fit (20) and 4 remain; half of the next is 5, not
// below 4, so the answer is 2 with cut 1. Offset 26 leaves 6, and the answer is 3 with cut 0.
void CountFittingChars(const char* bytes, std::int32_t count, TextDrawContext* context, std::int32_t offset,
                       std::int32_t* characters, std::int32_t* cut) {
  const winapi::HDC dc = ContextDc(context);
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
  // Fills widths with running extents from the start of the run, not single advances, so
  // widths[fitting - 1] is the extent of all that fits.
  winapi::GetTextExtentExPoint(dc, bytes, count, offset, &fitting, widths, nullptr);
  if (fitting >= count) {
    *characters = count;
    *cut = 0;
    return;
  }
  winapi::SIZE next{0, 0};
  winapi::GetTextExtentPoint32(dc, bytes + fitting, 1, &next);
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
  const winapi::HDC dc = ContextDc(context);
  if (!dc || count <= 0) return;
  // The run's box from its top (the baseline less the ascent), widened to the right by the
  // ascent and down by the descent so that an italic overhang is not cut off.
  const std::int32_t top = context->baselineV - ascent;
  winapi::RECT box{context->penH, top, context->penH, top};
  // DT_CALCRECT only sizes the box; the second call draws, clipped to the widened box.
  winapi::DrawText(dc, bytes, count, &box, winapi::DT_NOPREFIX | winapi::DT_CALCRECT | winapi::DT_SINGLELINE);
  box.right += ascent;
  box.bottom += descent;
  const int mode = winapi::SetBkMode(dc, winapi::TRANSPARENT);
  winapi::DrawText(dc, bytes, count, &box, winapi::DT_NOPREFIX | winapi::DT_SINGLELINE);
  winapi::SetBkMode(dc, mode);
}

// Inverting the same rectangle twice brings the pixels back.
void InvertTextRect(TextDrawContext* context, const ShortRect* rect) {
  const winapi::HDC dc = ContextDc(context);
  if (!dc || IsEmpty(rect)) return;
  winapi::PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, winapi::DSTINVERT);
}

// Takes 25 off each channel with a floor of 1: white 0xFFFFFF gives 0xE6E6E6, and a channel of 10
// gives 1.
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
  const winapi::HDC dc = ContextDc(context);
  if (!dc || IsEmpty(rect)) return;
  const winapi::HBRUSH brush = winapi::CreateSolidBrush(ColorRefOf(SystemWindowColor()));
  if (!brush) return;
  const winapi::RECT area{rect->left, rect->top, rect->right, rect->bottom};
  winapi::FillRect(dc, &area, brush);
  winapi::DeleteObject(brush);
}

void ShadeTextRect(TextDrawContext* context, const ShortRect* rect) {
  const winapi::HDC dc = ContextDc(context);
  if (!dc || IsEmpty(rect)) return;
  PackedColor shade = 0;
  DarkenedWindowColor(&shade);
  const winapi::HBRUSH brush = winapi::CreateSolidBrush(ColorRefOf(shade));
  if (!brush) return;
  const winapi::RECT area{rect->left, rect->top, rect->right, rect->bottom};
  winapi::FillRect(dc, &area, brush);
  winapi::DeleteObject(brush);
}

void BeginOutlineDrawing(TextDrawContext* context) {
  const winapi::HDC dc = ContextDc(context);
  if (!dc) return;
  const winapi::COLORREF color = ColorRefOf(TextStyleColor(&context->style));
  const winapi::HPEN pen = winapi::CreatePen(winapi::PS_SOLID, 1, color);
  // Saved before the pen and brush go in, so the restore brings back the old ones; the old colour
  // is read before the next line replaces it.
  gOutlines.push_back({dc, pen, winapi::SaveDC(dc), gOutlineColor});
  gOutlineColor = color;
  if (pen) winapi::SelectObject(dc, pen);
  winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_BRUSH).As<winapi::GdiObjectKind::kBrush>());
}

void EndOutlineDrawing(TextDrawContext* context) {
  if (gOutlines.empty() || !ContextDc(context)) return;
  const OutlineState outline = gOutlines.back();
  gOutlines.pop_back();
  // The restore deselects the pen first, as GDI does not delete a pen that a DC still has
  // selected.
  winapi::RestoreDC(outline.dc, outline.savedLevel);
  if (outline.pen) winapi::DeleteObject(outline.pen);
  gOutlineColor = outline.previousColor;
}

void FillRectWithOutlineColor(TextDrawContext* context, const ShortRect* rect) {
  const winapi::HDC dc = ContextDc(context);
  if (!dc || IsEmpty(rect)) return;
  const winapi::HBRUSH brush = winapi::CreateSolidBrush(gOutlineColor);
  if (!brush) return;
  const winapi::HBRUSH previous = winapi::SelectObject(dc, brush);
  // Rectangle draws its border with the DC's pen; the one BeginOutlineDrawing selects has the
  // brush's colour, so border and inside match.
  winapi::Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
  winapi::SelectObject(dc, previous);
  winapi::DeleteObject(brush);
}
