// The Split/Merge item: which of the commands fits the selection, and the commands themselves;
// splitting.cpp and merging.cpp do the work.
#include "core/tools/split_merge/split_merge.h"
#include "core/model/sketch/object_label_block.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "core/foundation/pointer_list.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/split_merge/split_merge_parts.h"

using namespace split_merge_parts;

namespace {

bool IsExactlyParents(const ObjectRecord* point, const Objects& others) {
  const std::uint32_t count = PointerListLength(point->parents);
  if (count == 0) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (std::find(others.begin(), others.end(), ObjectParent(point, i)) == others.end()) return false;
  }
  return std::all_of(others.begin(), others.end(), [point](ObjectRecord* other) { return HasParent(point, other); });
}

struct MenuChoice {
  std::uint16_t text = kSplitMergeItemText;
  std::uint16_t variant = 0;
  std::uint16_t action = 0;
  std::uint32_t param = 0;
  std::int32_t enabled = 0;
};

MenuChoice Choose(std::uint16_t text, std::uint16_t variant, std::uint16_t action, std::uint32_t param) {
  return MenuChoice{text, variant, action, param, 1};
}

// The merge of two selected objects: the free point and the other object, or none.
bool MergePair(const Objects& selected, ObjectRecord** point, ObjectRecord** other) {
  if (selected.size() != 2) return false;
  *point = selected[0];
  *other = selected[1];
  if (!IsFreePoint(*point) && IsFreePoint(*other)) std::swap(*point, *other);
  return IsFreePoint(*point) && *point != *other;
}

MenuChoice SplitMergeMenuText(const Objects& selected) {
  if (selected.empty()) return MenuChoice{};
  ObjectRecord* newest = selected[0];
  const Objects others(selected.begin() + 1, selected.end());
  const bool onlyLastRule = newest->objectClass == kTextObjectClass || newest->objectClass == kMeasurementClass ||
                            newest->objectClass == kCalculationClass;
  if (!onlyLastRule) {
    if (selected.size() == 1 && IsFreePoint(newest) && HasSeveralSplitGroups(newest)) {
      return Choose(kSplitPointItemText, 0, kSplitPointAction, 0);
    }
    if (selected.size() == 1 && IsDetachablePoint(newest) && !GroupsTakeInParents(newest)) {
      return Choose(kSplitFromItemText, kVariantParentsCategory, kSplitPointAction, 1);
    }
    ObjectRecord* point = nullptr;
    ObjectRecord* other = nullptr;
    if (MergePair(selected, &point, &other) && !IsAncestor(other, point)) {
      if (IsPoint(other)) return Choose(kMergePointsItemText, 0, kMergeAction, 0);
      if (IsPath(other)) return Choose(kMergeToItemText, kVariantPointAndOthers, kMergeAction, 1);
    }
  }
  if (IsDetachablePoint(newest) && IsExactlyParents(newest, others)) {
    return Choose(kSplitFromItemText, kVariantPointAndOthers, kSplitPointAction, 1);
  }
  return MenuChoice{};
}

// Given the newest objects of the selection (two or more of them whenever it has that many);
// whether all are texts is read from the selection itself, stopping at the first other object.
MenuChoice MergedTextChoice(const Objects& selected) {
  if (selected.size() == 1 && selected[0]->category == kMergedTextCategory) {
    return Choose(kSplitMergedTextItemText, 0, kSplitMergedTextAction, 0);
  }
  bool allTexts = selected.size() >= 2;
  for (ObjectRecord* each = CurrentSketch->selectionHead; allTexts && each != nullptr; each = each->selectionLink) {
    allTexts =
        each->objectClass == kTextObjectClass && ObjectLabelShown(each) != 0 && each->category != kMergedTextCategory;
  }
  if (allTexts) return Choose(kMergeTextItemText, 0, kMergeTextAction, 0);
  return MenuChoice{};
}

}  // namespace

void RegisterSplitMergeUndo() {
  RegisterSplittingUndo();
  RegisterMergingUndo();
}

namespace {

// Walks up the parents lists from the object, each ancestor once under the visit stamp, until
// found answers true for one; answers whether one was found.
template <typename Found>
bool WalkAncestors(ObjectRecord* object, std::uint32_t stamp, Found found) {
  Objects pending{object};
  while (!pending.empty()) {
    ObjectRecord* each = pending.back();
    pending.pop_back();
    const std::uint32_t count = PointerListLength(each->parents);
    for (std::uint32_t i = 0; i < count; ++i) {
      ObjectRecord* parent = ObjectParent(each, i);
      if (parent->visitStamp == stamp) continue;
      parent->visitStamp = stamp;
      if (found(parent)) return true;
      pending.push_back(parent);
    }
  }
  return false;
}

}  // namespace

bool IsAncestor(ObjectRecord* object, ObjectRecord* candidate) {
  const std::uint32_t stamp = ++CurrentSketch->visitGeneration;
  return WalkAncestors(object, stamp, [candidate](const ObjectRecord* parent) { return parent == candidate; });
}

std::uint32_t StampAncestors(ObjectRecord* object) {
  const std::uint32_t stamp = ++CurrentSketch->visitGeneration;
  WalkAncestors(object, stamp, [](const ObjectRecord*) { return false; });
  return stamp;
}

// The commands' working lists are all made, at their full size, before the sketch changes, so
// that memory running out for any of them (bad_alloc) leaves the sketch as it was.
ResultCode SplitPointCommand(std::uint32_t param) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  try {
    const Objects selected = SelectedObjects();
    if (selected.empty()) return kResultSuccess;
    ObjectRecord* point = selected[0];
    if (param == 1) return IsDetachablePoint(point) ? SplitFromParents(point) : kResultParentsDoNotFit;
    if (selected.size() != 1 || !IsFreePoint(point)) return kResultParentsDoNotFit;
    return SplitApart(point);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
}

ResultCode MergeCommand(std::uint32_t param) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  try {
    ObjectRecord* point = nullptr;
    ObjectRecord* other = nullptr;
    if (!MergePair(SelectedObjects(), &point, &other) || IsAncestor(other, point)) return kResultParentsDoNotFit;
    if (param == 1) return IsPath(other) ? MergeToPath(point, other) : kResultParentsDoNotFit;
    return IsPoint(other) ? MergePoints(point, other) : kResultParentsDoNotFit;
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
}

std::int32_t SplitMergeMenuState(std::int32_t, std::uint32_t, std::uint16_t* text, std::uint16_t* variant,
                                 std::uint16_t* action, std::uint32_t* param) {
  MenuChoice choice;
  if (CurrentSketch != nullptr) {
    // The choices look at one or two objects, or at the newest point and its parents: no more of
    // the selection is taken than the newest object's parents, itself and one beyond, which is
    // enough to tell that the selection is larger than any of them (more objects beside the point
    // than it has parents cannot all be its parents).
    const ObjectRecord* newest = CurrentSketch->selectionHead;
    const std::size_t most = newest != nullptr ? std::max<std::size_t>(3, PointerListLength(newest->parents) + 2) : 3;
    try {
      const Objects selected = SelectedObjects(most);
      choice = MergedTextChoice(selected);
      if (choice.enabled == 0) choice = SplitMergeMenuText(selected);
    } catch (const std::bad_alloc&) {
      choice = MenuChoice{};  // without memory to look at the selection the item offers nothing
    }
  }
  *text = choice.text;
  *variant = choice.variant;
  *action = choice.action;
  *param = choice.param;
  return choice.enabled;
}
