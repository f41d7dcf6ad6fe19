/*
 * Plots points on the current sketch's coordinate system from typed numbers and edits the numbers
 * of an existing one. PlotPointsCommand fills a record and runs the dialog, whose apply routine
 * and final OK both end in PlotPointsFromValues. From there new points go through
 * PlotPointsOnSystem, which finds or builds the system and makes the points as one batch, while an
 * edit becomes an undo chunk that SwapPlottedPointValues carries out. Angles are in the sketch's
 * unit inside the dialog record but in radians in each PlottedPair. The undo handler must be
 * registered through RegisterPlotPointsUndo before an edit can be performed.
 */
#include "core/tools/commands/plot_points.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/foundation/pointer_list.h"
#include "core/model/graph/construction_batch.h"
#include "core/model/graph/equivalent_objects.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/services/dialogs.h"
#include "core/services/views.h"
#include "core/tools/commands/coordinate_system_command.h"
#include "core/tools/commands/coordinate_system_visibility.h"
#include "core/tools/commands/menu_predicates.h"
#include "core/tools/commands/system_in_step.h"

namespace {

constexpr std::int32_t kNewPointsHelp = 29;
constexpr std::int32_t kEditPointHelp = 30;
// The size of a pair counted in the units of an object's data list, which is how PairOf and
// MakePlottedPoint measure that list.
constexpr std::uint32_t kPairWords = sizeof(PlottedPair) / kObjectDataUnit;
constexpr double kPi = 3.1415926535898;
constexpr double kTwoPi = 6.2831853071796;

// Accepts null, so callers can pass a selection head or a stored pointer without testing it first.
bool IsPlottedPoint(const ObjectRecord* object) {
  return object != nullptr && (object->constructionIndex == PlotPointRectangularConstruction ||
                               object->constructionIndex == PlotPointPolarConstruction);
}

// Points into the object's own data list, so writing through the result changes the point. The
// answer is null when the list is missing or too short for two doubles; callers test for that
// before reading.
PlottedPair* PairOf(ObjectRecord* point) {
  if (point->data == 0 || PointerListLength(point->data) < kPairWords) return nullptr;
  return reinterpret_cast<PlottedPair*>(PointerListData(point->data));
}

// Angles as the dialog shows them: radians, or signed degrees.
bool InRadians() { return SketchAngleUnit() == kAngleRadians; }
double ShownAngle(double radians) { return InRadians() ? radians : radians * kDegreesPerRadian; }
// Undoes ShownAngle: with degrees in use, 180 becomes pi.
double RadiansOf(double shown) { return InRadians() ? shown : shown * kRadiansPerDegree; }

// Rewrites first and second in the form now chosen in rectangular; they still hold the other form
// on entry, so this must run only when the two differ. Polar (2, 90 degrees) becomes about (0, 2),
// and rectangular (3, 4) becomes r = 5 with theta about 53.13 degrees.
void ConvertForm(PlotPointsRecord* record) {
  if (record->rectangular != 0) {
    // Both old values are read before either field is written, since each result needs both.
    const double r = record->first;
    const double theta = RadiansOf(record->second);
    record->first = r * std::cos(theta);
    record->second = r * std::sin(theta);
  } else {
    const double x = record->first;
    const double y = record->second;
    double theta = 0;
    // The quotient y / x is not usable here, so a point on the vertical axis gets a quarter turn
    // up or down. The origin gets the upward one, with r = 0.
    if (x == 0) {
      theta = y < 0 ? -kPi / 2 : kPi / 2;
    } else {
      theta = std::atan(y / x);
      // The arctangent cannot tell opposite quadrants apart: (-1, 1) and (1, -1) both give -45
      // degrees. Half a turn more puts the first at 135, a full turn more puts the second at 315.
      if (x < 0) {
        theta += kPi;
      } else if (y < 0) {
        theta += kTwoPi;
      }
    }
    record->first = std::sqrt(x * x + y * y);
    record->second = ShownAngle(theta);
  }
  // Records that the values now match the chosen form, so the next apply call does not convert
  // them a second time.
  record->shownForm = record->rectangular;
}

// The context handed to MakePlottedPoint for each item. It borrows the caller's array, which must
// stay alive until the batch has been built.
struct PlotBatch {
  const PlottedPair* pairs;
  ObjectRecord* system;
  std::int32_t construction;
};

// Every plotted point is new: points on one system differ by their numbers alone, which an
// existing point of the same parents does not share.
ObjectRecord* MakePlottedPoint(std::int32_t index, void* context, CreationStatus* status) {
  const auto* batch = static_cast<const PlotBatch*>(context);
  PointerList parents = 0;
  PointerList data = 0;
  // Both lists are needed before construction. If either cannot be had, the parents list is
  // released and null reports the failure to the batch.
  if (!PointerListAppend(&parents, batch->system) || !PointerListNew(kPairWords, kPairWords, &data)) {
    PointerListFree(&parents);
    return nullptr;
  }
  // The list is sized in words while the pair is copied as bytes; clearing first leaves no stale
  // contents in a part the pair might not cover.
  std::memset(PointerListData(data), 0, kPairWords * sizeof(PoolWord));
  std::memcpy(PointerListData(data), &batch->pairs[index], sizeof(PlottedPair));
  CreationOptions options{};
  options.allowReuse = false;
  const CreatedObject made = ConstructObject(batch->construction, nullptr, parents, data, options);
  if (made.object == nullptr) return nullptr;
  *status = made.status;
  (void)UpdateObject(made.object, nullptr, true);  // placed at once; drawn with the batch
  AutoShowNewPointLabel(made.object);
  return made.object;
}

// The edit step's chunk, in memory order.
struct PlottedPointChunk {
  ObjectRecord* point;
  std::int32_t construction;
  // With 8-byte pointers the doubles need this gap; naming it gives the bytes a set value when the
  // chunk is copied whole.
  std::int32_t reserved;
  PlottedPair pair;
};

// Changes nothing itself: the chunk carries the new form and numbers, and performing the record
// runs SwapPlottedPointValues, which installs them and leaves the old ones in the chunk for undo.
// A record that cannot be allocated leaves the point as it was.
[[nodiscard]] ResultCode EditPlottedPoint(ObjectRecord* point, std::int32_t construction, PlottedPair pair) {
  const UndoNameSpec name{kUndoNameEditCoordinates, kUndoVariantNone, false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, 1, sizeof(PlottedPointChunk), &cursor);
  if (record == nullptr) return kResultOutOfMemory;
  cursor = PutUndoChunkHeader(cursor, kUndoPlottedPointValues, sizeof(PlottedPointChunk));
  const PlottedPointChunk chunk{point, construction, 0, pair};
  std::memcpy(cursor, &chunk, sizeof chunk);
  return CommitAndPerformUndoRecord(record);
}

// The system the points go on, fitted to show them when it is built for them.
ObjectRecord* SystemForPoints(const PlottedPair* pairs, std::int32_t count, bool polar,
                              std::vector<ObjectRecord*>* shown) {
  double fitX = 0;
  double fitY = 0;
  // Takes the largest distance from zero on each axis, so signs do not matter: (-3, 2) and (1, -5)
  // give 3 and 5. For polar points the loop does not run and both stay 0.
  for (std::int32_t i = 0; i < count && !polar; ++i) {
    fitX = std::fmax(fitX, std::fabs(pairs[i].first));
    fitY = std::fmax(fitY, std::fabs(pairs[i].second));
  }
  return SystemForStep(polar ? kPolarGrid : kSquareGrid, fitX, fitY, shown);
}

}  // namespace

ResultCode PlotPointsCommand(std::uint32_t edit) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  PlotPointsRecord record{};
  ObjectRecord* newest = CurrentSketch->selectionHead;
  // Exactly one object is selected when the head of the selection has no link to a further one.
  const bool single = newest != nullptr && newest->selectionLink == nullptr;
  std::int32_t help = kNewPointsHelp;
  // A request to edit that does not meet these conditions falls through to plotting new points
  // instead of failing.
  if (edit != 0 && single && IsPlottedPoint(newest) && PairOf(newest) != nullptr) {
    const PlottedPair pair = *PairOf(newest);
    record.rectangular = newest->constructionIndex == PlotPointRectangularConstruction ? 1 : 0;
    record.first = pair.first;
    record.second = record.rectangular != 0 ? pair.second : ShownAngle(pair.second);
    record.edited = newest;
    help = kEditPointHelp;
  } else {
    // New points start in the form of the current system's grid, or rectangular without a system.
    // The first values are (1, 1), or r = 1 with theta shown as 45 degrees or its radian value.
    const ObjectRecord* system = CurrentCoordinateSystem();
    const bool polar = system != nullptr && CoordinateSystemOf(system)->gridForm == kPolarGrid;
    record.rectangular = polar ? 0 : 1;
    record.first = 1;
    record.second = polar ? ShownAngle(kPi / 4) : 1;
  }
  // The values were just filled in for this form; without this the first apply call could convert
  // them needlessly.
  record.shownForm = record.rectangular;
  if (RunDialogByKind(kPlotPointsDialog, &record, PlotPointsApply, help, 0) != 1) return kResultSuccess;
  const ResultCode result = PlotPointsFromValues(&record);
  if (result != kResultSuccess) (void)AlertByCode(result, false);  // a notice: nothing was plotted
  return result;
}

std::int32_t PlotPointsApply(PlotPointsRecord* record) {
  std::int32_t reload = 0;
  // The conversion comes before plotting because PlotPointsFromValues reads the numbers in the
  // form that rectangular names.
  if (record->rectangular != record->shownForm) {
    ConvertForm(record);
    reload = 1;
  }
  if (record->plotNow != 0) {
    // The request is cleared before it is served, so one press of the button plots once.
    record->plotNow = 0;
    const ResultCode result = PlotPointsFromValues(record);
    if (result != kResultSuccess) (void)AlertByCode(result, false);  // a notice: nothing was plotted
    // Further plots make new points.
    record->edited = nullptr;
  }
  return reload;
}

[[nodiscard]] ResultCode PlotPointsFromValues(PlotPointsRecord* record) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  const bool polar = record->rectangular == 0;
  const PlottedPair pair{record->first, polar ? RadiansOf(record->second) : record->second};
  // Tested after the angle conversion and before anything is built, so an infinite or undefined
  // number never reaches a point's data or the fitting of a system.
  if (!std::isfinite(pair.first) || !std::isfinite(pair.second)) return kResultAbandoned;
  const std::int32_t construction = polar ? PlotPointPolarConstruction : PlotPointRectangularConstruction;
  if (record->edited != nullptr) {
    // Checks the point before an undo record is made for it, with the same test the swap applies
    // to the chunk.
    if (!IsPlottedPoint(record->edited) || PairOf(record->edited) == nullptr) return kResultAbandoned;
    const ResultCode result = EditPlottedPoint(record->edited, construction, pair);
    UpdateSketchViews(false);
    return result;
  }
  ObjectRecord* point = PlotPointsOnSystem(&pair, 1, polar);
  UpdateSketchViews(false);
  return point != nullptr ? kResultSuccess : kResultOutOfMemory;
}

ObjectRecord* PlotPointsOnSystem(const PlottedPair* pairs, std::int32_t count, bool polar) {
  if (CurrentSketch == nullptr || count <= 0) return nullptr;
  // Noted before SystemForPoints runs, so that a system built there also counts as made in this
  // step and can be taken back if the points fail.
  ObjectRecord* const before = CurrentSketch->lastObject;
  std::vector<ObjectRecord*> shown;
  ObjectRecord* system = SystemForPoints(pairs, count, polar, &shown);
  if (system == nullptr) return nullptr;
  DeselectAll();
  // The batch makes no undo step of its own; KeepOrTakeBackStep settles the system and the points
  // together.
  PlotBatch batch{pairs, system, polar ? PlotPointPolarConstruction : PlotPointRectangularConstruction};
  ObjectRecord* last = ConstructObjectBatch(true, false, count, MakePlottedPoint, UndoBatchItem, &batch,
                                            kBatchNoUndoStep);
  return KeepOrTakeBackStep(before, shown, last != nullptr) ? last : nullptr;
}

// Exchanges the chunk with the point's present state, so the same code serves doing, undoing and
// redoing and the direction is ignored. Editing (1, 1) to (3, 4) leaves (1, 1) in the chunk; the
// next call puts it back. Everything is checked before the first change, so a damaged chunk alters
// nothing.
[[nodiscard]] ResultCode SwapPlottedPointValues(bool, std::uint32_t length, std::uint8_t* data) {
  if (length != sizeof(PlottedPointChunk)) return kResultDamagedUndoRecord;
  PlottedPointChunk chunk{};
  std::memcpy(&chunk, data, sizeof chunk);
  ObjectRecord* point = chunk.point;
  const bool known = chunk.construction == PlotPointRectangularConstruction ||
                     chunk.construction == PlotPointPolarConstruction;
  if (!known || !IsPlottedPoint(point) || PairOf(point) == nullptr) return kResultDamagedUndoRecord;
  PlottedPair* pair = PairOf(point);
  const PlottedPointChunk present{point, point->constructionIndex, 0, *pair};
  // Marks the old place for redrawing while the point is still there; the second call below does
  // so for the new place.
  InvalidateObject(point);
  point->constructionIndex = chunk.construction;
  *pair = chunk.pair;
  NoteObjectsChanged();
  std::memcpy(data, &present, sizeof present);
  // The chain of objects to update starts as the point alone, so a link left from earlier use must
  // be cut before the descendants are added.
  point->chainLink = nullptr;
  ObjectRecord* chain = point;
  CollectDescendants(&chain, true);
  UpdateAndRedrawEach(chain, true, nullptr);
  InvalidateObject(point);
  // A point that is undefined or hidden is not selected, and the selection is then left as it
  // stands.
  if (point->defined != 0 && point->hidden == kShown) {
    DeselectAll();
    (void)SelectObject(point);  // the layer it answers is not needed
  }
  return kResultSuccess;
}

void RegisterPlotPointsUndo() {
  (void)RegisterUndoChunkType(kUndoPlottedPointValues, SwapPlottedPointValues, nullptr);  // the type is this step's
}
