// Making, re-making and releasing a port's back buffer and trace layer.
#include <algorithm>
#include <new>

#include "platform/ports/drawing_ports.h"
#include "platform/ports/smoothing_surfaces.h"

namespace {

// Both hooks may be null: then nothing is reclaimed and no warning is given.
BufferReclaimHook ReclaimHook = nullptr;
LowMemoryHook WarnLowMemory = nullptr;

void Warn() {
  if (WarnLowMemory) WarnLowMemory();
}

// The DC and the bitmap made for it are deleted together; the DC's own bitmap goes back first.
void DeleteDcAndBitmap(winapi::HDC dc, winapi::HBITMAP bitmap) {
  // The DC goes first because GDI does not delete a bitmap that is still selected into one.
  if (dc) winapi::DeleteDC(dc);  // a deleted DC lets go of its bitmap
  if (bitmap) winapi::DeleteObject(bitmap);
}

// Tries again each time other views gave something up and ends with an empty handle once they have
// nothing left. The hook must therefore answer false in the end, or a make that keeps failing
// would loop for ever.
template <class Make>
auto MakeWithReclaim(DrawingPort* port, Make make) {
  auto made = make();
  while (!made && ReclaimOtherViewBuffers(port)) made = make();
  return made;
}

winapi::RECT ClientRect(const DrawingPort* port) {
  // Starts as zeros, so a failed call gives an empty rectangle.
  winapi::RECT client{0, 0, 0, 0};
  winapi::GetClientRect(port->window, &client);
  return client;
}

bool SameRect(const winapi::RECT& a, const winapi::RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

void SetBufferReclaimHook(BufferReclaimHook hook) { ReclaimHook = hook; }
void SetLowMemoryHook(LowMemoryHook hook) { WarnLowMemory = hook; }

// Answers null when memory is short. Until PreparePortBuffers has run, drawing goes straight to
// the window.
DrawingPort* NewDrawingPort(winapi::HWND window) {
  auto* port = new (std::nothrow) DrawingPort{};
  if (port == nullptr) return nullptr;
  port->window = window;
  port->windowDc = winapi::GetDC(window);
  port->targetDc = port->windowDc;
  port->traceRect = kEmptyShortRect;
  port->passRect = kEmptyShortRect;
  port->fillRop2 = winapi::R2_MASKPEN;
  return port;
}

void DeleteDrawingPort(DrawingPort* port) {
  if (port == nullptr) return;
  // Unregistered first, while the port and its DCs still exist, since the leaving hook may be told
  // of the sketch at this point.
  UnregisterSketchPort(port);
  GdiplusSurfaceFree(port->backBufferSurface);
  GdiplusSurfaceFree(port->traceSurface);
  ReleasePortBuffers(port, false);
  winapi::ReleaseDC(port->window, port->windowDc);
  delete port;
}

bool ReclaimOtherViewBuffers(DrawingPort* port) {
  if (ReclaimHook == nullptr) return false;
  // Level 2 is asked for only when level 1 freed nothing.
  return ReclaimHook(port, 1) || ReclaimHook(port, 2);
}

// With both pointers given, the trace DC and bitmap pass to the caller, who must delete them;
// otherwise they are deleted here. Either way the port no longer holds them.
void ReleaseBackBuffer(DrawingPort* port, winapi::HDC* traceDc, winapi::HBITMAP* traceBitmap) {
  DeleteDcAndBitmap(port->backBufferDc, port->backBufferBitmap);
  port->backBufferDc = nullptr;
  port->backBufferBitmap = nullptr;
  if (traceDc != nullptr && traceBitmap != nullptr) {
    *traceDc = port->traceDc;
    *traceBitmap = port->traceBitmap;
  } else {
    DeleteDcAndBitmap(port->traceDc, port->traceBitmap);
  }
  port->traceDc = nullptr;
  port->traceBitmap = nullptr;
  // The target may have been either of the DCs just given up, so it goes back to the window.
  port->targetDc = port->windowDc;
}

// Answers true only if a bitmap was released; a DC alone does not count as memory freed.
bool ReleasePortBuffers(DrawingPort* port, bool keepBackBuffer) {
  bool freed = false;
  if (port->traceDc || port->traceBitmap) {
    freed = port->traceBitmap ? true : freed;
    // Moves the target off the trace DC before that is deleted, to the back buffer if there is
    // one.
    if (port->targetDc == port->traceDc) port->targetDc = port->backBufferDc ? port->backBufferDc : port->windowDc;
    DeleteDcAndBitmap(port->traceDc, port->traceBitmap);
    port->traceDc = nullptr;
    port->traceBitmap = nullptr;
  }
  if (!keepBackBuffer && (port->backBufferDc || port->backBufferBitmap)) {
    freed = port->backBufferBitmap ? true : freed;
    DeleteDcAndBitmap(port->backBufferDc, port->backBufferBitmap);
    port->backBufferDc = nullptr;
    port->backBufferBitmap = nullptr;
    port->targetDc = port->windowDc;
  }
  return freed;
}

void CopyDcMapping(winapi::HDC destination, winapi::HDC source, bool withOrigins) {
  // The mode comes first because GDI ignores extents in the fixed modes, and the window extent
  // precedes the viewport extent, as isotropic mode needs.
  winapi::SetMapMode(destination, winapi::GetMapMode(source));
  winapi::SIZE extent{};
  winapi::GetWindowExtEx(source, &extent);
  winapi::SetWindowExtEx(destination, extent.cx, extent.cy, nullptr);
  winapi::GetViewportExtEx(source, &extent);
  winapi::SetViewportExtEx(destination, extent.cx, extent.cy, nullptr);
  if (withOrigins) {
    winapi::POINT origin{};
    winapi::GetWindowOrgEx(source, &origin);
    winapi::SetWindowOrgEx(destination, origin.x, origin.y, nullptr);
    winapi::GetViewportOrgEx(source, &origin);
    winapi::SetViewportOrgEx(destination, origin.x, origin.y, nullptr);
  }
}

std::int32_t TrueColorDepth(DrawingPort* port, bool refresh) {
  if (refresh) {
    const int bits = port->traceDc ? winapi::GetDeviceCaps(port->traceDc, winapi::BITSPIXEL) : 0;
    // A 32-bit layer gives 32, an 8-bit one 0, and so does a port without a trace layer.
    port->trueColorDepth = bits > 15 ? bits : 0;
  }
  return port->trueColorDepth;
}

void GetPortClientShortRect(DrawingPort* port, ShortRect* rect) {
  const winapi::RECT client = ClientRect(port);
  winapi::POINT corners[] = {{client.left, client.top}, {client.right, client.bottom}};
  winapi::DPtoLP(port->targetDc ? port->targetDc : port->windowDc, corners, 2);
  // Logical coordinates may exceed 16 bits; clamping keeps a large value from wrapping to the
  // opposite sign.
  auto clamp = [](std::int32_t v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); };
  *rect = ShortRect{clamp(corners[0].x), clamp(corners[0].y), clamp(corners[1].x), clamp(corners[1].y)};
}

// Also false while the target is the trace layer or the window, even if the sizes match.
bool PortBuffersFitWindow(const DrawingPort* port) {
  return port->backBufferDc && port->backBufferBitmap && port->traceDc && port->traceBitmap &&
         port->targetDc == port->backBufferDc && SameRect(ClientRect(port), port->bufferRect);
}

void PreparePortBuffers(DrawingPort* port) {
  // These are taken before anything is released or made, because the steps below overwrite the
  // buffer rectangle and may reset the trace state.
  const bool fading = port->fadeCount > 0;
  const ShortRect oldTraceRect = port->traceRect;
  const winapi::RECT oldBuffer = port->bufferRect;
  const winapi::RECT client = ClientRect(port);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  winapi::HDC oldTraceDc = nullptr;
  winapi::HBITMAP oldTraceBitmap = nullptr;
  if (port->backBufferDc && !SameRect(client, port->bufferRect)) {
    // Traces still fading are kept aside, to be copied into the new layer further down.
    if (fading) ReleaseBackBuffer(port, &oldTraceDc, &oldTraceBitmap);
    else ReleaseBackBuffer(port, nullptr, nullptr);
  }
  if (!port->backBufferDc)
    port->backBufferDc = MakeWithReclaim(port, [&] { return winapi::CreateCompatibleDC(port->windowDc); });
  if (port->backBufferDc) {
    // Done on each call, also for a buffer that is kept, so that it follows changes in the
    // window's mapping.
    CopyDcMapping(port->backBufferDc, port->windowDc, true);
    if (!port->backBufferBitmap) {
      // The bitmap is made from the window's DC: a new memory DC holds a monochrome bitmap, and
      // one compatible with it would be monochrome too.
      port->backBufferBitmap =
          MakeWithReclaim(port, [&] { return winapi::CreateCompatibleBitmap(port->windowDc, width, height); });
      if (port->backBufferBitmap) {
        winapi::SelectObject(port->backBufferDc, port->backBufferBitmap);
        port->bufferRect = client;
      } else {
        // A DC without its bitmap is useless, so it is dropped; from here on, a back buffer DC
        // means that the bitmap exists as well.
        winapi::DeleteDC(port->backBufferDc);
        port->backBufferDc = nullptr;
        Warn();
      }
    }
  }
  if (port->backBufferDc && !port->traceDc) {
    port->traceDc = MakeWithReclaim(port, [&] { return winapi::CreateCompatibleDC(port->windowDc); });
    if (port->traceDc) {
      CopyDcMapping(port->traceDc, port->windowDc, true);
      if (!port->traceBitmap) {
        // Sized from the buffer rectangle, so that the trace layer matches the back buffer.
        const int bufferWidth = port->bufferRect.right - port->bufferRect.left;
        const int bufferHeight = port->bufferRect.bottom - port->bufferRect.top;
        port->traceBitmap = MakeWithReclaim(
            port, [&] { return winapi::CreateCompatibleBitmap(port->windowDc, bufferWidth, bufferHeight); });
        if (port->traceBitmap) {
          winapi::SelectObject(port->traceDc, port->traceBitmap);
          // A new bitmap's contents are undefined, so it is cleared before any trace is drawn on
          // it.
          ClearTraceLayer(port);
        } else {
          winapi::DeleteDC(port->traceDc);
          port->traceDc = nullptr;
          Warn();
        }
      }
    }
  } else if (!port->backBufferDc) {
    Warn();
  }
  // Must follow the making of the trace DC, whose depth it reads, and precede the choice of fade
  // passes below.
  TrueColorDepth(port, true);
  if (oldTraceDc) {
    if (fading && port->traceDc) {
      // Keep the traces of the part both sizes share, and fade them again from the start.
      winapi::POINT origin{oldBuffer.left, oldBuffer.top};
      // BitBlt takes logical coordinates, so the old corner is converted through the mapping just
      // copied.
      winapi::DPtoLP(port->backBufferDc, &origin, 1);
      // Going from 800 by 600 to 1000 by 500 keeps 800 by 500.
      const int keepWidth = std::min(oldBuffer.right - oldBuffer.left, width);
      const int keepHeight = std::min(oldBuffer.bottom - oldBuffer.top, height);
      winapi::BitBlt(port->traceDc, origin.x, origin.y, keepWidth, keepHeight, oldTraceDc, origin.x, origin.y,
                     winapi::SRCCOPY);
      port->traceRect = oldTraceRect;
      port->fadeCount = port->trueColorDepth ? kTrueColorFadePasses : kPaletteFadePasses;
    }
    // The old layer is owned here since the release above, so it is deleted whether or not it was
    // copied.
    DeleteDcAndBitmap(oldTraceDc, oldTraceBitmap);
  }
  if (port->backBufferDc) {
    port->targetDc = port->backBufferDc;
    ShortRect whole;
    GetPortClientShortRect(port, &whole);
    // Runs after the target is set, so the erasing falls on the back buffer and not on the screen.
    ErasePortArea(port, &whole, nullptr);
  } else {
    port->targetDc = port->windowDc;
  }
}
