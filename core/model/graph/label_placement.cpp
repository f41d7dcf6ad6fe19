/*
 * Keeps a label's box in step with its object in two stages: measuring turns the text into a box
 * size, and placing turns anchor and offset into a corner. The box width links them, since a
 * negative width means unmeasured and makes UpdateLabelPosition measure first. A drag runs the
 * other way, from a wanted corner back to an anchor and an offset. An object for which
 * ObjectOwnLabelBlock gives no block is left alone.
 */
#include "core/model/graph/label_placement.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/geometry/geometry_math.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/label_text_extent.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/model/sketch/sketch_record.h"

namespace {

constexpr std::int16_t kMostOffsetH = 8;
constexpr std::int16_t kMostOffsetV = 5;
// Share of the parameter range where a new label hangs.
constexpr double kCircleShare = 0.875;
constexpr double kAxisShare = 0.05;
constexpr double kPathShare = 0.25;

// Compares the anchor's eight bytes, not its value as a number: a label counts as placed unless
// the bits match exactly.
bool NotPlaced(const LabelRecord* label) { return std::memcmp(&label->anchor, &kLabelNotPlacedBits, 8) == 0; }

bool LabelAllowed(ObjectRecord* object) {
  // The class is checked before it indexes the table; a class without a routine allows no label.
  if (!IsObjectClass(object->objectClass)) return false;
  const LabelAllowedRoutine allowed = ObjectClassTable[object->objectClass].labelAllowed;
  return allowed != nullptr && allowed(object);
}

ShortPoint BoundsCentre(const ObjectRecord* object) {
  // The sum is formed in int, so it cannot overflow 16 bits: 30000 and 32000 give 31000.
  return ShortPoint{static_cast<std::int16_t>((object->bounds.left + object->bounds.right) >> 1),
                    static_cast<std::int16_t>((object->bounds.top + object->bounds.bottom) >> 1)};
}

ShortPoint Short(RealPoint point) { return ShortPoint{ToShortCoordinate(point.h), ToShortCoordinate(point.v)}; }

// The box's corner relative to the object's bounds, from the anchor point and the offset.
void PlaceBox(ObjectRecord* object, ShortPoint anchor) {
  ObjectLabelBlock* block = ObjectOwnLabelBlock(object);
  if (block == nullptr) return;
  // Stored relative to the bounds: anchor 100, offset 8 and a left bound of 90 give 18. Whoever
  // needs the corner in the sketch adds the bounds again.
  block->textStyle.labelBoxLeft =
      static_cast<std::int16_t>(anchor.h + block->label.offsetH - object->bounds.left);
  block->textStyle.labelBoxTop = static_cast<std::int16_t>(anchor.v + block->label.offsetV - object->bounds.top);
}

std::int16_t Clamp(std::int32_t value, std::int32_t low, std::int32_t high) {
  return static_cast<std::int16_t>(value < low ? low : value > high ? high : value);
}

// A measure kept in a 16-bit box field: a text wider than the field holds keeps the widest box
// it can, never a wrapped negative one, which would read as "not measured".
std::int16_t BoxMeasure(std::int32_t value) { return Clamp(value, 0, INT16_MAX); }

// The least offset that still lets the box touch its anchor, inside what the field can hold.
std::int32_t LeastOffset(std::int32_t extent, std::int32_t most) {
  // A box 40 wide with 8 allowed gives -48, which puts its right edge 8 left of the anchor. An
  // unmeasured width of -1 counts as 0 and gives -8.
  return std::max<std::int32_t>(-std::max<std::int32_t>(extent, 0) - most, INT16_MIN);
}

}  // namespace

void MeasureLabelText(ObjectRecord* object) {
  ObjectLabelBlock* block = ObjectOwnLabelBlock(object);
  if (block == nullptr) return;
  LabelRecord* label = &block->label;
  const std::int32_t length = LabelTextLength(label);
  const std::int16_t subscript = label->subscriptStart;
  // A subscript start of 0 or less means plain text. With a subscript, the length passed is one
  // less than the text's.
  const LabelTextExtent extent =
      MeasureLabelTextRuns(object, nullptr, subscript > 0 ? subscript : 0, subscript > 0 ? length - 1 : length);
  std::int32_t height = extent.ascent + extent.descent;
  // Makes room for the subscript: a height of 12 becomes 16.
  if (subscript > 0) height += height / 3;
  label->baseWidth = BoxMeasure(extent.prefixWidth);
  block->textStyle.labelBoxWidth = BoxMeasure(extent.width);
  block->textStyle.labelBoxHeight = BoxMeasure(height);
}

void MeasureLabel(ObjectRecord* object) {
  // Without a block the label is not shown, and its box not measured.
  ObjectLabelBlock* block = ObjectOwnLabelBlock(object);
  if (block == nullptr) return;
  if (object->hidden == kShown && object->defined != 0 && block->label.shown != 0) {
    MeasureLabelText(object);
    // The limits depend on the box size, so the offset is clamped again after each measurement
    // here.
    ClampLabelOffset(object);
  } else {
    // Only the width carries the unmeasured mark; the height keeps its old value.
    block->textStyle.labelBoxWidth = -1;
  }
}

void ClampLabelOffset(ObjectRecord* object) {
  ObjectLabelBlock* block = ObjectOwnLabelBlock(object);
  if (block == nullptr) return;
  const std::int32_t width = block->textStyle.labelBoxWidth;
  const std::int32_t height = block->textStyle.labelBoxHeight;
  block->label.offsetH = Clamp(block->label.offsetH, LeastOffset(width, kMostOffsetH), kMostOffsetH);
  block->label.offsetV = Clamp(block->label.offsetV, LeastOffset(height, kMostOffsetV), kMostOffsetV);
}

void UpdateLabelPosition(ObjectRecord* object) {
  // Only a shown label, which has a block of its own, is placed.
  ObjectLabelBlock* block = ObjectOwnLabelBlock(object);
  if (block == nullptr) return;
  if (object->hidden != kShown || object->defined == 0 || block->label.shown == 0 || !LabelAllowed(object)) return;
  if (block->textStyle.labelBoxWidth < 0) MeasureLabel(object);
  const PathInterfaceRow* row = PathRowOfObject(object);
  LabelRecord* label = &block->label;
  if (row == nullptr) {
    // An object that is no path has no parameter, so its label hangs from the centre of its
    // bounds.
    label->anchor = 0;
    PlaceBox(object, BoundsCentre(object));
    return;
  }
  if (NotPlaced(label)) {
    // The anchor stays unplaced, so a later update tries the first placement again.
    if (object->changeStamp == 0) return;
    const SketchRecord* sketch = CurrentSketch;
    const ShortRect* visible = sketch != nullptr && !ShortRectIsEmpty(&sketch->visibleArea) ? &sketch->visibleArea : nullptr;
    PathInterval range{0, 1};
    if (row->slots.parameterRange != nullptr) row->slots.parameterRange(object, visible, &range);
    // For a curve the high end of the range becomes the parameter nearest a random point on it, so
    // the share below is taken of that shorter stretch.
    if (object->objectClass == kCurveClass && row->slots.randomPoint != nullptr && row->slots.nearestParameter != nullptr) {
      RealPoint random{};
      row->slots.randomPoint(object, true, visible, nullptr, &random);
      RealPoint foot{};
      row->slots.nearestParameter(object, random, &foot, &range.high, nullptr);
    }
    const double share = object->objectClass == kCircleClass ? kCircleShare
                         : object->objectClass == kAxisClass ? kAxisShare
                                                             : kPathShare;
    // On a range from 2 to 10, a share of 0.25 gives the parameter 4.
    label->anchor = range.low + share * (range.high - range.low);
  }
  RealPoint at{};
  std::int32_t defined = 0;
  if (row->slots.pointAtParameter != nullptr) row->slots.pointAtParameter(object, label->anchor, &at, &defined);
  // The path has no point at the anchor now. The anchor moves to the parameter nearest the box's
  // present corner, which keeps the label close to where it was.
  if (defined == 0 && row->slots.nearestParameter != nullptr) {
    const RealPoint corner{static_cast<double>(object->bounds.left + block->textStyle.labelBoxLeft),
                           static_cast<double>(object->bounds.top + block->textStyle.labelBoxTop)};
    row->slots.nearestParameter(object, corner, &at, &label->anchor, nullptr);
  }
  PlaceBox(object, Short(at));
}

void SetLabelOffsetFromPoint(ObjectRecord* object, ShortPoint point) {
  ObjectLabelBlock* block = ObjectOwnLabelBlock(object);
  if (block == nullptr) return;
  const PathInterfaceRow* row = PathRowOfObject(object);
  ShortPoint anchor = BoundsCentre(object);
  if (row != nullptr && row->slots.nearestParameter != nullptr) {
    RealPoint foot{};
    // Writes the label's anchor directly, so a dragged label slides along the path to the foot
    // nearest the point.
    row->slots.nearestParameter(object, RealPoint{static_cast<double>(point.h), static_cast<double>(point.v)}, &foot,
                                &block->label.anchor, nullptr);
    anchor = Short(foot);
  }
  block->label.offsetH = static_cast<std::int16_t>(point.h - anchor.h);
  block->label.offsetV = static_cast<std::int16_t>(point.v - anchor.v);
  // The offset may be far too large here. With the anchor at 100 and the point at 130, the offset
  // 30 becomes 8 and the box starts at 108.
  ClampLabelOffset(object);
  const std::int16_t left = block->textStyle.labelBoxLeft;
  const std::int16_t top = block->textStyle.labelBoxTop;
  PlaceBox(object, anchor);
  // Compared after placing, so a pull beyond the limit that leaves the box where it was does not
  // report the sketch as modified.
  const bool moved = left != block->textStyle.labelBoxLeft || top != block->textStyle.labelBoxTop;
  if (moved && ActivityHooks.sketchModified != nullptr) ActivityHooks.sketchModified(CurrentSketch);
}
