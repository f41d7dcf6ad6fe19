#include <new>

#include "core/model/sketch/current_sketch.h"
#include "core/services/fonts.h"
#include "platform/strings_fonts_colours/selection_colours.h"
#include "platform/winapi/text_out.h"
#include "platform/textlayer/text_layer.h"
#include "platform/textlayer/text_layer_state.h"

namespace {

// The port the in-place editor draws its caret on.
DrawingPort* gCaretPort = nullptr;
SketchPortLookup gSketchPortLookup = nullptr;

// The port lent when neither a port nor a view is at hand: a memory DC that measures. It is kept
// once made: a document being read has no view yet, and each of its texts borrows the port to
// measure itself. The first loan saves the DC's state and the last release restores it, so every
// loan starts from the state the DC was made with.
DrawingPort* gScreenPort = nullptr;
int gScreenLoans = 0;
int gScreenSavedLevel = 0;

DrawingPort* SketchPort(SketchRecord* sketch) {
  return gSketchPortLookup != nullptr && sketch != nullptr ? gSketchPortLookup(sketch) : nullptr;
}

}  // namespace

void SetSketchPortLookup(SketchPortLookup lookup) { gSketchPortLookup = lookup; }

DrawingPort* AcquireScreenDC(SketchRecord* sketch, DrawingPort* port) {
  if (port != nullptr) return port;
  if (DrawingPort* viewPort = SketchPort(sketch)) return viewPort;
  if (gScreenPort == nullptr) {
    gScreenPort = new (std::nothrow) DrawingPort{};
    if (gScreenPort == nullptr) return nullptr;
    gScreenPort->targetDc = winapi::CreateCompatibleDC(nullptr);
    gScreenLoans = 0;
  }
  if (gScreenLoans == 0) {
    gScreenSavedLevel = gScreenPort->targetDc ? winapi::SaveDC(gScreenPort->targetDc) : 0;
    if (gScreenSavedLevel == 0) {
      // The kept DC is gone: a new one serves.
      if (gScreenPort->targetDc) winapi::DeleteDC(gScreenPort->targetDc);
      gScreenPort->targetDc = winapi::CreateCompatibleDC(nullptr);
      gScreenSavedLevel = gScreenPort->targetDc ? winapi::SaveDC(gScreenPort->targetDc) : 0;
    }
  }
  ++gScreenLoans;
  return gScreenPort;
}

void ReleaseScreenDC(SketchRecord*, DrawingPort* port) {
  if (gScreenPort == nullptr || port != gScreenPort || gScreenLoans == 0) return;
  if (--gScreenLoans > 0) return;
  if (gScreenPort->targetDc && gScreenSavedLevel != 0) winapi::RestoreDC(gScreenPort->targetDc, gScreenSavedLevel);
  gScreenSavedLevel = 0;
}

void DrawCaretLine(TextDrawContext* context, ShortPoint top, ShortPoint bottom, std::int32_t mode) {
  DrawingPort* port = gCaretPort;
  if (mode != 0) {
    if (context == nullptr || context->port == nullptr || context->port != gCaretPort) return;
    port = context->port;
  }
  if (port == nullptr || !port->targetDc) return;
  // An inverting line: drawn again at the same place it takes itself away.
  const winapi::HDC dc = port->targetDc;
  const int rop2 = winapi::SetROP2(dc, winapi::R2_NOT);
  const winapi::HPEN previous =
      winapi::SelectObject(dc, winapi::GetStockObject(winapi::BLACK_PEN).As<winapi::GdiObjectKind::kPen>());
  winapi::MoveToEx(dc, top.h, top.v, nullptr);
  winapi::LineTo(dc, bottom.h, bottom.v);
  winapi::SelectObject(dc, previous);
  winapi::SetROP2(dc, rop2);
}

[[nodiscard]] ResultCode BeginEditorPort(DrawingPort** port) {
  DrawingPort* viewPort = SketchPort(CurrentSketch);
  if (port != nullptr) *port = viewPort;
  if (viewPort == nullptr) return 101;
  gCaretPort = viewPort;
  return kResultSuccess;
}

void EndEditorPort() { gCaretPort = nullptr; }

void SetEditorCaretPort(DrawingPort* port) { gCaretPort = port; }

void InitTextContextFromDC(TextDrawContext* context, DrawingPort* port, winapi::HDC dc, bool bold) {
  *context = TextDrawContext{};
  *port = DrawingPort{};
  port->targetDc = dc;
  context->port = port;
  char face[winapi::LF_FACESIZE] = {};
  winapi::GetTextFace(dc, winapi::LF_FACESIZE, face);
  winapi::TEXTMETRIC metrics{};
  winapi::GetTextMetrics(dc, &metrics);
  TextStyleInit(&context->style, kStyleOff);
  context->style.fields[kStyleFont] = static_cast<std::int16_t>(FindFontEntry(face) + 1);
  context->style.fields[kStyleSize] = static_cast<std::int16_t>(metrics.tmHeight - metrics.tmInternalLeading);
  context->style.fields[kStyleScriptLevel] = 0;
  if (bold) {
    context->style.fields[kStyleBold] = kStyleOn;
    context->style.fields[kStyleSize] = static_cast<std::int16_t>(context->style.fields[kStyleSize] + 2);
  }
  if (FrontSketch != nullptr) ChooseSelectionColors(FrontSketch, port);
}

