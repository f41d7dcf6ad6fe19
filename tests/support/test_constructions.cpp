/*
 * Replaces the core's construction rules with a small fixed set and gives tests the builders for
 * sketches that use them. While a TestConstructions lives, the core finds rows, classes and
 * categories through kRules. The update function in a row reads the parents' class data and writes
 * the object's own data and bounds. Each one first notes its object in UpdatedObjects, so a test
 * can check which objects were updated and in what order. The builders and list readers work on
 * the current sketch, which NewDocumentWithPage sets up.
 */
#include "tests/support/test_constructions.h"

#include <cmath>
#include <cstring>

#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/double_resets.h"
#include "tests/support/fixture_steps.h"

std::vector<ObjectRecord*> UpdatedObjects;
// Setting this to false stops the noting only; the updates still run.
bool RecordingUpdates = true;

namespace {

const bool kResetRegistered = RegisterDoubleReset([] {
  UpdatedObjects.clear();
  RecordingUpdates = true;
});

void Note(ObjectRecord* object) {
  if (RecordingUpdates) UpdatedObjects.push_back(object);
}

// Halves go up: 2.5 gives 3 and -2.5 gives -2. The limit of 30000 lies inside the 16-bit range, so
// the margins PointBounds adds cannot overflow.
std::int16_t Round(double value) {
  double r = std::floor(value + 0.5);
  if (r > 30000) r = 30000;
  if (r < -30000) r = -30000;
  return static_cast<std::int16_t>(r);
}

void PointBounds(ObjectRecord* object) {
  const TestPoint& p = *ObjectClassData<TestPoint>(object);
  // The far sides get one unit more than the near ones, so the point's own unit is in the middle:
  // a point at (100, 50) gets 97, 47, 104, 54.
  object->bounds = ShortRect{static_cast<std::int16_t>(Round(p.h) - 3), static_cast<std::int16_t>(Round(p.v) - 3),
                             static_cast<std::int16_t>(Round(p.h) + 4), static_cast<std::int16_t>(Round(p.v) + 4)};
}

void StraightBounds(ObjectRecord* object) {
  const TestStraight& s = *ObjectClassData<TestStraight>(object);
  // The ends may come in either order, so the smaller and larger values are sorted out for each
  // axis.
  object->bounds = ShortRect{Round(std::fmin(s.h1, s.h2)), Round(std::fmin(s.v1, s.v2)), Round(std::fmax(s.h1, s.h2)),
                             Round(std::fmax(s.v1, s.v2))};
}

// Each word of the block holds the bytes of one double, as Construct stores them, so a word must
// be as wide as a double. An index past the end, or no block, reads as 0.
double Data(const ObjectRecord* object, int index) {
  std::uint32_t count = 0;
  void** block = PointerListItems(object->data, &count);
  double value = 0;
  if (block != nullptr && static_cast<std::uint32_t>(index) < count) std::memcpy(&value, &block[index], sizeof value);
  return value;
}

// A free object has no parents to follow: its position stays as it was written, and only a point's
// bounds are worked out again.
void UpdateFree(ObjectRecord* object, ObjectRecord**) {
  Note(object);
  if (object->objectClass == kPointClass) PointBounds(object);
}

void UpdateSegment(ObjectRecord* object, ObjectRecord** parents) {
  Note(object);
  const TestPoint& a = *ObjectClassData<TestPoint>(parents[0]);
  const TestPoint& b = *ObjectClassData<TestPoint>(parents[1]);
  *ObjectClassData<TestStraight>(object) = TestStraight{a.h, a.v, b.h, b.v};
  StraightBounds(object);
}

void UpdateMidpoint(ObjectRecord* object, ObjectRecord** parents) {
  Note(object);
  const TestStraight& s = *ObjectClassData<TestStraight>(parents[0]);
  *ObjectClassData<TestPoint>(object) = TestPoint{(s.h1 + s.h2) * 0.5, (s.v1 + s.v2) * 0.5};
  PointBounds(object);
}

void UpdatePerpendicular(ObjectRecord* object, ObjectRecord** parents) {
  Note(object);
  const TestStraight& s = *ObjectClassData<TestStraight>(parents[0]);
  const TestPoint& p = *ObjectClassData<TestPoint>(parents[1]);
  const double dh = s.h2 - s.h1;
  const double dv = s.v2 - s.v1;
  if (dh == 0 && dv == 0) {
    // A straight of no length has no direction, so the object is marked undefined and its old ends
    // and bounds stay.
    object->defined = 0;
    return;
  }
  *ObjectClassData<TestStraight>(object) = TestStraight{p.h, p.v, p.h - dv, p.v + dh};
  // The direction (dh, dv) was turned to (-dv, dh) from the given point. For the straight (0, 0)
  // to (10, 0) and the point (4, 5), the result runs from (4, 5) to (4, 15).
  StraightBounds(object);
}

void UpdateIntersection(ObjectRecord* object, ObjectRecord** parents) {
  Note(object);
  const TestStraight& a = *ObjectClassData<TestStraight>(parents[0]);
  const TestStraight& b = *ObjectClassData<TestStraight>(parents[1]);
  const double d1h = a.h2 - a.h1, d1v = a.v2 - a.v1, d2h = b.h2 - b.h1, d2v = b.v2 - b.v1;
  // The cross product of the two directions is 0 when they are parallel or one has no length; the
  // test below also catches values too near 0 to divide by.
  const double cross = d1h * d2v - d1v * d2h;
  if (std::fabs(cross) < 1e-12) {
    object->defined = 0;
    return;
  }
  // t is the place along a, 0 at its first end and 1 at its second, and is not limited to that
  // range, so both straights count as endless. For a from (0, 0) to (10, 10) and b from (0, 10) to
  // (10, 0), cross is -200 and t is 0.5, which gives (5, 5).
  const double t = ((b.h1 - a.h1) * d2v - (b.v1 - a.v1) * d2h) / cross;
  *ObjectClassData<TestPoint>(object) = TestPoint{a.h1 + t * d1h, a.v1 + t * d1v};
  PointBounds(object);
}

void UpdateOffset(ObjectRecord* object, ObjectRecord** parents) {
  Note(object);
  const TestPoint& p = *ObjectClassData<TestPoint>(parents[0]);
  *ObjectClassData<TestPoint>(object) = TestPoint{p.h + Data(object, 0), p.v + Data(object, 1)};
  PointBounds(object);
}

void UpdateRotation(ObjectRecord* object, ObjectRecord** parents) {
  Note(object);
  const TestPoint& p = *ObjectClassData<TestPoint>(parents[0]);
  const TestPoint& c = *ObjectClassData<TestPoint>(parents[1]);
  // The data holds the sine first and the cosine second, not an angle. With 1 and 0, a point at
  // (10, 0) around a centre at (0, 0) goes to (0, 10).
  const double sine = Data(object, 0), cosine = Data(object, 1);
  const double dh = p.h - c.h, dv = p.v - c.v;
  *ObjectClassData<TestPoint>(object) = TestPoint{c.h + dh * cosine - dv * sine, c.v + dh * sine + dv * cosine};
  PointBounds(object);
}

void UpdateCopyOfParent(ObjectRecord* object, ObjectRecord** parents) {
  Note(object);
  // Unless both are points, the object is noted and nothing else changes, because other classes
  // keep different data in the same place.
  if (object->objectClass == kPointClass && parents[0]->objectClass == kPointClass) {
    *ObjectClassData<TestPoint>(object) = *ObjectClassData<TestPoint>(parents[0]);
    PointBounds(object);
  }
}

ConstructionRow Construction(std::int32_t index) {
  //                                          class category rule flags                       update
  switch (index) {
    case kTestFree: return {0, 0, 0, 0x2, UpdateFree};
    case kTestSegment: return {2, 14, 4, 0x1 | 0x400 | 0x800 | 0x4000, UpdateSegment};
    case kTestMidpoint: return {1, 11, 1, 0x1 | 0x8 | 0x1000, UpdateMidpoint};
    case kTestPerpendicular: return {2, 12, 1, 0x1 | 0x800, UpdatePerpendicular};
    case kTestIntersection: return {1, 4, 5, 0x1, UpdateIntersection};
    case kTestPointOn: return {1, 4, 9, 0x1 | 0x4 | 0x1000, UpdateCopyOfParent};
    case kTestOffsetPoint: return {1, 4, 2, 0x1, UpdateOffset};
    case kTestHelperPoint: return {1, 4, 10, 0x1, UpdateCopyOfParent};
    case kTestCompanion: return {1, 4, 1, 0x1 | (2u << 15), UpdateCopyOfParent};
    case kTestTranslation: return {20, 76, 2, 0x1 | 0x100, UpdateOffset};
    case kTestRotation: return {20, 76, 6, 0x1 | 0x100, UpdateRotation};
    case kTestReflection: return {20, 76, 7, 0x1 | 0x100, UpdateCopyOfParent};
    case kTestLocus: return {6, 77, 0, 0x1, UpdateCopyOfParent};
    // An index without a row of its own still works: it makes a point that copies its first
    // parent.
    default: return {1, 4, 0, 0x1, UpdateCopyOfParent};
  }
}

// The drawing layer, text kind and colour group of the program's classes.
constexpr std::int32_t kLayers[18] = {8, 11, 6, 6, 2, 2, 13, 8, 4, 5, 9, 8, 6, 2, 0, 13, 1, 7};
constexpr std::int32_t kTextKinds[18] = {1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 3, 2, 0, 0, 7, 7, 7, 4};
constexpr std::int32_t kColourGroups[18] = {9, 0, 1, 2, 3, 3, 5, 9, 8, 1, 10, 9, 2, 3, 9, 9, 9, 9};

bool LabelAllowed(ObjectRecord*) { return true; }

ClassRow ObjectClass(std::int32_t objectClass) {
  ClassRow row{};
  // The tables have 18 entries. A class outside them, such as the 20 of the translation, rotation
  // and reflection rows, takes the values of class 1.
  if (objectClass < 0 || objectClass >= 18) objectClass = 1;
  // The class data is counted in with the record, and its size must fit what the update functions
  // write there.
  row.objectSize = static_cast<std::uint32_t>(
      sizeof(ObjectRecord) + (objectClass == kStraightObjectClass ? sizeof(TestStraight) : sizeof(TestPoint)));
  row.layer = kLayers[objectClass];
  row.textKind = kTextKinds[objectClass];
  row.colourGroup = kColourGroups[objectClass];
  row.imageClass = objectClass == 9 ? 2 : objectClass;
  row.usesLineStyle = objectClass == kStraightObjectClass ? 1 : 0;
  row.hasHighlight = 1;
  row.labelAllowed = LabelAllowed;
  return row;
}

// Parent categories of the fixture's category tree (0 at the root); 10 and 11 carry the image
// flag, so that an image of a midpoint is a Point.
std::int32_t ParentCategory(std::int32_t category) {
  switch (category) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 2;
    case 6: return 5;
    case 7: return 6;
    case 8: return 6;
    case 9: return 6;
    case 10: case 11: return 4;
    case 12: case 13: case 14: return 7;
    case 28: return 3;
    case 34: return 3;
    case 43: case 44: case 46: return 28;
    // Unlisted categories above 1 hang under 1, and the rest go to 0. Each chain must end at 0,
    // since the loops in CategoryIsA and CommonCategory stop there; a cycle among the cases would
    // hang them.
    default: return category > 1 ? 1 : 0;
  }
}

// A category counts as its own ancestor, and 0 is an ancestor of each category.
bool CategoryIsA(std::int32_t category, std::int32_t ancestor) {
  for (std::int32_t each = category;; each = ParentCategory(each)) {
    if (each == ancestor) return true;
    if (each == 0) return false;
  }
}

// Climbs from a until it meets an ancestor of b, which gives the nearest one they share: for 4 and
// 7 it tries 4, then 3, then answers 2, since 7 climbs through 6 and 5 to 2.
std::int32_t CommonCategory(std::int32_t a, std::int32_t b) {
  for (std::int32_t each = a;; each = ParentCategory(each)) {
    if (CategoryIsA(b, each)) return each;
    if (each == 0) return 0;
  }
}

std::int32_t ImageCategory(std::int32_t category) {
  while (category == 10 || category == 11) category = ParentCategory(category);
  return category;
}

bool SameCalculation(ObjectRecord*, void*) { return true; }
std::int32_t CurveLayer(ObjectRecord*) { return 6; }

constexpr ConstructionRules kRules{Construction, ObjectClass, CategoryIsA, CommonCategory,
                                   ImageCategory, SameCalculation, CurveLayer};

}  // namespace

// The rules replaced here are kept for the destructor, so nested objects must end in reverse
// order. The update record starts empty.
TestConstructions::TestConstructions() : previous_(SetConstructionRules(&kRules)) { UpdatedObjects.clear(); }
TestConstructions::~TestConstructions() { SetConstructionRules(previous_); }

std::pair<DocumentRecord*, SketchRecord*> NewDocumentWithPage() {
  DocumentRecord* document = nullptr;
  RequireFixtureStep(NewDocumentRecord(&document, nullptr), "NewDocumentRecord");
  SketchRecord* page = nullptr;
  RequireFixtureStep(DocumentCreateEntry(document, &page, kEntryPages, nullptr), "DocumentCreateEntry");
  SetCurrentSketch(page, nullptr);
  return {document, page};
}

ObjectRecord* ConstructButton(const ButtonAttributes& attributes, const std::vector<ObjectRecord*>& targets) {
  ButtonAttributes copy = attributes;
  PointerList list = 0;
  for (ObjectRecord* target : targets) PointerListAppend(&list, target);
  CreationOptions options;
  // Reuse is turned off so that a second button with equal attributes and targets is a new object,
  // not the first one again.
  options.allowReuse = false;
  return ConstructObject(ActionButtonConstruction, &copy, list, 0, options).object;
}

ObjectRecord* FreePoint(double h, double v) {
  ObjectTemplate point{};
  point.objectClass = kPointClass;
  point.category = kPointCategory;
  point.style = 1;
  ObjectRecord* object = ConstructObjectFromTemplate(&point, nullptr, 0, 0, nullptr, false).object;
  if (object == nullptr) return nullptr;
  *ObjectClassData<TestPoint>(object) = TestPoint{h, v};
  // The position is written before this update, because the bounds are worked out from it.
  UpdateObject(object, nullptr, true);
  return object;
}

ObjectRecord* Construct(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                        CreationStatus* status, std::initializer_list<double> data) {
  PointerList list = 0;
  // The parent list is made with room but no items, since the loop appends them; the data block
  // below is made at full length, since its words are written in place.
  if (parents.size() != 0 && !PointerListNew(static_cast<std::uint32_t>(parents.size()), 0, &list)) return nullptr;
  for (ObjectRecord* parent : parents) PointerListAppend(&list, parent);
  PointerList block = 0;
  if (data.size() != 0) {
    if (!PointerListNew(static_cast<std::uint32_t>(data.size()), static_cast<std::uint32_t>(data.size()), &block)) {
      // The parent list has not been handed on yet, so it is freed here. On this early return, as
      // on the one above, status is left unwritten.
      PointerListFree(&list);
      return nullptr;
    }
    void** words = PointerListData(block);
    int i = 0;
    for (double value : data) std::memcpy(&words[i++], &value, sizeof value);
  }
  const CreatedObject made = ConstructObject(construction, nullptr, list, block, {.insert = true, .record = true});
  if (status != nullptr) *status = made.status;
  // An object reused by the core already has its values, so only a new one is updated; otherwise
  // UpdatedObjects would get an extra entry.
  if (made.object != nullptr && made.status == kCreatedNew) UpdateObject(made.object, nullptr, true);
  return made.object;
}

// Writes the position alone: the point's bounds and the objects built on it keep their old values
// until an update runs.
void MovePoint(ObjectRecord* point, double h, double v) { *ObjectClassData<TestPoint>(point) = TestPoint{h, v}; }

TestPoint PointAt(const ObjectRecord* point) { return *ObjectClassData<TestPoint>(point); }

std::vector<ObjectRecord*> SketchObjects() {
  std::vector<ObjectRecord*> objects;
  for (ObjectRecord* each = CurrentSketch->firstObject; each != nullptr; each = each->next) objects.push_back(each);
  return objects;
}

std::vector<ObjectRecord*> SelectedObjects() {
  std::vector<ObjectRecord*> objects;
  for (ObjectRecord* each = CurrentSketch->selectionHead; each != nullptr; each = each->selectionLink) {
    objects.push_back(each);
  }
  return objects;
}
