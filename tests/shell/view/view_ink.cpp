/*
 * Repaints the sketch view and grabs it as RGB32, then turns a picture into a black and white mask
 * in which any pixel not pure white counts as ink; alpha is masked off, so colour alone decides.
 */
#include "tests/shell/view/view_ink.h"

#include "core/model/sketch/current_sketch.h"
#include "core/services/views.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"

QImage SketchViewPicture(SketchViewDriver& view) {
  {
    CurrentSketchScope scope(view.sketch);
    InvalidateFrontSketchViews(0);
  }
  PumpEvents(50);
  return view.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage InkOf(const QImage& picture) {
  QImage ink(picture.size(), QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      ink.setPixel(x, y, (picture.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFFF : 0xFF000000);
    }
  }
  return ink;
}
