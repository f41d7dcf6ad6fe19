/*
 * Measures 8-bit runs and draws them into a DC's bitmap or its metafile recorder. The public
 * functions find the DC and refuse bad arguments before they turn to the selected font. Measuring
 * uses FaceOf; painting uses DrawingFaceOf, which may be a larger face, while the run's width
 * still comes from the measuring face. TextOut and DrawText hand logical coordinates to the
 * recorder when the DC has one; otherwise they map the position to device pixels and call
 * PaintRun.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/winapi/font_faces_qt.h"
#include "platform/winapi/gdi_internal.h"
#include "platform/winapi/metafile_recorder.h"
#include "platform/winapi/text_out.h"

namespace winapi {

using namespace gdi_internal;

namespace {

// Character codes index the advances table, so they must be unsigned: a signed char from 0x80 up
// would give a negative index.
const unsigned char* Bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

DcObject* FindDc(HDC dc) { return DeviceContexts().Find(dc); }

// A DC whose font handle finds no font object still gets a face, the default one, so callers use
// the result without a null check.
const FontFace* FaceOf(const DcObject& dc) {
  const FontObject* font = Fonts().Find(dc.state.font);
  return font != nullptr ? FaceForFont(dc.state.font, font->font) : DefaultFace();
}

// The face glyphs are drawn in: the DC's own, or on a dense screen's buffer the same font at the
// buffer's resolution, so that text there is as sharp as the screen allows.
const FontFace* DrawingFaceOf(const DcObject& dc) {
  const int scale = dc.state.mapping.deviceScale;
  if (scale <= 1) return FaceOf(dc);
  const FontObject* font = Fonts().Find(dc.state.font);
  LOGFONT scaled{};
  if (font != nullptr) {
    scaled = font->font;
  } else {
    scaled.lfHeight = -12;  // the default face's
    scaled.lfWeight = 400;
  }
  // Multiplying keeps the sign of the height, which tells a character height (negative) from a
  // cell height: -12 at scale 2 becomes -24.
  scaled.lfHeight *= scale;
  scaled.lfWidth *= scale;
  return FaceForLogFont(scaled);
}

// Paints the run at a device cell whose top-left corner is (x, y), cut to `limit` as well when
// given: the background (in OPAQUE mode), the glyphs and the underline.
void PaintRun(DcObject& dc, const FontFace* face, const unsigned char* text, int count, int x, int y,
              const RECT* limit) {
  // On a dense screen's buffer the glyphs are spaced by the measuring face's advances.
  const int scale = std::max(1, dc.state.mapping.deviceScale);
  const FontFace* spacing = scale > 1 ? FaceOf(dc) : nullptr;
  BitmapObject* bitmap = TargetBitmap(dc);
  if (bitmap == nullptr || bitmap->bitsPerPixel != 32 || count <= 0) return;
  // The bounds are in bitmap pixels with right and bottom excluded. The limit can only shrink
  // them, so a rectangle reaching outside the bitmap does no harm, and an empty overlap ends the
  // work early.
  RECT bounds{0, 0, bitmap->width, bitmap->height};
  if (limit != nullptr) {
    bounds.left = std::max(bounds.left, limit->left);
    bounds.top = std::max(bounds.top, limit->top);
    bounds.right = std::min(bounds.right, limit->right);
    bounds.bottom = std::min(bounds.bottom, limit->bottom);
  }
  if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) return;
  // Sums in 64 bits: the cell may start near the end of the range and reach past it.
  const std::int64_t width =
      spacing != nullptr ? std::int64_t{FaceRunWidth(spacing, text, count)} * scale : FaceRunWidth(face, text, count);
  // Fills rows [top, bottom) across the run's width, cut to the bounds. The cut is made in 64 bits
  // and only then narrowed to int, so the casts cannot overflow. With x = -5, a width of 20 and a
  // left bound of 0, columns 0 to 14 are painted.
  const auto fill = [&](std::int64_t top, std::int64_t bottom, COLORREF color) {
    if (top >= bounds.bottom || bottom <= bounds.top || x >= bounds.right || x + width <= bounds.left) return;
    Ink ink;
    ink.solid = PixelFromColor(color);
    const int x0 = static_cast<int>(std::max<std::int64_t>(x, bounds.left));
    const int x1 = static_cast<int>(std::min<std::int64_t>(x + width, bounds.right));
    const int first = static_cast<int>(std::max<std::int64_t>(top, bounds.top));
    const int end = static_cast<int>(std::min<std::int64_t>(bottom, bounds.bottom));
    for (int row = first; row < end; ++row) PaintSpan(dc, *bitmap, ink, row, x0, x1);
  };
  const std::int64_t baseline = std::int64_t{y} + face->ascent;
  // The background goes first, since it covers the whole cell and would otherwise hide the glyphs.
  if (dc.state.backgroundMode == OPAQUE) fill(y, baseline + face->descent, dc.state.backgroundColor);
  const GlyphTarget target{bitmap->firstRow, bitmap->rowStep, bounds, dc.state.hasClip ? &dc.state.clip : nullptr};
  BlendFaceRun(face, text, count, x, baseline, dc.state.textColor, target, spacing, scale);
  if (face->underline) {
    // Adding 0.5 rounds to the nearest pixel, and the minimum of 1 keeps a thin line visible: 1.6
    // gives 2, while 0.3 rounds to 0 and is raised to 1. The same minimum on the position keeps
    // the line below the baseline.
    const int thickness = std::max(1, static_cast<int>(face->raw.lineThickness() + 0.5));
    const int position = std::max(1, static_cast<int>(face->raw.underlinePosition() + 0.5));
    fill(baseline + position, baseline + position + thickness, dc.state.textColor);
  }
}

}  // namespace

BOOL GetTextMetrics(HDC handle, TEXTMETRIC* metrics) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || metrics == nullptr) return FALSE;
  const FontFace* face = FaceOf(*dc);
  const FontObject* font = Fonts().Find(dc->state.font);
  *metrics = TEXTMETRIC{};
  // Fields not set from here on, such as tmOverhang and tmExternalLeading, stay zero.
  metrics->tmAscent = face->ascent;
  metrics->tmDescent = face->descent;
  metrics->tmHeight = face->ascent + face->descent;
  metrics->tmInternalLeading = face->internalLeading;
  metrics->tmAveCharWidth = face->averageWidth;
  metrics->tmMaxCharWidth = face->maxAdvance;
  // A weight of 0 in a LOGFONT means "don't care", so it is reported as the normal weight, 400, as
  // is a missing font.
  metrics->tmWeight = font != nullptr && font->font.lfWeight != 0 ? font->font.lfWeight : 400;
  metrics->tmItalic = font != nullptr ? font->font.lfItalic : 0;
  metrics->tmUnderlined = face->underline ? 1 : 0;
  metrics->tmCharSet = font != nullptr ? font->font.lfCharSet : 0;
  metrics->tmPitchAndFamily = font != nullptr ? font->font.lfPitchAndFamily : 0;
  return TRUE;
}

// An empty run may come with a null text; its height is still the face's full cell height.
BOOL GetTextExtentPoint32(HDC handle, const char* text, int count, SIZE* size) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || size == nullptr || count < 0 || (text == nullptr && count > 0)) return FALSE;
  const FontFace* face = FaceOf(*dc);
  size->cx = FaceRunWidth(face, Bytes(text), count);
  size->cy = face->ascent + face->descent;
  return TRUE;
}

// The limit affects only fit: the loop runs over the whole text, so dx needs room for count
// entries and size is that of the full run. Three advances of 5 with a limit of 12 give dx 5, 10,
// 15, a fit of 2 and a width of 15.
BOOL GetTextExtentExPoint(HDC handle, const char* text, int count, int maxExtent, int* fit, int* dx, SIZE* size) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || count < 0 || (text == nullptr && count > 0)) return FALSE;
  const FontFace* face = FaceOf(*dc);
  const unsigned char* bytes = Bytes(text);
  int extent = 0;
  int fitting = 0;
  bool fits = true;
  for (int i = 0; i < count; ++i) {
    // Extents stop at the end of the coordinate range.
    extent = static_cast<int>(std::min<std::int64_t>(std::int64_t{extent} + face->advances[bytes[i]], INT32_MAX));
    if (dx != nullptr) dx[i] = extent;
    // Once one prefix is too wide the flag stays false, so fit counts an unbroken run from the
    // start.
    if (fits && extent <= maxExtent) {
      fitting = i + 1;
    } else {
      fits = false;
    }
  }
  if (fit != nullptr) *fit = fitting;
  if (size != nullptr) *size = SIZE{extent, face->ascent + face->descent};
  return TRUE;
}

BOOL TextOut(HDC handle, int x, int y, const char* text, int count) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || count < 0 || (text == nullptr && count > 0)) return FALSE;
  // The recorder takes logical coordinates, so this comes before the mapping to device pixels.
  if (MetafileRecorder* recorder = RecorderOf(*dc)) return RecordText(*recorder, handle, *dc, x, y, text, count, nullptr);
  const POINT at = ToDevice(dc->state, POINT{x, y});
  PaintRun(*dc, DrawingFaceOf(*dc), Bytes(text), count, at.x, at.y, nullptr);
  return TRUE;
}

int DrawText(HDC handle, const char* text, int count, RECT* rect, unsigned format) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || rect == nullptr || (text == nullptr && count != 0)) return 0;
  // A negative count asks for the length up to the terminating zero; the check above has already
  // refused a null text with it.
  if (count < 0) count = static_cast<int>(std::strlen(text));
  const FontFace* face = FaceOf(*dc);
  const int height = face->ascent + face->descent;
  // Measuring comes before the recorder is looked at, so a DT_CALCRECT call adds no text record.
  // Only right and bottom change; the top-left corner stays the caller's.
  if ((format & DT_CALCRECT) != 0) {
    // The box stops at the end of the coordinate range.
    rect->right = static_cast<int>(std::min<std::int64_t>(std::int64_t{rect->left} + FaceRunWidth(face, Bytes(text), count), INT32_MAX));
    rect->bottom = static_cast<int>(std::min<std::int64_t>(std::int64_t{rect->top} + height, INT32_MAX));
    return height;
  }
  if (MetafileRecorder* recorder = RecorderOf(*dc)) {
    if (!RecordText(*recorder, handle, *dc, rect->left, rect->top, text, count, (format & DT_NOCLIP) != 0 ? nullptr : rect)) {
      return 0;
    }
    return height;
  }
  const POINT topLeft = ToDevice(dc->state, POINT{rect->left, rect->top});
  const POINT bottomRight = ToDevice(dc->state, POINT{rect->right, rect->bottom});
  // The limit is mapped by its two corners, because PaintRun compares it with bitmap pixels.
  const RECT box{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  PaintRun(*dc, DrawingFaceOf(*dc), Bytes(text), count, topLeft.x, topLeft.y, (format & DT_NOCLIP) != 0 ? nullptr : &box);
  return height;
}

int GetTextFace(HDC handle, int size, char* faceName) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || faceName == nullptr || size <= 0) return 0;
  const FontObject* font = Fonts().Find(dc->state.font);
  const char* name = font != nullptr ? font->font.lfFaceName : "";
  // One byte is kept for the terminator, so a five-letter name in a buffer of 4 is cut to three
  // letters and 3 is returned. strnlen stops at LF_FACESIZE if the name fills its array.
  const int length = std::min(static_cast<int>(strnlen(name, LF_FACESIZE)), size - 1);
  std::memcpy(faceName, name, static_cast<std::size_t>(length));
  faceName[length] = '\0';
  return length;
}

}  // namespace winapi
