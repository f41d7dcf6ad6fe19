/*
 * Converts 8-bit text to and from QString, one character at a time through lookup functions. For
 * symbol-face codes, SymbolCodesForFont first asks UsesSymbolEncoding how the font maps its
 * glyphs, then fills the string to match.
 */
#include <QFontMetricsF>
#include <QHash>

#include "platform/winapi/character_sets.h"
#include "platform/winapi/qt_text.h"

namespace winapi {

QString QStringFromCp1252(const char* bytes, qsizetype count) {
  QString text(count, Qt::Uninitialized);
  QChar* out = text.data();
  // The cast keeps bytes from 0x80 up positive where char is signed: 0xE9 is looked up as 233, not
  // as -23.
  for (qsizetype i = 0; i < count; ++i) out[i] = QChar(Cp1252ToUnicode(static_cast<std::uint8_t>(bytes[i])));
  return text;
}

QByteArray Cp1252FromQString(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t codePoint = text[i].unicode();
    // A surrogate pair is read as one code point, so its two units give one byte or one '?', and
    // the result can be shorter than the text.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    const std::int32_t byte = UnicodeToCp1252(codePoint);
    bytes.append(byte < 0 ? '?' : static_cast<char>(byte));
  }
  return bytes;
}

namespace {

// A font carries the symbol encoding when it maps the face's codes to its glyphs but has no
// Unicode mapping for them; pi stands for the rest.
bool UsesSymbolEncoding(const QFont& font) {
  static QHash<QString, bool> known;
  // The family alone is the key, so the first font asked about settles the answer for later ones
  // of other sizes or styles.
  const QString key = font.family();
  const auto found = known.constFind(key);
  if (found != known.constEnd()) return *found;
  const QFontMetricsF metrics(font);
  const bool symbolEncoded = !metrics.inFont(QChar(0x03C0)) && metrics.inFont(QChar(0x70));
  known.insert(key, symbolEncoded);
  return symbolEncoded;
}

}  // namespace

QString SymbolCodesForFont(const QFont& font, const unsigned char* codes, qsizetype count) {
  const bool symbolEncoded = UsesSymbolEncoding(font);
  QString text(count, Qt::Uninitialized);
  QChar* out = text.data();
  for (qsizetype i = 0; i < count; ++i) {
    const char16_t unicode = SymbolCodeToUnicode(codes[i]);
    if (unicode == 0) {
      out[i] = QChar(u'?');
    } else {
      // Code 0x70, for example, stays 0x70 in a symbol-encoded font and becomes its Unicode
      // character in another.
      out[i] = QChar(symbolEncoded ? static_cast<char16_t>(codes[i]) : unicode);
    }
  }
  return text;
}

}  // namespace winapi
