// Polygons and rectangles: a polygon's fill by the fill mode, row by row; one with a one-pixel
// solid outline is worked out and painted a row at a time, fill and outline together.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/winapi/gdi.h"
#include "platform/winapi/gdi_internal.h"
#include "platform/winapi/metafile_recorder.h"
#include "platform/winapi/raster_operations.h"
#include "platform/winapi/shape_pixels.h"

namespace winapi {

using namespace gdi_internal;
using namespace shape_pixels;

namespace {

// The edges of a polygon that cross rows (flat ones cross none).
void FillEdges(const std::vector<POINT>& device, std::vector<FillEdge>* edges) {
  edges->clear();
  const std::size_t count = device.size();
  for (std::size_t i = 0; i < count; ++i) {
    const POINT a = device[i];
    const POINT b = device[i + 1 == count ? 0 : i + 1];
    if (a.y == b.y) continue;
    const bool down = a.y < b.y;
    const POINT upper = down ? a : b;
    const POINT lower = down ? b : a;
    edges->push_back(FillEdge{upper.y, lower.y, down ? 1 : -1, static_cast<double>(upper.x),
                              static_cast<double>(lower.x) - upper.x, static_cast<double>(lower.y) - upper.y});
  }
}

// Sorts a handful of items in place (a row is cut into a few pieces only); equal items may come
// in any order.
template <class T, class Less>
void SortFew(T* first, T* last, Less less) {
  // An empty list may come as two null pointers: nothing is formed from them.
  if (last - first < 2) return;
  if (last - first > 16) {
    std::sort(first, last, less);
    return;
  }
  for (T* i = first + 1; i < last; ++i) {
    const T value = *i;
    T* j = i;
    for (; j > first && less(value, *(j - 1)); --j) *j = *(j - 1);
    *j = value;
  }
}

// Calls span(x0, x1), left to right, for the fill of row y of a polygon: pixel centres inside by
// the fill mode, each row cut at the edges crossing it, an edge counting for the rows from its
// upper end to just above its lower end.
template <class Span>
void PolygonRowFill(const std::vector<FillEdge>& edges, int y, int fillMode, std::vector<std::pair<double, int>>& crossings,
                    Span&& span) {
  crossings.clear();
  for (const FillEdge& edge : edges) {
    if (y < edge.upperY || y >= edge.lowerY) continue;
    const double x = edge.upperX + (static_cast<double>(y) - edge.upperY) * edge.dx / edge.dy;
    crossings.push_back({x, edge.direction});
  }
  SortFew(crossings.data(), crossings.data() + crossings.size(),
          [](const std::pair<double, int>& p, const std::pair<double, int>& q) { return p < q; });
  int winding = 0;
  for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
    winding += crossings[k].second;
    const bool in = fillMode == ALTERNATE ? (k % 2 == 0) : winding != 0;
    if (!in) continue;
    const double x0 = std::clamp<double>(std::ceil(crossings[k].first), Visible.left, Visible.right);
    const double x1 = std::clamp<double>(std::ceil(crossings[k + 1].first), Visible.left, Visible.right);
    if (x0 < x1) span(static_cast<int>(x0), static_cast<int>(x1));
  }
}

// A polygon outlined by a one-pixel solid pen, worked out and painted row by row: the fill of a
// row less the outline's pixels in it, then the outline's pixels. The device points lie within
// kExactWalkLimit.
void PolygonByRows(DcObject& dc, BitmapObject& bitmap, const PenInUse& pen, const Ink* brushInk) {
  ShapeScratch& scratch = Scratch();
  const std::vector<POINT>& device = scratch.device;
  const std::size_t count = device.size();
  int top = device[0].y, bottom = device[0].y;
  for (const POINT& p : device) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const int fillTop = std::max<int>(top, Visible.top);
  const int fillBottom = std::min<int>(bottom, Visible.bottom);
  const int firstRow = std::max(top, 0);
  const int lastRow = std::min(bottom, bitmap.height - 1);
  if (firstRow > lastRow) return;
  const std::size_t rows = static_cast<std::size_t>(lastRow - firstRow + 1);
  // The outline's runs of every edge (a row's run of a flat edge, a pixel of a steep one), then
  // grouped by row with a counting sort: runs[rowStart[r] .. rowStart[r + 1]) lie in row r.
  std::vector<RowRun>& walked = scratch.walked;
  std::vector<RowRun>& runs = scratch.runs;
  std::vector<std::uint32_t>& rowStart = scratch.rowStart;
  walked.clear();
  rowStart.assign(rows + 2, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const LineWalk walk(device[i], device[i + 1 == count ? 0 : i + 1]);
    std::int64_t first = 0, end = 0;
    // Only the steps in the bitmap's rows and its columns, with the one on either side that a
    // run clamped to the border stands for: an edge reaching far outside costs the pixels it
    // can touch, not its length.
    walk.Within(-1, firstRow, std::int64_t{bitmap.width} + 1, lastRow + 1, &first, &end);
    walk.Steps(first, end, [&](std::int64_t x, std::int64_t y, bool minorMoved) {
      const std::int32_t column = static_cast<std::int32_t>(std::clamp<std::int64_t>(x, -1, bitmap.width));
      const std::int32_t row = static_cast<std::int32_t>(y);
      if (!walk.xMajor || minorMoved || walked.empty()) {
        walked.push_back({row, column, column + 1});
        ++rowStart[static_cast<std::size_t>(row - firstRow) + 2];
        return;
      }
      RowRun& run = walked.back();  // the flat edge carries on in its row, either way
      run.x0 = std::min(run.x0, column);
      run.x1 = std::max(run.x1, column + 1);
    });
  }
  for (std::size_t r = 2; r < rowStart.size(); ++r) rowStart[r] += rowStart[r - 1];
  runs.resize(walked.size());
  for (const RowRun& run : walked) runs[rowStart[static_cast<std::size_t>(run.y - firstRow) + 1]++] = run;

  std::vector<std::pair<int, int>>& fill = scratch.rowFill;
  if (brushInk != nullptr) FillEdges(device, &scratch.edges);
  const Ink penInk = PenInk(dc, pen.color);
  WithSpanPainters(dc, bitmap, penInk, brushInk ? *brushInk : penInk, [&](auto&& paintPen, auto&& paintBrush) {
    for (int y = firstRow; y <= lastRow; ++y) {
      const std::size_t r = static_cast<std::size_t>(y - firstRow);
      RowRun* const rowFirst = runs.data() + rowStart[r];
      RowRun* rowEnd = runs.data() + rowStart[r + 1];
      // Edges meet and cross: a row's runs are sorted and merged so that no pixel is painted twice.
      SortFew(rowFirst, rowEnd, [](const RowRun& p, const RowRun& q) { return p.x0 < q.x0; });
      RowRun* merged = rowFirst;
      for (RowRun* run = rowFirst; run != rowEnd; ++run) {
        if (run != rowFirst && run->x0 <= (merged - 1)->x1) {
          (merged - 1)->x1 = std::max((merged - 1)->x1, run->x1);
        } else {
          *merged++ = *run;
        }
      }
      rowEnd = merged;
      if (brushInk != nullptr && y >= fillTop && y < fillBottom) {
        fill.clear();
        PolygonRowFill(scratch.edges, y, dc.state.polyFillMode, scratch.crossings, [&](int x0, int x1) {
          if (!fill.empty() && fill.back().second == x0) fill.back().second = x1;
          else fill.push_back({x0, x1});
        });
        // Each fill span less the outline runs that cut it.
        const RowRun* cut = rowFirst;
        for (const auto& span : fill) {
          int from = span.first;
          while (cut != rowEnd && cut->x1 <= from) ++cut;
          for (const RowRun* k = cut; k != rowEnd && k->x0 < span.second; ++k) {
            if (k->x0 > from) paintBrush(y, from, k->x0);
            from = std::max(from, k->x1);
          }
          if (from < span.second) paintBrush(y, from, span.second);
        }
      }
      for (const RowRun* run = rowFirst; run != rowEnd; ++run) paintPen(y, run->x0, run->x1);
    }
  });
}

// A box in a one-pixel solid pen, or in none, painted a row at a time straight into the bitmap,
// with the pixels the span sets would give: with a pen, the edge rows whole and the edge columns
// between them in the pen, the inside in the brush; without one, the box less its right column
// and bottom row in the brush. Only the rows and columns inside Visible are walked.
void RectangleByRows(DcObject& dc, BitmapObject& bitmap, const PenInUse& pen, const DeviceBox& box) {
  Ink brushInk;
  const bool filled = BrushInk(dc, dc.state.brush, &brushInk);
  if (!pen.drawn && !filled) return;
  const Ink penInk = pen.drawn ? PenInk(dc, pen.color) : brushInk;
  const std::int64_t left = box.left, top = box.top;
  const std::int64_t right = pen.drawn ? std::int64_t{box.right} : std::int64_t{box.right} - 1;
  const std::int64_t bottom = pen.drawn ? std::int64_t{box.bottom} : std::int64_t{box.bottom} - 1;
  if (right <= left || bottom <= top) return;
  const auto clampX = [](std::int64_t x) { return static_cast<int>(std::clamp<std::int64_t>(x, Visible.left, Visible.right)); };
  const int firstRow = static_cast<int>(std::max<std::int64_t>(top, Visible.top));
  const int endRow = static_cast<int>(std::min<std::int64_t>(bottom, Visible.bottom));
  const int x0 = clampX(left), x1 = clampX(right);
  const int inner0 = clampX(left + 1), inner1 = clampX(right - 1);
  const bool leftVisible = left >= Visible.left && left < Visible.right;
  const bool rightVisible = right - 1 >= Visible.left && right - 1 < Visible.right && right - 1 > left;
  WithSpanPainters(dc, bitmap, penInk, filled ? brushInk : penInk, [&](auto&& paintPen, auto&& paintBrush) {
    for (int y = firstRow; y < endRow; ++y) {
      if (!pen.drawn) {
        if (x0 < x1) paintBrush(y, x0, x1);
        continue;
      }
      if (y == top || y == bottom - 1) {
        if (x0 < x1) paintPen(y, x0, x1);
        continue;
      }
      if (leftVisible) paintPen(y, static_cast<int>(left), static_cast<int>(left) + 1);
      if (filled && inner0 < inner1) paintBrush(y, inner0, inner1);
      if (rightVisible) paintPen(y, static_cast<int>(right - 1), static_cast<int>(right));
    }
  });
}

bool AllWithinExactWalkLimit(const std::vector<POINT>& points) {
  for (const POINT& p : points) {
    if (!WithinExactWalkLimit(p)) return false;
  }
  return true;
}

}  // namespace

BOOL Polygon(HDC handle, const POINT* points, int count) {
  DcObject* dc = Find(handle);
  if (dc == nullptr || points == nullptr || count < 2) return FALSE;
  if (MetafileRecorder* recorder = RecorderOf(*dc)) return RecordPolygon(*recorder, *dc, points, count);
  ShapeScratch& scratch = Scratch();
  std::vector<POINT>& device = scratch.device;
  device.assign(points, points + count);
  for (POINT& p : device) p = ShapePoint(dc->state, p);
  BitmapObject* bitmap = PrepareTarget(*dc);
  if (bitmap == nullptr) return FALSE;
  const PenInUse pen = CurrentPen(*dc);
  if (pen.drawn && pen.width == 1 && pen.style == PS_SOLID && AllWithinExactWalkLimit(device)) {
    Ink brushInk;
    const bool filled = BrushInk(*dc, dc->state.brush, &brushInk);
    PolygonByRows(*dc, *bitmap, pen, filled ? &brushInk : nullptr);
    return TRUE;
  }
  int top = device[0].y, bottom = device[0].y;
  for (const POINT& p : device) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  SpanSet& fill = scratch.fill;
  fill.Clear();
  top = std::max<int>(top, Visible.top);
  bottom = std::min<int>(bottom, Visible.bottom);
  FillEdges(device, &scratch.edges);
  for (int y = top; y < bottom; ++y) {
    PolygonRowFill(scratch.edges, y, dc->state.polyFillMode, scratch.crossings, [&](int x0, int x1) { fill.Add(y, x0, x1); });
  }
  SpanSet& on = scratch.on;
  SpanSet& gaps = scratch.gaps;
  on.Clear();
  gaps.Clear();
  if (pen.drawn) CollectPath(pen, device.data(), count, true, false, &on, OpaqueGaps(*dc, &gaps));
  PaintFillAndOutline(*dc, pen, fill, on, gaps);
  return TRUE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
  DcObject* dc = Find(handle);
  if (dc == nullptr) return FALSE;
  if (MetafileRecorder* recorder = RecorderOf(*dc)) {
    return RecordShape(*recorder, *dc, MetafileShape::kRectangle, RECT{left, top, right, bottom}, POINT{}, POINT{});
  }
  BitmapObject* bitmap = PrepareTarget(*dc);
  if (bitmap == nullptr) return FALSE;
  const DeviceBox box = ToDeviceBox(dc->state, left, top, right, bottom);
  const PenInUse pen = CurrentPen(*dc);
  if (!pen.drawn || (pen.width == 1 && pen.style == PS_SOLID)) {
    RectangleByRows(*dc, *bitmap, pen, box);
    return TRUE;
  }
  ShapeScratch& scratch = Scratch();
  SpanSet& fill = scratch.fill;
  SpanSet& on = scratch.on;
  SpanSet& gaps = scratch.gaps;
  fill.Clear();
  on.Clear();
  gaps.Clear();
  if (!pen.drawn) {
    // Without a pen the right column and bottom row are left out; a box a pixel wide or high
    // (its right edge perhaps the lowest integer) leaves nothing.
    if (box.Width() < 2 || box.Height() < 2) return TRUE;
    fill.AddRect(ClampToVisible(RECT{box.left, box.top, box.right - 1, box.bottom - 1}));
    PaintFill(*dc, fill, nullptr);
    return TRUE;
  }
  if (box.Width() < 1 || box.Height() < 1) return TRUE;
  if (pen.width == 1 && (box.Width() == 1 || box.Height() == 1)) {
    on.AddRect(ClampToVisible(RECT{box.left, box.top, box.right, box.bottom}));
  } else {
    const POINT path[] = {{box.left, box.top}, {box.right - 1, box.top}, {box.right - 1, box.bottom - 1}, {box.left, box.bottom - 1}};
    CollectPath(pen, path, 4, true, false, &on, OpaqueGaps(*dc, &gaps));
  }
  fill.AddRect(ClampToVisible(RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}));
  PaintFillAndOutline(*dc, pen, fill, on, gaps);
  return TRUE;
}

}  // namespace winapi
