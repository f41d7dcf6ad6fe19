/*
 * Gives the platform tests one Qt application and one font table, however many tests ask for them,
 * and helpers for styles and drawn pixels. UseInstalledFonts has to run before InstalledStyle,
 * which looks its face up in that table.
 */
#include "tests/platform/installed_fonts.h"

#include <QApplication>

#include <gtest/gtest.h>

#include "platform/strings_fonts_colours/font_table.h"
#include "platform/strings_fonts_colours/qt_font_table.h"
#include "platform/winapi/qt_text.h"

namespace {

// QApplication keeps referring to argc and argv for as long as it lives, so they have static
// storage.
int gArgc = 1;
char gProgramName[] = "platform_tests";
char* gArgv[] = {gProgramName, nullptr};

}  // namespace

// The font configuration library keeps a few blocks of its own until the process ends; they are
// not the program's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

void UseInstalledFonts() {
  static QGuiApplication* application = nullptr;
  if (application == nullptr && QGuiApplication::instance() == nullptr) {
    application = new QApplication(gArgc, gArgv);
  }
  // The initializer runs once and its result is kept, so a failed build fails every later caller
  // too.
  static const bool built = [] {
    const bool made = BuildFontTable();
    ResolveSymbolFont("Symbol", nullptr);
    return made;
  }();
  ASSERT_TRUE(built);
}

TextStyle InstalledStyle(const char* face, std::int16_t size) {
  TextStyle style;
  TextStyleInit(&style, kStyleOff);
  const std::int32_t row = FindFontEntry(face);
  EXPECT_GT(row, 0) << face << " is not installed";
  // Font numbers are one above the row: row 3 is stored as 4.
  style.fields[kStyleFont] = static_cast<std::int16_t>(row + 1);
  style.fields[kStyleSize] = size;
  style.fields[kStyleRed] = 1;
  style.fields[kStyleGreen] = 1;
  style.fields[kStyleBlue] = 1;
  style.fields[kStyleScriptLevel] = 0;
  return style;
}

QRect InkBounds(const PixelCanvas& canvas) {
  QRect bounds;
  const std::vector<std::uint8_t> ink = canvas.NonWhite();
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      if (ink[static_cast<std::size_t>(y * canvas.width + x)] != 0) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}
