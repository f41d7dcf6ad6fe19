// Captions, measurements and calculations: their markup drawn through the text layer inside
// their bounds, and, selected, over a box halfway between the background and the selection
// colour.
#include "core/model/graph/construction_rules.h"
#include "core/model/objects/text_object_part.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/services/text_drawing.h"
#include "core/text/objects/captions.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_node.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/draw_routines.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer_state.h"

namespace {

constexpr std::int32_t kTargetFrame = 3;
// Side of the square in the bottom right corner, in device units, counting both edge pixels.
constexpr std::int32_t kResizeHandle = 5;

// Null for a class whose records hold no text part.
MarkupNode* MarkupOf(const ObjectRecord* object) {
  // The record must be large enough to hold a text part after its header before the markup pointer
  // is read from there.
  if (ActiveRules->objectClass(object->objectClass).objectSize < sizeof(ObjectRecord) + sizeof(TextObjectPart)) return nullptr;
  if (!HasTextPart(object)) return nullptr;
  return ObjectClassData<TextObjectPart>(object)->markup;
}

// The markup at the bounds' left edge and top, inside the margins of its kind of text.
void DrawTextObjectMarkup(DrawingPort* port, ObjectRecord* object) {
  MarkupNode* markup = MarkupOf(object);
  if (markup == nullptr) return;
  // The first margin is added to the left edge, the second to the top.
  const std::int32_t* margins =
      object->objectClass == kTextObjectClass ? DisplayMetrics.captionMargins : DisplayMetrics.valueTextMargins;
  TextDrawContext context{port, ObjectTextStyle(object)->style, 0, 0};
  // The ascent used for the baseline is valid only after layout, so stale markup is laid out
  // first.
  if (markup->dirty) MarkupLayout(markup, &context);
  context.penH = static_cast<std::int16_t>(object->bounds.left + margins[0]);
  // With the top at 100, an ascent of 12 and a margin of 2, the baseline is at 114.
  context.baselineV = static_cast<std::int16_t>(object->bounds.top + markup->metrics.ascent + margins[1]);
  MarkupDraw(markup, &context);
}

// Shared by the plain and the selected drawing, both of which save the DC around it. The dim level
// it finds is put back at the end, while the dimmed object is simply cleared.
void DrawTextObjectBody(DrawingPort* port, ObjectRecord* text) {
  const std::int32_t level = GetDimLevel();
  if (text->drawFlags & kDrawGhost) {
    Renderer.dimmedObject = text;
    SetDimLevel(kGhostDimLevel);
  } else if (text->drawFlags & kDrawFlashing) {
    Renderer.dimmedObject = text;
  }
  DrawTextObjectMarkup(port, text);
  if (text->drawFlags & kDrawToolTarget) {
    if (winapi::HPEN pen = winapi::CreatePen(winapi::PS_SOLID, kTargetFrame, port->toolTargetColor)) {
      winapi::HDC dc = port->targetDc;
      const int saved = winapi::SaveDC(dc);
      winapi::SelectObject(dc, pen);
      // The null brush keeps the frame from painting over the markup just drawn.
      winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_BRUSH));
      const ShortRect& b = text->bounds;
      winapi::Rectangle(dc, b.left - 2, b.top - 2, b.right + 2, b.bottom + 2);
      winapi::RestoreDC(dc, saved);
      winapi::DeleteObject(pen);
    }
  }
  Renderer.dimmedObject = nullptr;
  SetDimLevel(level);
}

}  // namespace

void DrawTextObject(DrawingPort* port, ObjectRecord* text) {
  FloatExceptionGuard guard;
  winapi::HDC dc = port->targetDc;
  const int level = winapi::SaveDC(dc);
  // Keeps text output from filling the background behind its characters; RestoreDC undoes the
  // mode.
  winapi::SetBkMode(dc, winapi::TRANSPARENT);
  DrawTextObjectBody(port, text);
  winapi::RestoreDC(dc, level);
}

// Paints from back to front: contrast outline, filled box, resize handle, then the markup. Moving
// the markup earlier would let the box cover it.
void HighlightTextObject(DrawingPort* port, ObjectRecord* text) {
  FloatExceptionGuard guard;
  winapi::HDC dc = port->targetDc;
  // On the screen the pens and brushes are kept ones, each in a slot of its own, so that a page
  // of selected texts makes none; pictures and pages make and delete their own, as their records
  // keep.
  const bool kept = !ScaledDrawing.scaledDrawing;
  const auto backgroundColor = SketchBackgroundColor(CurrentSketch);
  const auto halfwayColor = HalfwayColor();
  winapi::HPEN contrast = kept ? KeptPen(winapi::PS_SOLID, 0, port->contrastColor, 1)
                               : winapi::CreatePen(winapi::PS_SOLID, 0, port->contrastColor);
  winapi::HPEN background =
      kept ? KeptPen(winapi::PS_SOLID, 0, backgroundColor, 2) : winapi::CreatePen(winapi::PS_SOLID, 0, backgroundColor);
  winapi::HBRUSH halfway = kept ? KeptSolidBrush(halfwayColor, 1) : winapi::CreateSolidBrush(halfwayColor);
  winapi::HBRUSH handle = kept ? KeptSolidBrush(port->contrastColor, 2) : winapi::CreateSolidBrush(port->contrastColor);
  const int level = winapi::SaveDC(dc);
  const ShortRect& b = text->bounds;
  // An object that could not be made is skipped, and the drawing goes on with whatever the DC has
  // selected.
  if (contrast) winapi::SelectObject(dc, contrast);
  winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_BRUSH));
  // Rectangle leaves out its right and bottom edges. For bounds from 10 to 50 this outline runs
  // from 9 to 50, and the box below fills 10 to 49, just inside it.
  winapi::Rectangle(dc, b.left - 1, b.top - 1, b.right + 1, b.bottom + 1);
  if (background) winapi::SelectObject(dc, background);
  if (halfway) winapi::SelectObject(dc, halfway);
  winapi::Rectangle(dc, b.left, b.top, b.right, b.bottom);
  if (CaptionHasResizeHandle(text)) {
    if (contrast) winapi::SelectObject(dc, contrast);
    if (handle) winapi::SelectObject(dc, handle);
    // With the right bound at 50 the handle covers 46 to 50, five pixels, so its outer edge lies
    // on the contrast outline.
    winapi::Rectangle(dc, b.right - (kResizeHandle - 1), b.bottom - (kResizeHandle - 1), b.right + 1, b.bottom + 1);
  }
  winapi::SetTextColor(dc, ObjectDrawColor(text));
  winapi::SetBkMode(dc, winapi::TRANSPARENT);
  // The flag marks the record only while the body is drawn. It is cleared afterwards whatever its
  // state was on entry.
  text->drawFlags |= kDrawHighlighting;
  DrawTextObjectBody(port, text);
  text->drawFlags &= static_cast<std::uint8_t>(~kDrawHighlighting);
  // Deselects the pens and brushes, so that those made here can be deleted. Kept ones must outlive
  // the call, hence the return.
  winapi::RestoreDC(dc, level);
  if (kept) return;
  for (winapi::HGDIOBJ object :
       {winapi::HGDIOBJ(contrast), winapi::HGDIOBJ(background), winapi::HGDIOBJ(halfway), winapi::HGDIOBJ(handle)}) {
    if (object) winapi::DeleteObject(object);
  }
}
