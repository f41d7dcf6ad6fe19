#include "shell/dialogs/iterate_mapping_table.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "core/tools/commands/iterate_command.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/fgt_dialog.h"

namespace {

constexpr int kColumnGap = 6;
constexpr int kRowGap = 10;
constexpr int kCellPadding = 5;
constexpr int kWidestCell = 60;
constexpr int kTextSize = 64;

}  // namespace

IterateMappingTable::IterateMappingTable(IterateDialogRecord* record, QWidget* parent)
    : QWidget(parent), record_(record) {
  setMouseTracking(true);
}

QString IterateMappingTable::CellText(int row, int column) const {
  char text[kTextSize];
  IterateCellText(IterateDataOf(record_), row, column, text, sizeof text);
  if (row == 2 && column >= 2) return QString(QChar(0x2193));  // the arrow down to the images
  return CoreText(text);
}

int IterateMappingTable::ColumnWidth(int column) const {
  const QFontMetrics metrics(font());
  int widest = 0;
  for (int row = 1; row <= IterateTableRows(IterateDataOf(record_)); ++row) {
    widest = std::max(widest, metrics.horizontalAdvance(CellText(row, column)));
  }
  return std::min(widest, kWidestCell) + 2 * kCellPadding;
}

int IterateMappingTable::RowHeight() const { return QFontMetrics(font()).height() + 2 * kCellPadding; }

QRect IterateMappingTable::CellRect(int row, int column) const {
  int left = 0;
  for (int c = 1; c < column; ++c) left += ColumnWidth(c) + kColumnGap;
  return QRect(left, (row - 1) * (RowHeight() + kRowGap), ColumnWidth(column), RowHeight());
}

QSize IterateMappingTable::sizeHint() const {
  const IterateDialogData* data = IterateDataOf(record_);
  const QRect last = CellRect(IterateTableRows(data), data->preImageCount + 1);
  return QSize(last.right() + 1, last.bottom() + 1);
}

bool IterateMappingTable::CellAt(QPoint at, int* row, int* column) const {
  const IterateDialogData* data = IterateDataOf(record_);
  for (int r = 1; r <= IterateTableRows(data); ++r) {
    for (int c = 1; c <= data->preImageCount + 1; ++c) {
      if (CellRect(r, c).adjusted(0, 0, 1, 1).contains(at)) {
        *row = r;
        *column = c;
        return true;
      }
    }
  }
  return false;
}

void IterateMappingTable::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const IterateDialogData* data = IterateDataOf(record_);
  const QPalette& colours = palette();
  for (int row = 1; row <= IterateTableRows(data); ++row) {
    for (int column = 1; column <= data->preImageCount + 1; ++column) {
      QRect cell = CellRect(row, column);
      const bool framed = IsIterateImageCell(data, row, column);
      const bool current = framed && row == IterateRowOfMap(data, data->currentMap) && column - 2 == data->currentColumn;
      if (framed) {
        painter.fillRect(cell, current ? colours.base() : colours.button());
        painter.setPen(colours.color(QPalette::ButtonText));
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        painter.setPen(colours.color(QPalette::Mid));
        painter.drawRect(cell.adjusted(1, 1, -2, -2));
        cell.adjust(2, 2, -2, -2);
      }
      painter.setPen(colours.color(QPalette::WindowText));
      painter.save();
      painter.setClipRect(cell);
      painter.drawText(cell, Qt::AlignCenter, CellText(row, column));
      painter.restore();
    }
  }
}

void IterateMappingTable::mousePressEvent(QMouseEvent* event) {
  int row = 0;
  int column = 0;
  if (!CellAt(event->position().toPoint(), &row, &column)) return;
  if (!IterateDialogClickCell(record_, row, column, true)) return;
  if (auto* dialog = dynamic_cast<CFGTDialog*>(window())) (void)dialog->UpdateAndApply(true);  // nothing to refuse
  update();
}

void IterateMappingTable::mouseMoveEvent(QMouseEvent* event) {
  int row = 0;
  int column = 0;
  const bool clickable = CellAt(event->position().toPoint(), &row, &column) &&
                         IterateDialogClickCell(record_, row, column, false);
  setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
