// The draw and selection-draw routines of the object classes, which the class table's slots name
// once InstallRendererRoutines has run. Each takes the port and the object, draws into the
// port's current DC and leaves the DC's selections and modes as it found them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/winapi/gdi.h"

struct DrawingPort;
struct ObjectRecord;

// Fills the class table's draw and selection-draw slots with the routines below.
void InstallRendererRoutines();

void DrawPointObject(DrawingPort* port, ObjectRecord* point);
void HighlightPointObject(DrawingPort* port, ObjectRecord* point);
void DrawPointRun(DrawingPort* port, ObjectRecord* const* points, std::size_t count);
void HighlightPointRun(DrawingPort* port, ObjectRecord* const* points, std::size_t count);

void DrawStraightObject(DrawingPort* port, ObjectRecord* object);
void HighlightStraightObject(DrawingPort* port, ObjectRecord* object);
void DrawStraightRun(DrawingPort* port, ObjectRecord* const* objects, std::size_t count);
void HighlightStraightRun(DrawingPort* port, ObjectRecord* const* objects, std::size_t count);
// The ends a smoothed line is drawn between: exact where the object ends, clipped where it runs on.
void StraightObjectEndpoints(const ObjectRecord* object, float ends[4]);
// Two copies d pixels either side, shifted across the segment's nearer axis (y when it is more
// horizontal than vertical, else x) or, smoothed, along its normal.
void HighlightStraightLine(DrawingPort* port, std::int32_t offset, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                           std::int16_t y2);
void HighlightStraightLineSmooth(DrawingPort* port, float offset, float x1, float y1, float x2, float y2);

void DrawCircleObject(DrawingPort* port, ObjectRecord* circle);
void HighlightCircleObject(DrawingPort* port, ObjectRecord* circle);

void DrawCircleInteriorObject(DrawingPort* port, ObjectRecord* interior);
void HighlightCircleInteriorObject(DrawingPort* port, ObjectRecord* interior);
// The disk with the selected brush and pen, and a tool target's outline.
void DrawDiskShape(DrawingPort* port, ObjectRecord* interior);

void DrawPolygonInteriorObject(DrawingPort* port, ObjectRecord* polygon);
void HighlightPolygonInteriorObject(DrawingPort* port, ObjectRecord* polygon);

// Fills an interior's shape in its own colour with the port's fill operation, so that it combines
// with the interior base painted under it (a trace copy is copied, dimmed).
void FillInteriorInOwnColour(DrawingPort* port, ObjectRecord* interior, void (*shape)(DrawingPort*, ObjectRecord*));
// Selects a selection hatch over the fill colour with its origin fixed to a sketch point, so
// the hatch moves with the object, not with the view's scrolling; the brush is the caller's to
// delete after the context is restored.
winapi::HBRUSH SelectHatchFixedTo(DrawingPort* port, std::uint32_t fill, std::int32_t originH, std::int32_t originV);

// Captions, measurements and calculations.
void DrawTextObject(DrawingPort* port, ObjectRecord* text);
void HighlightTextObject(DrawingPort* port, ObjectRecord* text);

void DrawArcObject(DrawingPort* port, ObjectRecord* arc);
void HighlightArcObject(DrawingPort* port, ObjectRecord* arc);
void DrawArcInteriorObject(DrawingPort* port, ObjectRecord* interior);
void HighlightArcInteriorObject(DrawingPort* port, ObjectRecord* interior);

// Loci and function plots, from their sample records.
void DrawCurve(DrawingPort* port, ObjectRecord* curve);
void HighlightCurve(DrawingPort* port, ObjectRecord* curve);

void DrawGridObject(DrawingPort* port, ObjectRecord* grid);
void HighlightGridObject(DrawingPort* port, ObjectRecord* grid);
void DrawAxisObject(DrawingPort* port, ObjectRecord* axis);
// Iterated images: the records of their source, through the rule's walk over them.
void DrawIteratedImage(DrawingPort* port, ObjectRecord* image);
void HighlightIteratedImage(DrawingPort* port, ObjectRecord* image);

// Tables: DrawTable draws the cells and grid down to stopLine (30000 for the whole table).
void DrawTable(DrawingPort* port, ObjectRecord* table, std::int32_t stopLine);
void DrawTableObject(DrawingPort* port, ObjectRecord* table);
void HighlightTableObject(DrawingPort* port, ObjectRecord* table);
void HighlightAxisObject(DrawingPort* port, ObjectRecord* axis);

// Action buttons; the face alone serves both, the highlight with its selection frame.
void DrawButtonObject(DrawingPort* port, ObjectRecord* button);
void HighlightButtonObject(DrawingPort* port, ObjectRecord* button);
void DrawButtonFace(DrawingPort* port, ObjectRecord* button);

// Pictures: the image ANDed into the sketch (through a dissolve pattern while dimmed), the
// selection or tool-target frame inside its bounds and the holes of its resize handles.
void DrawPictureObject(DrawingPort* port, ObjectRecord* picture);
void HighlightPictureObject(DrawingPort* port, ObjectRecord* picture);
void DrawPictureContent(DrawingPort* port, ObjectRecord* picture);
void DrawPictureFrame(DrawingPort* port, ObjectRecord* picture, bool always);
void DrawPictureHandles(DrawingPort* port, ObjectRecord* picture);
// Draws the image into the rectangle of dc; when that fails, into the second one (answering 0).
// A picture without a bitmap that can be drawn gets the crossed placeholder box.
std::int32_t RenderPictureData(DrawingPort* port, ObjectRecord* picture, winapi::HDC dc, const winapi::RECT& rect,
                               winapi::HDC second, const winapi::RECT* secondRect);
// An 8 x 8 monochrome pattern with about level twentieths of its cells set.
winapi::HBITMAP MakeDissolvePattern(std::int32_t level);
// Level 0 ANDs the source in; levels 1 to 19 keep the destination where the pattern is set.
void BlitWithDissolve(winapi::HDC target, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                      winapi::HDC source, std::int32_t sourceX, std::int32_t sourceY, std::int32_t level);
