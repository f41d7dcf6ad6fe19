// Device contexts: selection, saved states, modes, mapping, clipping and the window surfaces.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/winapi/gdi.h"
#include "platform/winapi/gdi_internal.h"
#include "platform/winapi/metafile_recorder.h"

namespace winapi {

using namespace gdi_internal;

namespace gdi_internal {

BitmapObject* TargetBitmap(DcObject& dc) { return Bitmaps().Find(dc.bitmap); }

namespace {

// Coordinates that leave the 32-bit range after mapping stop at its ends.
std::int32_t Saturate(std::int64_t v) { return SaturateCoordinate(v); }

// Scales through a double and rounds halves away from zero, so 5 * 1 / 2 gives 3 and -5 * 1 / 2
// gives -3. A zero denominator leaves the value as it is instead of dividing by it.
std::int64_t Scale(std::int64_t value, std::int32_t numerator, std::int32_t denominator) {
  if (denominator == 0) return value;
  const double scaled = static_cast<double>(value) * numerator / denominator;
  // Casting a double outside the 64-bit range is undefined, so the value is clamped first. The
  // limit of 9.0e18 lies under 2^63 by enough that MapCoordinate can still add a 32-bit origin
  // without overflow.
  return static_cast<std::int64_t>(std::clamp(std::round(scaled), -9.0e18, 9.0e18));
}

// One coordinate from one space to the other: less the source origin, scaled by the extents
// (one to one in text mode), plus the target origin.
std::int32_t MapCoordinate(bool textMode, std::int32_t value, std::int32_t fromOrigin, std::int32_t fromExtent,
                           std::int32_t toOrigin, std::int32_t toExtent) {
  // Widened before the subtraction, because the difference of two 32-bit coordinates can need 33
  // bits.
  const std::int64_t offset = static_cast<std::int64_t>(value) - fromOrigin;
  return Saturate((textMode ? offset : Scale(offset, toExtent, fromExtent)) + toOrigin);
}

}  // namespace

// Maps window space to viewport space and then multiplies by the surface scale, so the viewport
// origin is scaled too. With window origin 10, window extent 100, viewport origin 5, viewport
// extent 200 and scale 2, x = 60 becomes offset 50, scaled 100, then 105, and finally device pixel
// 210.
POINT ToDeviceMapped(const DcState& state, POINT p) {
  const MappingState& m = state.mapping;
  const bool text = m.mode == MM_TEXT;
  const std::int64_t s = m.deviceScale;
  return POINT{Saturate(s * MapCoordinate(text, p.x, m.windowOrigin.x, m.windowExtent.cx, m.viewportOrigin.x, m.viewportExtent.cx)),
               Saturate(s * MapCoordinate(text, p.y, m.windowOrigin.y, m.windowExtent.cy, m.viewportOrigin.y, m.viewportExtent.cy))};
}

// Undoes ToDeviceMapped in reverse order: the surface scale comes off first, then the viewport and
// window arguments swap places. With the same numbers as there, device pixels 210 and 211 both
// become 105 and then logical 60.
POINT ToLogical(const DcState& state, POINT p) {
  const MappingState& m = state.mapping;
  const bool text = m.mode == MM_TEXT;
  // A device pixel belongs to the logical pixel whose block holds it.
  const auto unscaled = [&m](std::int32_t v) {
    const std::int32_t s = std::max(1, m.deviceScale);
    // Division rounds toward minus infinity, since plain integer division would put -1 and 1 in
    // the same block as 0. At scale 2, -1 and -2 give -1, and -3 gives -2. The negation is done in
    // 64 bits because INT32_MIN has no positive 32-bit counterpart.
    return static_cast<std::int32_t>(v >= 0 ? v / s : -((-static_cast<std::int64_t>(v) + s - 1) / s));
  };
  return POINT{MapCoordinate(text, unscaled(p.x), m.viewportOrigin.x, m.viewportExtent.cx, m.windowOrigin.x, m.windowExtent.cx),
               MapCoordinate(text, unscaled(p.y), m.viewportOrigin.y, m.viewportExtent.cy, m.windowOrigin.y, m.windowExtent.cy)};
}

// Turns a logical length into device pixels; origins play no part, and the horizontal extents
// alone set the ratio. The absolute value keeps a mirrored axis from making a width negative:
// width 3 with window extent -100, viewport extent 200 and scale 2 gives 12. A narrow width can
// round down to 0 when the mapping shrinks it.
int WidthToDevice(const DcState& state, int width) {
  const MappingState& m = state.mapping;
  const std::int64_t s = m.deviceScale;
  if (m.mode == MM_TEXT || m.windowExtent.cx == 0) return Saturate(s * width);
  return Saturate(s * std::llabs(Scale(width, m.viewportExtent.cx, m.windowExtent.cx)));
}

// Grows an area given in unscaled pixels to the surface's own pixels by multiplying every span
// edge. At scale 2, columns 3 to 5 of row 1 become columns 6 to 10 of rows 2 and 3. Mapping mode
// and origins are not applied.
SpanSet ScaledArea(const DcState& state, const SpanSet& area) {
  const std::int64_t scale = state.mapping.deviceScale;
  if (scale <= 1) return area;
  SpanSet scaled;
  for (const Span& span : area.Spans()) {
    scaled.AddRect(RECT{Saturate(scale * span.x0), Saturate(scale * span.top), Saturate(scale * span.x1),
                        Saturate(scale * span.bottom)});
  }
  scaled.Normalize();
  return scaled;
}

// The scale belongs to the bitmap, and the DC's mapping holds a copy of it. Call this whenever
// dc->bitmap changes or the whole state is replaced, or coordinates will be mapped for the wrong
// surface.
void FollowBitmapScale(DcObject* dc) {
  const BitmapObject* bitmap = Bitmaps().Find(dc->bitmap);
  dc->state.mapping.deviceScale = bitmap != nullptr ? std::max(1, bitmap->scale) : 1;
}

}  // namespace gdi_internal

namespace {

DcObject* FindDc(HDC dc) { return DeviceContexts().Find(dc); }

void SetDefaultObjects(DcState* state) {
  state->pen = GetStockObject(BLACK_PEN).As<GdiObjectKind::kPen>();
  state->brush = GetStockObject(WHITE_BRUSH).As<GdiObjectKind::kBrush>();
}

// The point fields of a DC's state, set (or moved by an offset) and read.
template <class Field>
BOOL SetStatePoint(HDC handle, Field field, int x, int y, POINT* previous, bool offset) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr) return FALSE;
  // The accessor returns a reference into the DC's own state, so one routine serves the mapping
  // origins, the brush origin and the current position alike.
  POINT& value = field(dc->state);
  // Stored before any change, so the caller gets the old point even when an offset is then
  // refused.
  if (previous) *previous = value;
  if (!offset) {
    value = POINT{x, y};
    return TRUE;
  }
  // An offset that would carry the point out of the coordinate range leaves it where it is.
  const std::int64_t moved[] = {std::int64_t{value.x} + x, std::int64_t{value.y} + y};
  // Both axes are checked before either is stored, so a refused move cannot leave one of them
  // changed.
  for (const std::int64_t v : moved) {
    if (v < INT32_MIN || v > INT32_MAX) return FALSE;
  }
  value = POINT{static_cast<std::int32_t>(moved[0]), static_cast<std::int32_t>(moved[1])};
  return TRUE;
}

template <class Field>
BOOL GetStatePoint(HDC handle, Field field, POINT* out) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || out == nullptr) return FALSE;
  *out = field(dc->state);
  return TRUE;
}

}  // namespace

// A memory DC starts with a one-pixel monochrome bitmap of its own, so it has a target before the
// caller selects one. That bitmap is remembered as defaultBitmap so that DeleteDC can free it even
// when another is selected at that time. The DC passed in is not consulted.
HDC CreateCompatibleDC(HDC) {
  HBITMAP defaultBitmap = CreateBitmap(1, 1, 1, 1, nullptr);
  if (!defaultBitmap) return nullptr;
  DcObject dc;
  dc.kind = DcKind::kMemory;
  dc.bitmap = defaultBitmap;
  dc.defaultBitmap = defaultBitmap;
  SetDefaultObjects(&dc.state);
  HDC handle = DeviceContexts().Add(std::move(dc));
  // The bitmap's back link can be set only now, because the handle does not exist until the DC is
  // in the table.
  Bitmaps().Find(defaultBitmap)->selectedInto = handle;
  return handle;
}

// Frees memory DCs. A window's DC is refused, since it goes with its window in
// DestroyWindowSurface. A caller's bitmap that is still selected is released but not deleted; the
// DC's own default bitmap is deleted.
BOOL DeleteDC(HDC handle) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || dc->kind == DcKind::kWindow) return FALSE;
  if (BitmapObject* b = Bitmaps().Find(dc->bitmap)) b->selectedInto = nullptr;
  // Copied out before the removal, after which dc must not be used.
  const HBITMAP own = dc->defaultBitmap;
  DeviceContexts().Remove(handle);
  if (BitmapObject* b = Bitmaps().Find(own)) {
    b->selectedInto = nullptr;
    DeleteObject(own);
  }
  return TRUE;
}

// Returns the pen that was selected, so that the caller can put it back later. An unknown DC or
// pen gives null and leaves the selection unchanged; the brush and font versions work the same
// way.
HPEN SelectObject(HDC handle, HPEN pen) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || Pens().Find(pen) == nullptr) return nullptr;
  return std::exchange(dc->state.pen, pen);
}

HBRUSH SelectObject(HDC handle, HBRUSH brush) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || Brushes().Find(brush) == nullptr) return nullptr;
  return std::exchange(dc->state.brush, brush);
}

HFONT SelectObject(HDC handle, HFONT font) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || Fonts().Find(font) == nullptr) return nullptr;
  return std::exchange(dc->state.font, font);
}

// Memory DCs alone accept a bitmap, because a window DC's bitmap is its window's surface. The back
// link selectedInto and dc->bitmap change together, and the DC then takes on the new bitmap's
// scale.
HBITMAP SelectObject(HDC handle, HBITMAP bitmap) {
  DcObject* dc = FindDc(handle);
  BitmapObject* incoming = Bitmaps().Find(bitmap);
  if (dc == nullptr || dc->kind != DcKind::kMemory || incoming == nullptr) return nullptr;
  // A bitmap is selected into one DC at a time.
  if (incoming->selectedInto && !(incoming->selectedInto == handle)) return nullptr;
  // The outgoing link is cleared before the incoming one is set. When the bitmap is already the
  // selected one, both are the same object, and the opposite order would leave it marked as free.
  if (BitmapObject* outgoing = Bitmaps().Find(dc->bitmap)) outgoing->selectedInto = nullptr;
  incoming->selectedInto = handle;
  const HBITMAP previous = std::exchange(dc->bitmap, bitmap);
  FollowBitmapScale(dc);
  return previous;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  switch (object.kind) {
    case GdiObjectKind::kPen: return SelectObject(dc, object.As<GdiObjectKind::kPen>());
    case GdiObjectKind::kBrush: return SelectObject(dc, object.As<GdiObjectKind::kBrush>());
    case GdiObjectKind::kFont: return SelectObject(dc, object.As<GdiObjectKind::kFont>());
    case GdiObjectKind::kBitmap: return SelectObject(dc, object.As<GdiObjectKind::kBitmap>());
    // A region becomes the clip and is not held as a selected object, so there is no earlier
    // region to hand back; success returns the region just given.
    case GdiObjectKind::kRegion: return SelectClipRgn(dc, object.As<GdiObjectKind::kRegion>()) ? object : HGDIOBJ();
    default: return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC handle, GdiObjectKind kind) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr) return nullptr;
  switch (kind) {
    case GdiObjectKind::kPen: return dc->state.pen;
    case GdiObjectKind::kBrush: return dc->state.brush;
    case GdiObjectKind::kFont: return dc->state.font;
    case GdiObjectKind::kBitmap: return dc->bitmap;
    default: return nullptr;
  }
}

// Pushes a copy of the drawing state and returns the new depth, which RestoreDC accepts as a
// level. The selected bitmap lies outside that state, so neither call changes it.
int SaveDC(HDC handle) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr) return 0;
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int level) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || dc->saved.empty()) return FALSE;
  const int count = static_cast<int>(dc->saved.size());
  // A positive level counts from the bottom of the stack, a negative one from the top. With three
  // saved states, -1 means level 3 and -2 means level 2; restoring level 2 leaves only the first
  // one saved. Zero falls outside the range and fails.
  const int target = level < 0 ? count + level + 1 : level;
  if (target < 1 || target > count) return FALSE;
  // The saved state and those above it are dropped next, so it is moved rather than copied.
  dc->state = std::move(dc->saved[static_cast<std::size_t>(target - 1)]);
  dc->saved.resize(static_cast<std::size_t>(target - 1));
  // The restored mapping carries the scale of the time it was saved. Another bitmap may have been
  // selected or the window resized since, so the scale is taken again from the current bitmap.
  FollowBitmapScale(dc);
  // Objects deleted while a saved state held them fall back to the defaults.
  if (!Pens().Find(dc->state.pen)) dc->state.pen = GetStockObject(BLACK_PEN).As<GdiObjectKind::kPen>();
  if (!Brushes().Find(dc->state.brush)) dc->state.brush = GetStockObject(WHITE_BRUSH).As<GdiObjectKind::kBrush>();
  // A lost font becomes null, as there is no stock font put in its place here.
  if (!Fonts().Find(dc->state.font)) dc->state.font = nullptr;
  return TRUE;
}

namespace {

// Stores a plain state field and returns its old value. Each caller picks the failure result so
// that it cannot be taken for a real one: 0 for modes, and CLR_INVALID for colours, where 0 is
// black.
template <class Value>
Value Exchange(HDC handle, Value DcState::*field, Value value, Value failed) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr) return failed;
  return std::exchange(dc->state.*field, value);
}

template <class Value>
Value Read(HDC handle, Value DcState::*field, Value failed) {
  DcObject* dc = FindDc(handle);
  return dc == nullptr ? failed : dc->state.*field;
}

}  // namespace

int SetROP2(HDC dc, int rop2) {
  // Valid codes run from 1 to 16, which leaves 0 free to report failure.
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  return Exchange(dc, &DcState::rop2, rop2, 0);
}
int GetROP2(HDC dc) { return Read(dc, &DcState::rop2, 0); }
// The top byte is dropped, so 0x02FF8040 is stored as 0xFF8040. A stored colour therefore cannot
// equal CLR_INVALID.
COLORREF SetBkColor(HDC dc, COLORREF c) { return Exchange(dc, &DcState::backgroundColor, c & 0xFFFFFF, CLR_INVALID); }
int SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return Exchange(dc, &DcState::backgroundMode, mode, 0);
}
COLORREF SetTextColor(HDC dc, COLORREF c) { return Exchange(dc, &DcState::textColor, c & 0xFFFFFF, CLR_INVALID); }
COLORREF GetTextColor(HDC dc) { return Read(dc, &DcState::textColor, CLR_INVALID); }
int SetPolyFillMode(HDC dc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return Exchange(dc, &DcState::polyFillMode, mode, 0);
}
int GetPolyFillMode(HDC dc) { return Read(dc, &DcState::polyFillMode, 0); }

BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous) {
  return SetStatePoint(dc, [](DcState& s) -> POINT& { return s.brushOrigin; }, x, y, previous, false);
}

// Sizes are in the bitmap's own pixels, so a scaled surface reports more than GetClientRect does.
// Without a bitmap the sizes are 0 and the depth is 32. The resolution is 96 per inch whatever the
// surface scale, unless the DC belongs to a printer.
int GetDeviceCaps(HDC handle, int index) {
  DcObject* dc = FindDc(handle);
  const BitmapObject* bitmap = dc ? TargetBitmap(*dc) : nullptr;
  switch (index) {
    case BITSPIXEL: return bitmap ? bitmap->bitsPerPixel : 32;
    case PLANES: return 1;
    case HORZRES: return bitmap ? bitmap->width : 0;
    case VERTRES: return bitmap ? bitmap->height : 0;
    case LOGPIXELSX:
    case LOGPIXELSY: return dc != nullptr && dc->printer ? PrinterResolution(*dc->printer) : 96;
    default: return 0;
  }
}

BOOL GdiFlush() { return TRUE; }

// A comment has meaning only in a metafile, so on any other valid DC it is dropped and the call
// still succeeds.
BOOL GdiComment(HDC handle, unsigned size, const std::uint8_t* data) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr) return FALSE;
  MetafileRecorder* recorder = RecorderOf(*dc);
  return recorder != nullptr ? RecordComment(*recorder, *dc, data, size) : TRUE;
}

int SetMapMode(HDC handle, int mode) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  const int previous = dc->state.mapping.mode;
  dc->state.mapping.mode = mode;
  // Extents of one make the scaling in MapCoordinate an identity, so values left by a scalable
  // mode cannot leak into the new one. The origins stay as they are. Switching to a scalable mode
  // keeps the current extents until the caller sets others.
  if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) {
    dc->state.mapping.windowExtent = SIZE{1, 1};
    dc->state.mapping.viewportExtent = SIZE{1, 1};
  }
  return previous;
}

int GetMapMode(HDC dc) {
  DcObject* object = FindDc(dc);
  return object ? object->state.mapping.mode : 0;
}

namespace {

BOOL SetPointField(HDC dc, POINT MappingState::*field, int x, int y, POINT* previous, bool offset) {
  return SetStatePoint(dc, [field](DcState& s) -> POINT& { return s.mapping.*field; }, x, y, previous, offset);
}

BOOL GetPointField(HDC dc, POINT MappingState::*field, POINT* out) {
  return GetStatePoint(dc, [field](DcState& s) -> POINT& { return s.mapping.*field; }, out);
}

BOOL SetExtent(HDC handle, SIZE MappingState::*field, int x, int y, SIZE* previous) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr) return FALSE;
  SIZE& value = dc->state.mapping.*field;
  // Written before the mode check, so the caller learns the current extent even where the new one
  // is ignored.
  if (previous) *previous = value;
  // Extents only count in the two scalable modes; elsewhere the call is accepted and ignored.
  const int mode = dc->state.mapping.mode;
  if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) return TRUE;
  // Extents serve as divisors in one direction or the other, so zero is refused. Negative values
  // are accepted and flip the axis.
  if (x == 0 || y == 0) return FALSE;
  value = SIZE{x, y};
  return TRUE;
}

BOOL GetExtent(HDC handle, SIZE MappingState::*field, SIZE* out) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || out == nullptr) return FALSE;
  *out = dc->state.mapping.*field;
  return TRUE;
}

}  // namespace

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* p) { return SetPointField(dc, &MappingState::windowOrigin, x, y, p, false); }
BOOL GetWindowOrgEx(HDC dc, POINT* p) { return GetPointField(dc, &MappingState::windowOrigin, p); }
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* p) { return SetPointField(dc, &MappingState::viewportOrigin, x, y, p, false); }
BOOL GetViewportOrgEx(HDC dc, POINT* p) { return GetPointField(dc, &MappingState::viewportOrigin, p); }
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* s) { return SetExtent(dc, &MappingState::windowExtent, x, y, s); }
BOOL GetWindowExtEx(HDC dc, SIZE* s) { return GetExtent(dc, &MappingState::windowExtent, s); }
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* s) { return SetExtent(dc, &MappingState::viewportExtent, x, y, s); }
BOOL GetViewportExtEx(HDC dc, SIZE* s) { return GetExtent(dc, &MappingState::viewportExtent, s); }

// Converts the points in place. A null array is accepted when there is nothing to convert.
BOOL DPtoLP(HDC handle, POINT* points, int count) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || (points == nullptr && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = ToLogical(dc->state, points[i]);
  return TRUE;
}

namespace {

// Without a clip the whole surface is drawable, which counts as one rectangle. Emptiness is tested
// before shape so that an empty clip is reported as NULLREGION.
int ClipComplexity(const DcObject& dc) {
  if (!dc.state.hasClip) return SIMPLEREGION;
  if (dc.state.clip.Empty()) return NULLREGION;
  return dc.state.clip.IsRectangle() ? SIMPLEREGION : COMPLEXREGION;
}

// Negative extents can swap the mapped corners, so the edges are sorted again: corners at x = 40
// and x = 10 give left 10 and right 40.
RECT DeviceRect(const DcState& state, int left, int top, int right, int bottom) {
  const POINT a = ToDevice(state, POINT{left, top});
  const POINT b = ToDevice(state, POINT{right, bottom});
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Remembers whether the clip is one rectangle, and which, whenever the clip changes.
void NoteClipShape(DcState* state) {
  // Reads both hasClip and clip, so it must run after the two have been updated.
  state->clipIsRect = state->hasClip && state->clip.IsRectangle();
  state->clipRect = state->clipIsRect ? state->clip.Bounds() : RECT{0, 0, 0, 0};
}

// The area drawing may reach, in device pixels: the clip if one is set, else the whole target. The
// metafile bounds are halved so that their width, exactly INT_MAX, still fits in an int. With
// neither recorder nor bitmap the result is empty.
SpanSet CurrentClip(DcObject& dc) {
  if (dc.state.hasClip) return dc.state.clip;
  SpanSet whole;
  if (RecorderOf(dc) != nullptr) {
    // A metafile has no edges of its own.
    whole.AddRect(RECT{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2});
  } else if (const BitmapObject* bitmap = TargetBitmap(dc)) {
    whole.AddRect(RECT{0, 0, bitmap->width, bitmap->height});
  }
  whole.Normalize();
  return whole;
}

int CombineClipRect(HDC handle, int left, int top, int right, int bottom, int mode) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr) return RGN_ERROR;
  SpanSet rect;
  rect.AddRect(DeviceRect(dc->state, left, top, right, bottom));
  rect.Normalize();
  // Combined before hasClip is set: on a DC without a clip, CurrentClip must still return the
  // whole target, and with the flag already set it would return the stored clip instead.
  dc->state.clip = SpanSet::Combine(CurrentClip(*dc), rect, mode);
  dc->state.hasClip = true;
  NoteClipShape(&dc->state);
  return ClipComplexity(*dc);
}

}  // namespace

// A region's coordinates are unscaled device pixels: they grow with the surface scale but ignore
// mapping mode and origins, unlike the logical rectangle of IntersectClipRect. A null region
// removes the clip, while an unknown one fails and leaves it in place.
int SelectClipRgn(HDC handle, HRGN region) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr) return RGN_ERROR;
  if (!region) {
    dc->state.hasClip = false;
    dc->state.clip.Clear();
    NoteClipShape(&dc->state);
    return SIMPLEREGION;
  }
  const RegionObject* r = Regions().Find(region);
  if (r == nullptr) return RGN_ERROR;
  dc->state.clip = ScaledArea(dc->state, r->area);
  dc->state.hasClip = true;
  NoteClipShape(&dc->state);
  return ClipComplexity(*dc);
}

int GetClipBox(HDC handle, RECT* rect) {
  DcObject* dc = FindDc(handle);
  if (dc == nullptr || rect == nullptr) return RGN_ERROR;
  const SpanSet clip = CurrentClip(*dc);
  const RECT box = clip.Bounds();
  // The clip is held in device pixels but reported in logical ones. The corners are sorted
  // afterwards because a flipped axis swaps them.
  const POINT a = ToLogical(dc->state, POINT{box.left, box.top});
  const POINT b = ToLogical(dc->state, POINT{box.right, box.bottom});
  *rect = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return clip.Empty() ? NULLREGION : (clip.IsRectangle() ? SIMPLEREGION : COMPLEXREGION);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  return CombineClipRect(dc, left, top, right, bottom, RGN_AND);
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  return SetStatePoint(dc, [](DcState& s) -> POINT& { return s.currentPosition; }, x, y, previous, false);
}

namespace {

// A window's pixels: its client size in logical pixels, each a block of scale by scale.
HBITMAP NewSurfaceBitmap(int width, int height, int scale) {
  scale = std::clamp(scale, 1, kMaxSurfaceScale);
  // A size below one is raised to one, so an empty or minimised window still gets a surface to
  // draw on. The product is formed in 64 bits and checked before narrowing: 800 by 600 at scale 2
  // makes a bitmap of 1600 by 1200.
  const std::int64_t pixelsWide = std::int64_t{std::max(1, width)} * scale;
  const std::int64_t pixelsHigh = std::int64_t{std::max(1, height)} * scale;
  if (pixelsWide > INT_MAX || pixelsHigh > INT_MAX) return nullptr;
  HBITMAP surface = CreateBitmap(static_cast<int>(pixelsWide), static_cast<int>(pixelsHigh), 1, 32, nullptr);
  // The clamped scale is recorded on the bitmap, from where GetDC, GetClientRect and
  // FollowBitmapScale take it.
  if (BitmapObject* bitmap = Bitmaps().Find(surface)) bitmap->scale = scale;
  return surface;
}

}  // namespace

// The window starts without a DC; the first GetDC makes one.
HWND CreateWindowSurface(int width, int height, int scale) {
  HBITMAP surface = NewSurfaceBitmap(width, height, scale);
  if (!surface) return nullptr;
  return Windows().Add(WindowObject{surface, nullptr});
}

BOOL ResizeWindowSurface(HWND handle, int width, int height, int scale) {
  WindowObject* window = Windows().Find(handle);
  if (window == nullptr) return FALSE;
  // The new surface is made before the old one is touched, so a failure leaves the window as it
  // was. The old pixels are not carried over, and the caller must draw the content again.
  HBITMAP surface = NewSurfaceBitmap(width, height, scale);
  if (!surface) return FALSE;
  window = Windows().Find(handle);
  const HBITMAP old = window->surface;
  window->surface = surface;
  // An existing DC keeps its handle and state and is pointed at the new surface, so handles from
  // an earlier GetDC go on working. A window whose DC was not yet asked for has nothing to update.
  if (DcObject* dc = FindDc(window->dc)) {
    dc->bitmap = surface;
    Bitmaps().Find(surface)->selectedInto = window->dc;
    FollowBitmapScale(dc);
  }
  if (BitmapObject* b = Bitmaps().Find(old)) b->selectedInto = nullptr;
  DeleteObject(old);
  return TRUE;
}

BOOL DestroyWindowSurface(HWND handle) {
  WindowObject* window = Windows().Find(handle);
  if (window == nullptr) return FALSE;
  // The surface handle is kept aside, since the window that names it is removed before the bitmap
  // is released and deleted.
  const HBITMAP surface = window->surface;
  DeviceContexts().Remove(window->dc);
  Windows().Remove(handle);
  if (BitmapObject* b = Bitmaps().Find(surface)) b->selectedInto = nullptr;
  DeleteObject(surface);
  return TRUE;
}

// Gives the size in logical pixels by dividing the scale out again: a surface 1600 wide at scale 2
// reports 800.
BOOL GetClientRect(HWND handle, RECT* rect) {
  WindowObject* window = Windows().Find(handle);
  const BitmapObject* surface = window ? Bitmaps().Find(window->surface) : nullptr;
  if (surface == nullptr || rect == nullptr) return FALSE;
  *rect = RECT{0, 0, surface->width / surface->scale, surface->height / surface->scale};
  return TRUE;
}

// Each window has one DC, made on first use and returned again by later calls, so selections,
// modes and clip persist between them. Callers that need a fresh state must reset it or use SaveDC
// and RestoreDC.
HDC GetDC(HWND handle) {
  WindowObject* window = Windows().Find(handle);
  if (window == nullptr) return nullptr;
  if (FindDc(window->dc)) return window->dc;
  DcObject dc;
  dc.kind = DcKind::kWindow;
  dc.bitmap = window->surface;
  dc.window = handle;
  SetDefaultObjects(&dc.state);
  dc.state.mapping.deviceScale = std::max(1, Bitmaps().Find(window->surface)->scale);
  const HBITMAP surface = window->surface;
  HDC made = DeviceContexts().Add(std::move(dc));
  // The links are set after Add, when the handle exists: the window finds its DC through it, and
  // the surface is marked as selected.
  Windows().Find(handle)->dc = made;
  Bitmaps().Find(surface)->selectedInto = made;
  return made;
}

// Nothing is freed or reset here; the result only tells whether the DC is the window's own.
int ReleaseDC(HWND handle, HDC dc) {
  WindowObject* window = Windows().Find(handle);
  return window != nullptr && window->dc == dc ? 1 : 0;
}

// Gives direct access to the surface in its own pixels, with the scale included. The row step
// counts 32-bit pixels. Fetch the pointer again after ResizeWindowSurface or DestroyWindowSurface,
// since both delete the bitmap behind it.
const std::uint32_t* WindowSurfacePixels(HWND handle, int* width, int* height, std::ptrdiff_t* rowStep) {
  WindowObject* window = Windows().Find(handle);
  const BitmapObject* surface = window ? Bitmaps().Find(window->surface) : nullptr;
  if (surface == nullptr) return nullptr;
  if (width) *width = surface->width;
  if (height) *height = surface->height;
  if (rowStep) *rowStep = surface->rowStep;
  return surface->firstRow;
}

BOOL GetDcPixels(HDC handle, DcPixels* pixels) {
  DcObject* dc = FindDc(handle);
  BitmapObject* bitmap = dc ? TargetBitmap(*dc) : nullptr;
  // The pixels are handed out as 32-bit values, so bitmaps of any other depth are refused, among
  // them the one-pixel bitmap a new memory DC starts with.
  if (bitmap == nullptr || pixels == nullptr || bitmap->bitsPerPixel != 32) return FALSE;
  // Where logical (0, 0) falls in device pixels, so a caller writing straight to memory can honour
  // the DC's origins.
  const POINT origin = ToDevice(dc->state, POINT{0, 0});
  *pixels = DcPixels{bitmap->firstRow, bitmap->width, bitmap->height, bitmap->rowStep, origin,
                     dc->state.mapping.deviceScale};
  return TRUE;
}

}  // namespace winapi
