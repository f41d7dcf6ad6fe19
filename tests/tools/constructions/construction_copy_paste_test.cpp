// Copying and pasting constructions through their tool stream: what a copy takes along, where a
// paste lands, Undo after a paste, and damaged streams refused with the sketch left as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/expr/expression_tokens.h"
#include "core/expr/parameters.h"
#include "core/files/sketch_stream.h"
#include "core/files/sketch_stream_tags.h"
#include "core/files/streams.h"
#include "core/foundation/memory.h"
#include "core/model/documents/document_record.h"
#include "core/model/graph/object_text_layout.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/constructions/construction_copy.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/table_object.h"
#include "core/text/objects/text_object_markup.h"
#include "core/tools/interaction/delete_selection.h"
#include "core/tools/constructions/construction_paste.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/caption_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/iteration_classes.h"
#include "tests/support/iteration_figures.h"
#include "tests/support/picture_images.h"
#include "tests/support/sample_documents.h"
#include "tests/support/sketch_invariants_check.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void SelectAll(SketchRecord* page) {
  for (ObjectRecord* each : PageObjects(page)) SelectObject(each);
}

struct Copied {
  Bytes bytes;
  ShortRect extent{};
};

Copied CopySelection(bool cut = false) {
  CopiedConstruction copy;
  EXPECT_EQ(CopySelectionConstruction(cut, &copy), kResultSuccess);
  Copied out{Bytes(copy.bytes, copy.bytes + copy.size), copy.extent};
  FreeCopiedConstruction(&copy);
  return out;
}

// Pastes a copy of the bytes in core memory, as the clipboard hands them over; 100 when there is
// no memory for the copy.
[[nodiscard]] ResultCode PasteBytes(const Bytes& bytes, const ShortRect& extent) {
  auto* block = static_cast<std::uint8_t*>(AllocCoreMemory(bytes.empty() ? 1 : bytes.size(), 0));
  if (block == nullptr) return kResultOutOfMemory;
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  return PasteConstruction(block, static_cast<std::uint32_t>(bytes.size()), extent);
}

[[nodiscard]] ResultCode Paste(const Copied& copy) { return PasteBytes(copy.bytes, copy.extent); }

// What a paste of the bytes must answer when refusing them: the code of reading them as a tool
// into a sketch of its own, its fatal code or else 35 for anything short of reading them whole.
ResultCode ToolReadingRefusal(const Bytes& bytes) {
  if (bytes.empty()) return kDocumentDamaged;
  auto* block = static_cast<std::uint8_t*>(AllocCoreMemory(bytes.size(), 0));
  if (block == nullptr) return kResultOutOfMemory;
  std::memcpy(block, bytes.data(), bytes.size());
  StreamHandle stream = 0;
  if (StreamOpenMemoryBlock(block, static_cast<std::uint32_t>(bytes.size()), &stream) != kResultSuccess) {
    FreeCoreMemory(block);
    return kResultOutOfMemory;
  }
  SketchRecord* tool = nullptr;
  std::int32_t writerPlatform = 0;
  const ResultCode read = LoadSketchStream(stream, &tool, nullptr, nullptr,
                                           StreamContext{kSectionTool, kNativeVersion, kNativeVersion}, nullptr,
                                           &writerPlatform);
  FreeSketch(tool);
  (void)StreamFree(stream);
  if (IsFatalResult(read)) return read;
  return read == kResultSuccess || read == kNewerDataIgnored ? kResultSuccess : kDocumentDamaged;
}

// Every counter behind the page's automatic labels, placeholder numbers included.
std::vector<std::int32_t> LabelCounters(const SketchRecord* page) {
  std::vector<std::int32_t> counters;
  for (const AutoLabelCounter& counter : page->labelCounters) {
    counters.insert(counters.end(), {counter.nextLetter, counter.subscriptCounter, counter.numberCounter});
  }
  return counters;
}

class ConstructionCopyPaste : public ::testing::Test {
 protected:
  Bytes DocumentNow() {
    ResultCode result = -1;
    Bytes bytes = DocumentBytes(sample.document, false, &result);
    EXPECT_EQ(result, kResultSuccess);
    return bytes;
  }
  SampleDocument sample;
};

// Where every point of the copy lies against its source, and that everything else came across.
// Parent lists live in their sketch's pool: each side's counts are taken while it is current.
std::vector<std::uint32_t> ParentCounts(SketchRecord* page, const std::vector<ObjectRecord*>& objects) {
  SketchRecord* previous = nullptr;
  SetCurrentSketch(page, &previous);
  std::vector<std::uint32_t> counts;
  for (const ObjectRecord* each : objects) counts.push_back(PointerListLength(each->parents));
  SetCurrentSketch(previous, nullptr);
  return counts;
}

void ExpectSameObjectsMoved(const std::vector<ObjectRecord*>& sources, const std::vector<std::uint32_t>& parentCounts,
                            const std::vector<ObjectRecord*>& copies, double dh, double dv) {
  ASSERT_EQ(sources.size(), copies.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const ObjectRecord* a = sources[i];
    const ObjectRecord* b = copies[i];
    EXPECT_EQ(a->constructionIndex, b->constructionIndex) << i;
    EXPECT_EQ(a->objectClass, b->objectClass) << i;
    EXPECT_EQ(a->category, b->category) << i;
    EXPECT_EQ(a->colour, b->colour) << i;
    EXPECT_EQ(a->style, b->style) << i;
    EXPECT_EQ(a->hidden, b->hidden) << i;
    EXPECT_EQ(a->defined, b->defined) << i;
    EXPECT_EQ(parentCounts[i], PointerListLength(b->parents)) << i;
    EXPECT_EQ(ObjectLabel(a)->level, ObjectLabel(b)->level) << i;
    EXPECT_EQ(ObjectLabelShown(a), ObjectLabelShown(b)) << i;
    if (ObjectLabel(a)->level == kLabelTyped) {
      EXPECT_STREQ(ObjectLabelText(a), ObjectLabelText(b)) << i;
    }
    for (int f = 0; f < 10; ++f) EXPECT_EQ(ObjectTextStyle(a)->style.fields[f], ObjectTextStyle(b)->style.fields[f]) << i;
    if (a->objectClass == kPointClass && a->defined) {
      EXPECT_NEAR(PointPosition(b).h - PointPosition(a).h, dh, 1e-9) << i;
      EXPECT_NEAR(PointPosition(b).v - PointPosition(a).v, dv, 1e-9) << i;
    }
  }
}

std::vector<ObjectRecord*> After(SketchRecord* page, std::size_t count) {
  const auto objects = PageObjects(page);
  return std::vector<ObjectRecord*>(objects.begin() + static_cast<std::ptrdiff_t>(count), objects.end());
}

TEST_F(ConstructionCopyPaste, EveryClassPastesIntoTheSamePageAndAnotherOneSelected) {
  sample.BuildEveryClass();
  SketchRecord* source = sample.page;
  source->visibleArea = ShortRect{0, 0, 640, 480};
  SelectAll(source);
  // The copy lists its givens (here the free points) first, then the rest in object order.
  std::vector<ObjectRecord*> sources;
  SelectionList sourceSelection;
  ASSERT_TRUE(SelectionOldestFirst(source, &sourceSelection));
  for (const ToolStreamEntry& entry : ClassifySelectionForCopy(sourceSelection).entries) sources.push_back(entry.object);
  ASSERT_EQ(sources.size(), PageObjects(source).size());
  const auto parentCounts = ParentCounts(source, sources);
  const Copied copy = CopySelection();
  ASSERT_FALSE(copy.bytes.empty());

  ASSERT_EQ(Paste(copy), kResultSuccess);
  const auto same = After(source, sources.size());
  ExpectSameObjectsMoved(sources, parentCounts, same, 20, 20);
  // The copies are selected, each once, and the sources no longer.
  std::uint32_t selected = 0;
  for (ObjectRecord* each : same) selected += IsSelected(each) == (each->hidden == kShown && each->defined) ? 1 : 0;
  EXPECT_EQ(selected, same.size());
  for (ObjectRecord* each : sources) EXPECT_FALSE(IsSelected(each));

  SketchRecord* other = sample.AddPage();
  other->visibleArea = ShortRect{1000, 2000, 1640, 2480};
  ASSERT_EQ(Paste(copy), kResultSuccess);
  // Centred in the other page's window.
  const double dh = ((1000 + 1640) - (copy.extent.left + copy.extent.right)) / 2;
  const double dv = ((2000 + 2480) - (copy.extent.top + copy.extent.bottom)) / 2;
  ExpectSameObjectsMoved(sources, parentCounts, PageObjects(other), dh, dv);
}

// Texts of every kind: a styled caption, a measurement, a parameter, a calculation on it and a
// function. A copy of the paste, placed where the source was, is the same stream byte for byte.
// The objects' own text layer, in place for as long as the sample that holds the texts.
class TextLayerInstalled {
 public:
  TextLayerInstalled() : previous_(SetTextObjectMarkupHooks(nullptr)) { InstallTextObjectMarkup(); }
  ~TextLayerInstalled() { SetTextObjectMarkupHooks(previous_); }
  TextLayerInstalled(const TextLayerInstalled&) = delete;
  TextLayerInstalled& operator=(const TextLayerInstalled&) = delete;

 private:
  const TextObjectMarkupHooks* previous_;
};

class TextConstructionCopyPaste : public ::testing::Test {
 protected:
  ObjectRecord* Calculation(const std::vector<ExpressionToken>& tokens, std::initializer_list<ObjectRecord*> parents,
                            ExpressionForm form = kFormCalculation) {
    CalculationSettings settings = CalculationSettingsOf(tokens, form);
    ObjectRecord* object = sample.Make(
        form == kFormCalculation ? CalculationOfValuesConstruction : FunctionDefinitionConstruction, parents, 0, &settings);
    FreeCalculationSettings(&settings);
    return object;
  }

  // Everything on the page selected and copied, pasted into a page whose window is centred on the
  // copied area (so that the paste lands where the source is) and copied again there.
  void ExpectPasteCopiesBackTheSame() {
    SketchRecord* source = sample.page;
    SelectAll(source);
    const std::size_t count = PageObjects(source).size();
    const Copied copy = CopySelection();
    SketchRecord* other = sample.AddPage();
    other->visibleArea = copy.extent;
    ASSERT_EQ(Paste(copy), kResultSuccess);
    ASSERT_EQ(PageObjects(other).size(), count);
    const Copied again = CopySelection();
    ASSERT_EQ(again.bytes.size(), copy.bytes.size());
    // Past the header chunk, which names the page.
    const std::size_t objects = ListChunks(copy.bytes, 0)[1].offset;
    for (std::size_t i = objects; i < copy.bytes.size(); ++i) ASSERT_EQ(again.bytes[i], copy.bytes[i]) << "at byte " << i;
    EXPECT_EQ(again.extent, copy.extent);
  }

  // Declared first, so that they outlive the sample.
  TextLayerInstalled textLayer_;
  InstalledCalculationClass installed_;
  IterationClasses iterationClasses_;
  SampleDocument sample;
};

TEST_F(TextConstructionCopyPaste, EveryClassWithItsTextsAndStylesComesBackTheSame) {
  sample.BuildEveryClass();
  TextStyle styled{};
  ObjectRecord* caption = NewRestyledTestCaption(&styled);
  ASSERT_NE(caption, nullptr);
  ObjectRecord* distance = sample.Make(MeasureDistanceConstruction, {sample.Point(10, 220), sample.Point(40, 260)});
  ASSERT_NE(distance, nullptr);
  ObjectRecord* p = CreateParameter(0x102030, kParameterCategory, 2.5);
  ASSERT_NE(p, nullptr);
  UpdateObject(p, nullptr, true);
  ASSERT_NE(Calculation({kClassParentValue, kTokenTimes, 4, kTokenPlus, kClassParentValue | 1}, {p, distance}),
            nullptr);
  ASSERT_NE(Calculation({kTokenVariable, kTokenPower, 2}, {}, kFormYOfX), nullptr);
  ExpectPasteCopiesBackTheSame();
}

TEST_F(TextConstructionCopyPaste, IterationsTablesArcsPicturesAndButtonsComeBackTheSame) {
  MidpointIteration figure = BuildMidpointIteration(2, 4, true);
  ASSERT_NE(figure.rule, nullptr);
  ASSERT_NE(AddIteratedImage(figure.rule, figure.images[0]), nullptr);
  ObjectRecord* distance = sample.Make(MeasureDistanceConstruction, {figure.preImage, figure.anchors[0]});
  ObjectRecord* values = sample.Make(ValueTableConstruction, {distance});
  ASSERT_NE(values, nullptr);
  // An entry of its own, kept under the tracked row: a paste carries it as it stands, while the
  // headings are made again for the pasted columns.
  ASSERT_EQ(AddTableRow(values), kResultSuccess);
  SetTableCell(values, 2, 1, MarkupFromPlainText("span", 4, false));
  ASSERT_NE(AddIterationTable(figure.rule, {figure.images[0]}), nullptr);
  ObjectRecord* a = sample.Point(300, 20);
  ObjectRecord* b = sample.Point(380, 60);
  ObjectRecord* c = sample.Point(320, 140);
  ObjectRecord* arc = sample.Make(ArcThroughThreePointsConstruction, {a, b, c});
  ASSERT_NE(arc, nullptr);
  ASSERT_NE(sample.Make(ArcSectorConstruction, {arc}), nullptr);
  ASSERT_NE(FreePictureWithImage(20, 300, PackedDib(10, 6, 24), MetafileBits(2540, 1270)), nullptr);
  ButtonAttributes move{};
  move.action = kButtonMove;
  move.parameter = 2;
  move.secondParameter = 1;
  move.faceLeft = 40;
  move.faceTop = 350;
  ASSERT_NE(sample.Make(ActionButtonConstruction, {}, 0, &move), nullptr);
  ExpectPasteCopiesBackTheSame();
}

TEST_F(ConstructionCopyPaste, WhatTheSelectionDependsOnComesAlongAsGivens) {
  ObjectRecord* a = sample.Point(10, 20);
  ObjectRecord* b = sample.Point(210, 40);
  ObjectRecord* ab = sample.Make(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* on = sample.Make(PointOnObjectConstruction, {ab}, 2);
  SetPointPosition(on, RealPoint{60, 30}, 1, nullptr);
  ObjectRecord* m = sample.Make(MidpointConstruction, {ab});
  ObjectRecord* perpendicular = sample.Make(PerpendicularLineConstruction, {m, ab});
  SketchRecord* source = sample.page;

  struct Case {
    const char* what;
    std::vector<ObjectRecord*> selected;
    // Constructions of the pasted objects in order, and which are hidden.
    std::vector<std::int32_t> constructions;
    std::vector<std::int16_t> hidden;
  };
  const std::vector<Case> cases = {
      {"a point on a segment alone is a free point", {on}, {IndependentObjectConstruction}, {kShown}},
      {"with its segment, the endpoints are free givens",
       {ab, on},
       {IndependentObjectConstruction, IndependentObjectConstruction, SegmentThroughTwoPointsConstruction,
        PointOnObjectConstruction},
       {kShown, kShown, kShown, kShown}},
      {"a perpendicular brings its unselected segment hidden, and its midpoint",
       {perpendicular},
       {IndependentObjectConstruction, IndependentObjectConstruction, SegmentThroughTwoPointsConstruction,
        MidpointConstruction, PerpendicularLineConstruction},
       {kShown, kShown, kHiddenByUser, kHiddenByUser, kShown}},
  };
  for (const Case& c : cases) {
    SetCurrentSketch(source, nullptr);
    DeselectAll();
    for (ObjectRecord* each : c.selected) SelectObject(each);
    const Copied copy = CopySelection();
    SketchRecord* into = sample.AddPage();
    ASSERT_EQ(Paste(copy), kResultSuccess) << c.what;
    const auto pasted = PageObjects(into);
    ASSERT_EQ(pasted.size(), c.constructions.size()) << c.what;
    for (std::size_t i = 0; i < pasted.size(); ++i) {
      EXPECT_EQ(pasted[i]->constructionIndex, c.constructions[i]) << c.what << " " << i;
      EXPECT_EQ(pasted[i]->hidden, c.hidden[i]) << c.what << " " << i;
    }
  }
  // The free point stands where the point on the segment was.
  SetCurrentSketch(source, nullptr);
  DeselectAll();
  SelectObject(on);
  const Copied copy = CopySelection();
  SketchRecord* into = sample.AddPage();
  into->visibleArea = copy.extent;
  ASSERT_EQ(Paste(copy), kResultSuccess);
  EXPECT_DOUBLE_EQ(PointPosition(into->firstObject).h, PointPosition(on).h);
  EXPECT_DOUBLE_EQ(PointPosition(into->firstObject).v, PointPosition(on).v);
}

// FNV-1a over the bytes: the copies below are pinned to the bytes the copy has always written.
std::uint64_t Digest(const Bytes& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

// Copies and cuts of every class, selected in object order, in reverse and in part (so that givens
// are taken along and undefined dependants selected), write the same clipboard bytes as before
// their marks moved into the objects' visit stamps.
TEST_F(ConstructionCopyPaste, CopiesOfEveryClassWriteTheBytesTheyAlwaysWrote) {
  sample.BuildEveryClass();
  SketchRecord* source = sample.page;
  source->visibleArea = ShortRect{0, 0, 640, 480};
  const auto objects = PageObjects(source);
  struct Case {
    const char* what;
    bool cut;
    std::vector<ObjectRecord*> selected;
    std::size_t size;
    std::uint64_t digest;
    std::size_t selectedAfter;
  };
  std::vector<ObjectRecord*> everyThird;
  for (std::size_t i = objects.size(); i-- > 0;) {
    if (i % 3 == 1) everyThird.push_back(objects[i]);
  }
  const std::vector<ObjectRecord*> reversed(objects.rbegin(), objects.rend());
  const std::vector<Case> cases = {
      {"everything in object order", false, objects, 1622, 0xd3acb15614d02d34ull, 24},
      {"everything newest first", false, reversed, 1622, 0x2359e64e6257f9f0ull, 24},
      {"every third newest first", false, everyThird, 1066, 0xcac3f308d40c1459ull, 8},
      {"a cut of every third", true, everyThird, 1570, 0xa0fc75a73c068a92ull, 19},
      {"a cut of the last object", true, {objects.back()}, 176, 0x7b91f74f9c8b653bull, 1},
  };
  for (const Case& c : cases) {
    SetCurrentSketch(source, nullptr);
    DeselectAll();
    for (ObjectRecord* each : c.selected) SelectObject(each);
    const Copied copy = CopySelection(c.cut);
    EXPECT_EQ(copy.bytes.size(), c.size) << c.what;
    EXPECT_EQ(Digest(copy.bytes), c.digest) << c.what;
    EXPECT_EQ(SelectionCount(), c.selectedAfter) << c.what;
  }
}

TEST_F(ConstructionCopyPaste, RepeatedPastesStepAndScrollingRestartsTheCentring) {
  ObjectRecord* a = sample.Point(100, 100);
  SketchRecord* source = sample.page;
  source->visibleArea = ShortRect{0, 0, 640, 480};
  SelectObject(a);
  const Copied copy = CopySelection();
  for (double step : {20.0, 40.0, 60.0}) {
    ASSERT_EQ(Paste(copy), kResultSuccess);
    EXPECT_DOUBLE_EQ(PointPosition(source->lastObject).h, 100 + step);
    EXPECT_DOUBLE_EQ(PointPosition(source->lastObject).v, 100 + step);
  }
  SketchRecord* other = sample.AddPage();
  other->visibleArea = ShortRect{0, 0, 640, 480};
  const double centred = ((0 + 640) - (copy.extent.left + copy.extent.right)) / 2;
  ASSERT_EQ(Paste(copy), kResultSuccess);
  const double first = PointPosition(other->lastObject).h;
  EXPECT_DOUBLE_EQ(first - 100, centred);
  ASSERT_EQ(Paste(copy), kResultSuccess);
  EXPECT_DOUBLE_EQ(PointPosition(other->lastObject).h, first + 20);
  // Scrolled within the same 100-pixel cell the steps go on; into the next cell, the paste is
  // centred in the new window.
  other->visibleArea = ShortRect{40, 0, 680, 480};
  ASSERT_EQ(Paste(copy), kResultSuccess);
  EXPECT_DOUBLE_EQ(PointPosition(other->lastObject).h, first + 2 * 20 + 40);
  other->visibleArea = ShortRect{200, 0, 840, 480};
  ASSERT_EQ(Paste(copy), kResultSuccess);
  EXPECT_DOUBLE_EQ(PointPosition(other->lastObject).h, first + 200);
}

TEST_F(ConstructionCopyPaste, UndoAfterPasteRestoresTheDocumentExactlyAndRedoPastesAgain) {
  sample.BuildEveryClass();
  const Copied copy = CopySelection();
  const Bytes copied = DocumentNow();  // the copy extends the selection by undefined dependants only
  const std::size_t count = PageObjects(sample.page).size();
  ASSERT_EQ(Paste(copy), kResultSuccess);
  const std::size_t pasted = PageObjects(sample.page).size();
  ASSERT_GT(pasted, count);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(PageObjects(sample.page).size(), count);
  const Bytes undone = DocumentNow();
  ASSERT_EQ(undone.size(), copied.size());
  for (std::size_t i = 0; i < undone.size(); ++i) ASSERT_EQ(undone[i], copied[i]) << "first difference at " << i;
  ASSERT_EQ(UndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(PageObjects(sample.page).size(), pasted);
}

// A new step after an undone paste frees the pasted objects that the paste's step kept: the
// document stays whole, and the new step undoes as before.
TEST_F(ConstructionCopyPaste, AStepAfterAnUndonePasteFreesThePastedObjectsAndTheDocumentStaysWhole) {
  sample.BuildEveryClass();
  SelectAll(sample.page);
  const Copied copy = CopySelection();
  DeselectAll();
  ASSERT_EQ(Paste(copy), kResultSuccess);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  ASSERT_NE(sample.page->redoHead, nullptr);
  DeselectAll();
  const Bytes before = DocumentNow();
  SelectObject(sample.page->firstObject);
  ASSERT_EQ(DeleteSelection(), kResultSuccess);
  EXPECT_EQ(sample.page->redoHead, nullptr);
  EXPECT_TRUE(SketchInvariantsHold());
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_TRUE(SketchInvariantsHold());
  DeselectAll();  // the undone delete selects what it brought back
  EXPECT_EQ(DocumentNow(), before);
}

// Undoing a clear marks for redrawing the area of every object it brings back: those it selects,
// and those it does not, as a coordinate system whose axes are hidden.
TEST_F(ConstructionCopyPaste, UndoingAClearMarksTheAreaOfEveryObjectItBringsBack) {
  for (const bool system : {false, true}) {
    SCOPED_TRACE(system ? "a coordinate system on hidden axes" : "points, a segment and a circle");
    sample.AddPage();
    ObjectRecord* a = sample.Point(10, 20);
    ObjectRecord* b = sample.Point(210, 40);
    sample.Make(MidpointConstruction, {sample.Make(SegmentThroughTwoPointsConstruction, {a, b})});
    sample.Make(CircleByCentreAndPointConstruction, {sample.Point(-300, 400), b});
    ObjectRecord* grid = nullptr;
    if (system) {
      std::int32_t horizontal[4] = {1, 0, 0, 0};
      std::int32_t vertical[4] = {0, 0, 0, 0};
      ObjectRecord* origin = sample.Point(-700, -700);
      ObjectRecord* across = sample.Make(AxisThroughOriginConstruction, {origin, sample.Point(-660, -700)}, 0, horizontal);
      ObjectRecord* up = sample.Make(AxisThroughOriginConstruction, {origin, sample.Point(-700, -740)}, 0, vertical);
      grid = sample.Make(CoordinateSystemOfAxesConstruction, {across, up});
      ASSERT_NE(grid, nullptr);
      for (ObjectRecord* hidden : {origin, across, up}) SetObjectHidden(hidden, kHiddenByUser);
      ASSERT_EQ(grid->hidden, kShown);
    }
    SelectAll(sample.page);
    ASSERT_EQ(DeleteSelection(), kResultSuccess);
    ASSERT_EQ(sample.page->firstObject, nullptr);
    sample.page->updateRect = kEmptyShortRect;
    ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
    if (grid != nullptr) {
      EXPECT_TRUE(IsInSketch(grid));
      EXPECT_FALSE(IsSelected(grid));
    }
    for (ObjectRecord* each : PageObjects(sample.page)) {
      ShortRect area = kEmptyShortRect;
      UnionObjectBounds(&area, each);
      if (ShortRectIsEmpty(&area)) continue;
      EXPECT_TRUE(ShortRectInside(&area, &sample.page->updateRect))
          << "construction " << each->constructionIndex << ", selected " << IsSelected(each);
    }
  }
}

TEST_F(ConstructionCopyPaste, CutTakesTheSelectionAwayAsOneStep) {
  ObjectRecord* a = sample.Point(10, 20);
  ObjectRecord* b = sample.Point(210, 40);
  ObjectRecord* ab = sample.Make(SegmentThroughTwoPointsConstruction, {a, b});
  sample.Make(MidpointConstruction, {ab});
  SelectObject(ab);
  const Copied copy = CopySelection(true);
  // A cut takes every dependant along into the copy.
  EXPECT_EQ(DeleteSelection(), kResultSuccess);
  EXPECT_EQ(PageObjects(sample.page).size(), 2u);
  ASSERT_EQ(Paste(copy), kResultSuccess);
  EXPECT_EQ(PageObjects(sample.page).size(), 6u);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(PageObjects(sample.page).size(), 4u);
}

TEST_F(ConstructionCopyPaste, CopyTakesAlongOnlyUndefinedDependantsAndCutAllOfThemHoweverDeep) {
  ObjectRecord* a = sample.Point(0, 0);
  ObjectRecord* b = sample.Point(100, 0);
  ObjectRecord* c = sample.Point(0, 50);
  ObjectRecord* ab = sample.Make(LineThroughTwoPointsConstruction, {a, b});
  ObjectRecord* parallel = sample.Make(ParallelLineConstruction, {c, ab});
  ObjectRecord* nowhere = sample.Make(StraightIntersectionConstruction, {ab, parallel});
  ObjectRecord* m = sample.Make(MidpointConstruction, {sample.Make(SegmentThroughTwoPointsConstruction, {a, c})});
  ASSERT_EQ(nowhere->defined, 0);
  SelectObject(ab);
  SelectObject(parallel);
  const Copied copy = CopySelection();
  EXPECT_TRUE(IsSelected(nowhere));
  EXPECT_FALSE(IsSelected(m));
  EXPECT_FALSE(copy.bytes.empty());

  // A chain thousands of objects deep below its first point.
  sample.AddPage();
  sample.BuildMidpointChain(3000);
  const std::size_t count = PageObjects(sample.page).size();
  SelectObject(sample.page->firstObject);
  const Copied cut = CopySelection(true);
  // Everything but the chain's other free point; the copy takes that one along as a given.
  EXPECT_EQ(SelectionCount(), count - 1);
  ASSERT_EQ(DeleteSelection(), kResultSuccess);
  EXPECT_EQ(PageObjects(sample.page).size(), 1u);
  ASSERT_EQ(Paste(cut), kResultSuccess);
  EXPECT_EQ(PageObjects(sample.page).size(), 1 + count);
}

// Memory running out at each request of a paste in turn, the cushion spent: the paste answers 100
// and leaves the document as it was (its label counters too), or pastes whole with its step, so
// that Undo takes it back.
TEST_F(ConstructionCopyPaste, MemoryRunningOutAtAnyPointOfAPasteLeavesTheDocumentAsItWas) {
  ObjectRecord* a = sample.Point(10, 20);
  ObjectRecord* b = sample.Point(210, 40);
  SampleDocument::Label(a, "A");
  sample.Make(MidpointConstruction, {sample.Make(SegmentThroughTwoPointsConstruction, {a, b})});
  SelectAll(sample.page);
  const Copied copy = CopySelection();
  const std::size_t count = PageObjects(sample.page).size();
  const Bytes unchanged = DocumentNow();
  const std::vector<std::int32_t> counters = LabelCounters(sample.page);
  bool pastedWhole = false;
  for (int request = 1; !pastedWhole && request < 400; ++request) {
    ResultCode result = -1;
    {
      FailingAllocator allocator;
      allocator.FailFromRequest(request);
      result = Paste(copy);
    }
    pastedWhole = result == kResultSuccess;
    EXPECT_TRUE(SketchInvariantsHold()) << request;
    if (!pastedWhole) {
      EXPECT_EQ(result, kResultOutOfMemory) << request;
      ASSERT_EQ(PageObjects(sample.page).size(), count) << request;
      ASSERT_EQ(DocumentNow(), unchanged) << request;
      ASSERT_EQ(LabelCounters(sample.page), counters) << request;
    }
  }
  ASSERT_TRUE(pastedWhole);
  EXPECT_EQ(PageObjects(sample.page).size(), 2 * count);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(PageObjects(sample.page).size(), count);
}

void PutU32(Bytes& bytes, std::uint32_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A small labelled copy, damaged in every way the table lists: each paste is refused with the code
// the tool reader gives the same bytes, and the document stays byte for byte as it was, with the
// counters its placeholder labels come from (the objects without a typed label take them as they
// are read).
TEST_F(ConstructionCopyPaste, DamagedCopiesAreRefusedAndChangeNothing) {
  ObjectRecord* a = sample.Point(10, 20);
  ObjectRecord* b = sample.Point(210, 40);
  SampleDocument::Label(a, "A");
  ObjectRecord* ab = sample.Make(SegmentThroughTwoPointsConstruction, {a, b});
  sample.Make(MidpointConstruction, {ab});
  SelectAll(sample.page);
  const Copied copy = CopySelection();
  const Bytes unchanged = DocumentNow();
  const std::vector<std::int32_t> counters = LabelCounters(sample.page);

  struct Damage {
    std::string what;
    Bytes bytes;
  };
  std::vector<Damage> damages;
  for (std::size_t size = 0; size < copy.bytes.size(); ++size) {
    damages.push_back({"cut short to " + std::to_string(size), Bytes(copy.bytes.begin(), copy.bytes.begin() + size)});
  }
  for (const ChunkAt& chunk : ListChunks(copy.bytes, 0)) {
    for (std::uint32_t length : {chunk.length + 1, chunk.length - 1, chunk.length + 8, 0xFFFFFFFFu, 0x80000000u}) {
      if (length == chunk.length) continue;
      Damage damage{"chunk " + std::to_string(chunk.tag) + " at " + std::to_string(chunk.offset) + " of length " +
                        std::to_string(length),
                    copy.bytes};
      PutU32(damage.bytes, chunk.offset, length);
      damages.push_back(damage);
    }
    if (chunk.tag == kTagObjectHeader) {
      Damage unknownClass{"an unknown class at " + std::to_string(chunk.offset), copy.bytes};
      unknownClass.bytes[chunk.offset + 8 + 6] = 0x7F;
      damages.push_back(unknownClass);
      Damage unknownConstruction{"an unknown construction at " + std::to_string(chunk.offset), copy.bytes};
      unknownConstruction.bytes[chunk.offset + 8] = 0xFF;
      unknownConstruction.bytes[chunk.offset + 9] = 0x7F;
      damages.push_back(unknownConstruction);
    }
    if (chunk.tag == kTagParents || chunk.tag == kTagToolGivens) {
      for (std::uint32_t number : {0u, 99u, 0xFFFFFFFFu}) {
        Damage reference{"a reference to " + std::to_string(number) + " in chunk " + std::to_string(chunk.tag), copy.bytes};
        PutU32(reference.bytes, chunk.offset + 8 + 4, number);
        damages.push_back(reference);
      }
      Damage count{"a count past the list in chunk " + std::to_string(chunk.tag), copy.bytes};
      PutU32(count.bytes, chunk.offset + 8, 1000);
      damages.push_back(count);
    }
  }
  ASSERT_GT(damages.size(), copy.bytes.size());
  for (const Damage& damage : damages) {
    const ResultCode refusal = ToolReadingRefusal(damage.bytes);
    const ResultCode result = PasteBytes(damage.bytes, copy.extent);
    EXPECT_NE(result, kResultSuccess) << damage.what;
    EXPECT_EQ(result, refusal) << damage.what;
    ASSERT_EQ(DocumentNow(), unchanged) << damage.what;
    ASSERT_EQ(LabelCounters(sample.page), counters) << damage.what;
  }
  // The undamaged copy still pastes.
  EXPECT_EQ(Paste(copy), kResultSuccess);
}

}  // namespace
