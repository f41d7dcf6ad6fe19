// Drawing onto a sketch view. The platform owns the DrawingPort (device context, back buffer,
// trace layer); the core only hands it on: to the class draw routines, to the bracket of a
// layer's highlight pass, to the comments around objects drawn into a picture, to the set-up of
// printed pages and to the trace layer with its fading.
#pragma once

#include <cstdint>

struct DrawingPort;
struct ObjectRecord;
struct PrintLayout;
struct ShortRect;
struct SketchRecord;

// Brackets the highlights of one layer: begin saves the port and picks that layer's highlight pen,
// the matching end call puts the saved port state back.
void SetupHighlightPass(DrawingPort* port, std::int32_t layer, bool begin);

// The comments written around each object drawn into a picture of the selection.
void WriteObjectBeginComment(DrawingPort* port, ObjectRecord* object, const ShortRect* rect);
void WriteObjectEndComment(DrawingPort* port, ObjectRecord* object);

// Preparing and finishing each printed page: the platform's part.
void SetUpPrintedPage(DrawingPort* port, PrintLayout* layout);
void EndPrintedPage(std::int32_t pageNumber);

// The dashed frame of a drag selection, drawn over what lies below it; clip is not read.
void DrawMarqueeRect(const ShortRect* rect, const ShortRect* clip, DrawingPort* port);
// The dotted frame of an in-place editor, filled with the sketch's background; with the handle,
// a filled square at its bottom-right corner.
void DrawTextBoxFrame(const ShortRect* frame, const ShortRect* clip, DrawingPort* port, bool withHandle);

// Draws an object onto the layer where the port keeps traces.
void DrawObjectTrace(DrawingPort* port, ObjectRecord* object);
// One fading step of the trace layers of the current sketch's views.
void StepCurrentSketchTraceFading();
// How many sketch ticks pass between fading steps: fewer as the fade setting rises, never under one.
std::int32_t TraceFadeInterval(const SketchRecord* sketch);
