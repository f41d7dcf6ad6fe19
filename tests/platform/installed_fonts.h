// Qt tests measure with the fonts the install script brings (DejaVu and the URW base 35): one
// application for the whole test program, the font table built from those fonts and the math
// symbol face resolved, and helpers for styles and offscreen images.
#pragma once

#include <QImage>

#include <cstdint>

#include "core/text/text_style.h"

// Creates the application and builds the font table once.
void UseInstalledFonts();
// A plain black style of a face of the table (which must be installed) and a pixel size.
TextStyle InstalledStyle(const char* face, std::int16_t size);
// A white 32-bit image.
QImage WhiteImage(int width, int height);
// The smallest rectangle holding every pixel that is not white; empty when there is none.
QRect InkBounds(const QImage& image);
