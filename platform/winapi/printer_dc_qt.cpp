// Printer DCs over Qt's paged devices.
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/winapi/gdi_internal.h"
#include "platform/winapi/printing.h"

namespace winapi {

using namespace gdi_internal;

// Runs print documents for a DC whose drawing surface is a 32-bit page bitmap. A creation routine
// swaps that bitmap into a memory DC and attaches a job, which the document and page calls then
// find through the handle. The calls go in order: StartDoc, then StartPage and EndPage for each
// page, then EndDoc or AbortDoc; a step out of turn answers SP_ERROR. An open document is marked
// by a live painter on a device job and by documentOpen on a preview job.
struct gdi_internal::PrinterJob {
  QPagedPaintDevice* device;
  int resolution;
  std::unique_ptr<QPainter> painter;  // while a document is open
  int pagesSent = 0;
  bool pageOpen = false;
  // A preview DC has no device: its pages go to the sink.
  PrinterPageSink sink = nullptr;
  void* sinkUser = nullptr;
  bool documentOpen = false;
};

int gdi_internal::PrinterResolution(const PrinterJob& job) { return job.resolution; }

namespace {

// Null covers both an unknown handle and a DC without a job; callers answer 0 for it, apart from
// SP_ERROR. dcOut is written only on success.
PrinterJob* JobOf(HDC handle, DcObject** dcOut = nullptr) {
  DcObject* dc = DeviceContexts().Find(handle);
  if (dc == nullptr || !dc->printer) return nullptr;
  if (dcOut != nullptr) *dcOut = dc;
  return dc->printer.get();
}

}  // namespace

PrinterPageSize PrinterPageSizeFor(int deviceWidth, int deviceHeight, int deviceResolution) {
  if (deviceWidth <= 0 || deviceHeight <= 0 || deviceResolution <= 0) return PrinterPageSize{0, 0, 0};
  // Finer devices are capped and coarser ones keep their own resolution. A 4800 by 6600 area at
  // 600 per inch becomes 2400 by 3300 at 300.
  const int resolution = std::min(deviceResolution, kPrinterRasterResolution);
  auto scaled = [&](int length) {
    return static_cast<int>(std::floor(static_cast<double>(length) * resolution / deviceResolution + 0.5));
  };
  return PrinterPageSize{scaled(deviceWidth), scaled(deviceHeight), resolution};
}

namespace {

HDC CreatePageDC(const PrinterPageSize& size, PrinterJob job) {
  // Sketch code keeps page sizes in 16 bits.
  if (size.width <= 0 || size.height <= 0 || size.width > 32767 || size.height > 32767) return nullptr;
  const HBITMAP page = CreateBitmap(size.width, size.height, 1, 32, nullptr);
  if (!page) return nullptr;
  const HDC handle = CreateCompatibleDC(nullptr);
  if (!handle) {
    DeleteObject(page);
    return nullptr;
  }
  // The page takes the place of the DC's own one-pixel bitmap and goes with the DC.
  const HBITMAP own = SelectObject(handle, page);
  DcObject* dc = DeviceContexts().Find(handle);
  dc->defaultBitmap = page;
  dc->kind = DcKind::kPrinter;
  // The one-pixel bitmap goes last, once neither the selection nor defaultBitmap refers to it.
  DeleteObject(own);
  dc->printer = std::make_shared<PrinterJob>(std::move(job));
  return handle;
}

}  // namespace

HDC CreatePrinterDC(QPagedPaintDevice* device) {
  if (device == nullptr) return nullptr;
  const PrinterPageSize size = PrinterPageSizeFor(device->width(), device->height(), device->logicalDpiX());
  return CreatePageDC(size, PrinterJob{device, size.resolution, nullptr});
}

HDC CreatePagePreviewDC(int width, int height, int resolution, PrinterPageSink sink, void* user) {
  if (sink == nullptr || resolution <= 0) return nullptr;
  PrinterJob job{nullptr, resolution, nullptr};
  job.sink = sink;
  job.sinkUser = user;
  return CreatePageDC(PrinterPageSize{width, height, resolution}, std::move(job));
}

int StartDoc(HDC handle, const DOCINFO*) {
  PrinterJob* job = JobOf(handle);
  if (job == nullptr) return 0;
  if (job->painter || job->documentOpen) return SP_ERROR;
  if (job->sink != nullptr) {
    job->documentOpen = true;
    job->pagesSent = 0;
    return 1;
  }
  auto painter = std::make_unique<QPainter>();
  // The painter is stored only after begin succeeds, so a failure leaves the job with no document
  // open.
  if (!painter->begin(job->device)) return SP_ERROR;
  job->painter = std::move(painter);
  job->pagesSent = 0;
  return 1;
}

int StartPage(HDC handle) {
  DcObject* dc = nullptr;
  PrinterJob* job = JobOf(handle, &dc);
  if (job == nullptr) return 0;
  if ((!job->painter && !job->documentOpen) || job->pageOpen) return SP_ERROR;
  // A paged device already has its first page once painting begins, so newPage is asked for only
  // after a page has been sent.
  if (job->device != nullptr && job->pagesSent > 0 && !job->device->newPage()) return SP_ERROR;
  BitmapObject* page = TargetBitmap(*dc);
  for (int y = 0; y < page->height; ++y) std::fill_n(page->Row(y), page->width, PixelFromColor(RGB(255, 255, 255)));
  job->pageOpen = true;
  return 1;
}

int EndPage(HDC handle) {
  DcObject* dc = nullptr;
  PrinterJob* job = JobOf(handle, &dc);
  if (job == nullptr) return 0;
  if (!job->pageOpen) return SP_ERROR;
  const BitmapObject* page = TargetBitmap(*dc);
  // The image wraps the bitmap's memory without copying. rowStep counts 32-bit pixels, while
  // QImage wants bytes.
  const QImage image(reinterpret_cast<const uchar*>(page->firstRow), page->width, page->height,
                     static_cast<qsizetype>(page->rowStep * static_cast<std::ptrdiff_t>(sizeof(std::uint32_t))),
                     QImage::Format_RGB32);
  if (job->sink != nullptr) {
    // The deep copy lets the sink keep the page after the next StartPage wipes the bitmap.
    job->sink(job->sinkUser, image.copy());
  } else {
    // Stretches the page over the whole device area, undoing the reduction made for fine devices.
    job->painter->drawImage(QRect(0, 0, job->device->width(), job->device->height()), image);
  }
  job->pageOpen = false;
  ++job->pagesSent;
  return 1;
}

int EndDoc(HDC handle) {
  PrinterJob* job = JobOf(handle);
  if (job == nullptr) return 0;
  if (job->documentOpen) {
    if (job->pageOpen) EndPage(handle);
    job->documentOpen = false;
    return 1;
  }
  if (!job->painter) return SP_ERROR;
  // A page left open is still delivered, and this must come before end() because EndPage draws
  // through the painter.
  if (job->pageOpen) EndPage(handle);
  const bool ended = job->painter->end();
  job->painter.reset();
  return ended ? 1 : SP_ERROR;
}

int AbortDoc(HDC handle) {
  PrinterJob* job = JobOf(handle);
  if (job == nullptr) return 0;
  if (job->documentOpen) {
    // Unlike EndDoc, drops the open page without handing it to the sink.
    job->pageOpen = false;
    job->documentOpen = false;
    return 1;
  }
  if (!job->painter) return SP_ERROR;
  job->pageOpen = false;
  job->painter->end();
  job->painter.reset();
  return 1;
}

}  // namespace winapi
