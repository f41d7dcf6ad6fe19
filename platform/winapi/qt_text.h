// Where the core's 8-bit text meets Qt: Windows-1252 bytes to and from QString, and symbol-face
// codes to the characters a Qt font draws them with.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>

namespace winapi {

QString QStringFromCp1252(const char* bytes, qsizetype count);
// Characters Windows-1252 lacks become "?".
QByteArray Cp1252FromQString(const QString& text);

// Symbol-face codes in the characters the font draws them with: the Unicode characters, unless
// the font carries the symbol encoding itself (it then has no Unicode mapping of its glyphs and
// takes the codes as they are). Codes the face leaves empty become "?".
QString SymbolCodesForFont(const QFont& font, const unsigned char* codes, qsizetype count);

}  // namespace winapi
