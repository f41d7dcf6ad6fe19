/*
 * Combines partial styles field by field, with 0 standing for "not set". Merging resolves a style
 * against its parent, intersecting keeps what several styles share, and a diff reduces a change to
 * what it would really alter. The script level stays out of the override loops because it adds up
 * instead of replacing.
 */
#include "core/foundation/text_style.h"

namespace {

constexpr int kInheritedFieldCount = kStyleScriptLevel;  // fields 0-9

void ClearColour(TextStyle* style) {
  style->fields[kStyleRed] = 0;
  style->fields[kStyleGreen] = 0;
  style->fields[kStyleBlue] = 0;
}

}  // namespace

void TextStyleInit(TextStyle* style, std::int16_t value) {
  for (std::int16_t& field : style->fields) field = value;
}

void TextStyleApply(TextStyle* style, const TextStyle* change) {
  for (int i = 0; i < kInheritedFieldCount; ++i) {
    if (change->fields[i] != 0) style->fields[i] = change->fields[i];
  }
}

void TextStyleMerge(TextStyle* out, const TextStyle* style, const TextStyle* parent) {
  // Built aside so that out may be the same object as style or parent.
  TextStyle merged;
  for (int i = 0; i < kInheritedFieldCount; ++i) {
    merged.fields[i] = style->fields[i] != 0 ? style->fields[i] : parent->fields[i];
  }
  merged.fields[kStyleScriptLevel] =
      static_cast<std::int16_t>(style->fields[kStyleScriptLevel] + parent->fields[kStyleScriptLevel]);
  *out = merged;
}

// To find what many styles share, copy the first and intersect the rest: a field once cleared
// stays 0 whatever follows. Without copy the script level is left alone.
void TextStyleIntersect(TextStyle* style, const TextStyle* other, bool copy) {
  if (copy) {
    *style = *other;
    return;
  }
  bool colourDiffers = false;
  for (int i = 0; i < kInheritedFieldCount; ++i) {
    if (style->fields[i] == other->fields[i]) continue;
    if (i >= kStyleRed) colourDiffers = true;
    style->fields[i] = 0;
  }
  // Colours 5,9,3 and 5,1,3 differ in green alone, yet all three fields go, since a mix of kept
  // and cleared parts would be no real colour.
  if (colourDiffers) ClearColour(style);
}

bool TextStyleDiff(TextStyle* change, const TextStyle* base) {
  bool anyLeft = false;
  for (int i = 0; i < kStyleRed; ++i) {
    if (change->fields[i] == base->fields[i]) change->fields[i] = 0;
    if (change->fields[i] != 0) anyLeft = true;
  }
  // Colour is dropped only when all three parts match; clearing an equal red by itself would make
  // the rest read as no colour.
  if (change->fields[kStyleRed] == base->fields[kStyleRed] &&
      change->fields[kStyleGreen] == base->fields[kStyleGreen] &&
      change->fields[kStyleBlue] == base->fields[kStyleBlue]) {
    ClearColour(change);
  }
  for (int i = kStyleRed; i <= kStyleBlue; ++i) {
    if (change->fields[i] != 0) anyLeft = true;
  }
  // The level is tested against 0, not against base, because any nonzero level still shifts the
  // sum.
  return !anyLeft && change->fields[kStyleScriptLevel] == 0;
}

bool TextStyleEqual(const TextStyle* a, const TextStyle* b) {
  for (int i = 0; i < kTextStyleFieldCount; ++i) {
    if (a->fields[i] != b->fields[i]) return false;
  }
  return true;
}

void TextStyleSetField(const TextStyle* current, TextStyle* change, int index, std::int16_t value) {
  if (index < 0 || index >= kTextStyleFieldCount) return;
  // Choosing bold (2) where current has 2 stores 1, an explicit off; 0 would let the enclosing
  // bold through.
  change->fields[index] = value == current->fields[index] ? kStyleOff : value;
}

int StyleLetterIndex(char letter) {
  // The bound stops before the string's NUL, so '\0' counts as absent.
  for (int i = 0; i < kTextStyleFieldCount; ++i) {
    if (kStyleLetters[i] == letter) return i;
  }
  return kTextStyleFieldCount;
}

char StyleLetter(int index) {
  return index >= 0 && index < kTextStyleFieldCount ? kStyleLetters[index] : '\0';
}
