// Anti-aliased drawing over QPainter (lines, polylines, ellipses, arcs, solid fills) when
// the screen is drawn, in the back buffer or in the trace layer; text, printing and pictures always go
// through the device contexts. A GdiplusSurface lets both draw alternately into one DC: the DC's
// pixels are painted on in place.
#pragma once

#include <cstdint>

#include "platform/ports/smoothing_probe.h"
#include "platform/winapi/gdi.h"

struct GdiplusSurface;

extern std::int32_t GdiplusAvailable;

// The anti-aliasing preference: 0 off, 1 only when fast enough, 2 on.
std::int32_t SmoothingPreference();

// Starts smoothing when the system allows it and a painter works; StopGdiplus ends it.
void StartGdiplus(const SystemVersion& version);
void StopGdiplus();

// The smoothing level, clamped to 0..1; answers the previous one.
float SetSmoothingLevel(float level);
// 4 (anti-aliased) once the level reaches the threshold, 3 (plain) below it.
std::int32_t GdiplusSmoothingMode(float threshold);
inline constexpr std::int32_t kSmoothingAntiAlias = 4;
inline constexpr std::int32_t kSmoothingNone = 3;

// Null when smoothing is not available or the DC has no pixels to paint on.
GdiplusSurface* GdiplusSurfaceNew(winapi::HDC dc);
void GdiplusSurfaceFree(GdiplusSurface* surface);
// The last nonzero status of a drawing call on the surface (0: none failed).
std::int32_t GdiplusSurfaceStatus(const GdiplusSurface* surface);

struct GdiplusPointF {
  float x;
  float y;
};

// Colours are PackedColors; angles are in radians.
void GdiplusDrawLine(GdiplusSurface* s, float x1, float y1, float x2, float y2, float width, std::uint32_t color, bool dashed);
void GdiplusDrawLines(GdiplusSurface* s, const GdiplusPointF* points, std::int32_t count, float width, std::uint32_t color,
                      bool dashed);
void GdiplusDrawEllipse(GdiplusSurface* s, float x, float y, float width, float height, float penWidth, std::uint32_t color,
                        bool dashed);
void GdiplusDrawArc(GdiplusSurface* s, float x, float y, float width, float height, float start, float sweep, float penWidth,
                    std::uint32_t color, bool dashed);
void GdiplusFillEllipse(GdiplusSurface* s, float x, float y, float width, float height, std::uint32_t color);
void GdiplusFillRectangle(GdiplusSurface* s, float x, float y, float width, float height, std::uint32_t color);
void GdiplusFillPolygon(GdiplusSurface* s, const GdiplusPointF* points, std::int32_t count, std::uint32_t color);
