// Test support: reads back what the program's printing wrote into a PDF file with Qt's PDF
// writer: the number of pages and each page's picture (the printer DC sends each page as one
// image, which the writer stores as JPEG).
//
//   const PdfPages pdf = ReadPdfPages(path);
//   pdf.pageCount, pdf.images[0].pixel(x, y)
#pragma once

#include <QImage>
#include <QString>
#include <vector>

struct PdfPages {
  int pageCount = 0;
  std::vector<QImage> images;  // in the order of the pages
};
PdfPages ReadPdfPages(const QString& path);
// Whether any pixel of the square of the given half width around (x, y) is darker than grey.
bool HasInkNear(const QImage& image, int x, int y, int halfWidth);
