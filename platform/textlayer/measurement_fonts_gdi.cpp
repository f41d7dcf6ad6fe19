/*
 * Keeps two pairs of GDI fonts, the screen's and a device's, with a flag choosing which is
 * current. The screen's pair is made by the first MeasureSampleValueWidth and survives device
 * selections; the device's pair lives from select to restore.
 */
#include "platform/textlayer/measurement_fonts.h"

#include <QGuiApplication>
#include <QScreen>

#include "core/services/measurement_fonts.h"
#include "platform/winapi/text_out.h"

namespace {

MeasurementFontPair ScreenFonts{};
MeasurementFontPair DeviceFonts{};
bool DeviceFontsSelected = false;

// Height 0 is refused because GDI would take it as a request for its default height.
winapi::HFONT CreateMeasurementFont(std::int32_t height) {
  if (height == 0) return nullptr;
  // Normal weight, a variable-pitch sans-serif in the default face.
  winapi::LOGFONT font{};
  font.lfHeight = height;
  font.lfWeight = 400;
  font.lfPitchAndFamily = 34;
  return winapi::CreateFontIndirect(&font);
}

// Clearing the handles prevents a second deletion and lets the screen's pair be made again.
void DeletePair(MeasurementFontPair* pair) {
  if (pair->first) winapi::DeleteObject(pair->first);
  if (pair->second) winapi::DeleteObject(pair->second);
  *pair = MeasurementFontPair{};
}

}  // namespace

// At 120 per inch the heights are -12 and -10; negative heights ask for character height. At 10
// they are -1 and 0, so true can come with a null second font.
bool CreateMeasurementFonts(std::int32_t resolution, MeasurementFontPair* pair) {
  // 10 and 8 pixels at 96 pixels per inch; the division truncates toward zero.
  const winapi::HFONT first = CreateMeasurementFont(resolution * 10 / -96);
  if (!first) return false;
  *pair = MeasurementFontPair{first, CreateMeasurementFont(resolution / -12)};
  return true;
}

MeasurementFontPair CurrentMeasurementFonts() { return DeviceFontsSelected ? DeviceFonts : ScreenFonts; }

bool SelectPictureMeasurementFonts(std::int32_t resolution) {
  MeasurementFontPair made{};
  if (!CreateMeasurementFonts(resolution, &made)) return false;
  // The old device pair goes only after the new one exists, so a failure leaves the current fonts
  // unchanged.
  if (DeviceFontsSelected) DeletePair(&DeviceFonts);
  DeviceFonts = made;
  DeviceFontsSelected = true;
  return true;
}

void RestoreScreenMeasurementFonts() {
  if (!DeviceFontsSelected) return;
  DeletePair(&DeviceFonts);
  DeviceFontsSelected = false;
}

void DeleteMeasurementFonts() {
  RestoreScreenMeasurementFonts();
  DeletePair(&ScreenFonts);
}

bool MeasureSampleValueWidth(std::int32_t* height, std::int32_t* width) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const std::int32_t resolution =
      screen != nullptr ? static_cast<std::int32_t>(screen->logicalDotsPerInchX() + 0.5) : 96;
  if (!ScreenFonts.first && !CreateMeasurementFonts(resolution, &ScreenFonts)) return false;
  const winapi::HDC dc = winapi::CreateCompatibleDC(nullptr);
  const winapi::HFONT previous = winapi::SelectObject(dc, ScreenFonts.first);
  static constexpr char kSample[] = "-0.123456";
  winapi::RECT box{0, 0, 1, 1};
  winapi::DrawText(dc, kSample, sizeof kSample - 1, &box,
                   winapi::DT_CALCRECT | winapi::DT_SINGLELINE | winapi::DT_NOPREFIX);
  // The font leaves the DC before the DC is deleted, since it stays in use.
  winapi::SelectObject(dc, previous);
  winapi::DeleteDC(dc);
  *height = box.bottom - box.top;
  *width = box.right - box.left;
  return true;
}
