// The device-context stand-in, in namespace winapi: pens, brushes, fonts, bitmaps, regions and
// device contexts over 32-bit pixel buffers, with the calls the drawing code is written against.
// Raster operations are exact per pixel; shapes follow one rule for which pixels they cover, so
// an XOR drawing repeated takes itself away:
// - a line covers its first pixel and not its last; a polyline covers each pixel once;
// - Rectangle and Ellipse cover [left, right) x [top, bottom) with a pen, one pixel less to the
//   right and below without one; the outline and the interior never share a pixel;
// - pens wider than one pixel have round caps and joins.
// Window surfaces stand for the windows of the views: a bitmap the shell shows.
#pragma once

#include <cstdint>

#include "platform/winapi/gdi_handles.h"
#include "platform/winapi/gdi_types.h"

namespace winapi {

// Objects.
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HFONT CreateFontIndirect(const LOGFONT* font);
HGDIOBJ GetStockObject(int object);
// Fails for a stale handle, a stock object and an object selected into a device context.
BOOL DeleteObject(HGDIOBJ object);
int GetObject(HBITMAP bitmap, int size, BITMAP* out);
int GetObject(HPEN pen, int size, LOGPEN* out);
int GetObject(HBRUSH brush, int size, LOGBRUSH* out);
int GetObject(HFONT font, int size, LOGFONT* out);

// Bitmaps: planes must be 1 and bits per pixel 1 or 32. Monochrome rows of bits are padded to
// 16 bits, 32-bit rows are pixels 0x??RRGGBB.
HBITMAP CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// 32 bits per pixel only; the bits are the bitmap's own memory, bottom-up for a positive height.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, unsigned usage, void** bits, void* section,
                         DWORD offset);
long GetBitmapBits(HBITMAP bitmap, long size, void* bits);
long SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);

// Device contexts. A null DC stands for the screen.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HPEN SelectObject(HDC dc, HPEN pen);
HBRUSH SelectObject(HDC dc, HBRUSH brush);
HFONT SelectObject(HDC dc, HFONT font);
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
HGDIOBJ GetCurrentObject(HDC dc, GdiObjectKind kind);
int SaveDC(HDC dc);
// A negative level counts back from the newest saved state.
BOOL RestoreDC(HDC dc, int level);
int SetROP2(HDC dc, int rop2);
int GetROP2(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous);
int GetDeviceCaps(HDC dc, int index);
BOOL GdiFlush();
// Picture comments; a raster target accepts and drops them.
BOOL GdiComment(HDC dc, unsigned size, const std::uint8_t* data);

// Mapping.
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetWindowOrgEx(HDC dc, POINT* origin);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL GetWindowExtEx(HDC dc, SIZE* extent);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL GetViewportExtEx(HDC dc, SIZE* extent);
BOOL DPtoLP(HDC dc, POINT* points, int count);

// Clipping (regions in device coordinates, rectangles in logical ones).
int SelectClipRgn(HDC dc, HRGN region);
int GetClipBox(HDC dc, RECT* rect);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);

// Drawing.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
// Paints what Polyline paints of count segments in turn, segment i from ends[2 i] to
// ends[2 i + 1], with a PS_SOLID pen of the width and colour selected, without selecting one: the
// DC's objects and state stay as they are and its raster operation applies. It covers a
// one-pixel pen on a bitmap; FALSE, with nothing drawn, for anything else (a wider pen, a picture
// being recorded, a clip region that is not a rectangle, a scaled surface), which the caller
// draws through Polyline.
BOOL SolidSegments(HDC dc, const POINT* ends, int count, int penWidth, COLORREF color);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// A solid pen and, when filled, a solid brush, for drawing a shape without selecting them.
struct SolidShapeLook {
  int penWidth;
  COLORREF penColor;
  bool filled;
  COLORREF brushColor;
  int rop2;
};
// Paints what Ellipse paints with a PS_SOLID pen of look's width and colour and a solid brush of
// its colour (or none) selected and look's raster operation set, leaving the DC's own objects
// and state as they are. It covers the common one-pixel outline on a bitmap; FALSE, with nothing
// drawn, for anything else (a wider pen, a picture being recorded, a clip region that is not a
// rectangle, a scaled surface), which the caller draws through Ellipse.
BOOL SolidEllipse(HDC dc, int left, int top, int right, int bottom, const SolidShapeLook& look);
// One ellipse of SolidEllipses: its box and its two colours.
struct SolidEllipseItem {
  int left, top, right, bottom;
  COLORREF penColor;
  COLORREF brushColor;
};
// Paints the ellipses in turn, each as SolidEllipse paints it with look's pen width, fill and
// raster operation and the item's own colours: the DC and its bitmap are looked up once. FALSE,
// with nothing drawn, where SolidEllipse would refuse them.
BOOL SolidEllipses(HDC dc, const SolidEllipseItem* items, int count, const SolidShapeLook& look);
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rop);
BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int xSource, int ySource,
                int sourceWidth, int sourceHeight, DWORD rop);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);

// Window surfaces: what a view's window is to the drawing code.
// A window's pixels for a client area of width by height logical pixels; on a dense screen each
// logical pixel is a block of scale by scale device pixels (1 to kMaxSurfaceScale), and the
// window's DC draws at that resolution while its callers keep to logical pixels.
inline constexpr int kMaxSurfaceScale = 4;
HWND CreateWindowSurface(int width, int height, int scale = 1);
BOOL ResizeWindowSurface(HWND window, int width, int height, int scale = 1);
BOOL DestroyWindowSurface(HWND window);
BOOL GetClientRect(HWND window, RECT* rect);
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// The pixels the shell shows, top row first; null for a stale window.
const std::uint32_t* WindowSurfacePixels(HWND window, int* width, int* height, std::ptrdiff_t* rowStep);

// Lets a test make the next bitmap creations fail, as when memory runs out (0: none).
void FailBitmapCreations(int count);
// Live objects of all kinds, so a test can see that drawing code deletes what it makes.
std::size_t LiveGdiObjectCount();

// The pixel memory behind a DC, for drawing layers that paint on it directly (the smoothing
// layer over QPainter): the top row, the size and the pixels from one row to the next.
struct DcPixels {
  std::uint32_t* firstRow;
  int width;
  int height;
  std::ptrdiff_t rowStep;
  POINT deviceOffset;  // device minus logical coordinates of the DC's text-mode mapping
  int scale;           // device pixels a logical pixel spans (see CreateWindowSurface)
};
BOOL GetDcPixels(HDC dc, DcPixels* pixels);

}  // namespace winapi
