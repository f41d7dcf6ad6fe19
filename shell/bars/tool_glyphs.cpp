/*
 * Cuts tool pictures out of one shared strip image and paints cells with them. A tool id becomes a
 * strip index, then a copied piece of the strip, which ends up in an icon or a painted cell. An id
 * without a glyph travels on as a null image, so its cell still gets a face and bevels.
 */
#include "shell/bars/tool_glyphs.h"

#include <QPainter>
#include <QPixmap>
#include <utility>

#include "resources/pictures.h"
#include "shell/framework/resource_images.h"

namespace {

const QImage& ToolboxStrip() {
  // Loaded at the first call and kept; later calls see whatever that load gave, even a null image.
  static const QImage strip = ResourcePictureImage(kToolboxStripPicture);
  return strip;
}

// A bevel: the top row and the left column in one colour, the bottom row and the right column
// in the other.
void Draw3dRect(QPainter* painter, int x, int y, int width, int height, const QColor& topLeft,
                const QColor& bottomRight) {
  // The top row and left column stop one pixel short, leaving the top-right and bottom-left
  // corners to the other colour.
  painter->fillRect(x, y, width - 1, 1, topLeft);
  painter->fillRect(x, y, 1, height - 1, topLeft);
  painter->fillRect(x + width - 1, y, 1, height, bottomRight);
  painter->fillRect(x, y + height - 1, width, 1, bottomRight);
}

}  // namespace

int ToolGlyphIndex(std::int32_t toolId) {
  if (toolId < 1 || toolId > kToolboxGlyphCount) return -1;
  return toolId - 1;
}

QImage ToolGlyphImage(std::int32_t toolId) {
  const int index = ToolGlyphIndex(toolId);
  const QImage& strip = ToolboxStrip();
  if (index < 0 || strip.isNull()) return QImage();
  return strip.copy(index * kToolboxGlyphWidth, 0, kToolboxGlyphWidth, kToolboxGlyphHeight);
}

QIcon ToolGlyphIcon(std::int32_t toolId) { return QIcon(QPixmap::fromImage(ToolGlyphImage(toolId))); }

void DrawToolCell(QPainter* painter, QPoint at, std::int32_t toolId, bool pressed, const QPalette& colours) {
  const int x = at.x();
  const int y = at.y();
  const QColor face = colours.color(QPalette::Button);
  // This fills exactly the area inside the inner bevel.
  painter->fillRect(x + 4, y + 5, 24, 25, face);
  const int offset = pressed ? kToolCellPressedOffset : kToolCellRaisedOffset;
  // The glyph's face pixels are transparent, so the face shows through them.
  const QImage glyph = ToolGlyphImage(toolId);
  if (!glyph.isNull()) painter->drawImage(x + kToolCellGlyphLeft + offset, y + kToolCellGlyphTop + offset, glyph);
  QColor light = colours.color(QPalette::Light);
  QColor dark = colours.color(QPalette::Shadow);
  QColor innerLight = colours.color(QPalette::Midlight);
  QColor innerDark = colours.color(QPalette::Dark);
  // Swapping both pairs lets the same two bevel calls draw the cell sunken.
  if (pressed) {
    std::swap(light, dark);
    std::swap(innerLight, innerDark);
  }
  // The outer bevel is 28 by 29, equal to the variant strip's cell pitch, so neighbouring cells
  // touch without overlapping.
  Draw3dRect(painter, x + 2, y + 3, 28, 29, light, dark);
  Draw3dRect(painter, x + 3, y + 4, 26, 27, innerLight, innerDark);
}
