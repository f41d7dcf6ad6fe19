// The drawing layers. Each layer keeps a ring of its objects; layers are drawn from the lowest up,
// so a higher layer is drawn over a lower one, and hit tests look from the top down.
#pragma once

#include <cstdint>

enum DrawLayer : std::int32_t {
  kIterationLayer = 0,         // iteration rules, never drawn
  kPictureLayer = 1,           // pictures
  kInteriorLayer = 2,          // polygon, circle and arc interiors
  kOutlineImageLayer = 3,      // loci and iterated images of straight objects, circles and arcs, under them
  kCoordinateSystemLayer = 4,  // grids
  kAxisLayer = 5,              // axes
  kOutlineLayer = 6,           // straight objects, circles, arcs, and curves drawn as connected lines
  kTableLayer = 7,             // tables
  kTextLayer = 8,              // texts, measurements and calculations
  kButtonLayer = 9,            // action buttons
  kPointImageLayer = 10,       // loci and iterated images of points, drawn as separate points
  kPointLayer = 11,            // points
  kDrawLayerCount
};
