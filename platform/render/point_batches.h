// Points sent to the device in batches of a fixed size, each full batch's last point repeated as
// the next batch's first, so that a path of any length is drawn without a buffer that could
// overflow.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/winapi/gdi.h"

class PointBatcher {
 public:
  PointBatcher(winapi::HDC dc, bool asPolygon, std::int32_t batchSize);
  void Add(winapi::POINT p);
  // Draws what is left when it is 2 points or more.
  void Finish();

 private:
  void Flush();
  winapi::HDC dc_;
  bool asPolygon_;
  std::size_t batchSize_;
  std::vector<winapi::POINT> points_;
};
