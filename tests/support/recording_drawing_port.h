// Test double of the drawing and view services: a DrawingPort that draws nothing and a log of
// every call the core makes on the drawing side, in order. It also supplies class draw routines
// that tests put in the slots of their object classes, so a drawing pass can be read back as the
// sequence of objects it drew, highlighted and printed.
//
//   RecordingDrawingPort port;                    // clears the log
//   DrawSketchArea(port.get(), &area);
//   EXPECT_EQ(port.ObjectsOf(DrawCallKind::kDraw), (std::vector<ObjectRecord*>{a, b}));
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "core/foundation/short_geometry.h"

struct ObjectRecord;
struct PrintLayout;
struct SketchRecord;

struct DrawingPort {
  std::int32_t id;
};

enum class DrawCallKind {
  kDraw,               // a class draw routine
  kHighlight,          // a class highlight routine
  kScaledDraw,         // a class scaled-draw routine
  kHighlightPassBegin, // value: the layer
  kHighlightPassEnd,   // value: the layer
  kBeginComment,       // rect: the object's rectangle
  kEndComment,
  kPageSetUp,
  kPageEnd,            // value: the page number
  kTrace,
  kTraceFadingStep,
  kViewsUpdated,       // value: the force flag
  kFrontViewsInvalidated,
  kScrollRangeScheduled,
  kViewTracesCleared,
  kScrolledTo,         // rect: left and top hold the point
  kTextBoxFrame,       // rect: the frame; value: 1 with the handle
  kMarqueeFrame,       // rect: the marquee
};

// Names the kind in test failure messages.
void PrintTo(DrawCallKind kind, std::ostream* out);

struct DrawCall {
  DrawCallKind kind;
  ObjectRecord* object;
  std::int32_t value;
  ShortRect rect;
  SketchRecord* currentSketch;  // the current sketch when the call was made
  double drawingScale;          // the drawing scale at the call
  bool scaledDrawing;           // whether scaled drawing was on
};

std::vector<DrawCall>& DrawingLog();

class RecordingDrawingPort {
 public:
  RecordingDrawingPort();
  DrawingPort* get() { return &port_; }

  // The objects of the calls of one kind, in call order.
  static std::vector<ObjectRecord*> ObjectsOf(DrawCallKind kind);
  static std::vector<DrawCallKind> Kinds();
  static int Count(DrawCallKind kind);

  // What RefreshVisibleSketchArea stores and answers.
  static void SetVisibleArea(ShortRect area, bool hasWindow = true);

 private:
  DrawingPort port_{1};
};

// Class draw routines that only record.
void RecordDrawRoutine(DrawingPort* port, ObjectRecord* object);
void RecordHighlightRoutine(DrawingPort* port, ObjectRecord* object);
void RecordScaledDrawRoutine(DrawingPort* port, ObjectRecord* object);
