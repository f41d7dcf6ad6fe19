/*
 * Each port owns a painter and a target; the target receives the painter only if painting began on
 * the caller's image, which must outlive the port.
 */
#include "platform/textlayer/image_text_port_qt.h"

#include <QPainter>

#include "platform/textlayer/text_target_qt.h"

struct DrawingPort {
  QPainter painter;
  TextTarget target;
};

ImageTextPort::ImageTextPort(QImage* image) : port_(std::make_unique<DrawingPort>()) {
  if (image != nullptr && port_->painter.begin(image)) port_->target.painter = &port_->painter;
}

ImageTextPort::~ImageTextPort() {
  if (port_->painter.isActive()) port_->painter.end();
}

TextTarget* PortTextTarget(DrawingPort* port) { return port != nullptr ? &port->target : nullptr; }
