#include "core/tools/commands/menu_predicates.h"

#include <algorithm>
#include <cmath>

#include "core/expr/loci.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/geometry/geometry_math.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/marks.h"
#include "core/model/objects/arcs.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/draw_layers.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/objects/table_object.h"
#include "core/text/editor/text_editor.h"
#include "core/tools/commands/selection_summary.h"

namespace {

constexpr int kCoordinateSystemRole = 20;
constexpr double kCollinearTolerance = 0.0004;
constexpr double kOnCircleTolerance = 0.0008;
constexpr double kOnRadiusTolerance = 6.4e-7;
constexpr int kMostPoints = 64;

ObjectRecord* Newest() { return CurrentSketch != nullptr ? CurrentSketch->selectionHead : nullptr; }

// An answer not yet found (zero, as the kept shapes begin), or found false or true.
enum class Kept : std::uint8_t { kUnknown, kFalse, kTrue };

// The newest selected circle and the newest selected points (at most kMostPoints of them), each
// found by a walk over the selection when first asked for and kept while the selection stays as
// it was: a refresh of the menus asks several rows about them, and a large selection without a
// circle is walked whole.
struct SelectionShapes {
  const SketchRecord* sketch;
  std::uint32_t selectionCounter;
  // The newest step when they were found: a step may change what a selected object is built as
  // (a merge, a split) while the selection stays.
  const UndoRecord* undoHead;
  bool circleFound;
  bool pointsFound;
  ObjectRecord* circle;
  int pointCount;
  ObjectRecord* points[kMostPoints];
  // Answers that walk the whole selection, kept for the selection they were found for.
  Kept allIteratedPoints;
  Kept measurementOfFree;
};
SelectionShapes Shapes = {};
CORE_STATE(Shapes);

// The kept shapes of the current selection (forgotten when it changed); null without a sketch.
SelectionShapes* CurrentShapes() {
  const SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr) return nullptr;
  if (Shapes.sketch != sketch || Shapes.selectionCounter != sketch->selectionCounter || Shapes.undoHead != sketch->undoHead) {
    Shapes = {};
    Shapes.sketch = sketch;
    Shapes.selectionCounter = sketch->selectionCounter;
    Shapes.undoHead = sketch->undoHead;
  }
  return &Shapes;
}

// The kept answer in slot, found by ask when the kept shapes have none yet.
template <typename Ask>
bool KeptAnswer(Kept SelectionShapes::*slot, Ask ask) {
  SelectionShapes* shapes = CurrentShapes();
  if (shapes == nullptr) return ask();
  Kept& kept = shapes->*slot;
  if (kept == Kept::kUnknown) kept = ask() ? Kept::kTrue : Kept::kFalse;
  return kept == Kept::kTrue;
}

ObjectRecord* SelectedCircle() {
  SelectionShapes* shapes = CurrentShapes();
  if (shapes == nullptr) return nullptr;
  if (!shapes->circleFound) {
    for (ObjectRecord* object = Newest(); object != nullptr && shapes->circle == nullptr; object = object->selectionLink) {
      if (object->objectClass == kCircleClass) shapes->circle = object;
    }
    shapes->circleFound = true;
  }
  return shapes->circle;
}

// The selected points, newest first, at most max of them.
int SelectedPoints(ObjectRecord** points, int max) {
  SelectionShapes* shapes = CurrentShapes();
  if (shapes == nullptr) return 0;
  if (!shapes->pointsFound) {
    for (ObjectRecord* object = Newest(); object != nullptr && shapes->pointCount < kMostPoints;
         object = object->selectionLink) {
      if (object->objectClass == kPointClass) shapes->points[shapes->pointCount++] = object;
    }
    shapes->pointsFound = true;
  }
  const int n = std::min(max, shapes->pointCount);
  std::copy(shapes->points, shapes->points + n, points);
  return n;
}

// Twice the signed area of the triangle of the three points, taken at the middle one.
double MiddleCross(ObjectRecord* const* points, RealPoint* a, RealPoint* b, RealPoint* m) {
  *a = PointPosition(points[0]);
  *m = PointPosition(points[1]);
  *b = PointPosition(points[2]);
  return (a->h - m->h) * (b->v - m->v) - (a->v - m->v) * (b->h - m->h);
}

bool Collinear() {
  ObjectRecord* points[3];
  if (SelectedPoints(points, 3) < 3) return true;
  RealPoint a, b, m;
  return std::fabs(MiddleCross(points, &a, &b, &m)) < kCollinearTolerance;
}

bool StraightAngle() {
  ObjectRecord* points[3];
  if (SelectedPoints(points, 3) < 3) return false;
  RealPoint a, b, m;
  if (std::fabs(MiddleCross(points, &a, &b, &m)) >= kCollinearTolerance) return false;
  // The middle point lies between the others when their offsets from it point apart.
  return (a.h - m.h) * (b.h - m.h) + (a.v - m.v) * (b.v - m.v) < 0;
}

double DistanceSquared(RealPoint p, RealPoint q) { return (p.h - q.h) * (p.h - q.h) + (p.v - q.v) * (p.v - q.v); }

bool PointsOnCircle() {
  ObjectRecord* circle = SelectedCircle();
  ObjectRecord* points[kMostPoints];
  const int n = SelectedPoints(points, kMostPoints);
  if (circle != nullptr) {
    const CircleData* data = ObjectClassData<CircleData>(circle);
    const double r2 = data->radius * data->radius;
    for (int i = 0; i < n; ++i) {
      if (std::fabs(DistanceSquared(PointPosition(points[i]), data->centre) - r2) >= kOnCircleTolerance * data->radius) {
        return false;
      }
    }
    return true;
  }
  // Centre from the oldest selected point, radius through the second oldest.
  if (n < 2) return false;
  const RealPoint centre = PointPosition(points[n - 1]);
  const double radius2 = DistanceSquared(PointPosition(points[n - 2]), centre);
  for (int i = 0; i < n - 2; ++i) {
    const double d = DistanceSquared(PointPosition(points[i]), centre) - radius2;
    if (d * d >= kOnRadiusTolerance * radius2) return false;
  }
  return true;
}

bool IsStraight(const ObjectRecord* object) { return object->objectClass == kStraightObjectClass || object->objectClass == kAxisClass; }
bool IsRound(const ObjectRecord* object) { return object->objectClass == kCircleClass || object->objectClass == kArcClass; }
RoundGeometry RoundOf(const ObjectRecord* object) {
  return object->objectClass == kArcClass ? ArcRoundGeometry(object) : CircleRoundGeometry(object);
}

bool StraightsMeet(ObjectRecord* a, ObjectRecord* b) {
  StraightGeometry ga, gb;
  StraightKind ka, kb;
  bool arc = false;
  if (!GetStraightGeometry(a, &ga, &ka, &arc) || !GetStraightGeometry(b, &gb, &kb, &arc)) return false;
  RealPoint point;
  // Lines of unbounded extent: whether the carriers cross at all.
  return IntersectStraights(&ga, kStraightLine, &gb, kStraightLine, &point);
}

bool SystemIsDefined(const ObjectRecord* system) { return system != nullptr && system->defined != 0; }

bool OneSystem() {
  ObjectRecord* object = Newest();
  return object != nullptr && object->selectionLink == nullptr && FindObjectCoordinateSystem(object) != nullptr;
}

bool AllIteratedPoints() {
  return KeptAnswer(&SelectionShapes::allIteratedPoints, [] {
    ObjectRecord* object = Newest();
    if (object == nullptr) return false;
    for (; object != nullptr; object = object->selectionLink) {
      if (object->objectClass != kIteratedImageClass || !IsSingleMapPointImage(object)) return false;
    }
    return true;
  });
}

bool IsFreeGiven(const ObjectRecord* object) {
  if (object->constructionIndex == PointOnObjectConstruction) return true;
  if (object->constructionIndex != IndependentObjectConstruction) return false;
  return object->objectClass == kPointClass ||
         (object->objectClass == kCalculationClass && CategoryIsA(object->category, kParameterCategory));
}

bool MeasurementOfFreeObjects() {
  return KeptAnswer(&SelectionShapes::measurementOfFree, [] {
    ObjectRecord* newest = Newest();
    if (newest == nullptr || !CategoryIsA(newest->category, kMeasurementCategory)) return false;
    for (ObjectRecord* object = newest->selectionLink; object != nullptr; object = object->selectionLink) {
      if (!IsFreeGiven(object)) return false;
    }
    return true;
  });
}

// The systems lie in their class's drawing layer, whose ring holds every object of that layer
// and nothing else: the answer comes from the ring without a walk over the sketch's objects
// whenever the order of the systems in the sketch does not decide it, that is with at most one
// shown defined system, and with none shown at most one defined. False when the objects must be
// walked (two shown defined systems, or none shown and two defined; or no layer of their own).
bool SystemFromLayer(const SketchRecord* sketch, ObjectRecord** system) {
  const std::int32_t layer = ActiveRules->objectClass(kCoordinateSystemClass).layer;
  if (layer < 0 || layer >= kDrawLayerCount) return false;
  ObjectRecord* const head = sketch->layerRings[layer];
  ObjectRecord* shown = nullptr;
  ObjectRecord* defined = nullptr;
  int shownCount = 0;
  int definedCount = 0;
  if (head != nullptr) {
    ObjectRecord* entry = head;
    do {
      if (entry->objectClass == kCoordinateSystemClass && entry->defined != 0) {
        defined = entry;
        ++definedCount;
        if (entry->hidden == kShown) {
          shown = entry;
          ++shownCount;
        }
      }
      entry = entry->ringNext;
    } while (entry != head);
  }
  // The first shown defined system, or else the last defined one.
  if (shownCount == 1) {
    *system = shown;
    return true;
  }
  if (shownCount == 0 && definedCount <= 1) {
    *system = defined;
    return true;
  }
  return false;
}

// The choice among systems met in the sketch's order: the first shown defined one, or else the
// last defined one.
struct SystemPick {
  ObjectRecord* chosen = nullptr;
  // Takes the next object in order; true once the choice is made.
  bool Take(ObjectRecord* object) {
    if (object->objectClass != kCoordinateSystemClass || object->defined == 0) return false;
    chosen = object;
    return object->hidden == kShown;
  }
};

// The sketch's systems in the order of its object list, found by one walk and kept while no
// object enters, leaves or moves in the list (the structure counter stays): when several
// systems are shown, the first of them in that order is current, and the layer ring, which
// keeps the order in which they joined it, cannot tell. Whether each is shown or defined is read
// at every question, since hiding, showing or a move changes that without changing the list.
struct SystemOrder {
  std::uint32_t sketchSerial;
  std::uint32_t structure;
  bool known;
  std::uint32_t count;
  std::uint32_t capacity;
  ObjectRecord** systems;
};
SystemOrder Systems = {};
void FreeSystemOrder() {
  if (Systems.systems != nullptr) FreeCoreMemory(Systems.systems);
}
CORE_STATE_FREED(Systems, FreeSystemOrder);

// The kept order of the sketch's systems, found again when the list changed; null when there is
// no memory for it.
const SystemOrder* KeptSystemOrder(const SketchRecord* sketch) {
  if (Systems.known && Systems.sketchSerial == sketch->serial && Systems.structure == sketch->structureCounter) {
    return &Systems;
  }
  Systems.known = false;
  // Every system is in its layer's ring, so the walk may stop once it has met as many.
  const std::int32_t layer = ActiveRules->objectClass(kCoordinateSystemClass).layer;
  std::uint32_t inRing = 0;
  if (layer >= 0 && layer < kDrawLayerCount && sketch->layerRings[layer] != nullptr) {
    ObjectRecord* const head = sketch->layerRings[layer];
    ObjectRecord* entry = head;
    do {
      if (entry->objectClass == kCoordinateSystemClass) ++inRing;
      entry = entry->ringNext;
    } while (entry != head);
  } else {
    return nullptr;  // no ring to count them by
  }
  if (inRing > Systems.capacity) {
    if (!GrowCoreRecords(&Systems.systems, inRing)) return nullptr;
    Systems.capacity = inRing;
  }
  Systems.count = 0;
  for (ObjectRecord* object = sketch->firstObject; object != nullptr && Systems.count < inRing; object = object->next) {
    if (object->objectClass == kCoordinateSystemClass) Systems.systems[Systems.count++] = object;
  }
  Systems.sketchSerial = sketch->serial;
  Systems.structure = sketch->structureCounter;
  Systems.known = true;
  return &Systems;
}

TextEditorRecord* OpenEditor() {
  SketchRecord* sketch = FrontSketch != nullptr ? FrontSketch : CurrentSketch;
  return sketch != nullptr ? sketch->editor : nullptr;
}

}  // namespace

ObjectRecord* CurrentCoordinateSystem() {
  if (CurrentSketch == nullptr) return nullptr;
  const MarkSlot& marked = CurrentSketch->marks.roles[kCoordinateSystemRole];
  if (marked.state == kMarkSet && marked.object != nullptr && marked.object->defined != 0) return marked.object;
  if (ObjectRecord* system = nullptr; SystemFromLayer(CurrentSketch, &system)) return system;
  SystemPick pick;
  if (const SystemOrder* order = KeptSystemOrder(CurrentSketch)) {
    for (std::uint32_t i = 0; i < order->count; ++i) {
      if (pick.Take(order->systems[i])) break;
    }
    return pick.chosen;
  }
  // Without memory for the order: the same choice from a walk over the objects.
  for (ObjectRecord* object = CurrentSketch->firstObject; object != nullptr; object = object->next) {
    if (pick.Take(object)) break;
  }
  return pick.chosen;
}

int NewestPairRelation() {
  ObjectRecord* a = Newest();
  ObjectRecord* b = a != nullptr ? a->selectionLink : nullptr;
  if (a == nullptr || b == nullptr) return 0;
  if (IsStraight(a) && IsStraight(b)) return StraightsMeet(a, b) ? 1 : 0;
  if (IsStraight(b)) std::swap(a, b);
  if (IsStraight(a) && IsRound(b)) {
    StraightGeometry line;
    StraightKind kind;
    bool arc = false;
    if (!GetStraightGeometry(a, &line, &kind, &arc)) return 0;
    if (kind == kStraightRay || kind == kStraightSegment || b->objectClass == kArcClass) return 2;
    const RoundGeometry round = RoundOf(b);
    RealPoint point;
    return (IntersectStraightCircle(&line, kind, &round, 1, &point) ? 1 : 0) +
           (IntersectStraightCircle(&line, kind, &round, -1, &point) ? 1 : 0);
  }
  if (IsRound(a) && IsRound(b)) {
    const RoundGeometry first = RoundOf(a);
    const RoundGeometry second = RoundOf(b);
    if (first.isArc || second.isArc) return 2;
    RealPoint point;
    return (IntersectCircles(&first, &second, 1, &point) ? 1 : 0) +
           (IntersectCircles(&first, &second, -1, &point) ? 1 : 0);
  }
  return 0;
}

bool EvaluateMenuPredicate(int predicate, int binding) {
  ObjectRecord* newest = Newest();
  switch (predicate) {
    case kPredicateAlways:
      StartLocusSearchTask(static_cast<std::uint16_t>(binding), true);
      return true;
    case kPredicateCollinear: return Collinear();
    case kPredicateOnCircle: return PointsOnCircle();
    case kPredicateStraightAngle: return StraightAngle();
    case kPredicateStraightsMeet:
      return newest != nullptr && newest->selectionLink != nullptr && StraightsMeet(newest, newest->selectionLink);
    case kPredicateSystemNotPolar: {
      const ObjectRecord* system = CurrentCoordinateSystem();
      return !SystemIsDefined(system) || CoordinateSystemOf(system)->gridForm != kPolarGrid;
    }
    case kPredicatePlottedPoint:
      return newest != nullptr && (newest->constructionIndex == PlotPointRectangularConstruction ||
                                   newest->constructionIndex == PlotPointPolarConstruction);
    case kPredicateEvenCount: return CurrentSelectionSummary().selected % 2 == 0;
    case kPredicateMotionController: return true;
    case kPredicateEditorOpen: return OpenEditor() != nullptr;
    case kPredicateEditorSelection: {
      const TextEditorRecord* editor = OpenEditor();
      return editor != nullptr && editor->start != editor->end;
    }
    case kPredicateSystemDefined: return SystemIsDefined(CurrentCoordinateSystem());
    case kPredicateOneSystem: return OneSystem();
    case kPredicateIteratedPoints: return AllIteratedPoints();
    case kPredicateMeasurementOfFree: return MeasurementOfFreeObjects();
    case kPredicateRemovableTableEntry:
      return newest != nullptr && newest->objectClass == kTableClass && TableHasRemovableEntry(newest);
    case kPredicateLocusDriver:
      return newest != nullptr && newest->selectionLink == nullptr &&
             newest->constructionIndex == PointOnObjectConstruction && PointerListLength(newest->children) != 0;
    case kPredicatePreImagesFit: {
      const std::uint32_t selected = CurrentSelectionSummary().selected;
      const std::uint32_t parameter = SummaryShiftVariant() && selected != 0 ? 1 : 0;
      return selected - parameter <= static_cast<std::uint32_t>(kMostIterationPreImages);
    }
    default: return false;
  }
}
