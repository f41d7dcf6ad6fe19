// Qt tests measure with the fonts the install script brings (DejaVu and the URW base 35): one
// application for the whole test program, the font table built from those fonts and the math
// symbol face resolved, styles of those faces, and drawing ports over pixel canvases.
#pragma once

#include <QRect>

#include <cstdint>

#include "core/services/text_drawing.h"
#include "core/foundation/text_style.h"
#include "platform/ports/drawing_port.h"
#include "tests/support/platform/pixel_canvas.h"

// Creates the application and builds the font table once.
void UseInstalledFonts();
// A fixture's first member when later members measure fonts as they are built.
struct InstalledFontsFirst {
  InstalledFontsFirst() { UseInstalledFonts(); }
};
// A plain black style of a face of the table (which must be installed) and a pixel size.
TextStyle InstalledStyle(const char* face, std::int16_t size);
// The smallest rectangle holding every pixel that is not white; empty when there is none.
QRect InkBounds(const PixelCanvas& canvas);

// A white canvas with a drawing port on it and a context of a style at a pen position.
struct TextCanvas {
  explicit TextCanvas(const TextStyle& style, int width = 240, int height = 80, std::int16_t h = 10,
                      std::int16_t baseline = 50)
      : canvas(width, height), port{}, context{&port, style, h, baseline} {
    port.targetDc = canvas.dc;
  }
  PixelCanvas canvas;
  DrawingPort port;
  TextDrawContext context;
};
