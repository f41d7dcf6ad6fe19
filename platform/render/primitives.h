// Shapes shared by all draw routines: lines cut to the visible area (plain and anti-aliased),
// arrow tips, circles and arcs whatever their radius, filled disks, sectors and segments,
// polygons, and the comments that bracket objects in a picture. Real coordinates become device
// ones by rounding half up within +-30000; radii too large for the device are walked in steps and
// sent in fixed-size batches, so the number of steps never overruns a buffer.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/arc_stepper.h"
#include "platform/render/renderer_state.h"
#include "platform/winapi/gdi.h"

struct DrawingPort;
struct GdiplusSurface;
struct ObjectRecord;

inline constexpr std::int32_t kBigRadius = 1000;
inline constexpr std::int32_t kPointBatch = 1360;

// A solid brush and a pen kept for drawing on the screen, one of each, so that a page of points
// does not make and delete a brush and a pen for every point. Each call checks that the kept
// object is still live and still of the asked colour, style and width, and makes a new one
// otherwise (deleting the kept one it replaces). The objects stay owned by the cache: callers
// select them for one drawing and never delete them. Pictures and pages make their own objects,
// whose creation their records keep. A drawing that needs more than one at a time asks for each
// in a slot of its own (0 up to kKeptSlots - 1), each slot keeping one object.
inline constexpr int kKeptSlots = 3;
winapi::HBRUSH KeptSolidBrush(winapi::COLORREF colour, int slot = 0);
winapi::HPEN KeptPen(int style, int width, winapi::COLORREF colour, int slot = 0);

// Selects a raster operation (0: the DC's own), a brush (null: the DC's own) and a pen into a DC
// for one drawing, in that order, and puts back what was there when it goes. On the screen the
// previous ones are selected again; in pictures and pages, whose records keep the state around
// each object, the state is saved and restored.
class DrawingSelection {
 public:
  DrawingSelection(winapi::HDC dc, winapi::HPEN pen, winapi::HBRUSH brush = {}, int rop2 = 0);
  ~DrawingSelection();
  DrawingSelection(const DrawingSelection&) = delete;
  DrawingSelection& operator=(const DrawingSelection&) = delete;

 private:
  winapi::HDC dc_;
  int savedLevel_ = 0;
  int previousRop2_ = 0;
  winapi::HBRUSH previousBrush_{};
  winapi::HPEN previousPen_{};
};

void DrawClippedLine(DrawingPort* port, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// DrawClippedLine with the pen's look handed over instead of a pen selected, for a one-pixel
// solid pen on the screen's bitmap: false, with nothing drawn, where the pen or the DC needs the
// selected pen and DrawClippedLine.
bool DrawClippedSolidLine(DrawingPort* port, const PenKind& pen, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                          std::int16_t y2);
// The same for any number of lines (ends[i] is x1, y1, x2, y2), drawn in turn: false, with none
// drawn, where DrawClippedSolidLine would refuse them.
bool DrawClippedSolidLines(DrawingPort* port, const PenKind& pen, const std::int16_t (*ends)[4], int count);
void DrawSmoothLine(DrawingPort* port, float x1, float y1, float x2, float y2);
GdiplusSurface* GdiplusSurfaceForPort(DrawingPort* port);
void DrawArrowhead(DrawingPort* port, ShortPoint tip, double angle);
void DrawEllipseOrBigCircle(winapi::HDC dc, const ShortRect* rect, bool filled);
void PolylineAlongArc(winapi::HDC dc, ArcStepper* arc, bool asPolygon);
// 1 when the device can draw the arc itself, with its rounded box and end points.
std::int32_t ArcBoundsAndEnds(const ArcStepper* arc, winapi::RECT* rect, winapi::POINT* start, winapi::POINT* end);
void ArcToGdiplusGeometry(const ArcStepper* arc, float corner[2], float size[2], float* start, float* sweep);
void DrawCircleOrArc(DrawingPort* port, const ArcStepper* arc, std::uint32_t color, std::uint8_t drawFlags,
                     std::int32_t lineStyle, bool blendTraceCopies);
void DrawWholeCircle(DrawingPort* port, double cx, double cy, double radius, std::uint32_t color, std::uint8_t drawFlags,
                     std::int32_t lineStyle, bool blendTraceCopies);
void FillDiskShape(DrawingPort* port, double cx, double cy, double radius);
void FillArcShape(winapi::HDC dc, std::uint32_t outlineColor, const ArcStepper* arc, bool sector, bool targetOutline);
void DrawTargetPolyline(winapi::HDC dc, std::uint32_t color, const winapi::POINT* points, std::int32_t count,
                        bool firstBatch, bool closing);
void FillSectorOrSegment(winapi::HDC dc, std::uint32_t outlineColor, const winapi::RECT* rect, winapi::POINT start,
                         winapi::POINT end, bool sector, bool targetOutline);
void FillPolygonPoints(DrawingPort* port, std::int32_t count, const ShortPoint* vertices, bool targetOutline);

// The picture comments: "GDIC" kind 2 with the drawn area before an object, kind 3 after it.
inline constexpr std::uint32_t kPictureCommentTag = 0x43494447;
inline constexpr std::uint32_t kObjectBeginComment = 2;
inline constexpr std::uint32_t kObjectEndComment = 3;
