#include "core/model/drawing/drawing_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/model/drawing/change_listener.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/graph/object_membership.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketch_invariants.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/draw_order.h"
#include "core/model/sketch/object_draw_flags.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/drawing_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_drawing_port.h"

namespace {

using Objects = std::vector<ObjectRecord*>;

constexpr ShortRect kArea{100, 100, 200, 200};

std::vector<ObjectRecord*> LabelsDrawn;
void RecordLabel(DrawingPort*, ObjectRecord* object) { LabelsDrawn.push_back(object); }

class DrawingPasses : public ::testing::Test {
 protected:
  DrawingPasses() {
    LabelsDrawn.clear();
    ActivityHooks = SketchActivityHooks{};
    ActivityHooks.drawLabel = RecordLabel;
  }
  ~DrawingPasses() override { ActivityHooks = SketchActivityHooks{}; }

  ObjectRecord* At(std::int32_t objectClass, std::int16_t left, std::int16_t top) {
    return sketch.FreeObject(objectClass, ShortRect{left, top, static_cast<std::int16_t>(left + 6),
                                                    static_cast<std::int16_t>(top + 6)});
  }

  DrawingSketch sketch;
  RecordingDrawingPort port;
};

TEST_F(DrawingPasses, GrowTheAreaBySevenButLeaveEdgesAtTheEndsOfTheRange) {
  EXPECT_EQ(GrowForDrawing(ShortRect{-32765, 0, 32765, 10}), (ShortRect{-32765, -7, 32765, 17}));
  EXPECT_EQ(GrowForDrawing(ShortRect{-32760, -32761, 32759, 32760}), (ShortRect{-32767, -32761, 32766, 32760}));
  EXPECT_EQ(GrowForDrawing(kArea), (ShortRect{93, 93, 207, 207}));
}

TEST_F(DrawingPasses, ScreenPassVisitsLayersInOrderAndOnlyObjectsMeetingTheGrownArea) {
  ObjectRecord* point = At(kPointClass, 150, 150);                   // layer 11
  ObjectRecord* text = At(kTextObjectClass, 120, 120);                     // layer 8
  ObjectRecord* segment = sketch.Construct(kFixtureSegment, {point});   // layer 6
  ObjectRecord* interior = At(kPolygonInteriorClass, 110, 110);      // layer 2
  ObjectRecord* picture = At(kPictureClass, 130, 130);               // layer 1
  ObjectRecord* justInside = At(kPointClass, 206, 150);              // 206 < 207
  ObjectRecord* justOutside = At(kPointClass, 207, 150);             // touches the grown edge only
  ObjectRecord* farAway = At(kPointClass, 400, 400);
  ObjectRecord* byItsLabel = At(kPointClass, 300, 150);
  ShowTestLabel(byItsLabel, ShortRect{195, 150, 299, 160});
  ObjectRecord* hidden = At(kPointClass, 160, 160);
  hidden->hidden = kHiddenByUser;
  ObjectRecord* undefined = At(kPointClass, 170, 170);
  undefined->defined = 0;

  DrawSketchArea(port.get(), &kArea);

  // Independent points stand in their ring newest first.
  EXPECT_EQ(RecordingDrawingPort::ObjectsOf(DrawCallKind::kDraw),
            (Objects{picture, interior, segment, text, byItsLabel, justInside, point}));
  EXPECT_EQ(LabelsDrawn, (Objects{byItsLabel}));
  (void)justOutside;
  (void)farAway;
}

TEST_F(DrawingPasses, HighlightModesPutTheSelectionUnderOverOrInsteadOfItsLayer) {
  ObjectRecord* picture = At(kPictureClass, 130, 130);   // layer 1: instead
  ObjectRecord* other = At(kPictureClass, 140, 140);
  ObjectRecord* text = At(kTextObjectClass, 120, 120);         // layer 8: over
  ObjectRecord* point = At(kPointClass, 150, 150);       // layer 11: under
  SelectObject(picture);
  SelectObject(text);
  SelectObject(point);

  DrawSketchArea(port.get(), &kArea);

  using K = DrawCallKind;
  const std::vector<DrawCallKind> expected = {
      K::kDraw,                                                         // other picture; the selected one is not drawn
      K::kHighlightPassBegin, K::kHighlight, K::kHighlightPassEnd,      // pictures' highlights after the layer
      K::kDraw,                                                         // text
      K::kHighlightPassBegin, K::kHighlight, K::kHighlightPassEnd,      // text highlight after the layer
      K::kHighlightPassBegin, K::kHighlight, K::kHighlightPassEnd,      // point highlight under the point
      K::kDraw,                                                         // point
      K::kScrollRangeScheduled,                                         // the new content extent
  };
  EXPECT_EQ(RecordingDrawingPort::Kinds(), expected);
  EXPECT_EQ(RecordingDrawingPort::ObjectsOf(K::kDraw), (Objects{other, text, point}));
  EXPECT_EQ(RecordingDrawingPort::ObjectsOf(K::kHighlight), (Objects{picture, text, point}));
  const std::vector<DrawCall>& log = DrawingLog();
  EXPECT_EQ(log[1].value, 1);
  EXPECT_EQ(log[8].value, 11);
}

// However the selection was made and however large it is, a layer highlights its selected
// objects that meet the area, in the layer's own order.
TEST_F(DrawingPasses, ALayersSelectedObjectsAreHighlightedInTheLayersOrder) {
  ObjectRecord* a = At(kPointClass, 120, 120);
  ObjectRecord* b = At(kPointClass, 140, 140);
  ObjectRecord* c = At(kPointClass, 160, 160);
  ObjectRecord* line = At(kStraightObjectClass, 150, 110);
  Objects away;
  for (int i = 0; i < 40; ++i) away.push_back(At(kPointClass, static_cast<std::int16_t>(300 + 8 * i), 400));
  Objects manyAway = away;
  manyAway.insert(manyAway.end(), {c, a});
  struct Case {
    const char* what;
    Objects selected;     // in the order they are selected
    Objects highlighted;  // in any order: the layers' rings give the order
  };
  // The objects among those given, as the rings of the point and line layers hold them.
  auto inLayerOrder = [](const Objects& objects) {
    Objects ordered;
    for (const std::int32_t layer : {6, 11}) {
      ObjectRecord* head = CurrentSketch->layerRings[layer];
      for (ObjectRecord* o = head != nullptr ? head->ringNext : nullptr; o != nullptr; o = o == head ? nullptr : o->ringNext) {
        if (std::find(objects.begin(), objects.end(), o) != objects.end()) ordered.push_back(o);
      }
    }
    return ordered;
  };
  const Case cases[] = {
      {"one point", {b}, {b}},
      {"three points, selected in another order than the layer's", {c, a, b}, {a, b, c}},
      {"a point and a line", {line, b}, {line, b}},
      {"one in the area and one outside it", {away[0], c}, {c}},
      {"none in the area", {away[0], away[1]}, {}},
      {"more selected than are looked through", manyAway, {a, c}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    DeselectAll();
    for (ObjectRecord* object : t.selected) SelectObject(object);
    DrawingLog().clear();
    DrawSketchArea(port.get(), &kArea);
    EXPECT_EQ(RecordingDrawingPort::ObjectsOf(DrawCallKind::kHighlight), inLayerOrder(t.highlighted));
  }
}

// A pass walks the layers from the sketch's kept draw order; where it cannot have it (a pass
// already walking it, or no memory) it walks the rings: both give the same calls. The order
// follows objects that enter and leave the rings.
TEST_F(DrawingPasses, TheKeptDrawOrderAndTheRingsGiveTheSameCallsAndTheOrderFollowsTheRings) {
  ObjectRecord* a = At(kPointClass, 120, 120);
  ObjectRecord* b = At(kPointClass, 140, 140);
  ObjectRecord* c = At(kPointClass, 160, 160);
  At(kPointClass, 400, 400);
  ObjectRecord* text = At(kTextObjectClass, 130, 110);
  ObjectRecord* picture = At(kPictureClass, 150, 150);
  ObjectRecord* labelled = At(kPointClass, 300, 150);
  ShowTestLabel(labelled, ShortRect{195, 150, 299, 160});
  At(kPointClass, 170, 170)->hidden = kHiddenByUser;
  c->drawFlags |= kObjectHighlightBit;
  for (ObjectRecord* object : {a, b, text, picture}) SelectObject(object);
  struct Calls {
    std::vector<DrawCallKind> kinds;
    Objects drawn, highlighted;
    Objects labels;
  };
  auto pass = [&] {
    DrawingLog().clear();
    LabelsDrawn.clear();
    DrawSketchArea(port.get(), &kArea);
    return Calls{RecordingDrawingPort::Kinds(), RecordingDrawingPort::ObjectsOf(DrawCallKind::kDraw),
                 RecordingDrawingPort::ObjectsOf(DrawCallKind::kHighlight), LabelsDrawn};
  };
  (void)pass();  // the first pass finds the content extent, which the second keeps
  const Calls kept = pass();
  DrawOrder* taken = TakeDrawOrder(CurrentSketch);
  ASSERT_NE(taken, nullptr);
  const Calls byRings = pass();
  GiveBackDrawOrder(taken);
  EXPECT_EQ(kept.kinds, byRings.kinds);
  EXPECT_EQ(kept.drawn, byRings.drawn);
  EXPECT_EQ(kept.highlighted, byRings.highlighted);
  EXPECT_EQ(kept.labels, byRings.labels);
  EXPECT_EQ(kept.drawn, (Objects{text, labelled, b, a, c}));
  EXPECT_EQ(kept.highlighted, (Objects{picture, text, b, a}));

  // A new object and one gone: the next pass draws from the order made again.
  ObjectRecord* added = At(kPointClass, 180, 120);
  RemoveFromDrawLayer(b);
  const Calls after = pass();
  EXPECT_NE(std::find(after.drawn.begin(), after.drawn.end(), added), after.drawn.end());
  EXPECT_EQ(std::find(after.drawn.begin(), after.drawn.end(), b), after.drawn.end());
  InsertInDrawLayer(b);
  const Calls back = pass();
  EXPECT_NE(std::find(back.drawn.begin(), back.drawn.end(), b), back.drawn.end());
  const SketchInvariantReport report = CheckSketchInvariants();
  EXPECT_TRUE(report.holds) << report.firstBroken;
}

// The order is made in one walk of the rings, its array growing as the walk goes: a sketch of
// many objects in several layers gets an order that follows every ring, made again as the rings
// grow past the room it kept. Where memory for it runs out at any request, the pass has no
// order, or one that follows the rings, never a part of one.
TEST_F(DrawingPasses, TheDrawOrderGrowsAsTheRingsAreWalkedAndIsWholeOrNone) {
  auto build = [&](int count) {
    for (int i = 0; i < count; ++i) {
      At(i % 3 == 0 ? kTextObjectClass : kPointClass, static_cast<std::int16_t>(i % 200), static_cast<std::int16_t>(i / 200));
    }
  };
  auto follows = [](const DrawOrder* order) {
    std::uint32_t at = 0;
    bool same = true;
    for (std::int32_t layer = 0; layer < kDrawLayerCount; ++layer) {
      same = same && order->layerStart[layer] == at;
      ForEachInDrawLayer(CurrentSketch, layer, [&](ObjectRecord* object) {
        same = same && at < order->capacity && order->objects[at] == object;
        ++at;
      });
    }
    return same && order->layerStart[kDrawLayerCount] == at && at <= order->capacity && order->picked != nullptr;
  };
  build(1000);
  DrawOrder* order = TakeDrawOrder(CurrentSketch);
  ASSERT_NE(order, nullptr);
  EXPECT_TRUE(follows(order));
  EXPECT_LE(order->capacity, 1000u + 1000u / 8 + 16);  // the room over is given back
  GiveBackDrawOrder(order);
  build(3000);  // past the room kept
  order = TakeDrawOrder(CurrentSketch);
  ASSERT_NE(order, nullptr);
  EXPECT_TRUE(follows(order));
  GiveBackDrawOrder(order);

  for (int request = 1; request <= 16; ++request) {
    FreeDrawOrder(CurrentSketch);
    build(1);  // the rings changed: the order is made again
    FailingAllocator allocator;
    allocator.FailFromRequest(request);
    order = TakeDrawOrder(CurrentSketch);
    if (order != nullptr) {
      EXPECT_TRUE(follows(order)) << "failing from request " << request;
      GiveBackDrawOrder(order);
    }
    EXPECT_TRUE(order != nullptr || CurrentSketch->drawOrder == nullptr) << "failing from request " << request;
  }
}

struct LayerModeCase {
  std::int32_t objectClass;
  std::int32_t layer;
  LayerHighlightMode mode;
};

TEST_F(DrawingPasses, EachLayerHighlightsItsSelectionByItsOwnMode) {
  const LayerModeCase cases[] = {
      {kPictureClass, 1, kHighlightInstead},          {kPolygonInteriorClass, 2, kHighlightOver},
      {kCoordinateSystemClass, 4, kHighlightInstead}, {kAxisClass, 5, kHighlightUnder},
      {kStraightObjectClass, 6, kHighlightUnder},     {kTableClass, 7, kHighlightInstead},
      {kTextObjectClass, 8, kHighlightOver},          {kActionButtonClass, 9, kHighlightOver},
      {kPointClass, 11, kHighlightUnder},
  };
  using K = DrawCallKind;
  for (const LayerModeCase& c : cases) {
    ObjectRecord* object = At(c.objectClass, 150, 150);
    ASSERT_EQ(ObjectDrawLayer(object), c.layer);
    SelectObject(object);
    DrawingLog().clear();
    DrawSketchArea(port.get(), &kArea);
    std::vector<K> expected;
    if (c.mode == kHighlightOver) expected.push_back(K::kDraw);
    expected.insert(expected.end(), {K::kHighlightPassBegin, K::kHighlight, K::kHighlightPassEnd});
    if (c.mode == kHighlightUnder) expected.push_back(K::kDraw);
    std::vector<K> kinds = RecordingDrawingPort::Kinds();
    if (!kinds.empty() && kinds.back() == K::kScrollRangeScheduled) kinds.pop_back();
    EXPECT_EQ(kinds, expected) << "layer " << c.layer;
    EXPECT_EQ(LayerHighlight(c.layer), c.mode);
    DeselectObject(object);
    object->hidden = kHiddenByUser;
  }
  EXPECT_EQ(LayerHighlight(3), kHighlightOver);
  EXPECT_EQ(LayerHighlight(10), kHighlightUnder);
}

TEST_F(DrawingPasses, UpToTwoObjectsMarkedOnTopAreDrawnLastTheLastHeldFirst) {
  // Texts keep their layer in creation order.
  ObjectRecord* first = At(kTextObjectClass, 110, 110);
  ObjectRecord* second = At(kTextObjectClass, 120, 120);
  ObjectRecord* plain = At(kTextObjectClass, 130, 130);
  ObjectRecord* third = At(kTextObjectClass, 140, 140);
  for (ObjectRecord* onTop : {first, second, third}) onTop->drawFlags = 1;

  DrawSketchArea(port.get(), &kArea);

  EXPECT_EQ(RecordingDrawingPort::ObjectsOf(DrawCallKind::kDraw), (Objects{plain, third, second, first}));
}

// A class whose highlight covers its bounds (a text's box): what lies wholly under a selected
// object's box of the same bounds is not drawn, nor an earlier highlight of the same bounds; a
// text marked on top frames itself beyond its bounds and is drawn, as is one under a hidden
// selected text, which covers nothing; a point at the same place is no text and is drawn.
TEST_F(DrawingPasses, WhatASelectedTextsBoxCoversIsNotDrawn) {
  DrawingSketch::ClassRowOf(kTextObjectClass).highlightCoversBounds = 1;
  // Texts keep their layer in creation order.
  ObjectRecord* under = At(kTextObjectClass, 120, 120);
  ObjectRecord* first = At(kTextObjectClass, 120, 120);
  ObjectRecord* second = At(kTextObjectClass, 120, 120);
  ObjectRecord* alone = At(kTextObjectClass, 140, 140);
  ObjectRecord* onTop = At(kTextObjectClass, 120, 120);
  onTop->drawFlags = kObjectHighlightBit;
  ObjectRecord* beside = At(kTextObjectClass, 160, 160);
  ObjectRecord* hidden = At(kTextObjectClass, 160, 160);
  hidden->hidden = kHiddenByUser;
  ObjectRecord* point = At(kPointClass, 120, 120);
  for (ObjectRecord* object : {first, second, alone, onTop, hidden, point}) SelectObject(object);

  DrawSketchArea(port.get(), &kArea);

  EXPECT_EQ(RecordingDrawingPort::ObjectsOf(DrawCallKind::kDraw), (Objects{beside, onTop, point}));
  EXPECT_EQ(RecordingDrawingPort::ObjectsOf(DrawCallKind::kHighlight), (Objects{alone, onTop, hidden, point}));

  // Without memory for the table of boxes (the draw order is kept from the pass before), and
  // without such a class, everything is drawn as before.
  const Objects allDrawn{under, first, second, alone, beside, onTop, point};
  const Objects allHighlighted{first, second, alone, onTop, hidden, point};
  {
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    DrawingLog().clear();
    DrawSketchArea(port.get(), &kArea);
  }
  EXPECT_EQ(RecordingDrawingPort::ObjectsOf(DrawCallKind::kDraw), allDrawn);
  EXPECT_EQ(RecordingDrawingPort::ObjectsOf(DrawCallKind::kHighlight), allHighlighted);
  DrawingSketch::ClassRowOf(kTextObjectClass).highlightCoversBounds = 0;
  DrawingLog().clear();
  DrawSketchArea(port.get(), &kArea);
  EXPECT_EQ(RecordingDrawingPort::ObjectsOf(DrawCallKind::kDraw), allDrawn);
  EXPECT_EQ(RecordingDrawingPort::ObjectsOf(DrawCallKind::kHighlight), allHighlighted);
}

struct ListenerLog {
  ChangeListener node;
  int calls = 0;
  ShortRect area{};
  DrawingPort* port = nullptr;
  std::size_t drawsBefore = 0;
};

void OnChange(ChangeListener* node, ShortRect area, DrawingPort* port) {
  auto* log = reinterpret_cast<ListenerLog*>(node);
  ++log->calls;
  log->area = area;
  log->port = port;
  log->drawsBefore = DrawingLog().size();
}

TEST_F(DrawingPasses, ChangeListenersPaintAtTheEndOfEachScreenPassOnly) {
  At(kPointClass, 150, 150);
  At(kTextObjectClass, 120, 120);
  ListenerLog listener;
  AddChangeListener(&listener.node, OnChange, nullptr);

  DrawSketchArea(port.get(), &kArea);
  EXPECT_EQ(listener.calls, 1);
  EXPECT_EQ(listener.area, kArea);
  EXPECT_EQ(listener.port, port.get());
  EXPECT_EQ(listener.drawsBefore, 2u);

  DrawSketchForPrint(port.get(), &kArea, &sketch.sketch()->printLayout);
  DrawSelectionPicture(port.get());
  EXPECT_EQ(listener.calls, 1);
  RemoveChangeListener(&listener.node);
}

TEST_F(DrawingPasses, AnEmptyAreaDrawsNothingAndKeepsTheContentExtent) {
  At(kPointClass, 150, 150);
  const ShortRect extentBefore = sketch.sketch()->contentExtent;
  ListenerLog listener;
  AddChangeListener(&listener.node, OnChange, nullptr);

  DrawSketchArea(port.get(), &kEmptyShortRect);
  DrawSketchForPrint(port.get(), &kEmptyShortRect, &sketch.sketch()->printLayout);

  EXPECT_TRUE(DrawingLog().empty());
  EXPECT_EQ(listener.calls, 0);
  EXPECT_EQ(sketch.sketch()->contentExtent, extentBefore);
  RemoveChangeListener(&listener.node);
}

TEST_F(DrawingPasses, ScreenPassTakesTheContentExtentOfAllShownObjectsAndTheirLabels) {
  At(kPointClass, 150, 150);
  ObjectRecord* far = At(kPointClass, 500, 400);
  ShowTestLabel(far, ShortRect{510, 410, 560, 425});
  ObjectRecord* hidden = At(kPointClass, -300, -300);
  hidden->hidden = kHiddenByUser;

  DrawSketchArea(port.get(), &kArea);
  EXPECT_EQ(sketch.sketch()->contentExtent, (ShortRect{150, 150, 560, 425}));
  EXPECT_EQ(RecordingDrawingPort::Count(DrawCallKind::kScrollRangeScheduled), 1);

  DrawSketchArea(port.get(), &kArea);
  EXPECT_EQ(RecordingDrawingPort::Count(DrawCallKind::kScrollRangeScheduled), 1);
}

TEST_F(DrawingPasses, PrintPassUsesScaledDrawAndLeavesOutClassesWithoutOne) {
  ObjectRecord* point = At(kPointClass, 150, 150);
  ShowTestLabel(point, ShortRect{158, 150, 170, 160});
  ObjectRecord* text = At(kTextObjectClass, 120, 120);
  DrawingSketch::ClassRowOf(kTextObjectClass).scaledDraw = nullptr;

  DrawSketchForPrint(port.get(), &kArea, &sketch.sketch()->printLayout);

  EXPECT_EQ(RecordingDrawingPort::ObjectsOf(DrawCallKind::kScaledDraw), (Objects{point}));
  EXPECT_EQ(RecordingDrawingPort::Count(DrawCallKind::kDraw), 0);
  EXPECT_EQ(RecordingDrawingPort::Count(DrawCallKind::kHighlight), 0);
  EXPECT_EQ(LabelsDrawn, (Objects{point}));
  (void)text;
}

TEST_F(DrawingPasses, SelectionPictureDrawsOnlySelectedObjectsBetweenTheirComments) {
  ObjectRecord* point = At(kPointClass, 150, 150);
  ObjectRecord* other = At(kPointClass, 160, 160);
  ObjectRecord* text = At(kTextObjectClass, 120, 120);
  SelectObject(point);
  SelectObject(text);
  ContentExtent(false);
  RecordingDrawingPort::SetVisibleArea(ShortRect{0, 0, 640, 480});

  DrawSelectionPicture(port.get());

  using K = DrawCallKind;
  EXPECT_EQ(RecordingDrawingPort::Kinds(),
            (std::vector<K>{K::kBeginComment, K::kScaledDraw, K::kEndComment, K::kBeginComment, K::kScaledDraw,
                            K::kEndComment}));
  EXPECT_EQ(RecordingDrawingPort::ObjectsOf(K::kScaledDraw), (Objects{text, point}));
  EXPECT_EQ(DrawingLog()[0].rect, text->bounds);
  (void)other;
}

TEST_F(DrawingPasses, AMovingTracedObjectLeavesItsGrownBoundsClippedToTheWindow) {
  FlushCommandStates();
  ObjectRecord* point = At(kPointClass, 2, 150);
  point->traceFlag = 1;
  point->animationState = 1;
  ObjectRecord* resting = At(kPointClass, 150, 150);
  resting->traceFlag = 1;

  DrawSketchArea(port.get(), &kArea);
  EXPECT_EQ(RecordingDrawingPort::Count(DrawCallKind::kTrace), 0);

  const ShortRect everything{0, 0, 640, 480};
  DrawSketchArea(port.get(), &everything);
  EXPECT_EQ(RecordingDrawingPort::ObjectsOf(DrawCallKind::kTrace), (Objects{point}));
  EXPECT_EQ(sketch.sketch()->traceArea, (ShortRect{0, 143, 15, 163}));
  EXPECT_NE(DirtyCommandGroups() & (1u << 13), 0u);
}

}  // namespace
