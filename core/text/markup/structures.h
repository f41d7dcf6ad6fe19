// The two-dimensional elements of formulas: enclosures ( [ { | and the radical R around one
// child, fractions with a numerator and a denominator, superscripts and subscripts with a base
// and a script. Their private records keep what the last layout computed.
#pragma once

#include <cstdint>

#include "core/text/markup/markup_node.h"

enum EnclosureMode : std::int32_t {
  kEnclosureStrokes = 0,     // drawn bars or the radical sign
  kEnclosureCharacters = 1,  // font characters around a single line of plain text
  kEnclosureTallGlyphs = 2,  // tall characters of the symbol face
};

struct EnclosureNode {
  MarkupNode node;
  std::int32_t mode;
  std::int32_t delimiterWidth;  // the opening slot without margins
  std::int32_t innerHeight;     // strokes: inner height; tall glyphs: their ascent
  std::int32_t strokeUnit;      // strokes: t; tall glyphs: their descent
  std::int32_t innerMargin;
  std::int32_t outerMargin;
  std::int32_t barThickness;
  std::int32_t topBarThickness;
};

struct FractionNode {
  MarkupNode node;
  std::int32_t ruleThickness;
  std::int32_t ruleExtension;
};

// Creates a structure of the kind with "?" placeholder parts (the editor's structure keys).
MarkupNode* MarkupCreateDefault(std::int32_t kind, MarkupNode** first, MarkupNode** second, MarkupNode** select);
