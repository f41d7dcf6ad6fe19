// Action buttons: a strip in the button's colour at the left, then a grey bevelled face with the
// label; the face looks pressed while the action runs or while the mouse holds it, but not both.
#include "core/model/graph/sketches.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/button_face.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/foundation/colours.h"
#include "core/tools/buttons/button_actions.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/draw_routines.h"
#include "platform/render/renderer_state.h"
#include "platform/strings_fonts_colours/style_fonts.h"
#include "platform/winapi/text_out.h"

// The mouse holds a face down through the same draw flag.
static_assert(kButtonHeldDrawFlag == kDrawPressedButton);

namespace {

constexpr std::uint32_t kPressedFace = 0x808080;
constexpr std::uint32_t kRaisedFace = 0xC0C0C0;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::int32_t kTargetFrame = 3;
constexpr std::int32_t kHighlightFrame = 2;

// An exclusive or: running alone or held alone looks pressed, while a running button that is also
// held looks raised, so pressing it still shows a change.
bool LooksPressed(const ObjectRecord* button) {
  const bool running = ButtonData(button)->runningCount > 0;
  const bool held = (button->drawFlags & kDrawPressedButton) != 0;
  return running != held;
}

// The null brush leaves the face visible inside the frame. Rectangle excludes its right and bottom
// edges, so with bounds 10 to 50 the lines run along 8 and 51, and a 3 pixel pen covers 7 to 9 and
// 50 to 52, just outside the face. Despite its name, growRight moves the bottom edge as well.
void DrawFrameAround(winapi::HDC dc, const ShortRect& b, std::int32_t width, std::uint32_t colour,
                     std::int32_t growRight) {
  winapi::HPEN pen = winapi::CreatePen(winapi::PS_SOLID, width, colour);
  if (pen == nullptr) return;
  const int level = winapi::SaveDC(dc);
  winapi::SelectObject(dc, pen);
  winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_BRUSH));
  winapi::Rectangle(dc, b.left - 2, b.top - 2, b.right + 2 + growRight, b.bottom + 2 + growRight);
  winapi::RestoreDC(dc, level);
  winapi::DeleteObject(pen);
}

}  // namespace

// Paints from back to front: face, strip, bevel, label, then the frames. Every object made here is
// selected under one saved state, so a single restore at the end frees them all for deletion. The
// font, pen or brush that could not be made is skipped, and what the context already holds is used
// instead.
void DrawButtonFace(DrawingPort* port, ObjectRecord* button) {
  winapi::HDC dc = port->targetDc;
  const int level = winapi::SaveDC(dc);
  winapi::LOGFONT logFont{};
  winapi::HFONT font = CreateStyleFont(&ObjectTextStyle(button)->style, &logFont);
  if (font != nullptr) winapi::SelectObject(dc, font);

  const bool pressed = LooksPressed(button);
  const bool dimmed = (button->drawFlags & (kDrawGhost | kDrawFlashing)) != 0;
  std::uint32_t handle = ObjectDrawColor(button);
  // Masking off the top byte leaves a plain RGB value for GDI.
  std::uint32_t frame = port->contrastColor & 0xFFFFFF;
  std::uint32_t face = pressed ? kPressedFace : kRaisedFace;
  std::uint32_t black = kBlack;
  std::uint32_t white = kWhite;
  // Starts as kNoColor so that a style yielding no colour can be recognised and given black. This
  // comes before the dimming, so the fallback is dimmed like the others.
  PackedColor text = kNoColor;
  RgbTripletToColor(&ObjectTextStyle(button)->style, &text);
  if (text == kNoColor) text = kBlack;
  if (dimmed) {
    // The strip's colour is not in this list; it is used just as ObjectDrawColor returns it.
    for (std::uint32_t* colour : {&face, &black, &white, &frame, &text}) DimColor(colour);
  }
  winapi::HPEN framePen = winapi::CreatePen(winapi::PS_SOLID, 1, frame);
  winapi::HBRUSH faceBrush = winapi::CreateSolidBrush(face);
  winapi::HBRUSH handleBrush = winapi::CreateSolidBrush(handle);
  winapi::HPEN blackPen = winapi::CreatePen(winapi::PS_SOLID, 1, black);
  winapi::HPEN whitePen = winapi::CreatePen(winapi::PS_SOLID, 1, white);

  const ShortRect& b = button->bounds;
  // The strip is h + 2 wide. With left 10 and h 8 it fills columns 10 to 19 and the face begins at
  // 20, so the two rectangles meet without overlapping.
  const std::int32_t h = DisplayMetrics.buttonFaceMetrics[0];
  if (framePen != nullptr) winapi::SelectObject(dc, framePen);
  if (faceBrush != nullptr) winapi::SelectObject(dc, faceBrush);
  winapi::Rectangle(dc, b.left + h + 2, b.top, b.right, b.bottom);
  if (handleBrush != nullptr) winapi::SelectObject(dc, handleBrush);
  winapi::Rectangle(dc, b.left, b.top, b.left + h + 2, b.bottom);

  // lit runs up the left side and along the top, shaded along the bottom and up the right side,
  // one pixel inside the frame except on the left, where it covers the face's border. A polyline
  // leaves out its last point, so shaded aims at b.top in order to stop at b.top + 1.
  const winapi::POINT lit[3] = {{b.left + h + 2, b.bottom - 2}, {b.left + h + 2, b.top + 1}, {b.right - 2, b.top + 1}};
  const winapi::POINT shaded[3] = {{b.left + h + 2, b.bottom - 2}, {b.right - 2, b.bottom - 2}, {b.right - 2, b.top}};
  // Swapping the two pens is what turns a raised bevel into a sunken one.
  if (winapi::HPEN pen = pressed ? blackPen : whitePen) winapi::SelectObject(dc, pen);
  winapi::Polyline(dc, lit, 3);
  if (winapi::HPEN pen = pressed ? whitePen : blackPen) winapi::SelectObject(dc, pen);
  winapi::Polyline(dc, shaded, 3);

  const std::int32_t inset = DisplayMetrics.buttonFaceMetrics[4];
  const std::int32_t top1 = DisplayMetrics.buttonFaceMetrics[1];
  const std::int32_t top2 = DisplayMetrics.buttonFaceMetrics[5];
  // A pressed face moves its label one pixel right and down. With left 10, h 8 and inset 4 the
  // text starts at 23 when raised and at 24 when pressed.
  const std::int32_t shift = pressed ? 1 : 0;
  winapi::RECT textRect{b.left + h + inset + 1 + shift, b.top + top1 + top2 - 1 + shift, b.right, b.bottom};
  winapi::SetTextColor(dc, text);
  winapi::SetBkMode(dc, winapi::TRANSPARENT);
  const std::int32_t length = ObjectLabelTextLength(button);
  if (length > 0)
    winapi::DrawText(dc, ObjectLabelText(button), length, &textRect, winapi::DT_NOPREFIX | winapi::DT_SINGLELINE);

  // Drawn after the face so that they lie on top. The two flags are tested separately, so a button
  // can carry both frames.
  if (button->drawFlags & kDrawToolTarget) DrawFrameAround(dc, b, kTargetFrame, port->toolTargetColor, 0);
  if (button->drawFlags & kDrawHighlighting) {
    DrawFrameAround(dc, b, kHighlightFrame, SketchSelectionColor(CurrentSketch), 1);
  }
  // The restore must come before the loop below, since GDI objects should not be deleted while
  // they are selected.
  winapi::RestoreDC(dc, level);
  for (winapi::HGDIOBJ object : {winapi::HGDIOBJ(font), winapi::HGDIOBJ(framePen), winapi::HGDIOBJ(faceBrush),
                                 winapi::HGDIOBJ(handleBrush), winapi::HGDIOBJ(blackPen), winapi::HGDIOBJ(whitePen)}) {
    if (object) winapi::DeleteObject(object);
  }
}

void DrawButtonObject(DrawingPort* port, ObjectRecord* button) {
  if (ObjectTextStyle(button)->labelBoxWidth < 0) {
    // A face whose label changed without a layout: laid out now and drawn again where it grew.
    LayoutButtonFace(button, nullptr);
    InvalidateObject(button);
  }
  winapi::HDC dc = port->targetDc;
  const int mode = winapi::SetBkMode(dc, winapi::TRANSPARENT);
  // The dim level and dimmed object are shared by all drawing, so both are kept here and put back
  // after the face, whether or not this button is a ghost. They have to be set before
  // DrawButtonFace, which calls DimColor.
  const std::int32_t level = GetDimLevel();
  const ObjectRecord* dimmed = Renderer.dimmedObject;
  if (button->drawFlags & kDrawGhost) {
    Renderer.dimmedObject = button;
    SetDimLevel(kGhostDimLevel);
  }
  DrawButtonFace(port, button);
  Renderer.dimmedObject = dimmed;
  SetDimLevel(level);
  winapi::SetBkMode(dc, mode);
}

// Redraws the whole button with the flag raised, and DrawButtonFace adds the selection frame when
// it sees it. Clearing the flag afterwards keeps the frame out of the next ordinary draw.
void HighlightButtonObject(DrawingPort* port, ObjectRecord* button) {
  button->drawFlags |= kDrawHighlighting;
  DrawButtonObject(port, button);
  button->drawFlags &= static_cast<std::uint8_t>(~kDrawHighlighting);
}
