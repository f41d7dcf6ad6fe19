// A small off-screen surface on which the shell's controls lay out and draw styled text (markup
// trees) through the text layer, then show the pixels in a Qt paint.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

#include "core/services/text_drawing.h"
#include "platform/ports/drawing_port.h"

struct MarkupNode;

class MarkupCanvas {
 public:
  // Texts whose style has no colour of their own are drawn in the text colour.
  MarkupCanvas(QSize size, QColor background, QColor text);
  ~MarkupCanvas();
  MarkupCanvas(const MarkupCanvas&) = delete;
  MarkupCanvas& operator=(const MarkupCanvas&) = delete;

  bool Ready() const { return dc_ != nullptr && bitmap_ != nullptr; }
  // The surface's device context, for drawing around the text.
  winapi::HDC Dc() const { return dc_; }
  // Selects the font (kept by the caller) into the surface and answers the style the text layer
  // reads from a control's device context with that font: plain, black, the font's face and size.
  TextStyle UseDcFont(winapi::HFONT font);
  // Lays the tree out (every node again) in the style; its metrics are then current.
  void LayOut(MarkupNode* tree, const TextStyle& style);
  void Draw(MarkupNode* tree, const TextStyle& style, int left, int baseline);
  // What has been drawn, top row first.
  QImage Image() const;
  // The port that core drawing (tables of markup cells) draws on.
  DrawingPort* Port() { return Ready() ? &port_ : nullptr; }

 private:
  QSize size_;
  QColor text_;
  winapi::HDC dc_ = nullptr;
  winapi::HBITMAP bitmap_ = nullptr;
  winapi::HBITMAP previous_ = nullptr;
  winapi::HFONT previousFont_ = nullptr;
  DrawingPort port_{};
};
