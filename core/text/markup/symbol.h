// Symbols (!): a single character, either from the symbol face or one of the signs we draw by
// hand (circle, parallel, triangle). A symbol takes one character position.
#pragma once

#include <cstdint>

#include "core/text/markup/markup_node.h"

struct SymbolNode {
  MarkupNode node;
  std::int32_t code;
};

// Symbol codes the system uses.
inline constexpr std::int32_t kSymbolPi = 112;
inline constexpr std::int32_t kSymbolTheta = 113;
inline constexpr std::int32_t kSymbolInfinity = 165;
inline constexpr std::int32_t kSymbolDegree = 176;
inline constexpr std::int32_t kSymbolAngle = 208;
inline constexpr std::int32_t kSymbolProductDot = 215;

// A new symbol of the code, appended to parent when one is given; null when memory is short.
MarkupNode* NewSymbol(std::int32_t code, MarkupNode* parent);
// The symbol's plain name from the symbol string group ("?" for codes without one); copies it
// to *cursor when given and advances it. Answers the name's length.
std::int32_t SymbolPlainText(std::int32_t code, char** cursor);
