/*
 * Answers colour and resolution queries from Qt's palette and primary screen.
 */
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include "core/model/sketch/preferences.h"
#include "core/services/screen_settings.h"
#include "platform/strings_fonts_colours/desktop_colours.h"
#include "platform/winapi/system_colours.h"

PackedColor SystemWindowColor() {
  const QColor window = QGuiApplication::palette().color(QPalette::Base);
  // Red goes in the low byte, so pure red packs as 0x0000FF and pure blue as 0xFF0000.
  return static_cast<PackedColor>(window.red()) | static_cast<PackedColor>(window.green()) << 8 |
         static_cast<PackedColor>(window.blue()) << 16;
}

void StoreScreenResolution(ApplicationPreferences* preferences) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Adding 0.5 rounds to nearest: 95.6 becomes 96. Without a screen, 96 is used.
  preferences->screenResolution = screen != nullptr ? static_cast<std::int32_t>(screen->logicalDotsPerInchX() + 0.5) : 96;
}

std::uint32_t winapi::GetSysColor(int index) { return index == winapi::COLOR_WINDOW ? SystemWindowColor() : 0; }
