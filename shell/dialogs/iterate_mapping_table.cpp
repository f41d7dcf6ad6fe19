/*
 * Shows a table that the core measures, draws and hit-tests, with a MarkupCanvas between the
 * core's drawing and Qt's painting. Size, picture and hit test work from the same record, with the
 * table's corner at 0, 0 of the widget, and must go on agreeing about that. A mouse press goes
 * from CellAt to IterateDialogClickCell and then to the owning dialog, which applies the change. A
 * mouse move puts the same question without carrying out the click, to choose the cursor.
 */
#include "shell/dialogs/iterate_mapping_table.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/foundation/colours.h"
#include "core/services/text_drawing.h"
#include "core/tools/commands/iterate_command.h"
#include "core/tools/commands/iterate_mapping_table.h"
#include "platform/ports/drawing_port.h"
#include "platform/winapi/gdi.h"
#include "shell/dialogs/fgt_dialog.h"
#include "shell/dialogs/markup_canvas.h"

namespace {

// Measuring and drawing must use this same font, or the table would not fit the size asked for it.
constexpr IterateTableFont kTableFont{1, 13, 10};

winapi::COLORREF Ref(QColor colour) {
  return winapi::RGB(static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                     static_cast<std::uint8_t>(colour.blue()));
}

// The brush lives for this one call; if it cannot be made, the rectangle keeps its old pixels.
void FillWith(winapi::HDC dc, const winapi::RECT& rect, QColor colour) {
  if (winapi::HBRUSH brush = winapi::CreateSolidBrush(Ref(colour))) {
    winapi::FillRect(dc, &rect, brush);
    winapi::DeleteObject(brush);
  }
}

// A raised or sunken edge one pixel wide: top and left in one colour, bottom and right in the other.
void Edge(winapi::HDC dc, const winapi::RECT& r, QColor topLeft, QColor bottomRight) {
  FillWith(dc, winapi::RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
  FillWith(dc, winapi::RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
  // FillRect leaves out the right and bottom bounds, hence the strips of one pixel. These two come
  // last, so the top right and bottom left corner pixels take the second colour.
  FillWith(dc, winapi::RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  FillWith(dc, winapi::RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

// The cell painter: an image cell is filled (the current one in the window colour) and framed
// twice; every cell's text is clipped to what is left inside and drawn in the window text colour.
void PaintCell(TextDrawContext* context, const ShortRect* cell, bool framed, bool current, void* user) {
  // The user pointer is the widget that Picture passes along; its palette supplies the colours.
  const QPalette& colours = static_cast<const QWidget*>(user)->palette();
  winapi::HDC dc = context->port->targetDc;
  winapi::RECT rect{cell->left, cell->top, cell->right, cell->bottom};
  if (framed) {
    winapi::IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    FillWith(dc, rect, current ? colours.color(QPalette::Base) : colours.color(QPalette::Button));
    Edge(dc, rect, colours.color(QPalette::ButtonText), colours.color(QPalette::Light));
    const winapi::RECT inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    Edge(dc, inner, colours.color(QPalette::Dark), colours.color(QPalette::Midlight));
    // Text stays three pixels inside the cell: a cell of 0, 0, 40, 20 has its inner frame at 1, 1,
    // 39, 19 and its text area at 3, 3, 37, 17.
    rect = winapi::RECT{inner.left + 2, inner.top + 2, inner.right - 2, inner.bottom - 2};
  }
  winapi::IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  const QColor ink = colours.color(QPalette::WindowText);
  // Red goes in the low byte, green in the second and blue in the third: red 255, green 128, blue
  // 0 packs to 0x80FF.
  ColorToRgbTriplet(static_cast<PackedColor>(ink.red()) | static_cast<PackedColor>(ink.green()) << 8 |
                        static_cast<PackedColor>(ink.blue()) << 16,
                    &context->style);
}

}  // namespace

IterateMappingTable::IterateMappingTable(IterateDialogRecord* record, QWidget* parent)
    : QWidget(parent), record_(record) {
  // Without tracking, Qt sends moves only while a button is held, and the cursor would not change
  // on hovering.
  setMouseTracking(true);
}

QSize IterateMappingTable::sizeHint() const {
  // One pixel is enough, since only the canvas's port is needed for measuring. Without a port both
  // sizes stay 0 and the hint is 1 by 1.
  MarkupCanvas measure(QSize(1, 1), Qt::white, Qt::black);
  std::int32_t width = 0;
  std::int32_t height = 0;
  if (measure.Port() != nullptr) MeasureIterateMappingTable(record_, measure.Port(), kTableFont, &width, &height);
  return QSize(width + 1, height + 1);
}

bool IterateMappingTable::CellAt(QPoint at, int* row, int* column) const {
  std::int32_t r = 0;
  std::int32_t c = 0;
  // No font is passed here, so the hit test rests on what the record already holds. The outputs
  // are written only when a cell is hit.
  const ShortPoint point{static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y())};
  if (!IterateTableCellAt(record_, point, 0, 0, &r, &c)) return false;
  *row = r;
  *column = c;
  return true;
}

QImage IterateMappingTable::Picture() {
  MarkupCanvas canvas(size(), palette().color(QPalette::Window), palette().color(QPalette::WindowText));
  if (canvas.Port() != nullptr) DrawIterateMappingTable(record_, canvas.Port(), kTableFont, 0, 0, PaintCell, this);
  return canvas.Image();
}

void IterateMappingTable::paintEvent(QPaintEvent*) {
  // A table that grew asks the dialog for room first.
  const QSize wanted = sizeHint();
  // The layout request is handled after this paint, so the picture below still has the present
  // size.
  if (wanted.width() > width() || wanted.height() > height()) updateGeometry();
  QPainter painter(this);
  painter.drawImage(0, 0, Picture());
}

void IterateMappingTable::mousePressEvent(QMouseEvent* event) {
  int row = 0;
  int column = 0;
  if (!CellAt(event->position().toPoint(), &row, &column)) return;
  // A refused click ends here, with nothing applied or repainted.
  if (!IterateDialogClickCell(record_, row, column, true)) return;
  if (auto* dialog = dynamic_cast<CFGTDialog*>(window())) (void)dialog->UpdateAndApply(true);  // nothing to refuse
  update();
}

void IterateMappingTable::mouseMoveEvent(QMouseEvent* event) {
  int row = 0;
  int column = 0;
  // The order matters: row and column mean something only once CellAt has answered true.
  const bool clickable = CellAt(event->position().toPoint(), &row, &column) &&
                         IterateDialogClickCell(record_, row, column, false);
  setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
