// A drawing port over a QImage, so that text can be laid out and drawn where no view port
// exists (offscreen images, tests), and the measuring port lent when no view is at hand.
#pragma once

#include <QImage>

#include <memory>

struct DrawingPort;

class ImageTextPort {
 public:
  // Null: a port that measures only.
  explicit ImageTextPort(QImage* image);
  ~ImageTextPort();
  ImageTextPort(const ImageTextPort&) = delete;
  ImageTextPort& operator=(const ImageTextPort&) = delete;

  DrawingPort* port() const { return port_.get(); }

 private:
  std::unique_ptr<DrawingPort> port_;
};
