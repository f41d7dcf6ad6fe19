/*
 * Scans the raw PDF bytes for text markers instead of parsing the object structure, so it relies
 * on dictionaries being written with exactly this spacing.
 */
#include "tests/support/platform/pdf_pages.h"

#include <QFile>
#include <QColor>

PdfPages ReadPdfPages(const QString& path) {
  PdfPages pages;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return pages;
  const QByteArray pdf = file.readAll();
  // The line break in the marker keeps the page tree's /Type /Pages from being counted.
  for (qsizetype at = pdf.indexOf("/Type /Page\n"); at >= 0; at = pdf.indexOf("/Type /Page\n", at + 1)) {
    ++pages.pageCount;
  }
  for (qsizetype at = pdf.indexOf("/Subtype /Image"); at >= 0; at = pdf.indexOf("/Subtype /Image", at + 1)) {
    const qsizetype dictionaryEnd = pdf.indexOf(">>", at);
    const bool jpeg = pdf.mid(at, dictionaryEnd - at).contains("/DCTDecode");
    const qsizetype start = pdf.indexOf("stream\n", dictionaryEnd);
    const qsizetype end = pdf.indexOf("\nendstream", start);
    // Images that are not JPEG are skipped and leave no entry in the list.
    if (!jpeg || start < 0 || end < 0) continue;
    // Steps over the seven characters of the stream keyword and its line break.
    const qsizetype first = start + 7;
    pages.images.push_back(QImage::fromData(pdf.mid(first, end - first), "JPEG"));
  }
  return pages;
}

bool HasInkNear(const QImage& image, int x, int y, int halfWidth) {
  for (int dy = -halfWidth; dy <= halfWidth; ++dy) {
    for (int dx = -halfWidth; dx <= halfWidth; ++dx) {
      const QPoint p(x + dx, y + dy);
      if (image.valid(p) && qGray(image.pixel(p)) < 128) return true;
    }
  }
  return false;
}
