#include "core/model/graph/construction_parents.h"

#include <initializer_list>
#include <iterator>

#include "core/model/graph/parent_signatures.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/tables.h"
#include "core/model/sketch/object_record.h"

namespace {

constexpr std::uint32_t kMostExactCount = 15;

consteval ParentCountRow Exactly(std::initializer_list<std::uint32_t> counts) {
  ParentCountRow row{0, 0};
  for (std::uint32_t count : counts) row.exact = static_cast<std::uint16_t>(row.exact | (1u << count));
  return row;
}

consteval ParentCountRow AtLeast(std::uint16_t count) { return ParentCountRow{0, count}; }

// Construction 0 takes no parents at all.
constexpr ParentCountRow kNoParents{0, 0};

}  // namespace

// ConstructionParentCounts, one row per ConstructionIndex: the parents each construction's
// update handler reads. Transformations take the pre-image and then the parents their
// parameters consume.
constexpr ParentCountRow ConstructionParentCounts[] = {
    /*  0 */ kNoParents,        // independent object
    /*  1 */ Exactly({1}),      // midpoint: a segment
    /*  2 */ Exactly({2}),      // segment: two points
    /*  3 */ Exactly({2}),      // circle: centre, point on it
    /*  4 */ Exactly({2}),      // circle: centre, radius
    /*  5 */ Exactly({2}),      // perpendicular: point, straight object
    /*  6 */ Exactly({2}),      // parallel: point, straight object
    /*  7 */ Exactly({3}),      // angle bisector: three points
    /*  8 */ AtLeast(3),        // polygon interior: its vertices
    /*  9 */ Exactly({2}),      // intersection of two straight objects
    /* 10 */ Exactly({1}),      // circle interior: a circle
    /* 11 */ Exactly({2}),      // straight and circle, first
    /* 12 */ Exactly({2}),      // straight and circle, second
    /* 13 */ Exactly({2}),      // two circles, first
    /* 14 */ Exactly({2}),      // two circles, second
    /* 15 */ Exactly({1}),      // point on a path
    /* 16 */ AtLeast(2),        // iteration rule: pre-images, images, chain
    /* 17 */ AtLeast(3),        // iteration rule to a depth: depth, pre-images, images, chain
    /* 18 */ Exactly({2}),      // iterated image: source, rule
    /* 19 */ Exactly({1}),      // terminal point: an iterated image
    /* 20 */ Exactly({3}),      // translate by a vector
    /* 21 */ Exactly({1}),      // translate, fixed rectangular
    /* 22 */ Exactly({2}),      // translate, fixed x, measured y
    /* 23 */ Exactly({2}),      // translate, measured x, fixed y
    /* 24 */ Exactly({3}),      // translate, measured rectangular
    /* 25 */ Exactly({1}),      // translate, fixed polar
    /* 26 */ Exactly({4}),      // translate, fixed distance, marked angle
    /* 27 */ Exactly({2}),      // translate, fixed distance, measured angle
    /* 28 */ Exactly({2}),      // translate, measured distance, fixed angle
    /* 29 */ Exactly({5}),      // translate, measured distance, marked angle
    /* 30 */ Exactly({3}),      // translate, measured polar
    /* 31 */ Exactly({2}),      // rotate by a fixed angle
    /* 32 */ Exactly({5}),      // rotate by a marked angle
    /* 33 */ Exactly({3}),      // rotate by a measured angle
    /* 34 */ Exactly({2}),      // dilate by a fixed factor
    /* 35 */ Exactly({4}),      // dilate by a segment ratio
    /* 36 */ Exactly({5}),      // dilate by a three-point ratio
    /* 37 */ Exactly({3}),      // dilate by a measured factor
    /* 38 */ Exactly({2}),      // reflect in a mirror
    /* 39 */ AtLeast(3),        // locus: traced object, path, driver, chain
    /* 40 */ Exactly({1}),      // length of a segment
    /* 41 */ Exactly({2}),      // distance of two points
    /* 42 */ Exactly({2}),      // distance of a point and a straight object
    /* 43 */ Exactly({1}),      // perimeter
    /* 44 */ Exactly({1}),      // circumference
    /* 45 */ Exactly({3}),      // angle of three points
    /* 46 */ Exactly({1}),      // area
    /* 47 */ Exactly({1, 3, 4}),  // arc angle: an arc, or a circle and two or three points
    /* 48 */ Exactly({1, 3, 4}),  // arc length: as the arc angle
    /* 49 */ Exactly({1}),      // slope
    /* 50 */ Exactly({1}),      // radius
    /* 51 */ Exactly({2, 3}),   // ratio: two segments or three points
    /* 52 */ AtLeast(1),        // calculation: its expression's values
    /* 53 */ Exactly({2}),      // coordinates: point, coordinate system
    /* 54 */ Exactly({2}),      // linear equation: line, coordinate system
    /* 55 */ Exactly({2}),      // quadratic equation: circle, coordinate system
    /* 56 */ Exactly({1}),      // horizontal unit point: the origin
    /* 57 */ Exactly({1}),      // vertical unit point: the origin
    /* 58 */ Exactly({1}),      // vertical unit point from a unit point
    /* 59 */ Exactly({1}),      // vertical unit point along a unit point
    /* 60 */ Exactly({1}),      // vertical unit point from an axis
    /* 61 */ Exactly({1}),      // vertical unit point along an axis
    /* 62 */ Exactly({2}),      // axis: origin, unit point
    /* 63 */ Exactly({2}),      // axis: origin, unit segment or distance
    /* 64 */ Exactly({1}),      // axis: unit circle
    /* 65 */ Exactly({2}),      // coordinate system: two axes
    /* 66 */ AtLeast(1),        // action button: its targets
    /* 67 */ Exactly({2}),      // line: two points
    /* 68 */ Exactly({2}),      // ray: two points
    /* 69 */ Exactly({2}),      // abscissa: point, coordinate system
    /* 70 */ Exactly({2}),      // ordinate: point, coordinate system
    /* 71 */ Exactly({1}),      // plotted point, rectangular: coordinate system
    /* 72 */ Exactly({1}),      // plotted point, polar: coordinate system
    /* 73 */ Exactly({3}),      // plotted point from two values, rectangular
    /* 74 */ Exactly({3}),      // plotted point from two values, polar
    /* 75 */ AtLeast(1),        // function definition: its expression's values
    /* 76 */ Exactly({2}),      // function plot: function, coordinate system
    /* 77 */ AtLeast(1),        // merged text: the objects it shows
    /* 78 */ Exactly({2}),      // polar coordinates: point, coordinate system
    /* 79 */ Exactly({2, 4}),   // parametric colour: target, one or three values
    /* 80 */ AtLeast(1),        // derivative: the function first
    /* 81 */ Exactly({3}),      // arc on a circle: circle, two points
    /* 82 */ Exactly({3}),      // arc by centre: centre, two points
    /* 83 */ Exactly({3}),      // arc through three points
    /* 84 */ Exactly({1}),      // arc sector: an arc
    /* 85 */ Exactly({1}),      // arc segment: an arc
    /* 86 */ Exactly({1}),      // picture on a point
    /* 87 */ Exactly({2}),      // picture between two points
    /* 88 */ Exactly({3}),      // coordinate distance: two points, coordinate system
    /* 89 */ Exactly({2}),      // coordinate slope: straight object, coordinate system
    /* 90 */ Exactly({2}),      // text merged to a point: point, text
    /* 91 */ AtLeast(1),        // value table: its measured objects
    /* 92 */ AtLeast(1),        // iteration table: rule, values
};
static_assert(std::size(ConstructionParentCounts) == kConstructionCount);

bool ParentCountFits(std::int32_t constructionIndex, std::uint32_t count) {
  if (!IsConstructionIndex(constructionIndex)) return false;
  // A value table's columns are its parents and the heading column; its record counts them in 16 bits.
  if (constructionIndex == ValueTableConstruction && count > kMostValueTableColumns - 1) return false;
  const ParentCountRow& row = ConstructionParentCounts[constructionIndex];
  if (count == 0) return row.exact == 0 && row.atLeast == 0;
  if (count <= kMostExactCount && (row.exact & (1u << count)) != 0) return true;
  return row.atLeast != 0 && count >= row.atLeast;
}

namespace {

// A category a parent may carry; a category this program does not know is not judged.
bool IsPlainCategory(std::int32_t category) { return IsCategory(category) && category < kFirstUnionCategory; }

// Whether a slot's category asks for a value (a measurement or calculation of some kind), on
// either side of a union.
bool IsValueSlot(std::int32_t slot) {
  if (!IsCategory(slot)) return false;
  if (slot >= kFirstUnionCategory) {
    const ObjectCategoryRow& row = ObjectCategoryTable[slot];
    return IsValueSlot(row.parent) || IsValueSlot(row.canonical);
  }
  return CategoryIsA(slot, kMeasurementCategory);
}

// Whether a parent of this category fits a slot's category. A value's category follows its
// units, which change when a calculation is edited after its dependents were built, so any
// value fits a slot that asks for a value.
bool CategoryFits(std::int32_t category, std::int32_t slot) {
  if (CategoryIsA(category, slot)) return true;
  return IsValueSlot(slot) && CategoryIsA(category, kMeasurementCategory);
}

// Whether a parent of this category fits the slot element at position: a category, the parent's
// own category, or an either-or.
bool ElementFits(std::size_t position, std::int32_t category) {
  const std::uint32_t entry = ParentSignatureTable[position];
  if (entry == kSignatureOwnCategory || !IsPlainCategory(category)) return true;
  if (entry == kSignatureEitherOr) {
    if (position + 2 >= kParentSignatureEntries) return true;
    return CategoryFits(category, static_cast<std::int32_t>(ParentSignatureTable[position + 1])) ||
           CategoryFits(category, static_cast<std::int32_t>(ParentSignatureTable[position + 2]));
  }
  if (!IsCategory(static_cast<std::int32_t>(entry))) return true;
  return CategoryFits(category, static_cast<std::int32_t>(entry));
}

std::size_t ElementEnd(std::size_t position) {
  return ParentSignatureTable[position] == kSignatureEitherOr ? position + 3 : position + 1;
}

// Walks a signature slot by slot. A signature has no end of its own: the parent count, checked
// before, tells how far it is read.
class SignatureWalk {
 public:
  static constexpr std::size_t kNotJudged = ~std::size_t{0};
  SignatureWalk(std::size_t start, std::uint32_t count) : position_(start), count_(count) {}

  // The element of the next slot, or kNotJudged when that slot and the later ones are not judged.
  std::size_t Next() {
    if (!first_ && !repeating_) position_ = ElementEnd(position_);
    first_ = false;
    while (!repeating_ && position_ < kParentSignatureEntries) {
      const std::uint32_t entry = ParentSignatureTable[position_];
      if (entry == kSignatureByParentCount) {
        if (position_ + 2 >= kParentSignatureEntries) return kNotJudged;
        const bool firstList = count_ == ParentSignatureTable[position_ + 1];
        position_ += 3 + (firstList ? 0 : ParentSignatureTable[position_ + 2]);
      } else if (entry == kSignatureRepeatRest) {
        repeating_ = true;
        ++position_;
      } else if (entry == kSignatureDerivativeMarker) {
        // What stands behind a derivative's function is not settled; those slots are not judged.
        return kNotJudged;
      } else {
        break;
      }
    }
    return position_ < kParentSignatureEntries ? position_ : kNotJudged;
  }

 private:
  std::size_t position_;
  std::uint32_t count_;
  bool repeating_ = false;
  bool first_ = true;
};

bool SignatureFits(std::size_t start, ObjectRecord* const* parents, std::uint32_t count) {
  SignatureWalk walk(start, count);
  for (std::uint32_t slot = 0; slot < count; ++slot) {
    const std::size_t position = walk.Next();
    if (position == SignatureWalk::kNotJudged) return true;
    if (!ElementFits(position, parents[slot]->category)) return false;
  }
  return true;
}

}  // namespace

[[nodiscard]] ResultCode CheckConstructionParents(std::int32_t constructionIndex, PointerList parents) {
  std::uint32_t count = 0;
  void** items = PointerListItems(parents, &count);
  if (count == 0) return kResultSuccess;
  if (!ParentCountFits(constructionIndex, count)) return kResultParentsDoNotFit;
  auto* const* objects = reinterpret_cast<ObjectRecord* const*>(items);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (objects[i] == nullptr) return kResultParentsDoNotFit;
  }
  const std::uint16_t signature = ConstructionDescriptorTable[constructionIndex].signature;
  if (signature == kSignatureByRule) return kResultSuccess;
  return SignatureFits(signature, objects, count) ? kResultSuccess : kResultParentsDoNotFit;
}

std::int32_t ParentSlotCategory(std::int32_t constructionIndex, std::uint32_t count, std::uint32_t slot,
                                std::int32_t parentCategory) {
  if (!IsConstructionIndex(constructionIndex) || slot >= count) return parentCategory;
  const std::uint16_t signature = ConstructionDescriptorTable[constructionIndex].signature;
  if (signature == kSignatureByRule) return parentCategory;
  SignatureWalk walk(signature, count);
  std::size_t position = SignatureWalk::kNotJudged;
  for (std::uint32_t each = 0; each <= slot; ++each) {
    position = walk.Next();
    if (position == SignatureWalk::kNotJudged) return parentCategory;
  }
  const std::uint32_t entry = ParentSignatureTable[position];
  if (entry == kSignatureEitherOr) {
    if (position + 2 >= kParentSignatureEntries) return parentCategory;
    const auto first = static_cast<std::int32_t>(ParentSignatureTable[position + 1]);
    return CategoryFits(parentCategory, first) ? first : static_cast<std::int32_t>(ParentSignatureTable[position + 2]);
  }
  return IsCategory(static_cast<std::int32_t>(entry)) ? static_cast<std::int32_t>(entry) : parentCategory;
}

[[nodiscard]] ResultCode CheckParentsByRule(const ObjectRecord* object) {
  if (object == nullptr || !IsConstructionIndex(object->constructionIndex)) return kResultSuccess;
  if (ConstructionDescriptorTable[object->constructionIndex].signature != kSignatureByRule) return kResultSuccess;
  const ParentCategoryRoutine routine = ParentCategoryRule(object);
  if (routine == nullptr) return kResultSuccess;
  const std::uint32_t count = PointerListLength(object->parents);
  for (std::uint32_t slot = 0; slot < count; ++slot) {
    const ObjectRecord* parent = static_cast<ObjectRecord*>(PointerListAt(object->parents, slot));
    const std::int32_t category = routine(object, slot);
    if (IsPlainCategory(parent->category) && IsCategory(category) && !CategoryFits(parent->category, category)) {
      return kResultParentsDoNotFit;
    }
  }
  return kResultSuccess;
}
