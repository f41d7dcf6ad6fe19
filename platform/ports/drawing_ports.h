// The operations on a view's DrawingPort: its buffers (made and re-made at the client size,
// released under memory pressure), the erasing and bracketing of every redraw, scrolling, the
// trace layer with its fading, and the marquee and text-box frames.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"
#include "core/services/drawing.h"
#include "platform/ports/drawing_port.h"

struct ObjectRecord;
struct PrintLayout;
struct SketchRecord;

// A zero-filled port on the window (its DC taken at once); DeleteDrawingPort frees everything.
DrawingPort* NewDrawingPort(winapi::HWND window);
void DeleteDrawingPort(DrawingPort* port);

// Who frees other views' buffers when memory runs short: the shell installs it (levels 1 and 2
// as the documents define them); answers whether anything was freed.
using BufferReclaimHook = bool (*)(DrawingPort* asking, std::int32_t level);
void SetBufferReclaimHook(BufferReclaimHook hook);
// Called when a buffer could not be made even after reclaiming.
using LowMemoryHook = void (*)();
void SetLowMemoryHook(LowMemoryHook hook);

void PreparePortBuffers(DrawingPort* port);
// Whether the back buffer and the trace layer exist at the window's client size, so that a redraw
// of part of the window can draw into the buffer as it stands.
bool PortBuffersFitWindow(const DrawingPort* port);
void ReleaseBackBuffer(DrawingPort* port, winapi::HDC* traceDc, winapi::HBITMAP* traceBitmap);
bool ReleasePortBuffers(DrawingPort* port, bool keepBackBuffer);
bool ReclaimOtherViewBuffers(DrawingPort* port);
void CopyDcMapping(winapi::HDC destination, winapi::HDC source, bool withOrigins);
std::int32_t TrueColorDepth(DrawingPort* port, bool refresh);
void GetPortClientShortRect(DrawingPort* port, ShortRect* rect);

void ErasePortArea(DrawingPort* port, const ShortRect* area, winapi::HRGN clip);
void BeginPortUpdate(DrawingPort* port, const ShortRect* area, winapi::HRGN clip);
void EndPortUpdate(DrawingPort* port, const ShortRect* area);
void PaintInteriorBases(DrawingPort* port, const ShortRect* area, bool dark, PrintLayout* printContext);
std::int32_t ScrollPortContents(SketchRecord* sketch, DrawingPort* port, std::int32_t dx, std::int32_t dy);
// Puts the governor back to smoothing and has every registered sketch redrawn whole; 0 when
// asked only if smoothing is available and it is not.
std::int32_t RedrawAllSketchesForSmoothing(bool onlyWhenAvailable);

// The ports of each sketch's views, so that trace fading can step all views of a sketch.
void RegisterSketchPort(SketchRecord* sketch, DrawingPort* port);
void UnregisterSketchPort(DrawingPort* port);
// The port of the sketch's first registered view, or null.
DrawingPort* RegisteredSketchPort(SketchRecord* sketch);
// Told of a sketch whose port is about to be unregistered, while the sketch and its ports still
// stand (pictures drawn later would be drawn through another port, or none).
using SketchPortLeavingHook = void (*)(SketchRecord* sketch);
void SetSketchPortLeavingHook(SketchPortLeavingHook hook);

void ClearTraceLayer(DrawingPort* port);
std::int32_t FadeTraceLayerStep(DrawingPort* port);
// Fades a rectangle of the trace layer through a DIB section; 0 (and nothing changed) when the
// section, its DC or a copy failed.
std::int32_t FadeRectThroughDib(DrawingPort* port, const winapi::RECT* rect);

// The mark flash: frames and pulse counts by mark index.
struct MarkFlashFrames {
  std::int32_t frames;
  std::int32_t half;
  std::int32_t firstSlot;
};
MarkFlashFrames MarkFlashFramesOf(std::int32_t markIndex);
std::int32_t MarkFlashPulseCount(std::int32_t frame, const MarkFlashFrames& frames);
