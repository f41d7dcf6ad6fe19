// Parents that do not fit a construction are refused on the program's own tables before anything
// is built: wrong order, wrong kind, wrong count. Stored and pasted constructions reach the same
// creation path, so none of them may hand an update handler parents of another kind.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/construction_parents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/failing_allocator.h"

namespace {

using Objects = std::vector<ObjectRecord*>;

// Words of the current pool that are in no list: equal before and after a refusal when every
// list handed over was freed.
std::uint32_t FreePoolWords() { return PointerListFreeWords(); }

// Appends in the given order, which is the order of the parent slots. An empty vector gives 0, the
// empty list. The caller owns the result until it is handed to a creation call; after a mere check
// it must be freed here in the test.
PointerList ListOf(const Objects& objects) {
  PointerList list = 0;
  for (ObjectRecord* each : objects) PointerListAppend(&list, each);
  return list;
}

// Gives each test a real document with one page and a small set of points, straight objects, a
// circle and a measurement, built through the same ConstructObject path that the tests examine.
// The helpers build objects, and State with Snapshot records the page so that a refusal can be
// shown to leave no trace.
class ConstructionParents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(NewDocumentRecord(&document, nullptr), kResultSuccess);
    ASSERT_EQ(DocumentCreateEntry(document, &page, kEntryPages, nullptr), kResultSuccess);
    // ConstructObject is not told which page to build on, so the page has to be current before the
    // first point is made.
    SetCurrentSketch(page, nullptr);
    a = Point(0, 0);
    b = Point(100, 0);
    c = Point(40, 60);
    d = Point(-30, 80);
    ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
    cd = Build(SegmentThroughTwoPointsConstruction, {c, d});
    line = Build(LineThroughTwoPointsConstruction, {c, b});
    circle = Build(CircleByCentreAndPointConstruction, {a, c});
    length = Build(MeasureLengthConstruction, {ab});
    // A null here would make the tables below test an empty slot instead of a wrong kind. A fatal
    // failure in SetUp keeps the test body from running.
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(cd, nullptr);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(circle, nullptr);
    ASSERT_NE(length, nullptr);
    // Gives the snapshots a selection of two objects, so that a refusal which clears or reorders
    // it is noticed.
    SelectObject(cd);
    SelectObject(a);
  }
  void TearDown() override {
    // The page belongs to the document, so it stops being current before the document is freed;
    // otherwise the current sketch would point to released memory.
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document);
  }
  // A free point has no parents, so both list arguments are 0, and its place is set afterwards
  // because creation takes no coordinates.
  static ObjectRecord* Point(double h, double v) {
    ObjectRecord* point = ConstructObject(IndependentObjectConstruction, nullptr, 0, 0, {.insert = true, .record = true}).object;
    if (point != nullptr) SetPointPosition(point, RealPoint{h, v}, 1, nullptr);
    return point;
  }
  // Passes a fresh parent list to ConstructObject, which takes it over, and computes the object if
  // it is new. Tests that look at result or status call this; Build is for those that need the
  // object alone.
  static CreatedObject Make(std::int32_t construction, const Objects& parents) {
    const CreatedObject made = ConstructObject(construction, nullptr, ListOf(parents), 0, {.insert = true, .record = true});
    // A refusal also reports kCreatedNew, so the status alone does not prove that there is an
    // object. A reused object was computed when it was first made and is left as it is.
    if (made.object != nullptr && made.status == kCreatedNew) UpdateObject(made.object, nullptr, true);
    return made;
  }
  static ObjectRecord* Build(std::int32_t construction, const Objects& parents) {
    return Make(construction, parents).object;
  }

  // What a refusal must leave as it was.
  struct State {
    Objects objects;
    Objects selection;
    // In the same order as objects. A refused child that had already been linked to a parent would
    // show as a count one too high.
    std::vector<std::uint16_t> childCounts;
    std::uint32_t structureCounter;
    // Compared as a pointer: an undo record started for a refused construction would become a new
    // head.
    UndoRecord* undoHead;
    // Drops if a list given to the refused call is not released, which the object lists would not
    // reveal.
    std::uint32_t freePoolWords;

    // Compares member by member in order, so a field added to State is covered without further
    // work. Objects are compared by address; a changed value inside one is not seen.
    bool operator==(const State&) const = default;
  };
  // Takes no pool lists itself, so two snapshots with nothing left over between them agree. Take
  // the first one before building the lists to be handed over, or their words are missing from its
  // free count.
  State Snapshot() const {
    State state{{}, {}, {}, page->structureCounter, page->undoHead, FreePoolWords()};
    for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) {
      state.objects.push_back(each);
      state.childCounts.push_back(PointerListLength(each->children));
    }
    for (ObjectRecord* each = page->selectionHead; each != nullptr; each = each->selectionLink) {
      state.selection.push_back(each);
    }
    return state;
  }

  DocumentRecord* document = nullptr;
  SketchRecord* page = nullptr;
  ObjectRecord* a = nullptr;
  ObjectRecord* b = nullptr;
  ObjectRecord* c = nullptr;
  ObjectRecord* d = nullptr;
  ObjectRecord* ab = nullptr;
  ObjectRecord* cd = nullptr;
  ObjectRecord* line = nullptr;
  ObjectRecord* circle = nullptr;
  ObjectRecord* length = nullptr;  // a distance measurement of ab
};

struct FitCase {
  // Printed when a row fails, since the loops over the table would otherwise not tell which row it
  // was.
  const char* what;
  std::int32_t construction;
  std::vector<int> parents;  // indexes into the fixture's objects, see Objects()
  bool fits;
};

// 0 a, 1 b, 2 c, 3 d (points); 4 ab, 5 cd (segments); 6 line; 7 circle; 8 the length of ab.
constexpr int A = 0, B = 1, C = 2, D = 3, AB = 4, CD = 5, LINE = 6, CIRCLE = 7, LENGTH = 8;

// Rows that fit stand beside rows that differ in order, kind or count. For the perpendicular, C,
// AB fits, AB, C has the order wrong, and C, AB, D has one too many. Some slots take several
// kinds: a radius may be a segment or a measured length but not a line, and a ratio takes two
// segments or three points. kConstructionCount is one past the last valid index and stands for an
// unknown construction.
const FitCase kCases[] = {
    {"perpendicular: point, segment", PerpendicularLineConstruction, {C, AB}, true},
    {"perpendicular reversed: segment, point", PerpendicularLineConstruction, {AB, C}, false},
    {"parallel reversed", ParallelLineConstruction, {LINE, D}, false},
    {"perpendicular with a third parent", PerpendicularLineConstruction, {C, AB, D}, false},
    {"perpendicular with one parent", PerpendicularLineConstruction, {C}, false},
    {"circle from two segments", CircleByCentreAndPointConstruction, {AB, CD}, false},
    {"circle by centre and radius segment", CircleByCentreAndRadiusConstruction, {D, AB}, true},
    {"circle by centre and a line as radius", CircleByCentreAndRadiusConstruction, {D, LINE}, false},
    {"midpoint of a point", MidpointConstruction, {A}, false},
    {"midpoint of a line", MidpointConstruction, {LINE}, false},
    {"midpoint of two segments", MidpointConstruction, {AB, CD}, false},
    {"segment through one point", SegmentThroughTwoPointsConstruction, {A}, false},
    {"segment through three points", SegmentThroughTwoPointsConstruction, {A, B, C}, false},
    {"intersection of a point and a line", StraightIntersectionConstruction, {A, LINE}, false},
    {"intersection of a circle and a line, reversed", StraightCircleIntersectionFirstConstruction, {CIRCLE, LINE}, false},
    {"circle interior of a segment", CircleInteriorConstruction, {AB}, false},
    {"polygon of two points", PolygonInteriorConstruction, {A, B}, false},
    {"polygon with a segment among its vertices", PolygonInteriorConstruction, {A, B, AB}, false},
    {"independent object with a parent", IndependentObjectConstruction, {A}, false},
    {"unknown construction", kConstructionCount, {A, B}, false},
    {"translation by a vector whose end is a segment", TranslateByVectorConstruction, {AB, C, CD}, false},
    {"translation of a segment by a vector", TranslateByVectorConstruction, {AB, C, D}, true},
    {"calculation of a point", CalculationOfValuesConstruction, {A}, false},
    {"calculation of a measurement", CalculationOfValuesConstruction, {LENGTH, LENGTH}, true},
    {"translation by a measured distance", TranslateFixedXMeasuredYConstruction, {AB, LENGTH}, true},
    {"translation by a point as its distance", TranslateFixedXMeasuredYConstruction, {AB, C}, false},
    {"translation by a vector ending at a value", TranslateByVectorConstruction, {AB, C, LENGTH}, false},
    {"circle with a measured radius", CircleByCentreAndRadiusConstruction, {D, LENGTH}, true},
    {"translation of a measurement", TranslateFixedRectangularConstruction, {LENGTH}, false},
    {"ratio of two segments", MeasureRatioConstruction, {AB, CD}, true},
    {"ratio of three points", MeasureRatioConstruction, {A, B, C}, true},
    {"ratio of two points", MeasureRatioConstruction, {A, B}, false},
    {"ratio of three segments", MeasureRatioConstruction, {AB, CD, AB}, false},
    {"arc angle of a circle and two points", MeasureArcAngleConstruction, {CIRCLE, A, B}, true},
    {"arc angle of a circle and one point", MeasureArcAngleConstruction, {CIRCLE, A}, false},
    {"arc angle of a segment and two points", MeasureArcAngleConstruction, {AB, A, B}, false},
    {"arc angle of a lone circle", MeasureArcAngleConstruction, {CIRCLE}, false},
    {"arc angle of too many points", MeasureArcAngleConstruction, {CIRCLE, A, B, C, D}, false},
};

TEST_F(ConstructionParents, EachRecipeTakesItsCountAndKindsOnly) {
  // Must keep the order of the index constants A to LENGTH, because the rows pick their parents by
  // position.
  const Objects objects{a, b, c, d, ab, cd, line, circle, length};
  for (const FitCase& k : kCases) {
    Objects parents;
    for (int index : k.parents) parents.push_back(objects[index]);
    PointerList list = ListOf(parents);
    EXPECT_EQ(CheckConstructionParents(k.construction, list), k.fits ? kResultSuccess : kResultParentsDoNotFit)
        << k.what;
    // The check only reads the list, so it is still owned here, unlike a list passed to
    // ConstructObject.
    PointerListFree(&list);
  }
}

// A calculation edited to other units keeps its dependents; a document that holds them must
// still open, so a value of any kind fits a slot that asks for a value.
TEST_F(ConstructionParents, AValueWhoseUnitsChangedStillFitsAValueSlot) {
  const std::int32_t kinds[] = {kPlainMeasurementCategory, kAngleMeasurementCategory, kAreaMeasurementCategory};
  for (std::int32_t kind : kinds) {
    // Overwrites the category in place, which leaves a value object whose kind is no longer the
    // distance it was built as.
    length->category = static_cast<std::uint8_t>(kind);
    for (std::int32_t construction : {TranslateFixedXMeasuredYConstruction, CircleByCentreAndRadiusConstruction}) {
      // The value is the second parent in both recipes, but the first differs: the circle needs a
      // point as its centre, while the translation is given the segment to move.
      PointerList list = ListOf({construction == CircleByCentreAndRadiusConstruction ? d : ab, length});
      EXPECT_EQ(CheckConstructionParents(construction, list), kResultSuccess) << construction << " " << kind;
      PointerListFree(&list);
    }
  }
}

TEST_F(ConstructionParents, ARefusedConstructionCreatesNothingAndChangesNothing) {
  // No row of the message table fits; the code is fatal and shows the generic error.
  EXPECT_TRUE(IsFatalResult(kResultParentsDoNotFit));
  // Compares addresses, so the lookup must return the generic row itself and not one with equal
  // text.
  EXPECT_EQ(&FindCoreMessage(kResultParentsDoNotFit), &GenericErrorMessage);
  const Objects objects{a, b, c, d, ab, cd, line, circle, length};
  for (const FitCase& k : kCases) {
    if (k.fits) continue;
    // Taken before the two lists are made. Their words count as used until the refused call frees
    // them, so the comparison after it also proves that they were released.
    const State before = Snapshot();
    Objects parents;
    for (int index : k.parents) parents.push_back(objects[index]);
    PointerList list = ListOf(parents);
    PointerList data = 0;
    ASSERT_TRUE(PointerListNew(4, 4, &data));
    // The words are set to zero so that the data list has known contents whichever construction it
    // is offered to.
    std::memset(PointerListData(data), 0, 4 * sizeof(PoolWord));
    // Both lists now belong to the call, even though it fails. Freeing them here as well would
    // release them twice.
    const CreatedObject refused = ConstructObject(k.construction, nullptr, list, data, {.insert = true, .record = true});
    EXPECT_EQ(refused.object, nullptr) << k.what;
    EXPECT_EQ(refused.result, kResultParentsDoNotFit) << k.what;
    EXPECT_EQ(refused.status, kCreatedNew) << k.what;
    EXPECT_TRUE(Snapshot() == before) << k.what;

    // The same parents go in through the path for stored objects. Class and category say point for
    // each row, so the refusal has to come from the construction and its parents.
    ObjectTemplate stored{};
    stored.constructionIndex = k.construction;
    stored.objectClass = kPointClass;
    stored.category = kPointCategory;
    // Needs a new list, because the first one went with the refused call above.
    const CreatedObject fromTemplate = ConstructObjectFromTemplate(&stored, nullptr, ListOf(parents), 0, nullptr, true);
    EXPECT_EQ(fromTemplate.object, nullptr) << k.what;
    EXPECT_EQ(fromTemplate.result, kResultParentsDoNotFit) << k.what;
    // Measured against the first snapshot again, so neither refusal may leave anything behind.
    EXPECT_TRUE(Snapshot() == before) << k.what;
  }
}

// The reversed perpendicular is refused even where an equivalent object exists to be reused.
TEST_F(ConstructionParents, AReusableObjectIsNotHandedOutForParentsThatDoNotFit) {
  const CreatedObject perpendicular = Make(PerpendicularLineConstruction, {c, ab});
  ASSERT_NE(perpendicular.object, nullptr);
  EXPECT_EQ(perpendicular.result, kResultSuccess);
  // Shows that reuse is at work: the same construction and parents return the existing object.
  // Without this the refusal below would prove nothing about reuse.
  EXPECT_EQ(Build(PerpendicularLineConstruction, {c, ab}), perpendicular.object);
  // Taken after the perpendicular exists, so that it is part of what must stay unchanged.
  const State before = Snapshot();
  const CreatedObject reversed = Make(PerpendicularLineConstruction, {ab, c});
  EXPECT_EQ(reversed.object, nullptr);
  EXPECT_EQ(reversed.result, kResultParentsDoNotFit);
  EXPECT_TRUE(Snapshot() == before);
}

TEST_F(ConstructionParents, AnEmptyListStillMakesAnIndependentObjectAndMemoryFailuresSaySo) {
  const CreatedObject loose = Make(MidpointConstruction, {});
  ASSERT_NE(loose.object, nullptr);
  // The request was for a midpoint, but with no parents the object is recorded as independent, and
  // this counts as success and not as parents that do not fit.
  EXPECT_EQ(loose.object->constructionIndex, IndependentObjectConstruction);
  EXPECT_EQ(loose.result, kResultSuccess);

  FailingAllocator allocator;
  allocator.FailNext(1);
  // The fixture has no segment between c and a, so no existing object can answer the request and
  // memory is really needed. The result must name the lack of memory, not the parents, which do
  // fit.
  const CreatedObject starved = Make(SegmentThroughTwoPointsConstruction, {c, a});
  EXPECT_EQ(starved.object, nullptr);
  EXPECT_EQ(starved.result, kResultOutOfMemory);
  allocator.Heal();
  // The same request succeeds once memory is back, so the failed attempt has left nothing that
  // blocks it.
  const CreatedObject healed = Make(SegmentThroughTwoPointsConstruction, {c, a});
  EXPECT_NE(healed.object, nullptr);
  EXPECT_EQ(healed.result, kResultSuccess);
}

// A stored object may carry a category that its class does not hold (a damaged or hostile
// document): the parents then pass the recipe, and the update handler must still not read
// class data the parent does not have.
struct DisguiseCase {
  const char* what;
  std::int32_t construction;
  // Includes the disguised parent, in the slot whose kind it pretends to be.
  std::vector<int> parents;
  int disguised;             // the parent whose category is replaced
  std::int32_t category;     // what it pretends to be
};

// Each row gives one parent the category its slot asks for while its class stays what it was. In
// the first, the point C claims to be a segment, so the midpoint recipe accepts it although it has
// no two ends to average.
const DisguiseCase kDisguises[] = {
    {"midpoint of a point posing as a segment", MidpointConstruction, {C}, C, kSegmentCategory},
    {"perpendicular to a point posing as a line", PerpendicularLineConstruction, {D, C}, C, kLineCategory},
    {"parallel through a segment posing as a point", ParallelLineConstruction, {AB, LINE}, AB, kPointCategory},
    {"segment from a circle posing as a point", SegmentThroughTwoPointsConstruction, {CIRCLE, A}, CIRCLE, kPointCategory},
    {"bisector through a segment posing as a point", AngleBisectorConstruction, {A, CD, B}, CD, kPointCategory},
    {"circle centred on a segment posing as a point", CircleByCentreAndPointConstruction, {AB, D}, AB, kPointCategory},
    {"circle with a segment posing as its centre", CircleByCentreAndRadiusConstruction, {CD, AB}, CD, kPointCategory},
    {"interior of a point posing as a circle", CircleInteriorConstruction, {B}, B, kCircleCategory},
    {"point on a point posing as a segment", PointOnObjectConstruction, {D}, D, kSegmentCategory},
    {"polygon with a segment posing as a vertex", PolygonInteriorConstruction, {A, B, AB}, AB, kPointCategory},
    {"unit point from a point posing as an axis", VerticalUnitPointFromAxesConstruction, {C}, C, kAxisCategory},
    {"axis of a point posing as a circle", AxisOfUnitCircleConstruction, {A}, A, kCircleCategory},
    {"axis from a segment posing as its origin", AxisThroughOriginConstruction, {AB, B}, AB, kPointCategory},
};

TEST_F(ConstructionParents, AParentWhoseClassIsNotItsCategoryLeavesTheObjectUndefined) {
  const Objects objects{a, b, c, d, ab, cd, line, circle, length};
  for (const DisguiseCase& k : kDisguises) {
    ObjectRecord* disguised = objects[k.disguised];
    // Kept because the fixture's objects serve several rows: B poses as a circle in one and must
    // be a point again for the polygon further down.
    const std::uint8_t own = disguised->category;
    disguised->category = static_cast<std::uint8_t>(k.category);
    Objects parents;
    for (int index : k.parents) parents.push_back(objects[index]);
    PointerList data = 0;
    ASSERT_TRUE(PointerListNew(4, 4, &data));
    std::memset(PointerListData(data), 0, 4 * sizeof(PoolWord));
    ObjectRecord* object = ConstructObject(k.construction, nullptr, ListOf(parents), data, {.insert = true}).object;
    // Creation has to succeed here, since the recipe looks at categories. The mismatch must be
    // caught by the update, which leaves the object undefined.
    ASSERT_NE(object, nullptr) << k.what;
    UpdateObject(object, nullptr, true);
    EXPECT_EQ(object->defined, 0) << k.what;
    // Removed before the next row, so that the shared parents do not gather children from earlier
    // rows.
    DeleteSketchObject(object, true, true);
    disguised->category = own;
  }
}

}  // namespace
