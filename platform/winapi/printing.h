// Printer device contexts. A printer DC draws like any other, into a page of pixels at its own
// resolution (a printer's, at most kPrinterRasterResolution pixels per inch); each finished page
// is painted onto a Qt paged device (a QPrinter or a QPdfWriter) over its printable area.
// GetDeviceCaps answers LOGPIXELSX, HORZRES and VERTRES for the page.
#pragma once

#include "platform/winapi/gdi.h"

class QImage;
class QPagedPaintDevice;

namespace winapi {

inline constexpr int kPrinterRasterResolution = 300;
// The page size in pixels at the DC's resolution for a device's printable area in its own pixels.
struct PrinterPageSize {
  int width;
  int height;
  int resolution;
};
PrinterPageSize PrinterPageSizeFor(int deviceWidth, int deviceHeight, int deviceResolution);

// Null when the device is null, has no printable area, or the page's pixels cannot be had. The
// device must outlive the DC; DeleteDC ends a document still open.
HDC CreatePrinterDC(QPagedPaintDevice* device);

// A DC that prints its pages to a routine instead of a device, for the print preview: each page
// ended is handed over as an image of width by height pixels at the resolution given. Null when
// the size is out of range or the pixels cannot be had.
using PrinterPageSink = void (*)(void* user, const QImage& page);
HDC CreatePagePreviewDC(int width, int height, int resolution, PrinterPageSink sink, void* user);

struct DOCINFO {
  const char* docName;
};
inline constexpr int SP_ERROR = -1;
// Each answers a positive value on success and SP_ERROR (or 0 for a DC that is no printer's)
// otherwise. StartPage clears the page to white; EndPage sends it to the device.
int StartDoc(HDC dc, const DOCINFO* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

}  // namespace winapi
