#include "core/tools/constructions/construction_copy.h"

#include <new>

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
constexpr std::uint32_t kMarkKinds = 3;  // kSeen, kGiven, kResult

ObjectRecord* ListObject(PointerList list, std::uint32_t i) {
  return static_cast<ObjectRecord*>(PointerListAt(list, i));
}

// Givens and results spread from the selection: a dependant of a copied object is only looked at
// (seen), a selected object built on another copied one is a result, and a constructed object
// pulls in what it is built from. Points, pictures and free objects with nothing copied above
// them stay givens.
//
// The marks live in the objects' visit stamps, in a block of generations of the sketch's own:
// base + mark - 1 for a mark, kMarkKinds more while the object waits in the queue; any other
// stamp is no mark. So a copy of every object of a large sketch needs no table beside it.
class CopyMarks {
 public:
  explicit CopyMarks(SketchRecord* sketch) : base_(sketch->visitGeneration + 1) {
    sketch->visitGeneration += 2 * kMarkKinds;
  }

  CopyMark Of(const ObjectRecord* object) const {
    const std::uint32_t offset = object->visitStamp - base_;
    return offset < 2 * kMarkKinds ? static_cast<CopyMark>(offset % kMarkKinds + 1) : CopyMark::kNone;
  }

  void Run(std::span<ObjectRecord* const> selected) {
    for (ObjectRecord* object : selected) Set(object, CopyMark::kGiven);
    for (std::size_t next = 0; next < queue_.size(); ++next) {
      ObjectRecord* object = queue_[next];
      object->visitStamp -= kMarkKinds;  // out of the queue: a new mark queues it again
      Visit(object);
    }
  }

 private:
  bool Queued(const ObjectRecord* object) const {
    const std::uint32_t offset = object->visitStamp - base_;
    return offset >= kMarkKinds && offset < 2 * kMarkKinds;
  }

  void Set(ObjectRecord* object, CopyMark mark) {
    if (!Queued(object)) queue_.push_back(object);
    object->visitStamp = base_ + static_cast<std::uint32_t>(mark) - 1 + kMarkKinds;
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

  std::uint32_t base_;
  // First in, first out: the objects from next on in Run wait. A copy of everything queues every
  // object of the sketch.
  CoreVector<ObjectRecord*> queue_;
};

// Each dependant is looked at once, however many paths lead to it, without recursion: chains
// of constructions run thousands of objects deep. What it selects is added to the selection
// (oldest first) in the order it was selected.
// The list has its room before the child is selected, so that memory running out (bad_alloc)
// leaves every object in the list selected and none beyond.
void SelectDependants(SelectionList* selected, bool all) {
  const std::uint32_t seen = ++CurrentSketch->visitGeneration;
  for (ObjectRecord* object : *selected) object->visitStamp = seen;
  CoreVector<ObjectRecord*> pending(selected->begin(), selected->end());
  while (!pending.empty()) {
    ObjectRecord* object = pending.back();
    pending.pop_back();
    for (std::uint32_t i = 0; i < PointerListLength(object->children); ++i) {
      ObjectRecord* child = ListObject(object->children, i);
      if (child->visitStamp == seen) continue;
      child->visitStamp = seen;
      pending.push_back(child);
      if (!IsSelected(child) && (all || child->defined == 0)) {
        selected->push_back(child);
        (void)SelectObject(child);  // the answer is the selection's new count, not needed here
      }
    }
  }
}

}  // namespace

bool ExtendSelectionForCopy(bool cut, SelectionList* selected) {
  selected->clear();
  if (CurrentSketch == nullptr) return true;
  if (!SelectionOldestFirst(CurrentSketch, selected)) return false;
  const std::size_t given = selected->size();
  try {
    SelectDependants(selected, cut);
  } catch (const std::bad_alloc&) {
    // The dependants selected so far leave the selection again.
    for (std::size_t i = given; i < selected->size(); ++i) {
      if (IsSelected((*selected)[i])) DeselectObject((*selected)[i]);
    }
    selected->clear();
    return false;
  }
  return true;
}

CopyClassification ClassifySelectionForCopy(std::span<ObjectRecord* const> selected) {
  CopyClassification table;
  if (CurrentSketch == nullptr) return table;
  CopyMarks marks(CurrentSketch);
  marks.Run(selected);
  CoreVector<ToolStreamEntry> results;
  for (ObjectRecord* object = CurrentSketch->firstObject; object != nullptr; object = object->next) {
    const CopyMark mark = marks.Of(object);
    if (mark == CopyMark::kGiven && !IsSelected(object)) table.entries.push_back({object, object->hidden});
    if (mark == CopyMark::kResult) results.push_back({object, IsSelected(object) ? object->hidden : kHiddenByUser});
  }
  for (ObjectRecord* object : selected) {
    if (marks.Of(object) == CopyMark::kGiven) table.entries.push_back({object, object->hidden});
  }
  table.givenCount = static_cast<std::uint32_t>(table.entries.size());
  table.entries.insert(table.entries.end(), results.begin(), results.end());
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
  SelectionList selected;
  if (!ExtendSelectionForCopy(cut, &selected)) return kResultOutOfMemory;
  CopyClassification table;
  try {
    table = ClassifySelectionForCopy(selected);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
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
