#include <QGuiApplication>
#include <QScreen>

#include "core/services/measurement_fonts.h"
#include "platform/winapi/text_out.h"

bool MeasureSampleValueWidth(std::int32_t* height, std::int32_t* width) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const std::int32_t resolution = screen != nullptr ? static_cast<std::int32_t>(screen->logicalDotsPerInchX() + 0.5) : 96;
  // The first measurement font: 10 pixels at 96 pixels per inch, normal weight, a variable-pitch
  // sans-serif in the default face.
  LOGFONT font{};
  font.lfHeight = resolution * 10 / -96;
  font.lfWeight = 400;
  font.lfPitchAndFamily = 34;
  const HFONT made = CreateFontIndirect(&font);
  if (!made || font.lfHeight == 0) {
    if (made) DeleteObject(made);
    return false;
  }
  const HDC dc = CreateCompatibleDC(nullptr);
  const HFONT previous = SelectObject(dc, made);
  static constexpr char kSample[] = "-0.123456";
  RECT box{0, 0, 1, 1};
  DrawText(dc, kSample, sizeof kSample - 1, &box, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(made);
  *height = box.bottom - box.top;
  *width = box.right - box.left;
  return true;
}
