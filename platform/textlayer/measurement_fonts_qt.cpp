/*
 * Measures the sample value from a cached face's tables, with no painter or device involved; the
 * height is ascent plus descent.
 */
#include <QGuiApplication>
#include <QScreen>

#include "core/services/measurement_fonts.h"
#include "platform/textlayer/font_faces_qt.h"

bool MeasureSampleValueWidth(std::int32_t* height, std::int32_t* width) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const std::int32_t resolution = screen != nullptr ? static_cast<std::int32_t>(screen->logicalDotsPerInchX() + 0.5) : 96;
  // The first measurement font: the default face, plain, 10 pixels at 96 pixels per inch.
  TextStyle style;
  TextStyleInit(&style, kStyleOff);
  style.fields[kStyleFont] = 1;
  // The division truncates: 120 per inch gives 12 pixels, and below 10 per inch gives 0, which
  // fails with the outputs left untouched.
  style.fields[kStyleSize] = static_cast<std::int16_t>(resolution * 10 / 96);
  style.fields[kStyleScriptLevel] = 0;
  if (style.fields[kStyleSize] < 1) return false;
  const FontFace* face = StyleFace(&style, false);
  static constexpr char kSample[] = "-0.123456";
  *height = face->ascent + face->descent;
  *width = FaceRunWidth(face, reinterpret_cast<const unsigned char*>(kSample), sizeof kSample - 1);
  return true;
}
