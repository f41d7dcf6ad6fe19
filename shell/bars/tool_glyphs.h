// The pictures of the tools: glyph n of the toolbox strip is the tool whose ToolId is n + 1 (a
// custom tool in use, ToolId 13, shows glyph 12). The toolbox buttons show them as icons; the
// variant strip draws its cells with them, raised or pressed.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPoint>
#include <cstdint>

class QPainter;

// The glyph's place in the strip; -1 for a ToolId the strip has no glyph for.
int ToolGlyphIndex(std::int32_t toolId);
// The glyph with its face pixels transparent (a null image without one).
QImage ToolGlyphImage(std::int32_t toolId);
QIcon ToolGlyphIcon(std::int32_t toolId);

// One cell of the variant strip at (x, y): the face, the glyph on it (one pixel further right and
// down when pressed) and the two bevels, light over dark when raised and dark over light when
// pressed.
inline constexpr int kToolCellGlyphLeft = 3;  // plus the offset
inline constexpr int kToolCellGlyphTop = 5;
inline constexpr int kToolCellRaisedOffset = 3;
inline constexpr int kToolCellPressedOffset = 4;
void DrawToolCell(QPainter* painter, QPoint at, std::int32_t toolId, bool pressed, const QPalette& colours);
