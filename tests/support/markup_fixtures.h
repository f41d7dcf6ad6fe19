// Small helpers for tests of markup trees: parse a text, write it back, lay it out with the fixed
// metrics layer. A parsed tree is owned by a MarkupTree (the core's owning handle), which frees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "tests/support/fixed_text_layer.h"

using MarkupTree = OwnedMarkupTree;

// Parses; *result receives the parse result when asked.
MarkupTree ParseMarkup(const char* text, ResultCode* result = nullptr, MarkupExpandContext* context = nullptr);
// Parses and normalizes with an all-inherit style.
MarkupTree ParseNormalized(const char* text);
std::string SerializeMarkup(const MarkupNode* root, std::uint16_t flags = 0);
std::string PlainText(const MarkupNode* root, std::uint16_t flags = 0);

// A random text put together of parts: a part that opens an element ("<H") is closed at the
// end, a lone ">" only closes what is open. From 2 up to 1 + maxParts parts are drawn; the
// seed is the state of a small linear congruential generator.
std::string RandomMarkupText(const char* const* parts, std::size_t partCount, int maxParts, std::uint32_t* seed);
