#include <QGuiApplication>

#include "core/model/current_sketch.h"
#include "platform/textlayer/image_text_port_qt.h"
#include "platform/textlayer/text_layer.h"
#include "platform/textlayer/text_layer_state_qt.h"

namespace {

// The port the in-place editor draws its caret on.
DrawingPort* gCaretPort = nullptr;
SketchPortLookup gSketchPortLookup = nullptr;

// The port lent when neither a port nor a view is at hand: it measures and draws nothing.
ImageTextPort* gScreenPort = nullptr;
int gScreenLoans = 0;

DrawingPort* SketchPort(SketchRecord* sketch) {
  return gSketchPortLookup != nullptr && sketch != nullptr ? gSketchPortLookup(sketch) : nullptr;
}

}  // namespace

void SetSketchPortLookup(SketchPortLookup lookup) { gSketchPortLookup = lookup; }

DrawingPort* AcquireScreenDC(SketchRecord* sketch, DrawingPort* port) {
  if (port != nullptr) return port;
  if (DrawingPort* viewPort = SketchPort(sketch)) return viewPort;
  if (gScreenPort == nullptr) gScreenPort = new ImageTextPort(nullptr);
  ++gScreenLoans;
  return gScreenPort->port();
}

void ReleaseScreenDC(SketchRecord*, DrawingPort* port) {
  if (gScreenPort == nullptr || port != gScreenPort->port()) return;
  if (--gScreenLoans > 0) return;
  delete gScreenPort;
  gScreenPort = nullptr;
  gScreenLoans = 0;
}

void DrawCaretLine(TextDrawContext* context, ShortPoint top, ShortPoint bottom, std::int32_t mode) {
  DrawingPort* port = gCaretPort;
  if (mode != 0) {
    if (context == nullptr || context->port == nullptr || context->port != gCaretPort) return;
    port = context->port;
  }
  TextTarget* target = PortTextTarget(port);
  if (target == nullptr || target->painter == nullptr) return;
  // An inverting line: drawn again at the same place it takes itself away.
  QPainter* painter = target->painter;
  const QPainter::CompositionMode previousMode = painter->compositionMode();
  const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setCompositionMode(QPainter::RasterOp_NotDestination);
  painter->setPen(QPen(Qt::black, 0, Qt::SolidLine, Qt::FlatCap));
  painter->drawLine(QPoint(top.h, top.v), QPoint(bottom.h, bottom.v));
  painter->setCompositionMode(previousMode);
  painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

ResultCode BeginEditorPort(DrawingPort** port) {
  DrawingPort* viewPort = SketchPort(CurrentSketch);
  if (port != nullptr) *port = viewPort;
  if (viewPort == nullptr) return 101;
  gCaretPort = viewPort;
  return kResultSuccess;
}

void EndEditorPort() {
  gCaretPort = nullptr;
}

void SetEditorCaretPort(DrawingPort* port) { gCaretPort = port; }

std::int32_t MouseButtonDown() {
  // Qt reports the primary button as the left one whatever the buttons' swapping.
  return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0 ? 1 : 0;
}
