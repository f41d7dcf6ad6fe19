// Pieces the text layer's operations share: the device context of a context's port, colours as
// the device takes them, and pens made at the current nesting level.
#pragma once

#include "core/foundation/colours.h"
#include "core/services/text_drawing.h"
#include "platform/ports/drawing_port.h"
#include "platform/winapi/gdi.h"

// The target DC of a context's port; null when there is no port.
inline winapi::HDC ContextDc(const TextDrawContext* context) {
  return context != nullptr && context->port != nullptr ? context->port->targetDc : winapi::HDC{};
}
// A PackedColor as a COLORREF (black for no colour).
inline winapi::COLORREF ColorRefOf(PackedColor color) {
  return color == kNoColor ? 0 : static_cast<winapi::COLORREF>(color & 0xFFFFFF);
}

// Selects a solid pen of a colour and width, made at the current level (or the cached one when
// the DC has it already); answers the pen the DC had.
winapi::HPEN SelectSolidPen(winapi::HDC dc, winapi::COLORREF color, std::int32_t width);
