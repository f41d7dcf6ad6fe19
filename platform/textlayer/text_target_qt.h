// The target the text layer measures and draws on: a painter over a port's pixels with the
// state the layer selects into it (font, text colour, pen), saved and restored by level, and
// the current position of strokes. A target without a painter measures and draws nothing.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPoint>

#include <cstdint>
#include <vector>

struct DrawingPort;
struct FontFace;

struct TextPen {
  QColor color;
  std::int32_t width;
};

struct TextTargetState {
  const FontFace* font = nullptr;  // null: the target's base font
  QColor textColor = Qt::black;
  const TextPen* pen = nullptr;    // null: the target's own pen
};

struct TextTarget {
  QPainter* painter = nullptr;
  TextTargetState state;
  std::vector<TextTargetState> saved;
  QPoint position;
};

// The target of a port; null for a null port.
TextTarget* PortTextTarget(DrawingPort* port);
