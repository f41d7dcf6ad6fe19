/*
 * Pure text and width arithmetic for a strip of page tabs; no function keeps state between calls.
 * The encoded text and its mask belong together, since decoding relies on positions recorded by
 * encoding.
 */
#include "shell/bars/page_tab_rules.h"

#include <algorithm>
#include <cstring>

#include "platform/winapi/qt_text.h"

// The text keeps its length, so bit i still points at character i: "A&B" becomes "AmB" with mask
// 2.
EncodedTabName EncodeTabName(const QString& name) {
  EncodedTabName encoded{name, 0};
  const int masked = std::min<int>(static_cast<int>(name.size()), kMaskedCharacters);
  for (int i = 0; i < masked; ++i) {
    if (encoded.text[i] == QLatin1Char('&')) {
      encoded.text[i] = QLatin1Char('m');
      encoded.mask |= std::uint32_t{1} << i;
    }
  }
  return encoded;
}

QString DecodeTabName(const QString& text, std::uint32_t mask) {
  QString decoded = text;
  const int masked = std::min<int>(static_cast<int>(decoded.size()), kMaskedCharacters);
  // Only marked positions change, so an "m" that was in the name stays.
  for (int i = 0; i < masked; ++i) {
    if ((mask & (std::uint32_t{1} << i)) != 0) decoded[i] = QLatin1Char('&');
  }
  return decoded;
}

QString PageTabText(const char* name, int index) {
  if (name == nullptr || name[0] == '\0') return QString::number(index + 1);
  return winapi::QStringFromCp1252(name, static_cast<qsizetype>(std::strlen(name)));
}

int ShownStripWidth(bool show, int lastTabRight, int firstColumnWidth) {
  if (!show) return kCollapsedStripWidth;
  return std::min(lastTabRight + 8, firstColumnWidth - 50);
}

int DraggedStripWidth(int x, int firstColumnWidth) {
  const int width = std::min(x, firstColumnWidth - 20);
  // An x of 5 collapses to 7 while 6 gives 8, so an open strip is wider than a closed one.
  return width < 6 ? kCollapsedStripWidth : width + 2;
}

ReleasedStrip ReleasedStripWidth(int width, int firstTabRight, int tabCount) {
  // With firstTabRight 61 and two tabs the limit is 100: 49 closes, 50 opens to 100 and 150 stays.
  const int limit = firstTabRight + (tabCount >= 2 ? 39 : 9);
  if (width < limit / 2) return ReleasedStrip{kCollapsedStripWidth, false};
  return ReleasedStrip{std::max(width, limit), true};
}

int StripWidthBesideScrollBar(int width, int scrollBarWidth, int tabCount) {
  if (tabCount < 2) return kNoStripWidth;
  if (width != kNoStripWidth && width > scrollBarWidth - 50) return std::max(0, scrollBarWidth - 50);
  return width;
}
