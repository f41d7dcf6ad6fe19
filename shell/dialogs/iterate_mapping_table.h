// The Iterate dialog's mapping table: the pre-images along the top, an arrow row, then a row per
// map with the images the person has named; image cells are framed, the current one in the
// window colour. A click on an image cell makes it current.
#pragma once

#include <QWidget>

struct IterateDialogRecord;

class IterateMappingTable : public QWidget {
 public:
  IterateMappingTable(IterateDialogRecord* record, QWidget* parent);
  // Row and column (1-based, as the core counts them) of a point, or false off the cells.
  bool CellAt(QPoint at, int* row, int* column) const;
  QRect CellRect(int row, int column) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QString CellText(int row, int column) const;
  int ColumnWidth(int column) const;
  int RowHeight() const;

  IterateDialogRecord* record_;
};
