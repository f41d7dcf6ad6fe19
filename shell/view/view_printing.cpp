// The sketch view's printing: the page is split into tiles at its print scale, and each tile is
// drawn onto a printed page through a copy of the view's port whose target is the printer. Also
// the view's scale and the window mapping that follows it.
#include <QPagedPaintDevice>

#include "core/model/drawing/print_scaling.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/sketch_record.h"
#include "platform/ports/drawing_port.h"
#include "platform/textlayer/measurement_fonts.h"
#include "shell/document/scribble_doc.h"
#include "shell/view/fgt_view.h"

namespace {

// The message shown when the page has nothing that prints, and the code of the general error
// shown when a job cannot start or a page cannot be sent.
constexpr ResultCode kNothingToPrint = 415;
constexpr ResultCode kPrintJobFailed = kFirstFatalResult;

// The layout for a printer DC's page at the print settings given.
void LayoutForPrinter(winapi::HDC dc, PrintLayout* layout, double percent, std::int32_t fitToPage) {
  InitPrintLayout(layout);
  layout->resolution = winapi::GetDeviceCaps(dc, winapi::LOGPIXELSX);
  layout->pageWidth = static_cast<std::int16_t>(winapi::GetDeviceCaps(dc, winapi::HORZRES));
  layout->pageHeight = static_cast<std::int16_t>(winapi::GetDeviceCaps(dc, winapi::VERTRES));
  layout->percent = percent;
  layout->fitToPage = fitToPage;
}

}  // namespace

bool CFGTView::HasAnythingToPrint() {
  SketchRecord* sketch = GetSketch();
  if (sketch == nullptr) return false;
  CurrentSketchScope scope(sketch);
  return ComputePrintExtent(false);
}

void CFGTView::OnFilePrint() {
  if (!HasAnythingToPrint()) {
    AlertByCode(kNothingToPrint, false);
    return;
  }
  // A layout left at 0 percent is built again for the printer before the first page.
  printLayout_.percent = 0.0;
  if (DoFilePrint(this, document_ != nullptr ? document_->Title() : QString()) == PrintOutcome::kFailed) {
    AlertByCode(kPrintJobFailed, false);
  }
}

int CFGTView::PrintTo(QPagedPaintDevice* device) {
  if (!HasAnythingToPrint()) return -1;
  printLayout_.percent = 0.0;
  CPrintInfo info;
  if (!OnPreparePrinting(&info)) return -1;
  return RunPrintJob(this, device, document_ != nullptr ? document_->Title() : QString(), &info);
}

bool CFGTView::OnPreparePrinting(CPrintInfo* info) {
  info->previewPages = 2;
  return GetSketch() != nullptr;
}

void CFGTView::OnBeginPrinting(winapi::HDC dc, CPrintInfo* info) {
  SketchRecord* sketch = GetSketch();
  if (sketch == nullptr) return;
  CurrentSketchScope scope(sketch);
  const PrintLayout& settings = sketch->printLayout;
  LayoutForPrinter(dc, &printLayout_, settings.percent, settings.fitToPage);
  printLayout_.clipHugeCurves = settings.clipHugeCurves;
  ComputePrintExtent(printLayout_.clipHugeCurves != 0);
  BeginPrintScaling(sketch, true, &printLayout_);
  info->maxPage = CountPrintPages(sketch, &printLayout_);
  SelectPictureMeasurementFonts(printLayout_.resolution);
}

void CFGTView::OnPrepareDC(winapi::HDC dc, CPrintInfo* info) {
  SketchRecord* sketch = GetSketch();
  if (sketch == nullptr) {
    info->continuePrinting = false;
    return;
  }
  CurrentSketchScope scope(sketch);
  if (printLayout_.percent == 0.0) {
    LayoutForPrinter(dc, &printLayout_, 100.0, 0);
    FitPrintScale(sketch, &printLayout_);
  }
  if (info->curPage > CountPrintPages(sketch, &printLayout_)) info->continuePrinting = false;
}

void CFGTView::OnPrint(winapi::HDC dc, CPrintInfo* info) {
  SketchRecord* sketch = GetSketch();
  if (sketch == nullptr || port_ == nullptr) return;
  winapi::SetViewportOrgEx(dc, info->drawRect.left, info->drawRect.top, nullptr);
  printLayout_.pageNumber = info->curPage;
  CurrentSketchScope scope(sketch);
  if (printLayout_.pageNumber > CountPrintPages(sketch, &printLayout_)) return;
  // The view's own port stays as it is; the copy draws on the printer, without the screen's
  // smoothing surfaces.
  DrawingPort printer = *port_;
  printer.targetDc = dc;
  printer.backBufferSurface = nullptr;
  printer.traceSurface = nullptr;
  DrawPrintPage(sketch, &printer, &printLayout_);
}

void CFGTView::OnEndPrinting(winapi::HDC, CPrintInfo*) {
  RestoreScreenMeasurementFonts();
  if (SketchRecord* sketch = GetSketch()) EndPrintScaling(sketch);
  update();
}

void CFGTView::UpdateZoomFactor() {
  horizontalScale_ = ZoomScale(1, 1);
  verticalScale_ = ZoomScale(1, 1);
  SetPrintMapping();
}

void CFGTView::SetPrintMapping() {
  if (port_ == nullptr || port_->windowDc == nullptr) return;
  const WindowMapping mapping = WindowMappingFor(horizontalScale_, verticalScale_);
  if (mapping.textMode) {
    winapi::SetMapMode(port_->windowDc, winapi::MM_TEXT);
  } else {
    winapi::SetMapMode(port_->windowDc, winapi::MM_ANISOTROPIC);
    winapi::SetWindowExtEx(port_->windowDc, kMappingWindowExtent, kMappingWindowExtent, nullptr);
    winapi::SetViewportExtEx(port_->windowDc, mapping.viewportX, mapping.viewportY, nullptr);
  }
}
