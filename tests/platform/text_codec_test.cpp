/*
 * Checks how Windows-1252 bytes and the codes of the symbol face turn into Qt text and glyphs. Two
 * tests take bytes through QString and back and need no fonts. The other two load the installed
 * fonts first, then compare glyph outlines or ask which text a given font needs for a symbol code.
 */
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <gtest/gtest.h>

#include "platform/winapi/character_sets.h"
#include "platform/winapi/qt_text.h"
#include "platform/strings_fonts_colours/style_fonts.h"
#include "platform/winapi/font_faces_qt.h"
#include "tests/platform/installed_fonts.h"

namespace {

// The bytes include those Windows-1252 leaves unassigned, such as 0x81, so they too must come back
// unchanged.
TEST(QtTextBoundary, AllWindows1252BytesRoundTripThroughQString) {
  QByteArray bytes;
  for (int byte = 0; byte < 256; ++byte) bytes.append(static_cast<char>(byte));
  const QString text = winapi::QStringFromCp1252(bytes.constData(), bytes.size());
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(text[0x80], QChar(0x20AC));
  EXPECT_EQ(text[0x99], QChar(0x2122));
  EXPECT_EQ(text[0xE9], QChar(0x00E9));
  EXPECT_EQ(winapi::Cp1252FromQString(text), bytes);
}

TEST(QtTextBoundary, CharactersOutsideWindows1252BecomeQuestionMarks) {
  // The last character outside the set takes two UTF-16 units in the QString but must give one
  // question mark, so six units become five bytes.
  const QString text = QString::fromUtf8("a\u03C0\u20AC\U0001F600b");
  EXPECT_EQ(winapi::Cp1252FromQString(text), QByteArray("a?\x80?b"));
}

// Symbol-face codes reach the glyphs of their Unicode characters. The symbol face may take the
// codes through its own symbol encoding; its glyphs are then compared with those the Unicode
// form of the same design gives for the Unicode characters.
TEST(QtTextBoundary, SymbolCodesDrawTheGlyphsOfTheirUnicodeCharacters) {
  UseInstalledFonts();
  TextStyle style = InstalledStyle("DejaVu Sans", 24);
  winapi::LOGFONT symbol{};
  SymbolStyleLogFont(&style, &symbol);
  const winapi::FontFace* face = winapi::FaceForLogFont(symbol);
  ASSERT_TRUE(face->symbolFace);
  QFont unicodeForm(QStringLiteral("Standard Symbols PS [urw]"));
  unicodeForm.setPixelSize(24);
  const QRawFont reference = QRawFont::fromFont(unicodeForm);
  // Qt substitutes another family when the one asked for is absent, so the reference is checked
  // for a Greek letter before its outlines are relied on.
  ASSERT_TRUE(reference.supportsCharacter(QChar(0x03C0))) << "no Unicode form of the symbol face";
  struct Row {
    unsigned char code;
    char16_t unicode;
    const char* name;
  };
  const Row kRows[] = {{0x70, 0x03C0, "pi"},
                       {0x71, 0x03B8, "theta"},
                       {0xA5, 0x221E, "infinity"},
                       {0xB0, 0x00B0, "degree"},
                       {0xD0, 0x2220, "angle"}};
  for (const Row& row : kRows) {
    const quint32 expected = reference.glyphIndexesForString(QString(QChar(row.unicode))).value(0);
    ASSERT_NE(expected, 0u) << row.name;
    const QRectF wanted = reference.pathForGlyph(expected).boundingRect();
    const QRectF drawn = face->raw.pathForGlyph(face->glyphs[row.code]).boundingRect();
    ASSERT_FALSE(drawn.isEmpty()) << row.name;
    // Glyph numbers differ between two fonts, so the outlines' bounds are compared, to within
    // three quarters of a pixel.
    EXPECT_NEAR(drawn.left(), wanted.left(), 0.75) << row.name;
    EXPECT_NEAR(drawn.right(), wanted.right(), 0.75) << row.name;
    EXPECT_NEAR(drawn.top(), wanted.top(), 0.75) << row.name;
    EXPECT_NEAR(drawn.bottom(), wanted.bottom(), 0.75) << row.name;
  }
}

TEST(QtTextBoundary, AFontWithTheSymbolEncodingTakesTheCodesAsTheyAre) {
  UseInstalledFonts();
  // The Type 1 form of the symbol face maps the face's codes itself and has no Unicode Greek.
  QFont type1(QStringLiteral("Standard Symbols PS [URW ]"));
  type1.setPixelSize(20);
  QFont outline(QStringLiteral("DejaVu Sans"));
  outline.setPixelSize(20);
  const unsigned char pi = 0x70;
  const QString forOutline = winapi::SymbolCodesForFont(outline, &pi, 1);
  EXPECT_EQ(forOutline, QString(QChar(0x03C0)));
  // QFontInfo names the family really matched; where the Type 1 form is not in use, this check is
  // passed over.
  if (QFontInfo(type1).family() == QStringLiteral("Standard Symbols PS [URW ]") &&
      !QFontMetricsF(type1).inFont(QChar(0x03C0))) {
    EXPECT_EQ(winapi::SymbolCodesForFont(type1, &pi, 1), QStringLiteral("p"));
  }
  const unsigned char empty = 0xFF;
  EXPECT_EQ(winapi::SymbolCodesForFont(outline, &empty, 1), QStringLiteral("?"));
}

}  // namespace
