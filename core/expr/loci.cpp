/*
 * Traces curves by moving a live driver point along a path, updating the chain of objects between
 * it and the traced object, and storing what the traced object becomes. The evaluation rests on
 * the order of the parent list, which BuildLocusParents lays down: traced object, path, driver,
 * then the chain in dependency order. Code that moves the driver must put it back and update the
 * chain again, a duty EvaluateLocusSample leaves to its caller. Function plots share the curve
 * class, and small dispatchers send each call to the right kind. An idle task searches the
 * selection for a driver, a traced object and a path, and the construct command uses what it
 * found.
 */
#include "core/expr/loci.h"

#include <algorithm>
#include <cstring>

#include "core/expr/curve_handles.h"
#include "core/expr/curve_samples.h"
#include "core/expr/function_plots.h"

#include "core/foundation/core_state_registry.h"
#include "core/model/drawing/sample_records.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/parametric_colour.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"

namespace {

// "That selection does not define a locus."
constexpr ResultCode kLocusSelectionMessage = 109;
constexpr std::uint32_t kTracedParent = 0;
constexpr std::uint32_t kPathParent = 1;
constexpr std::uint32_t kDriverParent = 2;
// The chain runs from here to the end and closes with the traced object, which thus stands in the
// list twice. A valid locus has at least four parents.
constexpr std::uint32_t kFirstChainParent = 3;

ObjectRecord** ParentsOf(ObjectRecord* object, std::uint32_t* count) {
  std::uint32_t length = 0;
  auto** items = reinterpret_cast<ObjectRecord**>(PointerListItems(object->parents, &length));
  *count = length;
  return items;
}

// Reads the start of the class data as a position, so the result means something only for classes
// whose data begin with one, as when a point is traced.
RealPoint TracedPosition(const ObjectRecord* traced) { return *ObjectClassData<RealPoint>(traced); }

bool InitLocus(ObjectRecord* curve, void* storedDomain) {
  CurveRecord* data = CurveData(curve);
  std::memset(data, 0, sizeof *data);
  ObjectRecord* traced = ObjectParent(curve, kTracedParent);
  ObjectRecord* path = ObjectParent(curve, kPathParent);
  if (traced == nullptr || path == nullptr || !IsObjectClass(traced->objectClass)) return false;
  const ObjectClassRow& tracedRow = ObjectClassTable[traced->objectClass];
  const SampleRecordRow* sampleRow = SampleRowOf(tracedRow.sampleKind);
  const PathInterfaceRow* pathRow = PathRowOfObject(path);
  if (sampleRow == nullptr || pathRow == nullptr) return false;
  data->perSampleColour = traced->constructionIndex == ParametricColourConstruction ? 1 : 0;
  data->sampleClass = traced->objectClass;
  // A stored domain keeps its range and kind, but its sample count is held to the present
  // preference, which may be lower than when it was stored.
  if (storedDomain != nullptr) {
    data->domain = *static_cast<const CurveDomain*>(storedDomain);
    data->domain.sampleCount = ClampCurveSampleCount(data->domain.sampleCount, Preferences.maximumSamples);
  } else {
    data->domain.endKind = static_cast<std::uint32_t>(pathRow->slots.endKind(path));
    data->domain.form = kLocusForm;
    PathInterval range{0, 1};
    // The path is offered the visible area to choose its range by; an empty area or a missing
    // sketch is passed as null.
    const ShortRect* visible = CurrentSketch != nullptr && !ShortRectIsEmpty(&CurrentSketch->visibleArea)
                                   ? &CurrentSketch->visibleArea
                                   : nullptr;
    pathRow->slots.parameterRange(path, visible, &range);
    data->domain.start = range.low;
    data->domain.end = range.high;
    data->domain.discrete = 0;
    data->domain.sampleCount = ClampCurveSampleCount(
        DefaultLocusSampleCount(tracedRow.sampleKind, traced->category), Preferences.maximumSamples);
  }
  std::int32_t headerSize = 0;
  std::int32_t recordSize = 0;
  sampleRow->recordSize(traced, false, &headerSize, &recordSize);
  // Records follow one another in the buffer: a stride of whole 8-byte units keeps the doubles
  // of every record aligned, the colour (when kept) in the stride's last four bytes.
  const std::int32_t stride = recordSize + (data->perSampleColour != 0 ? 4 : 0);
  // Rounds up to a multiple of 8: a 24-byte record with a colour needs 28 bytes and gets 32, with
  // the colour at byte 28, while 24 bytes without a colour stay 24.
  data->sampleSize = static_cast<std::uint32_t>((stride + 7) / 8 * 8);
  data->drawLayer = CurveDrawLayer(tracedRow.drawLayer, data->domain.discrete != 0);
  const std::int32_t count = data->domain.sampleCount;
  // The count is 0 until the buffer exists, so the record does not claim samples it has no memory
  // for; the wanted count goes in as the argument.
  data->domain.sampleCount = 0;
  return ResizeCurveSamples(curve, count);
}

// Writes the point directly and does not update it. The chain loop starts behind the driver, so
// this position stands while the dependents are worked out.
void SetDriver(ObjectRecord* driver, RealPoint position, std::uint8_t defined) {
  ObjectClassData<PointData>(driver)->position = position;
  driver->defined = defined;
}

// Leaves the driver at the sampled place and the chain matching it; callers who need the sketch
// unchanged must save the driver first and restore it afterwards.
void EvaluateLocusSample(ObjectRecord* curve, double parameter, RealPoint* point, bool* defined) {
  std::uint32_t count = 0;
  ObjectRecord** parents = ParentsOf(curve, &count);
  *defined = false;
  // Without at least one chain object there is nothing to update, and the answer stays undefined.
  if (count < kFirstChainParent + 1) return;
  const PathInterfaceRow* row = PathRowOfObject(parents[kPathParent]);
  if (row == nullptr) return;
  RealPoint position{0, 0};
  std::int32_t positionDefined = 0;
  row->slots.pointAtParameter(parents[kPathParent], parameter, &position, &positionDefined);
  SetDriver(parents[kDriverParent], position, 1);
  ObjectRecord* traced = parents[kTracedParent];
  UpdateLocusChain(parents, count, traced);
  *defined = traced->defined != 0;
  *point = TracedPosition(traced);
}

// The state of one locus sampling pass, handed to the path's sampler.
struct LocusPass {
  // The curve's own parent list, borrowed for the pass.
  ObjectRecord** parents;
  std::uint32_t parentCount;
  CurveRecord* data;
  // Turns the traced object's present state into one record at the cursor.
  SampleMaker maker;
  std::uint8_t* cursor;
  // One past the last byte of the sample buffer; the callback compares against it before writing.
  std::uint8_t* end;
  std::int32_t written;
  // When false, the extent is not collected sample by sample but copied from the bounds after the
  // pass.
  bool drawnBeyondBounds;
  ShortRect bounds;
  ShortRect extent;
};

void LocusSampleCallback(void* datum, double parameter, RealPoint position, std::int32_t defined) {
  auto* pass = static_cast<LocusPass*>(datum);
  // The path's sampler decides how often it calls; samples that no longer fit are ignored, without
  // moving the driver.
  if (pass->cursor + pass->data->sampleSize > pass->end) return;
  SetDriver(pass->parents[kDriverParent], position, static_cast<std::uint8_t>(defined != 0 ? 1 : 0));
  ObjectRecord* traced = pass->parents[kTracedParent];
  UpdateLocusChain(pass->parents, pass->parentCount, traced);
  std::uint8_t* record = pass->cursor;
  std::memset(record, 0, pass->data->sampleSize);  // padding included: every byte is written
  pass->maker(traced, record, parameter);
  if (pass->data->perSampleColour != 0) {
    // The last four bytes of the stride belong to the colour. They are filled after the maker has
    // run, because the colour too depends on where the driver stands.
    std::memcpy(record + pass->data->sampleSize - 4, &traced->colour, 4);
  }
  pass->cursor = record + pass->data->sampleSize;
  ++pass->written;
  // An undefined sample keeps its record, so later samples hold their places, but it does not
  // stretch the rectangles.
  if (traced->defined == 0) return;
  ShortRectUnion(&traced->bounds, &pass->bounds);
  if (pass->drawnBeyondBounds) ShortRectUnion(&traced->drawnExtent, &pass->extent);
}

// Widens a ray's or line's domain to take in where the driver stands now.
void WidenDomainToDriver(CurveRecord* data, ObjectRecord* driver, ObjectRecord* path, const PathInterfaceRow* row) {
  // Only paths open at one or both ends can be widened; on other paths the domain is left as it
  // is.
  if (data->domain.endKind != static_cast<std::uint32_t>(kPathOneEnd) &&
      data->domain.endKind != static_cast<std::uint32_t>(kPathNoEnds)) {
    return;
  }
  // The driver's own place counts only if it is a defined point constructed on this very path.
  if (driver->defined == 0 || driver->constructionIndex != PointOnObjectConstruction ||
      ObjectParent(driver, 0) != path) {
    return;
  }
  RealPoint foot{0, 0};
  double parameter = 0;
  double stored[4] = {};
  row->slots.nearestParameter(path, PointPosition(driver), &foot, &parameter, stored);
  // With a domain of 0 to 10, a driver at 14 moves the end to 14 and one at -3 moves the start to
  // -3. The change is stored in the curve, and the domain is not narrowed here when the driver
  // comes back.
  if (parameter < data->domain.start) data->domain.start = parameter;
  if (parameter > data->domain.end) data->domain.end = parameter;
}

// Evaluates at a parameter and puts the driver and its chain back.
void EvaluateLocusRestoring(ObjectRecord* curve, double parameter, RealPoint* point, bool* defined) {
  std::uint32_t count = 0;
  ObjectRecord** parents = ParentsOf(curve, &count);
  *defined = false;
  if (count <= kFirstChainParent) return;
  ObjectRecord* driver = parents[kDriverParent];
  // Position and flag are the whole of what SetDriver changes, so these two are enough to undo it.
  const RealPoint savedPosition = PointPosition(driver);
  const std::uint8_t savedDefined = driver->defined;
  EvaluateLocusSample(curve, parameter, point, defined);
  SetDriver(driver, savedPosition, savedDefined);
  // Putting the driver back is not enough: the chain still shows the sampled place until it is
  // updated from the restored driver.
  UpdateLocusChain(parents, count, parents[kTracedParent]);
}

// Batches keep the driver's excursions short: the callback may read the chain's objects.
constexpr std::int32_t kPathBatch = 15;

void SampleLocusAsPath(ObjectRecord* curve, std::int32_t count, PathSampleCallback callback, void* datum) {
  std::uint32_t parentCount = 0;
  ObjectRecord** parents = ParentsOf(curve, &parentCount);
  if (parentCount <= kFirstChainParent) return;
  const CurveRecord* data = CurveData(curve);
  const bool closed = data->domain.endKind == static_cast<std::uint32_t>(kPathClosed);
  // A closed path leaves out its end, which is the same place as its start: 4 samples fall at 0,
  // 0.25, 0.5 and 0.75. An open one includes both ends: 5 samples run from 0 to 1 in steps of
  // 0.25. A single open sample gets step 0, avoiding a division by 0.
  const double unitStep = closed ? 1.0 / count : (count > 1 ? 1.0 / (count - 1) : 0.0);
  ObjectRecord* driver = parents[kDriverParent];
  const RealPoint savedPosition = PointPosition(driver);
  const std::uint8_t savedDefined = driver->defined;
  NestedEvaluation nested;
  // A request for 32 samples is worked through as batches of 15, 15 and 2.
  for (std::int32_t first = 0; first < count; first += kPathBatch) {
    const std::int32_t batch = std::min(kPathBatch, count - first);
    double units[kPathBatch];
    RealPoint points[kPathBatch];
    bool defined[kPathBatch];
    for (std::int32_t i = 0; i < batch; ++i) {
      units[i] = (first + i) * unitStep;
      // Unit parameters from 0 to 1 are stretched over the curve's domain for the evaluation; the
      // callback is later given the unit value, not the domain's.
      EvaluateLocusSample(curve, data->domain.start + (data->domain.end - data->domain.start) * units[i], &points[i],
                          &defined[i]);
    }
    // Must come before the callbacks, which may read the chain's objects and should find them in
    // their proper places.
    SetDriver(driver, savedPosition, savedDefined);
    UpdateLocusChain(parents, parentCount, parents[kTracedParent]);
    for (std::int32_t i = 0; i < batch; ++i) callback(datum, units[i], points[i], defined[i] ? 1 : 0);
  }
}

// Plots and loci share the curve class; each routine goes to the one the curve is.
bool IsPlot(const ObjectRecord* curve) { return curve->constructionIndex == FunctionPlotConstruction; }

bool InitAnyCurve(ObjectRecord* curve, void* storedDomain) {
  return IsPlot(curve) ? InitFunctionPlot(curve, storedDomain) : InitLocus(curve, storedDomain);
}
void EvaluateAnyCurve(ObjectRecord* curve, double parameter, RealPoint* point, bool* defined) {
  if (IsPlot(curve)) {
    EvaluatePlotSample(curve, parameter, point, defined);
  } else {
    EvaluateLocusSample(curve, parameter, point, defined);
  }
}
// For a plot this leads to the same routine as the plain evaluation; the locus branch differs
// because it moves a driver that has to go back.
void EvaluateAnyCurveRestoring(ObjectRecord* curve, double parameter, RealPoint* point, bool* defined) {
  if (IsPlot(curve)) {
    EvaluatePlotSample(curve, parameter, point, defined);
  } else {
    EvaluateLocusRestoring(curve, parameter, point, defined);
  }
}
void SampleAnyCurveAsPath(ObjectRecord* curve, std::int32_t count, PathSampleCallback callback, void* datum) {
  if (IsPlot(curve)) {
    SamplePlotAsPath(curve, count, callback, datum);
  } else {
    SampleLocusAsPath(curve, count, callback, datum);
  }
}

// The entries are matched by position, so their order must follow the fields of
// CurveSamplerRoutines.
const CurveSamplerRoutines kCurveRoutines = {InitAnyCurve,         EvaluateAnyCurve,      SampleCurve,
                                             EvaluateAnyCurveRestoring, SampleAnyCurveAsPath, RecomputeFunctionPlot,
                                             HitTestCurveSamples, CurveSamplesInRect, ScaledDrawCurveSamples};
const CurveSamplerRoutines* SavedRoutines = nullptr;
CORE_STATE(SavedRoutines);

}  // namespace

// Starts behind the traced, path and driver slots and updates in list order, so each object finds
// the earlier ones already current. It ends once the stop object itself has been updated.
void UpdateLocusChain(ObjectRecord** parents, std::uint32_t count, ObjectRecord* stop) {
  for (std::uint32_t i = kFirstChainParent; i < count; ++i) {
    UpdateObject(parents[i], nullptr, false);
    if (parents[i] == stop) break;
  }
}

void SampleCurve(ObjectRecord* curve, ObjectRecord** parents) {
  CurveRecord* data = CurveData(curve);
  std::uint32_t count = 0;
  ParentsOf(curve, &count);
  ObjectRecord* path = parents[kPathParent];
  const PathInterfaceRow* pathRow = PathRowOfObject(path);
  const SampleRecordRow* sampleRow =
      IsObjectClass(data->sampleClass) ? SampleRowOf(ObjectClassTable[data->sampleClass].sampleKind) : nullptr;
  // Any missing piece makes the curve undefined before the driver is touched, so there is nothing
  // to restore on this way out.
  if (path->defined == 0 || count <= kFirstChainParent || data->samples == nullptr || pathRow == nullptr ||
      sampleRow == nullptr || pathRow->slots.samplePoints == nullptr) {
    curve->defined = 0;
    return;
  }
  ObjectRecord* driver = parents[kDriverParent];
  const RealPoint savedPosition = PointPosition(driver);
  const std::uint8_t savedDefined = driver->defined;
  // Done before the interval is read below, so that the samples of this pass already cover the
  // driver's present place.
  WidenDomainToDriver(data, driver, path, pathRow);

  LocusPass pass{};
  pass.parents = parents;
  pass.parentCount = count;
  pass.data = data;
  // Made anew for each pass from the traced object, with the curve's sampler state as its working
  // storage.
  pass.maker = sampleRow->makerFactory(parents[kTracedParent], 0, data->samplerState);
  pass.cursor = data->samples;
  pass.end = data->samples + static_cast<std::size_t>(data->domain.sampleCount) * data->sampleSize;
  pass.drawnBeyondBounds = ObjectClassTable[data->sampleClass].drawnBeyondBounds != 0;
  ShortRectSetEmpty(&pass.bounds);
  ShortRectSetEmpty(&pass.extent);
  if (pass.maker == nullptr) {
    curve->defined = 0;
    return;
  }
  {
    // The nested evaluation lasts until the driver and its chain have been put back, not just
    // while the path is being sampled.
    NestedEvaluation nested;
    const PathInterval interval{data->domain.start, data->domain.end};
    pathRow->slots.samplePoints(path, data->domain.sampleCount, &interval, LocusSampleCallback, &pass);
    // Whatever the path's sampler left unwritten reads as undefined samples.
    if (pass.cursor < pass.end) std::memset(pass.cursor, 0, static_cast<std::size_t>(pass.end - pass.cursor));
    // Only a traced point is joined into a polyline. The call is handed the bounds by address, so
    // it stands before they are copied to the extent.
    if (data->sampleClass == kPointClass) BuildCurvePolyline(curve, 0, data->domain.sampleCount - 1, &pass.bounds);
    if (!pass.drawnBeyondBounds) pass.extent = pass.bounds;
    SetDriver(driver, savedPosition, savedDefined);
    // The last chain update, from the driver's saved place, so the traced object ends where it was
    // before sampling.
    UpdateLocusChain(parents, count, parents[kTracedParent]);
  }
  curve->bounds = pass.bounds;
  curve->drawnExtent = pass.extent;
  // If no sample was defined the bounds are still empty, and the curve counts as undefined
  // although its buffer is full of records.
  curve->defined = ShortRectIsEmpty(&pass.bounds) ? 0 : 1;
}

namespace {

// Stamps the driver and everything after it in the object list that depends on it; the list is
// in dependency order, so one forward pass finds them all.
std::uint32_t MarkDescendants(SketchRecord* sketch, ObjectRecord* driver) {
  // A fresh number makes older stamps out of date at once, so no pass is needed to clear them.
  const std::uint32_t generation = ++sketch->visitGeneration;
  driver->visitStamp = generation;
  for (ObjectRecord* each = driver->next; each != nullptr; each = each->next) {
    std::uint32_t parentCount = 0;
    auto** parentItems = reinterpret_cast<ObjectRecord**>(PointerListItems(each->parents, &parentCount));
    for (std::uint32_t i = 0; i < parentCount; ++i) {
      // One stamped parent is enough. Since parents stand earlier in the list, their stamps are
      // already settled when an object is reached.
      if (parentItems[i]->visitStamp == generation) {
        each->visitStamp = generation;
        break;
      }
    }
  }
  return generation;
}

}  // namespace

// Besides answering, it leaves the chain linked through chainLink from the driver to the traced
// object, which BuildLocusParents reads straight afterwards. Another use of chainLink in between
// would spoil it.
bool LocusDriverIsAncestor(ObjectRecord* driver, ObjectRecord* traced, ObjectRecord* path) {
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr || driver == traced) return false;
  const std::uint32_t generation = MarkDescendants(sketch, driver);
  // The traced object must follow the driver, and the path must not: a path that moved with its
  // driver would change under each sample.
  if (path->visitStamp == generation || traced->visitStamp != generation) return false;
  // The chain: descendants of the driver that the traced object depends on.
  const std::uint32_t chainGeneration = ++sketch->visitGeneration;
  traced->visitStamp = chainGeneration;
  // Walks backward, so an object's children have been judged before it is. It joins the chain if
  // it follows the driver and has a child in the chain. If M and L depend on driver A and traced T
  // depends on M, then M is taken and L left out.
  for (ObjectRecord* each = traced->previous; each != nullptr; each = each->previous) {
    if (each->visitStamp == generation) {
      std::uint32_t childCount = 0;
      auto** children = reinterpret_cast<ObjectRecord**>(PointerListItems(each->children, &childCount));
      for (std::uint32_t i = 0; i < childCount; ++i) {
        if (children[i]->visitStamp == chainGeneration) {
          each->visitStamp = chainGeneration;
          break;
        }
      }
    }
    if (each == driver) break;
  }
  ObjectRecord* last = driver;
  // The second walk goes forward, which links the chain in list order and so in the order in which
  // it must be updated.
  for (ObjectRecord* each = driver->next; each != nullptr; each = each->next) {
    if (each->visitStamp != chainGeneration) continue;
    last->chainLink = each;
    last = each;
  }
  last->chainLink = nullptr;
  return last == traced;
}

// A result of 0 has two meanings: with error 0 the objects do not form a locus, with error 1
// memory ran out while the list was being built.
PointerList BuildLocusParents(ObjectRecord* traced, ObjectRecord* driver, ObjectRecord* path, std::int32_t* error) {
  *error = 0;
  if (!LocusDriverIsAncestor(driver, traced, path)) return 0;
  PointerList list = 0;
  bool ok = PointerListAppend(&list, traced) && PointerListAppend(&list, path) && PointerListAppend(&list, driver);
  for (ObjectRecord* each = driver->chainLink; ok && each != nullptr; each = each->chainLink) {
    ok = PointerListAppend(&list, each);
  }
  if (!ok) {
    // A partly built list is freed here, so a caller who gets 0 has nothing to release.
    PointerListFree(&list);
    *error = 1;
    return 0;
  }
  return list;
}

ObjectRecord* ConstructLocus(ObjectRecord* traced, ObjectRecord* driver, ObjectRecord* path, bool* reused) {
  if (reused != nullptr) *reused = false;
  std::int32_t error = 0;
  const PointerList parents = BuildLocusParents(traced, driver, path, &error);
  if (parents == 0) return nullptr;
  // The list goes to ConstructObject and is not freed here, whether or not an object comes back.
  const CreatedObject made = ConstructObject(LocusConstruction, nullptr, parents, 0, {.insert = true, .record = true});
  if (made.object == nullptr) return nullptr;
  // Only a newly made locus is updated here; one that was there already is reported through the
  // optional flag.
  if (made.status == kCreatedNew) {
    UpdateObject(made.object, nullptr, true);
  } else if (reused != nullptr) {
    *reused = true;
  }
  // The locus becomes the whole selection in either case, new or already there.
  DeselectAll();
  SelectObject(made.object);
  return made.object;
}

LocusSearchTask LocusSearch{};
CORE_STATE(LocusSearch);

namespace {

LocusSearchFailedHook SearchFailedHook = nullptr;
CORE_STATE(SearchFailedHook);

// Returns 0, which LocusSearchStep passes on as the sign that the task is over.
int EndSearchNotFound() {
  LocusSearch.found = 0;
  if (SearchFailedHook != nullptr) SearchFailedHook(LocusSearch.menuBinding);
  return 0;
}

// The capacity comes from the array's type, so candidates beyond it are dropped and not written
// past the end.
template <std::size_t N>
void AppendCandidate(ObjectRecord* (&list)[N], std::int32_t* count, ObjectRecord* object) {
  if (*count < static_cast<std::int32_t>(N)) list[(*count)++] = object;
}

// Sorts the first three selected objects into roles, and one object may fill several. With two
// points selected, P on a circle and Q free, both are drivers, both can be traced if points have
// samples, and the circle is the path.
bool GatherCandidates() {
  LocusSearchTask& search = LocusSearch;
  search.driverCount = search.tracedCount = search.pathCount = 0;
  std::uint32_t count = 0;
  PointerList selection = 0;
  if (!SelectionToPointerList(&count, &selection, 0)) return false;
  for (std::uint32_t i = 0; i < count && i < 3; ++i) {
    auto* object = static_cast<ObjectRecord*>(PointerListAt(selection, i));
    if (object->objectClass == kPointClass) {
      AppendCandidate(search.drivers, &search.driverCount, object);
      // With two objects selected the path is not among them, so it is taken from a point that was
      // constructed on one.
      if (count == 2 && object->constructionIndex == PointOnObjectConstruction && ObjectParent(object, 0) != nullptr) {
        AppendCandidate(search.paths, &search.pathCount, ObjectParent(object, 0));
      }
    } else if (count == 3 && PathRowOfObject(object) != nullptr) {
      AppendCandidate(search.paths, &search.pathCount, object);
    }
    if (IsObjectClass(object->objectClass) && ObjectClassTable[object->objectClass].sampleKind != kSampleNone) {
      AppendCandidate(search.traced, &search.tracedCount, object);
    }
  }
  PointerListFree(&selection);
  return search.tracedCount > 0;
}

// Tests one driver: the first traced candidate that depends on it, with the first path that
// does not.
bool TestDriver(SketchRecord* sketch, ObjectRecord* driver) {
  LocusSearchTask& search = LocusSearch;
  const std::uint32_t generation = MarkDescendants(sketch, driver);
  // Marking has stamped the driver too; taking its stamp back keeps it from being accepted as the
  // object it traces itself.
  driver->visitStamp = generation - 1;
  for (std::int32_t t = 0; t < search.tracedCount; ++t) {
    if (search.traced[t]->visitStamp != generation) continue;
    for (std::int32_t p = 0; p < search.pathCount; ++p) {
      if (search.paths[p]->visitStamp == generation) continue;
      // The winners move to the first slot of each list, where ConstructLocusCommand reads them.
      // This may overwrite other candidates, which no longer matter once the search has succeeded.
      search.traced[0] = search.traced[t];
      search.paths[0] = search.paths[p];
      search.drivers[0] = driver;
      return true;
    }
  }
  return false;
}

}  // namespace

void SetLocusSearchFailedHook(LocusSearchFailedHook hook) { SearchFailedHook = hook; }

// Does one small piece of work per call and returns 1 while more remains. Step 0 gathers and step
// k tests driver k - 1: two drivers that both fail take three calls, the last of which also
// reports the failure.
int LocusSearchStep(IdleTask*, int) {
  LocusSearchTask& search = LocusSearch;
  SketchRecord* front = FrontSketch;
  if (front == nullptr) return 0;
  SketchRecord* saved = CurrentSketch;
  // The search concerns the front sketch, so that one is made current for the helpers; the former
  // one is put back on the single way out below.
  SetCurrentSketch(front, nullptr);
  int again = 1;
  // The candidates are plain pointers taken from the selection, so once it has changed the search
  // is given up before they are used.
  if (front->selectionCounter != search.selectionStamp) {
    again = EndSearchNotFound();
  } else if (search.step == 0) {
    const bool any = GatherCandidates();
    search.step = 1;
    if (!any) again = EndSearchNotFound();
  } else if (search.step > search.driverCount) {
    // Reached when the selection offered something to trace but no point to drive it.
    again = EndSearchNotFound();
  } else if (TestDriver(front, search.drivers[search.step - 1])) {
    search.found = 1;
    again = 0;
  } else if (++search.step > search.driverCount) {
    again = EndSearchNotFound();
  }
  SetCurrentSketch(saved, nullptr);
  return again;
}

void StartLocusSearchTask(std::uint16_t menuBinding, bool start) {
  // A running search is taken out first, so the task cannot be queued twice; with start false,
  // this is the whole effect.
  if (LocusSearch.task.active != 0) RemoveIdleTask(&LocusSearch.task);
  if (!start || FrontSketch == nullptr) return;
  LocusSearch.step = 0;
  LocusSearch.found = 0;
  // Remembers the selection the search belongs to, which each later step compares.
  LocusSearch.selectionStamp = FrontSketch->selectionCounter;
  LocusSearch.menuBinding = menuBinding;
  InsertIdleTask(&LocusSearch.task, LocusSearchStep, kIdlePriorityLocusSearch);
}

void ConstructLocusCommand(std::int32_t parameter) {
  // The menu choice may come before the idle search is done, so the search is brought to its end
  // before its found flag is read.
  if (LocusSearch.task.active != 0) FinishIdleTask(&LocusSearch.task);
  // With parameter 1 the locus is made for a parametric colour: the path and driver come from the
  // colour's base point, not from the search. If they do not fit, the command ends without a
  // message.
  if (parameter == 1) {
    if (CurrentSketch == nullptr || CurrentSketch->selectionHead == nullptr) return;
    ObjectRecord* selected = CurrentSketch->selectionHead;
    while (selected->selectionLink != nullptr) selected = selected->selectionLink;  // the oldest
    ObjectRecord* base = ParametricColorBase(selected);
    if (base != nullptr && base->constructionIndex == PointOnObjectConstruction && ObjectParent(base, 0) != nullptr) {
      ConstructLocus(selected, base, ObjectParent(base, 0), nullptr);
    }
    return;
  }
  if (LocusSearch.found != 0) {
    ConstructLocus(LocusSearch.traced[0], LocusSearch.drivers[0], LocusSearch.paths[0], nullptr);
  } else {
    AlertByCode(kLocusSelectionMessage, false);
  }
}

void InstallCurveClass() {
  RegisterCurveDomainChunk();
  // Keeps the table that was in force, which UninstallCurveClass hands back.
  SavedRoutines = SetCurveSamplerRoutines(&kCurveRoutines);
}

void UninstallCurveClass() {
  SetCurveSamplerRoutines(SavedRoutines);
  SavedRoutines = nullptr;
}
