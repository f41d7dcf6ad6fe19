// The rules of a document window's page-tab strip, apart from its widgets: how a page name is
// carried on a tab (an "&" would be taken for a mnemonic, so it travels as "m" with a mask that
// puts it back when the tab is drawn), and the strip's width as it is shown, hidden, dragged and
// released.
#pragma once

#include <QString>
#include <cstdint>

// Only the first 32 characters of a name can carry a masked "&".
inline constexpr int kMaskedCharacters = 32;
// The width of a strip that is closed (only the separator shows) and of no strip at all.
inline constexpr int kCollapsedStripWidth = 7;
inline constexpr int kNoStripWidth = 0;

struct EncodedTabName {
  QString text;        // what the tab control holds and measures
  std::uint32_t mask;  // bit i: character i was "&"
};
EncodedTabName EncodeTabName(const QString& name);
QString DecodeTabName(const QString& text, std::uint32_t mask);

// The text of page index (from 0) with its name, or its number when it has none.
QString PageTabText(const char* name, int index);

// Width when the strip is shown or hidden; lastTabRight is the right edge of the last tab.
int ShownStripWidth(bool show, int lastTabRight, int firstColumnWidth);
// Width while the separator is dragged to x.
int DraggedStripWidth(int x, int firstColumnWidth);
struct ReleasedStrip {
  int width;
  bool shown;  // and the document's show-page-tabs option
};
// Where a released separator settles: almost closed closes it.
ReleasedStrip ReleasedStripWidth(int width, int firstTabRight, int tabCount);
// The scroll bar beside the strip keeps at least 50 pixels.
int StripWidthBesideScrollBar(int width, int scrollBarWidth, int tabCount);
