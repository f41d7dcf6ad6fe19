#include "core/tools/custom_tools/tool_definition.h"

#include <algorithm>
#include <new>

#include "core/files/sketch_stream.h"
#include "core/files/streams.h"
#include "core/foundation/core_allocator.h"
#include "core/foundation/pointer_list.h"
#include "core/model/graph/construction_parents.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/parent_signatures.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/auto_label_counters.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/strings/indexed_strings.h"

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
  // Throws std::bad_alloc: the marks hold an entry for each selected object and each built on them.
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
    CoreVector<ObjectRecord*> pending{object};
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

  CoreHashMap<const ObjectRecord*, ToolMark> marks_;
  std::int32_t includeMissing_ = -1;  // not asked yet
};

// The givens newest selected first (the stream lists them oldest first), then the steps in
// construction order; needed steps are hidden. Throws std::bad_alloc.
CoreVector<ToolStreamEntry> ToolTable(SketchRecord* sketch, const ToolMarks& marks, std::uint32_t* givenCount) {
  CoreVector<ToolStreamEntry> table;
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

// The answer of JoinCategories when two requirements have nothing in common.
constexpr std::int32_t kNoCommonRequirement = -1;

bool IsUnionCategory(std::int32_t category) { return category >= kFirstUnionCategory && IsCategory(category); }

// The two categories a union joins.
std::int32_t UnionMember(std::int32_t category, int which) {
  const ObjectCategoryRow& row = ObjectCategoryTable[category];
  return which == 0 ? row.parent : row.canonical;
}

bool UnionInside(std::int32_t inner, std::int32_t outer) {
  return CategoryIsA(UnionMember(inner, 0), outer) && CategoryIsA(UnionMember(inner, 1), outer);
}

// What an object must be to meet two requirements: the narrower of two related categories; a
// category inside a union; the union's member, or the union, that a wider category takes in; the
// union inside the other.
std::int32_t JoinCategories(std::int32_t a, std::int32_t b) {
  if (a == b || b == kObjectCategory) return a;
  if (a == kObjectCategory) return b;
  if (!IsCategory(a) || !IsCategory(b)) return kNoCommonRequirement;
  const bool unionA = IsUnionCategory(a);
  const bool unionB = IsUnionCategory(b);
  if (!unionA && !unionB) {
    if (CategoryIsA(a, b)) return a;
    return CategoryIsA(b, a) ? b : kNoCommonRequirement;
  }
  if (unionA && unionB) {
    if (UnionInside(a, b)) return a;
    return UnionInside(b, a) ? b : kNoCommonRequirement;
  }
  const std::int32_t plain = unionA ? b : a;
  const std::int32_t joined = unionA ? a : b;
  if (CategoryIsA(plain, joined)) return plain;
  const bool first = CategoryIsA(UnionMember(joined, 0), plain);
  const bool second = CategoryIsA(UnionMember(joined, 1), plain);
  if (first && second) return joined;
  if (first || second) return UnionMember(joined, first ? 0 : 1);
  return kNoCommonRequirement;
}

std::int32_t CanonicalCategory(const ObjectRecord* object) {
  return IsCategory(object->category) ? ObjectCategoryTable[object->category].canonical : kObjectCategory;
}

// The category the step asks of the parent in the slot.
std::int32_t SlotRequirement(const ObjectRecord* step, std::uint32_t count, std::uint32_t slot) {
  const ObjectRecord* parent = ParentAt(step, slot);
  if (ConstructionDescriptorTable[step->constructionIndex].signature == kSignatureByRule) {
    const ParentCategoryRoutine rule = ParentCategoryRule(step);
    if (rule != nullptr) return rule(step, static_cast<std::int32_t>(slot));
    return CanonicalCategory(parent);
  }
  return ParentSlotCategory(step->constructionIndex, count, slot, CanonicalCategory(parent));
}

// Each given asks only for what the steps need of it. Every object starts as any object; the
// steps, last first, join what they are into their own requirement and what each parent slot takes
// into the parent's; an image passes its requirement on to its pre-image. A given whose
// requirements have nothing in common asks for its own kind. False when there is no memory for
// the requirements, one for each object of the tool.
[[nodiscard]] bool GeneraliseGivens(SketchRecord* tool) {
  CurrentSketchScope scope(tool);
  CoreHashMap<const ObjectRecord*, std::int32_t> required;
  CoreVector<const ObjectRecord*> steps;
  try {
    for (const ObjectRecord* object = tool->firstObject; object != nullptr; object = object->next) {
      required[object] = kObjectCategory;
      steps.push_back(object);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  const auto join = [&](const ObjectRecord* object, std::int32_t category) {
    const auto found = required.find(object);
    if (found == required.end() || found->second == kNoCommonRequirement) return;
    found->second = JoinCategories(found->second, category);
  };
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    const ObjectRecord* step = *it;
    const std::uint32_t count = PointerListLength(step->parents);
    if (count == 0) continue;
    const std::int32_t made = ConstructionDescriptorTable[step->constructionIndex].category;
    if (made == kCategoryOfParentImage) {
      join(step, kPreImageCategory);
    } else if (made < kFirstUnionCategory) {
      join(step, made);
    }
    for (std::uint32_t slot = 0; slot < count; ++slot) join(ParentAt(step, slot), SlotRequirement(step, count, slot));
    // Every object of the tool has its entry: looking one up adds none.
    const std::int32_t own = required.find(step)->second;
    if (made == kCategoryOfParentImage && own != kNoCommonRequirement) join(ParentAt(step, 0), own);
  }
  for (std::int32_t i = 0; i < tool->givenCount; ++i) {
    ToolGiven& given = tool->givens[i];
    const auto found = required.find(given.object);
    const std::int32_t wanted = found != required.end() ? found->second : kObjectCategory;
    const bool fits = wanted != kNoCommonRequirement && CategoryIsA(given.object->category, wanted);
    given.category = fits ? wanted : CanonicalCategory(given.object);
  }
  return true;
}

// Givens without a label of their own making are lettered afresh in the tool (A, B, ... by their
// kind), so that the tool names them and what it makes for them; letters that labels kept from the
// sketch already use are passed over.
[[nodiscard]] ResultCode LetterGivens(SketchRecord* tool) {
  CurrentSketchScope scope(tool);
  ResetAutoLabelCounters(tool);
  const auto taken = [tool](const char* text, std::int32_t length) {
    for (std::int32_t i = 0; i < tool->givenCount; ++i) {
      const ObjectRecord* given = tool->givens[i].object;
      if (ObjectLabel(given)->level > kLabelComposite && ObjectLabelTextEquals(given, text, length)) return true;
    }
    return false;
  };
  for (std::int32_t i = 0; i < tool->givenCount; ++i) {
    ObjectRecord* object = tool->givens[i].object;
    if (ObjectLabel(object)->level > kLabelComposite) continue;
    char letters[kAlphabetLimit + 16];
    std::int32_t length = 0;
    do {
      length = NextAutoLabel(tool, LabelCategory(object), letters, static_cast<std::int32_t>(sizeof letters));
    } while (length > 0 && taken(letters, length));
    if (length <= 0) continue;
    const ResultCode set = SetObjectLabelLevelAndText(object, kLabelFromAlphabet, letters, length);
    if (set != kResultSuccess) return set;
  }
  return kResultSuccess;
}

// The last coordinate system among the givens is taken from the sketch the tool is used in, as
// are givens whose labels are marked for use in tools; such givens come first, in their order.
[[nodiscard]] ResultCode MarkAssumedGivens(SketchRecord* tool) {
  for (std::int32_t i = tool->givenCount - 1; i >= 0; --i) {
    ObjectRecord* object = tool->givens[i].object;
    if (object->objectClass != kCoordinateSystemClass) continue;
    LabelRecord* own = MutableObjectLabel(object);
    if (own == nullptr) return kResultOutOfMemory;
    own->useInTools = 1;
    break;
  }
  const auto assumed = [](const ToolGiven& given) { return ObjectLabel(given.object)->useInTools != 0; };
  ToolGiven* end = std::stable_partition(tool->givens, tool->givens + tool->givenCount, assumed);
  tool->assumedGivenCount = static_cast<std::int32_t>(end - tool->givens);
  return kResultSuccess;
}

}  // namespace

[[nodiscard]] ResultCode DefineToolFromSelection(SketchRecord** tool) {
  *tool = nullptr;
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr || sketch->selectionHead == nullptr) return kResultNoTool;
  // Nothing of the sketch changes while the tool is worked out: without memory for its lists the
  // tool is not made.
  std::uint32_t givenCount = 0;
  CoreVector<ToolStreamEntry> table;
  try {
    ToolMarks marks;
    marks.Run(sketch);
    table = ToolTable(sketch, marks, &givenCount);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  if (givenCount == 0 || table.size() == givenCount) return kResultNoTool;
  StreamHandle stream = 0;
  ResultCode result = StreamOpenMemory(kFirstBlockSize, &stream);
  if (result != kResultSuccess) return result;
  result = SaveObjectsAsToolStream(stream, sketch, table.data(), static_cast<std::uint32_t>(table.size()), givenCount);
  if (!IsFatalResult(result)) result = ReadBackTool(stream, tool);
  (void)StreamFree(stream);  // a memory stream only gives up its memory
  if (IsFatalResult(result)) return result;
  ResultCode lettered = GeneraliseGivens(*tool) ? kResultSuccess : kResultOutOfMemory;
  if (lettered == kResultSuccess) lettered = MarkAssumedGivens(*tool);
  if (lettered == kResultSuccess) lettered = LetterGivens(*tool);
  if (lettered != kResultSuccess) {
    FreeSketch(*tool);
    *tool = nullptr;
    return lettered;
  }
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
