#include "core/model/drawing/drawing_passes.h"

#include <algorithm>
#include <iterator>

#include "core/foundation/memory.h"
#include "core/foundation/prefetch.h"
#include "core/model/drawing/change_listener.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/drawing/traces.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/object_membership.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/draw_order.h"
#include "core/model/sketch/object_draw_flags.h"
#include "core/model/sketch/object_label_block.h"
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
  return ObjectLabelShown(object) != 0 && row.labelAllowed != nullptr && row.labelAllowed(object);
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

// Objects handed to their class's run routine together rather than one by one: consecutive
// objects of a class with a run routine gather until an object of another kind comes, the run is
// full, or the caller finishes; anything else drawn in between first draws what has gathered, so
// the shapes come out in the order they would have one at a time.
class DrawRuns {
 public:
  explicit DrawRuns(DrawingPort* port) : port_(port) {}
  DrawRuns(const DrawRuns&) = delete;
  DrawRuns& operator=(const DrawRuns&) = delete;
  ~DrawRuns() { Flush(); }

  void Add(ObjectRecord* object, DrawRunRoutine run) {
    if (run != run_ || count_ == kRunLength) Flush();
    run_ = run;
    objects_[count_++] = object;
  }
  void Flush() {
    if (count_ != 0) run_(port_, objects_, count_);
    count_ = 0;
  }

 private:
  static constexpr std::size_t kRunLength = 64;
  DrawingPort* port_;
  DrawRunRoutine run_ = nullptr;
  ObjectRecord* objects_[kRunLength];
  std::size_t count_ = 0;
};

// DrawOnScreen, with the body of an object that has nothing more to draw (no label shown, no
// trace) handed to the class's run routine where it has one.
void DrawOnScreenInRuns(DrawRuns& runs, DrawingPort* port, ObjectRecord* object, const ClassRow& row, bool drawBody) {
  if (drawBody && row.drawRun != nullptr && (object->traceFlag == 0 || object->animationState == 0) &&
      !LabelIsDrawn(object, row)) {
    runs.Add(object, row.drawRun);
    return;
  }
  runs.Flush();
  DrawOnScreen(port, object, row, drawBody);
}

// Walks a layer's ring from its oldest entry to its head; the visitor may not change the ring.
template <typename Visitor>
void ForEachInLayer(std::int32_t layer, Visitor visit) {
  ForEachInDrawLayer(CurrentSketch, layer, visit);
}

// How far ahead of the object at hand a walk over the draw order fetches records: the scan
// reads little of each and waits for memory alone, so it asks further ahead than a walk that
// draws each object it reaches.
constexpr std::uint32_t kFetchedAhead = 8;
constexpr std::uint32_t kScanFetchedAhead = 24;

// Asks for what the scan reads of every object: the first line of its record (whether it is
// defined and shown, its bounds and class) and its label slot, which tells whether the label is
// shown (only an object with a block of its own can show one). The rest is read only of
// the objects that meet the area.
void FetchScanned(const ObjectRecord* object) {
  PrefetchForReading(object);
  PrefetchForReading(&object->labelSlot);
}

// Asks for the parts of an object's own label block that the scan reads (whether the label is
// shown, and its box), once the slot that holds its address has come: the blocks lie apart from
// the records, and a sketch of labelled points would otherwise wait for each one in turn.
void FetchLabelBlock(const ObjectRecord* object) {
  if (const ObjectLabelBlock* block = ObjectOwnLabelBlock(object)) {
    PrefetchForReading(&block->textStyle);
    PrefetchForReading(&block->label.shown);
  }
}

// How much of the class data after the header a draw routine reads first: a point's position,
// a straight object's drawn ends.
constexpr std::size_t kDrawnClassBytes = 2 * kMemoryLineSize;

// Asks for every line of the record of an object the pass draws, and for the start of its
// class data, which its draw routine reads before anything else; the record's first line, which
// tells its size, has been asked for before. Nothing past the record's end is asked for: the
// next record in memory may well be of another layer.
void FetchRecord(const ObjectRecord* object) {
  const char* bytes = reinterpret_cast<const char*>(object);
  const std::size_t end = std::min<std::size_t>(object->recordSize, sizeof(ObjectRecord) + kDrawnClassBytes);
  for (std::size_t line = 0; line < end; line += kMemoryLineSize) PrefetchForReading(bytes + line);
  // The line holding the last byte, where the record ends past the last line start.
  if (end != 0) PrefetchForReading(bytes + end - 1);
}

// The class row of objects in turn: a layer holds runs of one class, so the row is asked for
// again only where the class changes.
class ClassRows {
 public:
  const ClassRow& Of(const ObjectRecord* object) {
    if (!known_ || object->objectClass != objectClass_) {
      row_ = ActiveRules->objectClass(object->objectClass);
      objectClass_ = object->objectClass;
      known_ = true;
    }
    return row_;
  }

 private:
  ClassRow row_{};
  std::uint8_t objectClass_ = 0;
  bool known_ = false;
};

// The objects a pass picked in a layer: indexes into the draw order's array, with a bit for
// those it draws (the others only have a highlight).
constexpr std::uint32_t kPickedDrawn = 0x80000000u;

// A layer's objects as a pass goes through them: from the sketch's kept draw order, each record
// fetched ahead, or by the ring where no draw order could be kept. First every object of the
// layer (Scan), then only those picked while scanning (Picked), or, with no draw order, every
// object again.
class LayerWalk {
 public:
  LayerWalk(const DrawOrder* order, std::int32_t layer)
      : order_(order), picked_(order != nullptr ? order->picked : nullptr), layer_(layer) {}

  // fetchesWhole(object), asked when an object's first line has come: whether the visitor may
  // draw it (its highlight), so that the rest of its record is asked for too.
  template <typename Visitor, typename FetchesExtent, typename FetchesWhole>
  void Scan(Visitor visit, FetchesExtent fetchesExtent, FetchesWhole fetchesWhole) {
    count_ = 0;
    if (order_ == nullptr) {
      ForEachInLayer(layer_, [&](ObjectRecord* object) { (void)visit(object); });
      return;
    }
    ObjectRecord* const* objects = order_->objects;
    const std::uint32_t end = order_->layerStart[layer_ + 1];
    for (std::uint32_t at = order_->layerStart[layer_]; at < end; ++at) {
      if (at + kScanFetchedAhead < end) FetchScanned(objects[at + kScanFetchedAhead]);
      if (at + kScanFetchedAhead / 2 < end) {
        FetchLabelBlock(objects[at + kScanFetchedAhead / 2]);
        if (fetchesWhole(objects[at + kScanFetchedAhead / 2])) FetchRecord(objects[at + kScanFetchedAhead / 2]);
      }
      // Halfway there the first line has come: an object drawn beyond its bounds has its drawn
      // extent read too.
      if (at + kScanFetchedAhead / 2 < end && fetchesExtent(objects[at + kScanFetchedAhead / 2])) {
        const ObjectRecord* object = objects[at + kScanFetchedAhead / 2];
        PrefetchForReading(&object->drawnExtent.left);
        PrefetchForReading(&object->drawnExtent.bottom);
      }
      const std::uint32_t pick = visit(objects[at]);
      if (pick != 0 && picked_ != nullptr) picked_[count_++] = at | (pick == 2 ? kPickedDrawn : 0);
    }
  }

  // visit(object, drawn), where drawn is whether the scan picked it to be drawn; without a draw
  // order drawn is false and the visitor decides again.
  template <typename Visitor>
  void Picked(Visitor visit) const {
    if (order_ == nullptr || picked_ == nullptr) {
      ForEachInLayer(layer_, [&](ObjectRecord* object) { visit(object, false); });
      return;
    }
    ObjectRecord* const* objects = order_->objects;
    for (std::uint32_t n = 0; n < count_; ++n) {
      if (n + 2 * kFetchedAhead < count_) PrefetchForReading(objects[picked_[n + 2 * kFetchedAhead] & ~kPickedDrawn]);
      if (n + kFetchedAhead < count_) FetchRecord(objects[picked_[n + kFetchedAhead] & ~kPickedDrawn]);
      visit(objects[picked_[n] & ~kPickedDrawn], (picked_[n] & kPickedDrawn) != 0);
    }
  }
  bool Exact() const { return order_ != nullptr && picked_ != nullptr; }

  // During an exact scan: visit(object) for the objects picked before the one at hand.
  template <typename Visitor>
  void PickedSoFar(Visitor visit) const {
    for (std::uint32_t n = 0; n < count_; ++n) visit(order_->objects[picked_[n] & ~kPickedDrawn]);
  }

 private:
  const DrawOrder* order_;
  std::uint32_t* picked_;
  std::int32_t layer_;
  std::uint32_t count_ = 0;
};

// The highlights of a layer drawn over it that cover their objects' bounds (a text's box): by
// bounds, the last such object in the layer's order among the selected ones the pass draws. An
// object drawn within its bounds whose bounds are those of one of them is wholly painted over by
// that highlight, which the pass draws after the layer's objects, as is an earlier such highlight
// with the same bounds: neither is drawn. A page of texts stacked on one place, all selected,
// then draws one box and its text. Found in one walk of the picked objects; with no memory for
// the table, nothing is left out.
class HighlightCovers {
 public:
  HighlightCovers() = default;
  ~HighlightCovers() { FreeCoreMemory(slots_); }
  HighlightCovers(const HighlightCovers&) = delete;
  HighlightCovers& operator=(const HighlightCovers&) = delete;

  // Candidates are the selected, defined objects the pass draws, meeting the area, whose class
  // highlight covers their bounds, among those an exact walk picked; the table grows with them.
  // Without memory for it the table is dropped, and nothing is left out.
  void Gather(const LayerWalk& walk, const ShortRect& area, ClassRows& rows) {
    if (!walk.Exact()) return;
    bool failed = false;
    walk.Picked([&](ObjectRecord* object, bool drawn) {
      if (failed || !drawn || !IsSelected(object) || object->defined == 0 ||
          !ShortRectsOverlap(&object->bounds, &area)) {
        return;
      }
      const ClassRow& row = rows.Of(object);
      if (row.highlight == nullptr || row.highlightCoversBounds == 0) return;
      if (2 * (used_ + 1) > capacity_ && !Grow()) {
        failed = true;
        return;
      }
      Slot* slot = Find(object->bounds);
      if (slot->last == nullptr) ++used_;
      slot->key = KeyOf(object->bounds);
      slot->last = object;  // a later one with the same bounds replaces an earlier
    });
    if (!failed) return;
    FreeCoreMemory(slots_);
    slots_ = nullptr;
    capacity_ = used_ = mask_ = 0;
  }

  // Whether the object's body, drawn within its bounds, lies under a covering highlight.
  bool HidesBody(const ObjectRecord* object, const ClassRow& row) const {
    return slots_ != nullptr && row.drawnBeyondBounds == 0 && (object->drawFlags & kObjectHighlightBit) == 0 &&
           Last(object->bounds) != nullptr;
  }
  // Whether the object's highlight is painted over by a later covering one of the same bounds.
  // One drawn as a target frames itself beyond them, and is drawn.
  bool HidesHighlight(const ObjectRecord* object) const {
    if (slots_ == nullptr || (object->drawFlags & kObjectHighlightBit) != 0) return false;
    const ObjectRecord* last = Last(object->bounds);
    return last != nullptr && last != object;
  }

 private:
  struct Slot {
    std::uint64_t key;
    const ObjectRecord* last;  // null: the slot is free
  };

  static std::uint64_t KeyOf(const ShortRect& r) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(r.left)) |
           static_cast<std::uint64_t>(static_cast<std::uint16_t>(r.top)) << 16 |
           static_cast<std::uint64_t>(static_cast<std::uint16_t>(r.right)) << 32 |
           static_cast<std::uint64_t>(static_cast<std::uint16_t>(r.bottom)) << 48;
  }
  // The slot of the bounds, or the free slot where they would go: the table is never more than
  // half full, so a free slot always ends the probe.
  Slot* Find(const ShortRect& bounds) const { return FindKey(KeyOf(bounds)); }
  Slot* FindKey(std::uint64_t key) const {
    std::uint64_t at = (key * 0x9E3779B97F4A7C15ull) >> 32;
    for (;; ++at) {
      Slot* slot = &slots_[at & mask_];
      if (slot->last == nullptr || slot->key == key) return slot;
    }
  }
  const ObjectRecord* Last(const ShortRect& bounds) const { return Find(bounds)->last; }

  // Twice the slots, the entries put again; false without memory (the old table stays).
  bool Grow() {
    const std::uint64_t capacity = capacity_ != 0 ? 2 * capacity_ : 64;
    // Left out sooner than taken from the cushion: the pass draws everything without it.
    auto* slots = static_cast<Slot*>(AllocCoreMemory(capacity * sizeof(Slot), kMemoryZeroFill | kMemoryNoCushion));
    if (slots == nullptr) return false;
    Slot* const old = slots_;
    const std::uint64_t oldCapacity = capacity_;
    slots_ = slots;
    capacity_ = capacity;
    mask_ = capacity - 1;
    for (std::uint64_t i = 0; i < oldCapacity; ++i) {
      if (old[i].last != nullptr) *FindKey(old[i].key) = old[i];
    }
    FreeCoreMemory(old);
    return true;
  }

  Slot* slots_ = nullptr;
  std::uint64_t capacity_ = 0;
  std::uint64_t used_ = 0;
  std::uint64_t mask_ = 0;
};

// Draws the highlights of the layer's objects it is handed that are defined, selected and meet
// the rectangle, inside the port's highlight set-up (begun at the first) and tear-down (Finish);
// those that covers says are painted over are left out.
class LayerHighlights {
 public:
  LayerHighlights(DrawingPort* port, const ShortRect* rect, std::int32_t layer, const HighlightCovers* covers = nullptr)
      : port_(port), rect_(rect), layer_(layer), covers_(covers), runs_(port) {}

  void operator()(ObjectRecord* object) {
    if (!IsSelected(object) || object->defined == 0 || !ShortRectsOverlap(&object->bounds, rect_)) return;
    const ClassRow& row = rows_.Of(object);
    if (row.highlight == nullptr) return;
    if (covers_ != nullptr && covers_->HidesHighlight(object)) return;
    if (!begun_) {
      SetupHighlightPass(port_, layer_, true);
      begun_ = true;
    }
    if (row.highlightRun != nullptr) {
      runs_.Add(object, row.highlightRun);
      return;
    }
    runs_.Flush();
    row.highlight(port_, object);
  }

  void Finish() {
    runs_.Flush();
    if (begun_) SetupHighlightPass(port_, layer_, false);
    begun_ = false;
  }

 private:
  DrawingPort* port_;
  const ShortRect* rect_;
  std::int32_t layer_;
  const HighlightCovers* covers_;
  ClassRows rows_;
  DrawRuns runs_;
  bool begun_ = false;
};

// What the selection holds of a layer within the rectangle, from its newest objects: none, one
// (only), or more; large when more than kSelectionLookedThrough were looked through.
struct LayerSelection {
  int inLayer = 0;  // 0, 1, or 2 for more
  ObjectRecord* only = nullptr;
  bool large = false;
};

LayerSelection SurveySelection(const ShortRect* rect, std::int32_t layer) {
  LayerSelection survey;
  int looked = 0;
  for (ObjectRecord* object = CurrentSketch->selectionHead; object != nullptr; object = object->selectionLink) {
    if (++looked > kSelectionLookedThrough) {
      survey.inLayer = 2;
      survey.large = true;
      break;
    }
    if (survey.inLayer == 2 || object->defined == 0 || object->ringNext == kNotLinked ||
        !ShortRectsOverlap(&object->bounds, rect) || ObjectDrawLayer(object) != layer) {
      continue;
    }
    survey.only = object;
    ++survey.inLayer;
  }
  return survey;
}

// Draws the highlight of each defined, selected object of the layer that the walk offers, where
// the object's bounds meet the rectangle, inside the port's highlight set-up and tear-down; those
// that covers says are painted over are left out.
template <typename Offer>
void HighlightLayer(DrawingPort* port, const ShortRect* rect, std::int32_t layer, Offer offer,
                    const HighlightCovers* covers = nullptr) {
  // A small selection tells at once whether the layer has a highlight to draw: with none the
  // layer is not walked, with one that one is drawn; only more than one needs the layer's order.
  const LayerSelection survey = SurveySelection(rect, layer);
  if (survey.inLayer == 0) return;
  LayerHighlights highlight(port, rect, layer, covers);
  if (survey.inLayer == 1) {
    highlight(survey.only);
  } else {
    offer([&](ObjectRecord* object) { highlight(object); });
  }
  highlight.Finish();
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
  DrawOrder* const order = TakeDrawOrder(sketch);
  ClassRows rows;
  ClassRows extentRows;  // the rows of the objects a few ahead

  for (std::int32_t layer = kFirstDrawnLayer; layer <= kLastDrawnLayer; ++layer) {
    const LayerHighlightMode mode = kLayerHighlightModes[layer];
    LayerWalk walk(order, layer);

    // Whether the object is drawn in the area: shown, defined and meeting it with its label.
    auto drawnHere = [&](ObjectRecord* object, const ClassRow& row) {
      const ShortRect area = WithLabelArea(object, object->bounds);
      if (pass == kScreenPass) {
        const ShortRect extent = row.drawnBeyondBounds != 0 ? WithLabelArea(object, object->drawnExtent) : area;
        ShortRectUnion(&extent, &accumulated);
      }
      return ShortRectsOverlap(&area, &drawArea);
    };
    // The scan: the extent of every shown object; picked, those drawn and, on the screen, the
    // selected ones whose highlight may show here.
    auto pick = [&](ObjectRecord* object) -> std::uint32_t {
      if (object->defined == 0) return 0;
      if (object->hidden == kShown && drawnHere(object, rows.Of(object))) return 2;
      return pass == kScreenPass && ShortRectsOverlap(&object->bounds, &drawArea) && IsSelected(object) ? 1 : 0;
    };
    auto fetchesExtent = [&](const ObjectRecord* object) {
      return pass == kScreenPass && extentRows.Of(object).drawnBeyondBounds != 0;
    };
    // Highlights drawn under their objects come before every object of the layer, in the
    // layer's order, once one object of it is drawn. With a large selection the scan draws them
    // as it goes (those picked before the first drawn object when that one comes), where a
    // second walk would read every record again.
    const bool highlightInScan = pass == kScreenPass && mode == kHighlightUnder && walk.Exact() &&
                                 CurrentSketch->selectionHead != nullptr && SurveySelection(&drawArea, layer).large;
    if (highlightInScan) {
      LayerHighlights highlight(port, &drawArea, layer);
      bool drawnMet = false;
      walk.Scan(
          [&](ObjectRecord* object) -> std::uint32_t {
            const std::uint32_t picked = pick(object);
            if (picked == 2 && !drawnMet) {
              drawnMet = true;
              walk.PickedSoFar([&](ObjectRecord* earlier) { highlight(earlier); });
            }
            if (picked != 0 && drawnMet) highlight(object);
            return picked;
          },
          fetchesExtent, [&](const ObjectRecord* object) { return ShortRectsOverlap(&object->bounds, &drawArea); });
      highlight.Finish();
    } else {
      walk.Scan(pick, fetchesExtent, [](const ObjectRecord*) { return false; });
    }
    const bool exact = walk.Exact();
    auto isDrawn = [&](ObjectRecord* object, bool drawn) {
      if (exact) return drawn;
      if (object->defined == 0 || object->hidden != kShown) return false;
      const ShortRect area = WithLabelArea(object, object->bounds);
      return ShortRectsOverlap(&area, &drawArea);
    };
    auto offerPicked = [&](auto highlight) { walk.Picked([&](ObjectRecord* object, bool) { highlight(object); }); };
    // Highlights drawn over the layer may hide some of it, which is then not drawn.
    HighlightCovers covers;
    if (pass == kScreenPass && mode == kHighlightOver && exact && sketch->selectionHead != nullptr) {
      covers.Gather(walk, drawArea, rows);
    }

    bool anyDrawn = false;
    bool highlightsPending = false;
    ObjectRecord* heldBack[kMostHeldBack] = {};
    int heldCount = 0;
    DrawRuns bodies(port);
    walk.Picked([&](ObjectRecord* object, bool drawn) {
      if (!isDrawn(object, drawn)) return;
      const ClassRow& row = rows.Of(object);
      if (pass == kScreenPass) {
        if (!anyDrawn) {
          anyDrawn = true;
          if (mode == kHighlightUnder && !highlightInScan) HighlightLayer(port, &drawArea, layer, offerPicked);
        }
        // Highlights drawn under the layer are done by now: its objects' selection links, which
        // lie apart from what drawing reads, are not read again.
        const bool selected = mode != kHighlightUnder && IsSelected(object);
        if (selected && mode == kHighlightInstead) {
          bodies.Flush();
          DrawOnScreen(port, object, row, false);
        } else if ((object->drawFlags & kObjectHighlightBit) != 0 && heldCount < kMostHeldBack) {
          heldBack[heldCount++] = object;
        } else {
          DrawOnScreenInRuns(bodies, port, object, row, !covers.HidesBody(object, row));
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
    bodies.Flush();

    if (pass != kScreenPass) continue;
    while (heldCount > 0) {
      ObjectRecord* object = heldBack[--heldCount];
      DrawOnScreen(port, object, ActiveRules->objectClass(object->objectClass), true);
    }
    if (highlightsPending) HighlightLayer(port, &drawArea, layer, offerPicked, &covers);
  }
  GiveBackDrawOrder(order);
  if (pass != kScreenPass) return;

  NotifyChangeListeners(*rect, port);
  if (!(accumulated == sketch->contentExtent)) {
    sketch->contentExtent = accumulated;
    ScheduleScrollRangeUpdate();
  }
}
