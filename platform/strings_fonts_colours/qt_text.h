// Where the core's 8-bit text meets Qt: Windows-1252 bytes to and from QString, symbol-face codes
// to the characters a Qt font draws them with, and the fonts of text styles and table entries.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>

#include "core/text/text_style.h"
#include "platform/strings_fonts_colours/font_table.h"

QString QStringFromCp1252(const char* bytes, qsizetype count);
// Characters Windows-1252 lacks become "?".
QByteArray Cp1252FromQString(const QString& text);

// Symbol-face codes in the characters the font draws them with: the Unicode characters, unless
// the font carries the symbol encoding itself (it then has no Unicode mapping of its glyphs and
// takes the codes as they are). Codes the face leaves empty become "?".
QString SymbolCodesForFont(const QFont& font, const unsigned char* codes, qsizetype count);

// Enumerates the installed families into the font table; false when memory ran out.
bool BuildFontTable();
// The screen's vertical pixels per inch, kept when the table was built.
std::int32_t FontTableScreenPixelsPerInch();

// The font of a style at its effective size (ScriptLevelFontSize), in its table entry's family.
QFont StyleFont(const TextStyle* style);
// The same in the math symbol face.
QFont SymbolStyleFont(const TextStyle* style);
// A font of the entry's family, 'pixels' high, with the style's weight, slant, underline and width.
QFont EntryFont(const FontEntry* entry, const TextStyle* style, std::int32_t pixels);
