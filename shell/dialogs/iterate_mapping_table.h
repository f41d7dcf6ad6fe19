// The Iterate dialog's mapping table: the core lays the cells out and draws their markup (the
// pre-images along the top, an arrow row, then a row per map with the images the person has
// named) on an off-screen canvas; this control frames the image cells, the current one in the
// window colour, shows the pixels and takes clicks on the cells.
#pragma once

#include <QWidget>

struct IterateDialogRecord;

class IterateMappingTable : public QWidget {
 public:
  IterateMappingTable(IterateDialogRecord* record, QWidget* parent);
  // Row and column (1-based, as the core counts them) of a point, or false off the cells.
  bool CellAt(QPoint at, int* row, int* column) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  // The table as drawn, for a test to compare.
  QImage Picture();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  IterateDialogRecord* record_;
};
