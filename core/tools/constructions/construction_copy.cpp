#include "core/tools/constructions/construction_copy.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "core/files/streams.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/constructions/paste_placement.h"

namespace {

constexpr std::uint32_t kFirstBlockSize = 4096;

enum class CopyMark : std::uint8_t { kNone, kSeen, kGiven, kResult };

ObjectRecord* ListObject(PointerList list, std::uint32_t i) { return static_cast<ObjectRecord*>(PointerListAt(list, i)); }

// The selection, oldest first.
std::vector<ObjectRecord*> SelectedOldestFirst() {
  std::vector<ObjectRecord*> selected;
  for (ObjectRecord* each = CurrentSketch->selectionHead; each != nullptr && each != kNotLinked;
       each = each->selectionLink) {
    selected.push_back(each);
  }
  std::reverse(selected.begin(), selected.end());
  return selected;
}

// Givens and results spread from the selection: a dependant of a copied object is only looked at
// (seen), a selected object built on another copied one is a result, and a constructed object
// pulls in what it is built from. Points, pictures and free objects with nothing copied above
// them stay givens.
class CopyMarks {
 public:
  CopyMark Of(ObjectRecord* object) const {
    const auto found = marks_.find(object);
    return found == marks_.end() ? CopyMark::kNone : found->second;
  }

  void Run(const std::vector<ObjectRecord*>& selected) {
    for (ObjectRecord* object : selected) Set(object, CopyMark::kGiven);
    while (!queue_.empty()) {
      ObjectRecord* object = queue_.front();
      queue_.pop_front();
      queued_.erase(object);
      Visit(object);
    }
  }

 private:
  void Set(ObjectRecord* object, CopyMark mark) {
    marks_[object] = mark;
    if (queued_.insert(object).second) queue_.push_back(object);
  }

  bool AnyParentMarked(ObjectRecord* object) const {
    for (std::uint32_t i = 0; i < PointerListLength(object->parents); ++i) {
      if (Of(ListObject(object->parents, i)) != CopyMark::kNone) return true;
    }
    return false;
  }

  void Visit(ObjectRecord* object) {
    for (std::uint32_t i = 0; i < PointerListLength(object->children); ++i) {
      ObjectRecord* child = ListObject(object->children, i);
      const CopyMark mark = Of(child);
      if (mark == CopyMark::kNone) Set(child, CopyMark::kSeen);
      if (mark == CopyMark::kGiven) Set(child, CopyMark::kResult);
    }
    const CopyMark mark = Of(object);
    if (mark == CopyMark::kGiven) {
      const bool standsAlone = object->constructionIndex == IndependentObjectConstruction ||
                               object->objectClass == kPointClass || object->objectClass == kPictureClass;
      if (!standsAlone || AnyParentMarked(object)) Set(object, CopyMark::kResult);
    } else if (mark == CopyMark::kResult) {
      for (std::uint32_t i = 0; i < PointerListLength(object->parents); ++i) {
        ObjectRecord* parent = ListObject(object->parents, i);
        const CopyMark parentMark = Of(parent);
        if (parentMark == CopyMark::kSeen) Set(parent, CopyMark::kResult);
        if (parentMark == CopyMark::kNone) Set(parent, CopyMark::kGiven);
      }
    }
  }

  std::unordered_map<ObjectRecord*, CopyMark> marks_;
  std::deque<ObjectRecord*> queue_;
  std::unordered_set<ObjectRecord*> queued_;
};

// Each dependant is looked at once, however many paths lead to it, without recursion: chains
// of constructions run thousands of objects deep.
void SelectDependants(const std::vector<ObjectRecord*>& selected, bool all) {
  std::unordered_set<ObjectRecord*> seen(selected.begin(), selected.end());
  std::vector<ObjectRecord*> pending(selected.begin(), selected.end());
  while (!pending.empty()) {
    ObjectRecord* object = pending.back();
    pending.pop_back();
    for (std::uint32_t i = 0; i < PointerListLength(object->children); ++i) {
      ObjectRecord* child = ListObject(object->children, i);
      if (!seen.insert(child).second) continue;
      pending.push_back(child);
      if (!IsSelected(child) && (all || child->defined == 0)) {
        (void)SelectObject(child);  // the answer is the selection's new count, not needed here
      }
    }
  }
}

}  // namespace

void ExtendSelectionForCopy(bool cut) {
  if (CurrentSketch == nullptr) return;
  SelectDependants(SelectedOldestFirst(), cut);
}

CopyClassification ClassifySelectionForCopy() {
  CopyClassification table;
  if (CurrentSketch == nullptr) return table;
  const std::vector<ObjectRecord*> selected = SelectedOldestFirst();
  CopyMarks marks;
  marks.Run(selected);
  for (ObjectRecord* object = CurrentSketch->firstObject; object != nullptr; object = object->next) {
    if (marks.Of(object) == CopyMark::kGiven && !IsSelected(object)) table.entries.push_back({object, object->hidden});
  }
  for (ObjectRecord* object : selected) {
    if (marks.Of(object) == CopyMark::kGiven) table.entries.push_back({object, object->hidden});
  }
  table.givenCount = static_cast<std::uint32_t>(table.entries.size());
  for (ObjectRecord* object = CurrentSketch->firstObject; object != nullptr; object = object->next) {
    if (marks.Of(object) != CopyMark::kResult) continue;
    const std::int16_t hidden = IsSelected(object) ? object->hidden : kHiddenByUser;
    table.entries.push_back({object, hidden});
  }
  return table;
}

void FreeCopiedConstruction(CopiedConstruction* copy) {
  if (copy->bytes != nullptr) FreeCoreMemory(copy->bytes);
  *copy = CopiedConstruction{};
}

[[nodiscard]] ResultCode CopySelectionConstruction(bool cut, CopiedConstruction* copy) {
  *copy = CopiedConstruction{};
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr || sketch->selectionHead == nullptr) return kResultSuccess;
  ExtendSelectionForCopy(cut);
  const CopyClassification table = ClassifySelectionForCopy();
  if (table.givenCount == 0) return kResultSuccess;
  GetSelectionExtent(&copy->extent, false, true);
  StreamHandle stream = 0;
  ResultCode result = StreamOpenMemory(kFirstBlockSize, &stream);
  if (result != kResultSuccess) return result;
  result = SaveObjectsAsToolStream(stream, sketch, table.entries.data(),
                                   static_cast<std::uint32_t>(table.entries.size()), table.givenCount);
  if (!IsFatalResult(result)) {
    const ResultCode closed = StreamClose(stream, nullptr);
    if (closed != kResultSuccess) result = closed;
  }
  if (!IsFatalResult(result)) {
    // Taking the contents frees the stream.
    copy->bytes = static_cast<std::uint8_t*>(StreamTakeContents(stream, &copy->size));
    if (copy->bytes == nullptr) result = kResultOutOfMemory;
  }
  if (copy->bytes == nullptr) (void)StreamFree(stream);  // the stream only gives up its slot here
  if (IsFatalResult(result)) {
    FreeCopiedConstruction(copy);
    return result;
  }
  NoteCopyMade(sketch);
  return kResultSuccess;
}
