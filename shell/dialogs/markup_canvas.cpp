/*
 * Wraps a memory device context and a 32-bit bitmap, on which markup is laid out and drawn and
 * from which Image copies the pixels into Qt's form. The constructor can stop early; Ready is then
 * false, Port answers null, drawing does nothing and Image is null. Draw does not lay the tree
 * out, so a caller runs LayOut first with the same style.
 */
#include "shell/dialogs/markup_canvas.h"

#include <algorithm>

#include "core/foundation/colours.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_node.h"
#include "platform/textlayer/text_layer.h"
#include "platform/winapi/gdi.h"

namespace {

winapi::COLORREF ColourRefOf(QColor colour) {
  return winapi::RGB(static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                     static_cast<std::uint8_t>(colour.blue()));
}

}  // namespace

// At least one pixel each way, because a DIB section cannot be made with a zero width or height.
MarkupCanvas::MarkupCanvas(QSize size, QColor background, QColor text)
    : size_(size.expandedTo(QSize(1, 1))), text_(text) {
  dc_ = winapi::CreateCompatibleDC(nullptr);
  if (dc_ == nullptr) return;
  // Pixels of 32 bits, top row first: a bitmap compatible with a new memory DC would be monochrome.
  winapi::BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(winapi::BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size_.width();
  // A negative height is how a DIB asks for its top row first.
  info.bmiHeader.biHeight = -size_.height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = winapi::BI_RGB;
  void* bits = nullptr;
  bitmap_ = winapi::CreateDIBSection(dc_, &info, winapi::DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap_ == nullptr) return;
  previous_ = winapi::SelectObject(dc_, bitmap_);
  const winapi::RECT all{0, 0, size_.width(), size_.height()};
  if (winapi::HBRUSH brush = winapi::CreateSolidBrush(ColourRefOf(background))) {
    winapi::FillRect(dc_, &all, brush);
    winapi::DeleteObject(brush);
  }
  // Otherwise each text would paint a box of the background colour behind its letters.
  winapi::SetBkMode(dc_, winapi::TRANSPARENT);
  port_.targetDc = dc_;
  port_.windowDc = dc_;
}

MarkupCanvas::~MarkupCanvas() {
  // The original font and bitmap go back first, since GDI does not properly delete a bitmap that
  // is still selected into a device context.
  if (dc_ != nullptr && previousFont_ != nullptr) winapi::SelectObject(dc_, previousFont_);
  if (dc_ != nullptr && previous_ != nullptr) winapi::SelectObject(dc_, previous_);
  if (bitmap_ != nullptr) winapi::DeleteObject(bitmap_);
  if (dc_ != nullptr) winapi::DeleteDC(dc_);
}

TextStyle MarkupCanvas::UseDcFont(winapi::HFONT font) {
  TextDrawContext context{};
  if (!Ready()) return context.style;
  const winapi::HFONT previous = winapi::SelectObject(dc_, font);
  // Only the first call sees the context's original font; later ones get back a caller's font,
  // which the destructor must not restore.
  if (previousFont_ == nullptr) previousFont_ = previous;
  InitTextContextFromDC(&context, &port_, dc_, false);
  port_.windowDc = dc_;
  return context.style;
}

void MarkupCanvas::LayOut(MarkupNode* tree, const TextStyle& style) {
  if (!Ready() || tree == nullptr) return;
  TextDrawContext context{&port_, style, 0, 0};
  // Nodes may hold measurements from an earlier style, so all are marked to be measured again.
  MarkupMarkSubtreeDirty(tree);
  MarkupLayout(tree, &context);
}

void MarkupCanvas::Draw(MarkupNode* tree, const TextStyle& style, int left, int baseline) {
  if (!Ready() || tree == nullptr) return;
  TextDrawContext context{&port_, style, static_cast<std::int16_t>(left), static_cast<std::int16_t>(baseline)};
  // The red field alone decides: zero or less counts as no colour of its own, and the canvas's
  // text colour is used.
  if (context.style.fields[kStyleRed] <= 0) {
    const PackedColor ink = static_cast<PackedColor>(text_.red()) | static_cast<PackedColor>(text_.green()) << 8 |
                            static_cast<PackedColor>(text_.blue()) << 16;
    ColorToRgbTriplet(ink, &context.style);
  }
  MarkupDraw(tree, &context);
}

QImage MarkupCanvas::Image() const {
  winapi::DcPixels pixels{};
  if (!Ready() || !winapi::GetDcPixels(dc_, &pixels) || pixels.firstRow == nullptr) return QImage();
  QImage image(pixels.width, pixels.height, QImage::Format_RGB32);
  for (int y = 0; y < pixels.height; ++y) {
    // firstRow points to whole pixels, so rowStep counts pixels and not bytes.
    const std::uint32_t* row = pixels.firstRow + pixels.rowStep * y;
    // Format_RGB32 ignores the fourth byte, so whatever GDI left there cannot make a pixel
    // transparent.
    std::copy(row, row + pixels.width, reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
  }
  return image;
}
