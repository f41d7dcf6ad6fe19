/*
 * Installs a set of construction rules, answered from file-level tables of class rows,
 * construction rows and drag codes, together with a fresh sketch for as long as a DrawingSketch
 * lives. The constructor refills the tables and clears the counts, so a row that a test changes
 * keeps the change only until the next fixture is made. Objects built by FreeObject and Construct
 * are updated by the core through these rows, which lead back to CoverParents and
 * CountTextRefresh; those count per object, and the query methods read the counts. Tables and
 * counts are shared by all fixtures, so making a second one resets the first one's too.
 */
#include "tests/support/drawing_sketch.h"

#include <array>
#include <map>

#include "core/foundation/pointer_list.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/recording_drawing_port.h"

namespace {

constexpr int kClassCount = kObjectClassCount;

// The row routines receive only the object and no fixture, so the counts live at file level. The
// key is the bare address: an entry outlives its object until the map is cleared.
std::map<const ObjectRecord*, int> Recomputed;
std::map<const ObjectRecord*, int> Refreshed;

// Covers the parents' bounds, so that a moved parent moves the object.
void CoverParents(ObjectRecord* object, ObjectRecord** parents) {
  // Starts empty and grows by each parent: {0, 0, 6, 6} and {40, 0, 46, 6} give {0, 0, 46, 6}. If
  // it is still empty at the end, as with no parents, the object keeps the bounds it had.
  ShortRect bounds = kEmptyShortRect;
  const std::uint32_t count = PointerListLength(object->parents);
  for (std::uint32_t i = 0; i < count; ++i) ShortRectUnion(&parents[i]->bounds, &bounds);
  if (!ShortRectIsEmpty(&bounds)) object->bounds = bounds;
  object->drawnExtent = object->bounds;
  ++Recomputed[object];
}

void CountTextRefresh(ObjectRecord* object) { ++Refreshed[object]; }
bool LabelAllowed(ObjectRecord*) { return true; }

// Layer and whether the class draws beyond its bounds, by class.
struct ClassShape {
  std::int32_t layer;
  std::int32_t beyondBounds;
};
// Indexed by class number: ResetRows copies entry i into row i, so the order must stay that of the
// class constants.
constexpr ClassShape kClassShapes[kClassCount] = {
    /*  0 text object       */ {8, 0},  /*  1 point             */ {11, 0},
    /*  2 straight object   */ {6, 1},  /*  3 circle            */ {6, 0},
    /*  4 polygon interior  */ {2, 0},  /*  5 circle interior   */ {2, 0},
    /*  6 curve             */ {13, 1}, /*  7 measurement       */ {8, 0},
    /*  8 coordinate system */ {4, 1},  /*  9 axis              */ {5, 1},
    /* 10 action button     */ {9, 0},  /* 11 calculation       */ {8, 0},
    /* 12 arc               */ {6, 0},  /* 13 arc interior      */ {2, 0},
    /* 14 iteration rule    */ {0, 0},  /* 15 iterated image    */ {13, 1},
    /* 16 picture           */ {1, 0},  /* 17 table             */ {7, 0},
};

std::array<ClassRow, kClassCount> Classes;
std::array<ConstructionRow, kFixtureConstructionCount> Constructions;
std::array<DragPropagationCodes, kFixtureConstructionCount> DragCodes;

// Gives every drag mode the codes of the slots listed; later slots repeat the last code.
void FillCodes(std::int32_t construction, std::initializer_list<std::uint32_t> slots) {
  for (auto& mode : DragCodes[construction].codes) {
    // With {1, 2} slot 0 gets 1, slot 1 gets 2, and the loop below repeats 2 up to the last slot;
    // an empty list fills every slot with 0. The list may hold at most kDragSlotCount codes, as
    // the copy does not check the slot.
    int slot = 0;
    std::uint32_t last = 0;
    for (std::uint32_t code : slots) mode[slot++] = last = code;
    while (slot < kDragSlotCount) mode[slot++] = last;
  }
}

// Writes the defaults for every index before the exceptions below, because the loops assign whole
// rows and would wipe anything set earlier. An index without a name in FixtureConstruction
// therefore still works: it makes a point that covers its parents, with code 0 in every slot.
void ResetRows() {
  for (int i = 0; i < kClassCount; ++i) {
    ClassRow& row = Classes[i];
    row = ClassRow{};
    row.objectSize = sizeof(ObjectRecord) + 64;
    row.layer = kClassShapes[i].layer;
    row.textKind = kTextKindNone;
    row.imageClass = i;
    row.hasHighlight = 1;
    row.labelAllowed = LabelAllowed;
    row.draw = RecordDrawRoutine;
    row.highlight = RecordHighlightRoutine;
    row.scaledDraw = RecordScaledDrawRoutine;
    row.textRefresh = CountTextRefresh;
    row.drawnBeyondBounds = kClassShapes[i].beyondBounds;
  }
  for (std::int32_t index = 0; index < kFixtureConstructionCount; ++index) {
    ConstructionRow& row = Constructions[index];
    row = ConstructionRow{};
    row.objectClass = kPointClass;
    row.category = kPointCategory;
    row.update = CoverParents;
    // Points into DragCodes instead of holding a copy, so the FillCodes calls further down and
    // changes made through DragCodesOf reach the rules without touching the row.
    row.drag = &DragCodes[index];
    FillCodes(index, {0});
  }
  Constructions[kFixtureSegment].objectClass = kStraightObjectClass;
  Constructions[kFixtureSegment].category = kSegmentCategory;
  FillCodes(kFixturePointOnObject, {2});
  FillCodes(kFixtureTranslation, {1, 2});
  FillCodes(kFixtureRotation, {1, 3});
  Constructions[kFixtureLocus].objectClass = kCurveClass;
  // Parent 0 gets code 0, the path in slot 1 gets 2, and the driving parent in slot 2 gets 0
  // again, which also fills the remaining slots.
  FillCodes(kFixtureLocus, {0, 2, 0});
  Constructions[kFixtureMeasurement].objectClass = kMeasurementClass;
  FillCodes(kFixtureMeasurement, {5});
  Constructions[kFixtureCalculation].objectClass = kCalculationClass;
  FillCodes(kFixtureCalculation, {5});
  Constructions[kFixtureCoordinateSystem].objectClass = kCoordinateSystemClass;
  Constructions[kFixtureButton].objectClass = kActionButtonClass;
  FillCodes(kFixtureButton, {7});
}

// Answers a copy, so a row fetched earlier does not show a later change, except to its drag codes,
// which it reaches by pointer. An index out of range gets row 0, that of kFixtureFree.
ConstructionRow ConstructionOf(std::int32_t index) {
  if (index < 0 || index >= kFixtureConstructionCount) return Constructions[0];
  return Constructions[index];
}
ClassRow ClassOf(std::int32_t objectClass) {
  if (objectClass < 0 || objectClass >= kClassCount) return Classes[0];
  return Classes[objectClass];
}
// Categories form no hierarchy here: each is only itself, and two different ones meet in category
// 1, so 5 and 5 give 5 while 5 and 7 give 1.
bool CategoryIsA(std::int32_t category, std::int32_t ancestor) { return category == ancestor; }
std::int32_t CommonCategory(std::int32_t a, std::int32_t b) { return a == b ? a : 1; }
std::int32_t ImageCategory(std::int32_t category) { return category; }
bool SameCalculation(ObjectRecord*, void*) { return false; }
std::int32_t CurveLayer(ObjectRecord*) { return 6; }

// Initialised by position, so the functions must stay in the order of the fields. It has static
// lifetime because the core keeps only its address.
const ConstructionRules kRules{ConstructionOf, ClassOf, CategoryIsA, CommonCategory, ImageCategory, SameCalculation,
                               CurveLayer};

}  // namespace

// The tables are filled before the rules go in, so the core never looks up an unfilled row. The
// previous front sketch is noted before FrontSketch is overwritten, for the destructor to put
// back.
DrawingSketch::DrawingSketch() {
  ResetRows();
  Recomputed.clear();
  Refreshed.clear();
  previousRules_ = SetConstructionRules(&kRules);
  previousFront_ = FrontSketch;
  sketch_ = CreateSketch(0, nullptr);
  SetCurrentSketch(sketch_, &previousCurrent_);
  FrontSketch = sketch_;
  CurrentIsFront = 1;
  sketch_->visibleArea = ShortRect{0, 0, 640, 480};
  // Empty at the start, so that whatever a test finds in it was added after the fixture was ready.
  ShortRectSetEmpty(&sketch_->updateRect);
}

// The sketch is freed while its own rules are still installed, and the front and current sketches
// are restored afterwards because freeing clears them. If the recorded previous sketch is this
// very one, as when creation had already made it current, null takes its place, since the record
// is gone by then.
DrawingSketch::~DrawingSketch() {
  FreeSketch(sketch_);
  FrontSketch = previousFront_;
  SetCurrentSketch(previousCurrent_ == sketch_ ? nullptr : previousCurrent_, nullptr);
  SetConstructionRules(previousRules_);
}

// The category is the point category whatever the class. Bounds and drawn extent are set by hand,
// without an update, so nothing is counted. Answers null when construction fails.
ObjectRecord* DrawingSketch::FreeObject(std::int32_t objectClass, ShortRect bounds) {
  ObjectTemplate objectTemplate{};
  objectTemplate.constructionIndex = kFixtureFree;
  objectTemplate.objectClass = objectClass;
  objectTemplate.category = kPointCategory;
  objectTemplate.style = 1;
  ObjectRecord* object = ConstructObjectFromTemplate(&objectTemplate, nullptr, 0, 0, nullptr, false).object;
  if (object == nullptr) return nullptr;
  object->defined = 1;
  object->bounds = bounds;
  object->drawnExtent = bounds;
  return object;
}

ObjectRecord* DrawingSketch::Construct(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                                       std::int32_t objectClass) {
  // The class comes from the shared construction row, so another class is written there just for
  // this one call. The row is put back before the null check, so a failed construction does not
  // leave the override behind; the category stays the row's own.
  const std::int32_t savedClass = Constructions[construction].objectClass;
  if (objectClass >= 0) Constructions[construction].objectClass = objectClass;
  PointerList list = 0;
  PointerListNew(static_cast<std::uint32_t>(parents.size()), 0, &list);
  for (ObjectRecord* parent : parents) PointerListAppend(&list, parent);
  ObjectRecord* object = ConstructObject(construction, nullptr, list, 0, {.insert = true}).object;
  Constructions[construction].objectClass = savedClass;
  if (object == nullptr) return nullptr;
  UpdateObject(object, nullptr, false);
  // The update above ran CoverParents, which counted one; taking it off makes the count start at
  // 0, so that a test sees only the recomputations it causes itself.
  --Recomputed[object];
  return object;
}

int DrawingSketch::Recomputations(const ObjectRecord* object) const {
  // Looks the object up without adding an entry: one that was never recomputed reads as 0.
  const auto found = Recomputed.find(object);
  return found == Recomputed.end() ? 0 : found->second;
}

int DrawingSketch::TotalRecomputations() const {
  int total = 0;
  for (const auto& [object, count] : Recomputed) total += count;
  return total;
}

// Leaves the text refresh counts alone; those are cleared only when a fixture is constructed.
void DrawingSketch::ResetRecomputations() { Recomputed.clear(); }

int DrawingSketch::TextRefreshes(const ObjectRecord* object) const {
  const auto found = Refreshed.find(object);
  return found == Refreshed.end() ? 0 : found->second;
}

// Unlike ClassOf, this does not check the index, so it must be a valid class number. The reference
// leads into the shared table, whose contents the next fixture resets.
ClassRow& DrawingSketch::ClassRowOf(std::int32_t objectClass) { return Classes[objectClass]; }
DragPropagationCodes& DrawingSketch::DragCodesOf(std::int32_t construction) { return DragCodes[construction]; }

// The box is stored relative to the top left corner of the object's bounds: with bounds.left 40, a
// box from 50 to 80 is kept as left 10 and width 30. The bounds must therefore be set before this
// call.
void ShowTestLabel(ObjectRecord* object, ShortRect box) {
  MutableObjectLabel(object)->shown = 1;
  MutableObjectTextStyle(object)->labelBoxLeft = static_cast<std::int16_t>(box.left - object->bounds.left);
  MutableObjectTextStyle(object)->labelBoxTop = static_cast<std::int16_t>(box.top - object->bounds.top);
  MutableObjectTextStyle(object)->labelBoxWidth = static_cast<std::int16_t>(box.right - box.left);
  MutableObjectTextStyle(object)->labelBoxHeight = static_cast<std::int16_t>(box.bottom - box.top);
}
