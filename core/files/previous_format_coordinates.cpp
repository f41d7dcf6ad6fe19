// The coordinate system of a file of the previous format, the axes its records stand for, the
// order of old intersections, and lines at a measured value.
#include "core/files/previous_format_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include "core/expr/calculation_objects.h"
#include "core/expr/loci.h"
#include "core/expr/parameters.h"
#include "core/files/document_file.h"
#include "core/files/file_progress.h"
#include "core/files/font_records.h"
#include "core/files/label_stream_record.h"
#include "core/files/object_header_record.h"
#include "core/files/previous_format_calculation.h"
#include "core/files/previous_format_records.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/foundation/platform_text.h"
#include "core/model/documents/document_record.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/button_face.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/objects/tables.h"
#include "core/model/objects/text_objects.h"
#include "core/model/objects/transform_records.h"
#include "core/model/objects/transformations.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/services/fonts.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/stack.h"
#include "core/text/objects/previous_table.h"

namespace previous_format {

// Takes over the parents list and frees it whether or not the build succeeds, so the caller must
// not use it afterwards. The parents reach SystemBuilder through the sketch's selection, not as an
// argument, and SystemBuilder must be installed by then because it is called without a test.
[[nodiscard]] ResultCode BuildPreviousSystem(Reader& reader, const PendingObject& pending, PointerList parents,
                                             ObjectRecord** built) {
  // Anything still selected would be taken for a parent of the system, so the selection starts
  // empty and is filled in list order.
  DeselectAll();
  for (std::uint32_t i = 0; i < PointerListLength(parents); ++i)
    (void)SelectObject(static_cast<ObjectRecord*>(PointerListAt(parents, i)));
  ObjectRecord* grid = SystemBuilder(pending.systemFlags, reader.polarGrid);
  DeselectAll();
  if (parents != 0) PointerListFree(&parents);
  if (grid == nullptr) return kObjectsNotRecognised;
  grid->colour = PaletteColour(kGrey);
  // The grid's first two parents are its axes. They are kept in the reader for PlacePreviousAxis
  // and SettlePreviousIntersection, and either may be null.
  for (std::uint32_t i = 0; i < 2; ++i) {
    reader.axes[i] = ObjectParent(grid, i);
    if (reader.axes[i] != nullptr) reader.axes[i]->colour = PaletteColour(kGrey);
  }
  if (pending.record[kRecordHidden] != 0) SetObjectHidden(grid, kHiddenByUser);
  // Set only once the build has succeeded; AppendPreviousCoordinate measures coordinates in this
  // system and reports damage while it is null.
  reader.system = grid;
  *built = grid;
  return kResultSuccess;
}

// Creates nothing: the answer is an axis the system already has, changed to match the record. Old
// construction 52 picks the first axis and any other value the second, so only axis records may
// come here.
[[nodiscard]] ResultCode PlacePreviousAxis(Reader& reader, const PendingObject& pending, ObjectRecord** built) {
  const bool first = pending.record[kRecordConstruction] == kOldFirstAxisConstruction;
  ObjectRecord* axis = reader.axes[first ? 0 : 1];
  // Null when no system was built from this file, or when its grid lacks that parent; the record
  // is then left out with 9.
  if (axis == nullptr) return kObjectsNotRecognised;
  const std::int16_t hidden = pending.record[kRecordHidden] != 0 ? kHiddenByUser : kShown;
  if (axis->hidden != hidden) SetObjectHidden(axis, hidden);
  if (pending.hasLabelPlace) {
    const LabelRecord* label = ObjectLabel(axis);
    // The distance from the middle, 0.5, is doubled, and mirrored for the second axis: a stored
    // 0.75 becomes 1.0 on the first axis and 0.0 on the second. The label's present offsets are
    // passed back unchanged.
    const ResultCode placed = SetObjectLabelPlace(axis, (pending.labelPlace - 0.5) * (first ? 2 : -2) + 0.5,
                                                  label->offsetH, label->offsetV);
    if (placed != kResultSuccess) return placed;
  }
  *built = axis;
  return SetLabelShown(axis, pending.record[kRecordLabelShown] != 0, false);
}

// Swaps the first and second intersection unless the walk up from the first parent meets the
// second axis. Without a coordinate system there is no axis to meet, so the swap is certain.
void SettlePreviousIntersection(const Reader& reader, PendingObject& pending, PointerList parents) {
  if (pending.construction != StraightCircleIntersectionFirstConstruction &&
      pending.construction != StraightCircleIntersectionSecondConstruction)
    return;
  // Parents come before their children, so the walk ends.
  for (const ObjectRecord* at = static_cast<const ObjectRecord*>(PointerListAt(parents, 0)); at != nullptr;) {
    if (reader.axes[1] != nullptr && at == reader.axes[1]) return;
    if (!IsConstructionIndex(at->constructionIndex)) break;
    // The slot counts parents from 1: slot 1 leads to parent 0. Zero or less, or a slot beyond the
    // parents present, ends the walk, and the swap below follows.
    const std::int32_t slot = ConstructionDescriptorTable[at->constructionIndex].coordinateSystemSlot;
    if (slot <= 0 || static_cast<std::uint32_t>(slot) > PointerListLength(at->parents)) break;
    at = ObjectParent(at, static_cast<std::uint32_t>(slot - 1));
  }
  pending.construction = pending.construction == StraightCircleIntersectionFirstConstruction
                             ? StraightCircleIntersectionSecondConstruction
                             : StraightCircleIntersectionFirstConstruction;
}

namespace {

// kConstructionMap gives this rule to old construction 57 and rule 8, a line y = value, to 58.
constexpr std::int32_t kLineAtHorizontalValue = 7;  // the parent rule of a line x = value

}  // namespace

// Replaces the parents, a value and the system, with two hidden points. Those points are also
// recorded in helpers, whose count must start at zero, so that after a failure the caller can
// remove them with DeleteAll.
[[nodiscard]] ResultCode PreparePreviousLineAtValue(Reader& reader, const PendingObject& pending, PointerList* parents,
                                                    BuiltHelpers* helpers) {
  // A wrong count is refused before the list is freed, so the list is still the caller's here.
  if (*parents == 0 || PointerListLength(*parents) != 2) return kDocumentDamaged;
  auto* value = static_cast<ObjectRecord*>(PointerListAt(*parents, 0));
  auto* system = static_cast<ObjectRecord*>(PointerListAt(*parents, 1));
  PointerListFree(parents);
  constexpr std::uint32_t kRoom = 3;
  helpers->objects = AllocCoreRecords<ObjectRecord*>(kRoom, kMemoryZeroFill);
  if (helpers->objects == nullptr) return kResultOutOfMemory;
  helpers->room = kRoom;
  // Made for the first such line and shared by the later ones. It stays out of helpers, since
  // taking back one line must not delete a parameter other lines stand on.
  if (reader.marker == nullptr) {
    reader.marker = CreateParameter(PreviousFormatPalette[0], kParameterCategory, 0);
    if (reader.marker == nullptr) return kResultOutOfMemory;
    SetObjectHidden(reader.marker, kHiddenReplacedByImage);
    if (SetObjectLabelLevelAndText(reader.marker, kLabelTyped, ">", 1) != kResultSuccess) return kResultOutOfMemory;
  }
  const bool vertical = pending.parentRule == kLineAtHorizontalValue;
  // The parents go in as x, y, system: x = 3 plots (3, marker) and y = 3 plots (marker, 3).
  ObjectRecord* plotted =
      vertical ? HelperObject(PlotPointFromMeasuresRectangularConstruction, nullptr, {value, reader.marker, system}, 0)
               : HelperObject(PlotPointFromMeasuresRectangularConstruction, nullptr, {reader.marker, value, system}, 0);
  // Keep refuses a null object as well as failing for want of memory, so the pointer tells the two
  // apart.
  if (!helpers->Keep(plotted)) return plotted == nullptr ? kObjectsNotRecognised : kResultOutOfMemory;
  // A hundred pixels along the line: down for x = value, across for y = value.
  PointerList along = 0;
  const auto words = static_cast<std::uint32_t>(TransformKindTable[TransformKindOf(TranslateFixedRectangularConstruction)].liveWords);
  if (!PointerListNew(words, words, &along)) return kResultOutOfMemory;
  // The distance not written below must be zero, or the second point would lie off the line's
  // direction and tilt it.
  std::memset(PointerListData(along), 0, words * sizeof(PoolWord));
  const double hundred = 100;
  // The horizontal distance comes first in the block, so a vertical line skips it and writes the
  // one after.
  auto* bytes = reinterpret_cast<std::uint8_t*>(PointerListData(along)) + (vertical ? kStoredDistanceSize : 0);
  std::memcpy(bytes, &hundred, sizeof hundred);
  std::memcpy(bytes + 8, &hundred, sizeof hundred);
  ObjectRecord* moved = HelperObject(TranslateFixedRectangularConstruction, nullptr, {plotted}, along);
  if (!helpers->Keep(moved)) return moved == nullptr ? kObjectsNotRecognised : kResultOutOfMemory;
  // The plotted point comes first, then its translation. The line now depends on the value and the
  // system only through them.
  if (!PointerListNew(2, 0, parents)) return kResultOutOfMemory;
  if (!PointerListAppend(parents, plotted) || !PointerListAppend(parents, moved)) return kResultOutOfMemory;
  return kResultSuccess;
}

}  // namespace previous_format
