#include "core/model/drawing/drawing_passes.h"

#include <iterator>

#include "core/model/drawing/change_listener.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/drawing/traces.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/object_membership.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_draw_flags.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/drawing.h"
#include "core/services/views.h"

namespace {

constexpr std::int32_t kFirstDrawnLayer = kPictureLayer;  // iterations are not drawn
constexpr std::int32_t kLastDrawnLayer = kPointLayer;

// Highlight mode by drawing layer, with what the layer holds.
constexpr LayerHighlightMode kLayerHighlightModes[] = {
    /*  0 */ kHighlightUnder,    // iterations, not drawn
    /*  1 */ kHighlightInstead,  // pictures
    /*  2 */ kHighlightOver,     // polygon, circle and arc interiors
    /*  3 */ kHighlightOver,     // iterated images moved down from layer 6
    /*  4 */ kHighlightInstead,  // coordinate systems
    /*  5 */ kHighlightUnder,    // axes
    /*  6 */ kHighlightUnder,    // straight objects, circles and arcs
    /*  7 */ kHighlightInstead,  // tables
    /*  8 */ kHighlightOver,     // texts, measurements and calculations
    /*  9 */ kHighlightOver,     // action buttons
    /* 10 */ kHighlightUnder,    // discrete images of points
    /* 11 */ kHighlightUnder,    // points
};
static_assert(std::size(kLayerHighlightModes) == kDrawLayerCount);

// The most selected objects looked through for a layer before its ring is walked instead.
constexpr int kSelectionLookedThrough = 32;

// Objects drawn as highlighted (tool targets and the like) go on top of their layer.
constexpr int kMostHeldBack = 2;

bool LabelIsDrawn(ObjectRecord* object, const ClassRow& row) {
  return object->label.shown != 0 && row.labelAllowed != nullptr && row.labelAllowed(object);
}

void DrawLabelOf(DrawingPort* port, ObjectRecord* object, const ClassRow& row) {
  if (LabelIsDrawn(object, row) && ActivityHooks.drawLabel != nullptr) ActivityHooks.drawLabel(port, object);
}

// The screen drawing of one object after the layer's mode has been applied: its class draw
// routine, its trace while it moves, and its label.
void DrawOnScreen(DrawingPort* port, ObjectRecord* object, const ClassRow& row, bool drawBody) {
  if (drawBody && row.draw != nullptr) row.draw(port, object);
  if (object->traceFlag != 0 && object->animationState != 0) AddTraceArea(port, object);
  DrawLabelOf(port, object, row);
}

// Walks a layer's ring from its oldest entry to its head; the visitor may not change the ring.
template <typename Visitor>
void ForEachInLayer(std::int32_t layer, Visitor visit) {
  ObjectRecord* head = CurrentSketch->layerRings[layer];
  if (head == nullptr) return;
  ObjectRecord* object = head->ringNext;
  for (;;) {
    visit(object);
    if (object == head) return;
    object = object->ringNext;
  }
}

}  // namespace

LayerHighlightMode LayerHighlight(std::int32_t layer) {
  if (layer < 0 || layer >= kDrawLayerCount) return kHighlightUnder;
  return kLayerHighlightModes[layer];
}

void DrawSketchArea(DrawingPort* port, const ShortRect* rect) { DrawSketchObjects(port, rect, kScreenPass, nullptr); }

void DrawSketchForPrint(DrawingPort* port, const ShortRect* rect, PrintLayout* layout) {
  DrawSketchObjects(port, rect, kPrintPass, layout);
}

void DrawSelectionPicture(DrawingPort* port) {
  SketchRecord* sketch = CurrentSketch;
  RefreshVisibleSketchArea(sketch);
  ShortRect area = sketch->contentExtent;
  ShortRectIntersect(&sketch->visibleArea, &area);
  DrawSketchObjects(port, &area, kSelectionPicturePass, nullptr);
}

void DrawLayerSelection(DrawingPort* port, const ShortRect* rect, std::int32_t layer) {
  bool begun = false;
  auto highlight = [&](ObjectRecord* object) {
    if (!IsSelected(object) || object->defined == 0 || !ShortRectsOverlap(&object->bounds, rect)) return;
    const ClassRow row = ActiveRules->objectClass(object->objectClass);
    if (row.highlight == nullptr) return;
    if (!begun) {
      SetupHighlightPass(port, layer, true);
      begun = true;
    }
    row.highlight(port, object);
  };
  // A small selection tells at once whether the layer has a highlight to draw: with none the
  // layer is not walked, with one that one is drawn; only more than one needs the layer's order.
  ObjectRecord* only = nullptr;
  int inLayer = 0;
  int looked = 0;
  for (ObjectRecord* object = CurrentSketch->selectionHead; object != nullptr && inLayer < 2;
       object = object->selectionLink) {
    if (++looked > kSelectionLookedThrough) {
      inLayer = 2;
      break;
    }
    if (object->defined == 0 || object->ringNext == kNotLinked || !ShortRectsOverlap(&object->bounds, rect) ||
        ObjectDrawLayer(object) != layer) {
      continue;
    }
    only = object;
    ++inLayer;
  }
  if (inLayer == 0) return;
  if (inLayer == 1) {
    highlight(only);
  } else {
    ForEachInLayer(layer, highlight);
  }
  if (begun) SetupHighlightPass(port, layer, false);
}

// The scaled-draw routines take the scale and page origin from the scaled drawing state, so the
// layout itself is not handed on.
void DrawSketchObjects(DrawingPort* port, const ShortRect* rect, DrawingPass pass, PrintLayout*) {
  SketchRecord* sketch = CurrentSketch;
  ShortRect accumulated = kEmptyShortRect;
  if (sketch->editor != nullptr && ActivityHooks.editorRect != nullptr) {
    ActivityHooks.editorRect(sketch->editor, &accumulated);
  }
  if (pass != kSelectionPicturePass && ShortRectIsEmpty(rect)) return;
  const ShortRect drawArea = GrowForDrawing(*rect);

  for (std::int32_t layer = kFirstDrawnLayer; layer <= kLastDrawnLayer; ++layer) {
    const LayerHighlightMode mode = kLayerHighlightModes[layer];
    bool anyDrawn = false;
    bool highlightsPending = false;
    ObjectRecord* heldBack[kMostHeldBack] = {};
    int heldCount = 0;

    ForEachInLayer(layer, [&](ObjectRecord* object) {
      if (object->defined == 0 || object->hidden != kShown) return;
      // The class row once for the object: its drawn extent and its draw routines.
      const ClassRow row = ActiveRules->objectClass(object->objectClass);
      const ShortRect area = WithLabelArea(object, object->bounds);
      if (pass == kScreenPass) {
        const ShortRect extent = row.drawnBeyondBounds != 0 ? WithLabelArea(object, object->drawnExtent) : area;
        ShortRectUnion(&extent, &accumulated);
      }
      if (!ShortRectsOverlap(&area, &drawArea)) return;

      if (pass == kScreenPass) {
        if (!anyDrawn) {
          anyDrawn = true;
          if (mode == kHighlightUnder) DrawLayerSelection(port, &drawArea, layer);
        }
        const bool selected = IsSelected(object);
        if (selected && mode == kHighlightInstead) {
          DrawOnScreen(port, object, row, false);
        } else if ((object->drawFlags & kObjectHighlightBit) != 0 && heldCount < kMostHeldBack) {
          heldBack[heldCount++] = object;
        } else {
          DrawOnScreen(port, object, row, true);
        }
        if (selected && mode != kHighlightUnder) highlightsPending = true;
        return;
      }

      if (row.scaledDraw == nullptr) return;
      if (pass == kPrintPass) {
        row.scaledDraw(port, object);
        DrawLabelOf(port, object, row);
        return;
      }
      if (!IsSelected(object)) return;
      const ShortRect objectRect = ObjectRectangle(object, true);
      WriteObjectBeginComment(port, object, &objectRect);
      row.scaledDraw(port, object);
      DrawLabelOf(port, object, row);
      WriteObjectEndComment(port, object);
    });

    if (pass != kScreenPass) continue;
    while (heldCount > 0) {
      ObjectRecord* object = heldBack[--heldCount];
      DrawOnScreen(port, object, ActiveRules->objectClass(object->objectClass), true);
    }
    if (highlightsPending) DrawLayerSelection(port, &drawArea, layer);
  }
  if (pass != kScreenPass) return;

  NotifyChangeListeners(*rect, port);
  if (!(accumulated == sketch->contentExtent)) {
    sketch->contentExtent = accumulated;
    ScheduleScrollRangeUpdate();
  }
}
