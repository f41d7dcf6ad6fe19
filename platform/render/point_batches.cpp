/*
 * Gathers points in one vector and draws it whenever it fills, carrying the last point over.
 * Finish has to follow the last Add, since destruction draws nothing.
 */
#include "platform/render/point_batches.h"

#include <algorithm>

// At least 2, because with 1 the carried point would already fill a batch.
PointBatcher::PointBatcher(winapi::HDC dc, bool asPolygon, std::int32_t batchSize)
    : dc_(dc), asPolygon_(asPolygon), batchSize_(static_cast<std::size_t>(std::max(2, batchSize))) {
  points_.reserve(batchSize_);
}

void PointBatcher::Add(winapi::POINT p) {
  points_.push_back(p);
  if (points_.size() == batchSize_) {
    Flush();
    const winapi::POINT last = points_.back();
    points_.clear();
    points_.push_back(last);
  }
}

void PointBatcher::Finish() {
  if (points_.size() >= 2) Flush();
  points_.clear();
}

void PointBatcher::Flush() {
  if (asPolygon_) winapi::Polygon(dc_, points_.data(), static_cast<int>(points_.size()));
  else winapi::Polyline(dc_, points_.data(), static_cast<int>(points_.size()));
}
