// Build-time tool: makes the desktop's icon files from the program's own icon picture.
//
//   icon_export PNG SIZE OUTPUT.png     the picture scaled to SIZE by SIZE pixels
//   icon_export SVG OUTPUT.svg          the picture as a scalable image, one square a pixel run
//
// Scaling averages the pixels each output pixel covers (premultiplied, so transparent pixels
// lend no colour), which keeps small icons readable and large ones sharp-edged.
#include <QFile>
#include <algorithm>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "resources/pictures.h"

namespace {

QImage IconImage() {
  const ResourcePicture* picture = FindResourcePicture(kProgramIconPicture);
  if (picture == nullptr) return QImage();
  return QImage(reinterpret_cast<const uchar*>(picture->pixels), picture->width, picture->height,
                static_cast<qsizetype>(picture->width) * 4, QImage::Format_ARGB32)
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Area-weighted resampling: each output pixel is the mean of the source area it covers.
QImage Resampled(const QImage& source, int size) {
  QImage result(size, size, QImage::Format_ARGB32_Premultiplied);
  const double scale = static_cast<double>(source.width()) / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double left = x * scale, right = (x + 1) * scale, top = y * scale, bottom = (y + 1) * scale;
      double sum[4] = {0, 0, 0, 0};
      for (int sy = static_cast<int>(top); sy < source.height() && sy < bottom; ++sy) {
        const double height = std::min<double>(sy + 1, bottom) - std::max<double>(sy, top);
        for (int sx = static_cast<int>(left); sx < source.width() && sx < right; ++sx) {
          const double weight = height * (std::min<double>(sx + 1, right) - std::max<double>(sx, left));
          const QRgb pixel = source.pixel(sx, sy);
          sum[0] += weight * qAlpha(pixel);
          sum[1] += weight * qRed(pixel);
          sum[2] += weight * qGreen(pixel);
          sum[3] += weight * qBlue(pixel);
        }
      }
      const double area = scale * scale;
      auto channel = [&](int i) { return static_cast<int>(sum[i] / area + 0.5); };
      result.setPixel(x, y, qRgba(channel(1), channel(2), channel(3), channel(0)));
    }
  }
  return result;
}

QByteArray Svg(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                   QByteArray::number(image.width()) + "\" height=\"" + QByteArray::number(image.height()) +
                   "\" viewBox=\"0 0 " + QByteArray::number(image.width()) + ' ' +
                   QByteArray::number(image.height()) + "\" shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width();) {
      const QRgb pixel = image.pixel(x, y);
      int run = 1;
      while (x + run < image.width() && image.pixel(x + run, y) == pixel) ++run;
      if (qAlpha(pixel) != 0) {
        out += "<rect x=\"" + QByteArray::number(x) + "\" y=\"" + QByteArray::number(y) + "\" width=\"" +
               QByteArray::number(run) + "\" height=\"1\" fill=\"#" +
               QByteArray::number(pixel & 0xFFFFFFu, 16).rightJustified(6, '0') + "\"/>\n";
      }
      x += run;
    }
  }
  return out + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc > 1 ? argv[1] : "";
  if (!((kind == "PNG" && argc == 4) || (kind == "SVG" && argc == 3))) {
    std::fprintf(stderr, "usage: icon_export PNG SIZE OUTPUT.png | icon_export SVG OUTPUT.svg\n");
    return 2;
  }
  const QImage icon = IconImage();
  if (icon.isNull()) {
    std::fprintf(stderr, "icon_export: the program has no icon picture\n");
    return 1;
  }
  const char* output = argv[argc - 1];
  if (kind == "SVG") {
    QFile file(QString::fromLocal8Bit(output));
    if (!file.open(QIODevice::WriteOnly) || file.write(Svg(icon)) < 0) {
      std::fprintf(stderr, "%s: cannot be written\n", output);
      return 1;
    }
    return 0;
  }
  const int size = std::atoi(argv[2]);
  if (size < 8 || size > 1024) {
    std::fprintf(stderr, "icon_export: size %s is out of range\n", argv[2]);
    return 2;
  }
  if (!Resampled(icon, size).save(QString::fromLocal8Bit(output), "PNG")) {
    std::fprintf(stderr, "%s: cannot be written\n", output);
    return 1;
  }
  return 0;
}
