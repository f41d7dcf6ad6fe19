#include "core/tools/custom_tools/tool_definition.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/files/sketch_stream.h"
#include "core/files/streams.h"
#include "core/foundation/pointer_list.h"
#include "core/model/graph/construction_parents.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/strings.h"

namespace {

constexpr std::uint32_t kFirstBlockSize = 4096;
constexpr std::int32_t kMiscellaneousGroup = 3;
constexpr std::int32_t kNewToolNameItem = 20;
constexpr ResultCode kResultIncludeMissing = 201;

enum class ToolMark : std::uint8_t { kNone, kSelected, kDerivable, kGiven, kNeeded, kChosen };

ObjectRecord* ParentAt(const ObjectRecord* object, std::uint32_t i) {
  return static_cast<ObjectRecord*>(PointerListAt(object->parents, i));
}

class ToolMarks {
 public:
  ToolMark Of(const ObjectRecord* object) const {
    const auto found = marks_.find(object);
    return found == marks_.end() ? ToolMark::kNone : found->second;
  }

  // Objects are walked in construction order, so every parent is marked before its children.
  void Run(SketchRecord* sketch) {
    for (ObjectRecord* object = sketch->selectionHead; object != nullptr && object != kNotLinked;
         object = object->selectionLink) {
      marks_[object] = ToolMark::kSelected;
    }
    for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
      if (!Complete(object)) continue;
      if (Of(object) == ToolMark::kSelected || (MissingButShown(object) && IncludeMissing())) {
        Choose(object);
      } else {
        marks_[object] = ToolMark::kDerivable;
      }
    }
  }

 private:
  // A shown object built on the selection that does not exist at present is left out unless the
  // user wants it in; the question is put once per tool.
  static bool MissingButShown(const ObjectRecord* object) {
    return object->hidden == kShown && object->defined == 0 &&
           (ConstructionDescriptorTable[object->constructionIndex].flags & kIterationRule) == 0;
  }

  bool IncludeMissing() {
    if (includeMissing_ < 0) includeMissing_ = AskByCode(kResultIncludeMissing, false, false) != 0 ? 1 : 0;
    return includeMissing_ == 1;
  }

  bool Complete(const ObjectRecord* object) const {
    const std::uint32_t count = PointerListLength(object->parents);
    if (count == 0) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (Of(ParentAt(object, i)) == ToolMark::kNone) return false;
    }
    return true;
  }

  // A chosen object pulls in what it is built from: selected parents as givens, and the
  // unselected objects in between as needed steps.
  void Choose(ObjectRecord* object) {
    marks_[object] = ToolMark::kChosen;
    std::vector<ObjectRecord*> pending{object};
    while (!pending.empty()) {
      ObjectRecord* each = pending.back();
      pending.pop_back();
      for (std::uint32_t i = 0; i < PointerListLength(each->parents); ++i) {
        ObjectRecord* parent = ParentAt(each, i);
        const ToolMark mark = Of(parent);
        if (mark == ToolMark::kSelected) marks_[parent] = ToolMark::kGiven;
        if (mark == ToolMark::kDerivable) {
          marks_[parent] = ToolMark::kNeeded;
          pending.push_back(parent);
        }
      }
    }
  }

  std::unordered_map<const ObjectRecord*, ToolMark> marks_;
  std::int32_t includeMissing_ = -1;  // not asked yet
};

// The givens newest selected first (the stream lists them oldest first), then the steps in
// construction order; needed steps are hidden.
std::vector<ToolStreamEntry> ToolTable(SketchRecord* sketch, const ToolMarks& marks, std::uint32_t* givenCount) {
  std::vector<ToolStreamEntry> table;
  for (ObjectRecord* object = sketch->selectionHead; object != nullptr && object != kNotLinked;
       object = object->selectionLink) {
    if (marks.Of(object) == ToolMark::kGiven) table.push_back({object, object->hidden});
  }
  *givenCount = static_cast<std::uint32_t>(table.size());
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    const ToolMark mark = marks.Of(object);
    if (mark == ToolMark::kChosen) table.push_back({object, object->hidden});
    if (mark == ToolMark::kNeeded) table.push_back({object, kHiddenByUser});
  }
  return table;
}

[[nodiscard]] ResultCode ReadBackTool(StreamHandle stream, SketchRecord** tool) {
  const StreamContext context{kSectionTool, kNativeVersion, kNativeVersion};
  std::int32_t writerPlatform = 0;
  ResultCode result = StreamSeekTo(stream, 0);
  if (result == kResultSuccess) {
    result = LoadSketchStream(stream, tool, nullptr, nullptr, context, nullptr, &writerPlatform);
  }
  return result;
}

// The narrower of two requirements when one includes the other; kNoCategory when neither does.
std::int32_t JoinRequirements(std::int32_t a, std::int32_t b) {
  if (a == kObjectCategory || CategoryIsA(b, a)) return b;
  if (CategoryIsA(a, b)) return a;
  return kNoCategory;
}

// Each given asks only for what the steps built on it need: the join of the categories of the
// parent slots it fills. A point given takes any point at least, however it was made; a given whose
// uses agree on nothing, or would refuse the given itself, keeps its own category.
void GeneraliseGivens(SketchRecord* tool) {
  CurrentSketchScope scope(tool);
  for (std::int32_t i = 0; i < tool->givenCount; ++i) {
    ToolGiven& given = tool->givens[i];
    const std::int32_t own = given.object->objectClass == kPointClass ? kPointCategory : given.category;
    std::int32_t wanted = kObjectCategory;
    for (const ObjectRecord* step = tool->firstObject; step != nullptr && wanted != kNoCategory; step = step->next) {
      const std::uint32_t count = PointerListLength(step->parents);
      for (std::uint32_t slot = 0; slot < count && wanted != kNoCategory; ++slot) {
        if (ParentAt(step, slot) != given.object) continue;
        wanted = JoinRequirements(wanted, ParentSlotCategory(step->constructionIndex, count, slot, own));
      }
    }
    const bool usable = wanted != kNoCategory && wanted != kObjectCategory && CategoryIsA(own, wanted);
    given.category = usable ? wanted : own;
  }
}

}  // namespace

[[nodiscard]] ResultCode DefineToolFromSelection(SketchRecord** tool) {
  *tool = nullptr;
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr || sketch->selectionHead == nullptr) return kResultNoTool;
  ToolMarks marks;
  marks.Run(sketch);
  std::uint32_t givenCount = 0;
  const std::vector<ToolStreamEntry> table = ToolTable(sketch, marks, &givenCount);
  if (givenCount == 0 || table.size() == givenCount) return kResultNoTool;
  StreamHandle stream = 0;
  ResultCode result = StreamOpenMemory(kFirstBlockSize, &stream);
  if (result != kResultSuccess) return result;
  result = SaveObjectsAsToolStream(stream, sketch, table.data(), static_cast<std::uint32_t>(table.size()), givenCount);
  if (!IsFatalResult(result)) result = ReadBackTool(stream, tool);
  (void)StreamFree(stream);  // a memory stream only gives up its memory
  if (IsFatalResult(result)) return result;
  GeneraliseGivens(*tool);
  char name[256];
  GetIndexedString256(kMiscellaneousGroup, kNewToolNameItem, name);
  const ResultCode named = SetSketchName(*tool, name);
  if (named != kResultSuccess) {
    FreeSketch(*tool);
    *tool = nullptr;
    return named;
  }
  return kResultSuccess;
}
