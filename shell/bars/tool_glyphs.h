// The pictures of the tools on the toolbox buttons and in the variant strip, drawn as vectors
// (the program has no glyph bitmap of its own yet).
#pragma once

#include <QIcon>
#include <QRect>
#include <cstdint>

class QPainter;

void DrawToolGlyph(QPainter* painter, const QRect& area, std::int32_t toolId);
QIcon ToolGlyphIcon(std::int32_t toolId);
