// Test fixture: a sketch of the program's own constructions, built through the construction
// graph, with the renderers installed and a port over a white canvas to draw it into:
//
//   DrawnSketch sketch(200, 150);
//   ObjectRecord* a = sketch.Free(20, 30);
//   ObjectRecord* ab = sketch.Make(SegmentThroughTwoPointsConstruction, {a, b});
//   sketch.Draw(ab);                         // its class draw slot into the canvas
//   EXPECT_EQ(sketch.canvas.At(40, 30), kBlack);
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/ports/drawing_port.h"
#include "tests/support/platform/pixel_canvas.h"

struct DocumentRecord;
struct ObjectRecord;
struct SketchRecord;

inline constexpr std::uint32_t kSketchBackground = 0xFFFFFF;
inline constexpr std::uint32_t kSketchSelection = 0x0000FF;   // red
inline constexpr std::uint32_t kSketchToolTarget = 0x00FF00;  // green

class DrawnSketch {
 public:
  DrawnSketch(int width, int height);
  ~DrawnSketch();
  DrawnSketch(const DrawnSketch&) = delete;
  DrawnSketch& operator=(const DrawnSketch&) = delete;

  ObjectRecord* Free(double h, double v);
  // attributes go to the class's init routine (an axis's first word: horizontal).
  ObjectRecord* Make(std::int32_t construction, std::initializer_list<ObjectRecord*> parents, void* attributes = nullptr);
  void MovePoint(ObjectRecord* point, double h, double v);
  void Select(ObjectRecord* object);

  // The class's draw or selection-draw slot, into the canvas.
  void Draw(ObjectRecord* object);
  void Highlight(ObjectRecord* object);
  // The core's screen pass over an area, between the port's update bracket.
  void DrawArea(const ShortRect& area);

  PixelCanvas canvas;
  DrawingPort port{};
  DocumentRecord* document = nullptr;
  SketchRecord* sketch = nullptr;
};
