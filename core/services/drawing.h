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

// Begin saves the port's state and selects the selection pen for the layer; end restores it.
void SetupHighlightPass(DrawingPort* port, std::int32_t layer, bool begin);

// The comments written around each object drawn into a picture of the selection.
void WriteObjectBeginComment(DrawingPort* port, ObjectRecord* object, const ShortRect* rect);
void WriteObjectEndComment(DrawingPort* port, ObjectRecord* object);

// The platform's set-up and end of one printed page.
void SetUpPrintedPage(DrawingPort* port, PrintLayout* layout);
void EndPrintedPage(std::int32_t pageNumber);

// Draws an object into the port's trace layer.
void DrawObjectTrace(DrawingPort* port, ObjectRecord* object);
// One fading step of the trace layers of the current sketch's views.
void StepCurrentSketchTraceFading();
// Sketch ticks between two fading steps: max(1, (17 - fade setting) * 2 / band count).
std::int32_t TraceFadeInterval(const SketchRecord* sketch);

// Layer 6 becomes 3; layer 11 becomes 10 when discrete, else 6; other layers stay.
void MapDrawingLayer(std::int32_t* layer, bool discrete);
