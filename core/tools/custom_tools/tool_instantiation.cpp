#include "core/tools/custom_tools/tool_instantiation.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <new>
#include <string>

#include "core/expr/calculation_objects.h"
#include "core/expr/derivatives.h"
#include "core/expr/formula_text.h"
#include "core/files/sketch_stream_tags.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/distinct_parents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_transfer.h"

namespace {

SketchSystemSource SystemSource = nullptr;
CORE_STATE(SystemSource);

// What a step needs of its tool object, read while the tool sketch's pool is current. Its lists
// are as long as the object's parents and data.
struct StepSource {
  ObjectTemplate objectTemplate{};
  CoreVector<std::size_t> parentEntries;
  CoreVector<void*> dataWords;
  bool known = true;
  std::string label;  // the tool object's label text
};

// Throws std::bad_alloc.
StepSource ReadStepSource(const ToolInstantiation& context, ObjectRecord* toolObject) {
  CurrentSketchScope scope(context.tool);
  StepSource source;
  source.objectTemplate = ObjectTemplate{toolObject->constructionIndex, toolObject->traceFlag, toolObject->hidden,
                                         toolObject->objectClass,       toolObject->style,      toolObject->category,
                                         toolObject->colour};
  for (std::uint32_t i = 0; i < PointerListLength(toolObject->parents); ++i) {
    const auto found = context.entryOf.find(ObjectParent(toolObject, i));
    if (found == context.entryOf.end()) {
      source.known = false;
      break;
    }
    source.parentEntries.push_back(found->second);
  }
  for (std::uint32_t i = 0; i < PointerListLength(toolObject->data); ++i) {
    source.dataWords.push_back(PointerListAt(toolObject->data, i));
  }
  const char* label = ObjectLabelText(toolObject);
  if (label != nullptr) source.label = label;
  return source;
}

constexpr std::size_t kLabelLimit = 255;

// The object that entry reference k (from 1: the givens in order, then the steps) names now; null
// when it names nothing made yet.
ObjectRecord* ReferencedObject(const ToolInstantiation& context, std::size_t k) {
  const std::size_t givens = context.givenEntries.size();
  if (k <= givens) return context.mapped[context.givenEntries[k - 1]];
  return context.mapped[context.stepEntries[k - givens - 1]];
}

// A tool object labelled "=text" labels what it makes with the text, each reference "{k}" to an
// entry of the tool replaced by the label of the object made or matched for it ("?" when there is
// none yet); a number beyond the tool's entries stays as it is written.
std::string ExpandedLabel(const ToolInstantiation& context, const std::string& text) {
  std::string expanded;
  const std::size_t entries = context.entries.size();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t close = text[at] == '{' ? text.find('}', at) : std::string::npos;
    if (close != std::string::npos && close > at + 1 &&
        text.find_first_not_of("0123456789", at + 1) == close) {
      const std::size_t k = std::stoul(text.substr(at + 1, close - at - 1));
      if (k >= 1 && k <= entries) {
        ObjectRecord* object = ReferencedObject(context, k);
        const char* label = object != nullptr ? GetLabelText(object, 0, nullptr) : nullptr;
        expanded += label != nullptr && label[0] != '\0' ? label : "?";
        at = close + 1;
        continue;
      }
    }
    expanded += text[at++];
  }
  if (expanded.size() > kLabelLimit) expanded.resize(kLabelLimit);
  return expanded;
}

// The bytes a class's init takes its attributes in, as the document reader gives them.
constexpr std::int32_t kClassAttributesSize = 128;

// A value or a text keeps its definition in its class record: the tool object's record is written
// in its stored form and read back as the attributes the new object is made with.
[[nodiscard]] ResultCode ReadClassAttributes(const ToolInstantiation& context, ObjectRecord* toolObject,
                                             std::uint8_t* attributes) {
  const ClassTransferRoutine transfer = ObjectClassTable[toolObject->objectClass].streamTransfer;
  const StreamContext form{kSectionTool, kNativeVersion, kNativeVersion};
  CoreVector<std::uint8_t> stored;
  {
    CurrentSketchScope scope(context.tool);
    TransferBlock query{kTransferSizeQuery, 0, ObjectTransferSide(toolObject), StreamSideIn(form, nullptr, -1)};
    ResultCode result = transfer(&query);
    if (IsFatalResult(result)) return result;
    stored.assign(static_cast<std::size_t>(query.destination.length > 0 ? query.destination.length : 0), 0);
    TransferBlock copy{kTransferCopy, 0, ObjectTransferSide(toolObject),
                       StreamSideIn(form, stored.data(), static_cast<std::int32_t>(stored.size()))};
    result = transfer(&copy);
    if (IsFatalResult(result)) return result;
    if (result == kObjectsLeftOut) return kObjectsNotRecognised;
  }
  TransferBlock read{kTransferCopy, 0, StreamSideIn(form, stored.data(), static_cast<std::int32_t>(stored.size())),
                     AttributesTransferSide(attributes, kClassAttributesSize)};
  const ResultCode result = transfer(&read);
  return IsFatalResult(result) ? result : kResultSuccess;
}

[[nodiscard]] bool NewListOf(const CoreVector<void*>& items, PointerList* list) {
  *list = 0;
  if (items.empty()) return true;
  const auto count = static_cast<std::uint32_t>(items.size());
  if (!PointerListNew(count, count, list)) return false;
  void** at = PointerListData(*list);
  for (std::uint32_t i = 0; i < count; ++i) at[i] = items[i];
  return true;
}

// A derivative is the derivative of the function it is now built on, not of the tool's: its
// definition becomes the central difference of that function, with that function first among its
// parents, until it is differentiated exactly.
[[nodiscard]] ResultCode RebuildDerivative(ObjectRecord* function, CalculationSettings* settings, PointerList* parents) {
  ExpressionDefinition definition{};
  PointerList tokenParents = 0;
  const ResultCode result = CalculationToInfixTokens(&definition, &tokenParents, function, false, nullptr);
  if (result != kResultSuccess) return result;
  FreeCoreMemory(settings->tokens);
  settings->form = definition.form;
  settings->tokenCount = definition.tokenCount;
  settings->tokens = definition.tokens;
  PointerListFree(parents);
  *parents = tokenParents;
  return kResultSuccess;
}

// Puts a new point somewhere on its path at random, preferring the part the window shows.
void PlaceOnPath(ObjectRecord* point) {
  ObjectRecord* path = ObjectParent(point, 0);
  const PathInterfaceRow* row = path != nullptr ? PathRowOfObject(path) : nullptr;
  if (row == nullptr || row->slots.randomPoint == nullptr) return;
  RealPoint position{};
  row->slots.randomPoint(path, true, &CurrentSketch->visibleArea, PathStoredParameter(point), &position);
  SetPointPosition(point, position, 1, nullptr);
}

}  // namespace

[[nodiscard]] ResultCode BeginToolInstantiation(ToolInstantiation* context, SketchRecord* tool) {
  *context = ToolInstantiation{};
  context->tool = tool;
  try {
    std::size_t count = 0;
    std::size_t derivatives = 0;
    for (const ObjectRecord* object = tool->firstObject; object != nullptr; object = object->next) {
      ++count;
      if (object->constructionIndex == DerivativeConstruction) ++derivatives;
    }
    context->entries.reserve(count);
    context->entryOf.reserve(count);
    for (ObjectRecord* object = tool->firstObject; object != nullptr; object = object->next) {
      context->entryOf.emplace(object, context->entries.size());
      context->entries.push_back(object);
    }
    context->isGiven.assign(count, 0);
    context->givenEntries.reserve(static_cast<std::size_t>(std::max(tool->givenCount, 0)));
    for (std::int32_t i = 0; i < tool->givenCount; ++i) {
      const auto found = context->entryOf.find(tool->givens[i].object);
      if (found == context->entryOf.end()) {
        *context = ToolInstantiation{};
        return kDocumentDamaged;
      }
      context->givenEntries.push_back(found->second);
      context->isGiven[found->second] = 1;
    }
    context->stepEntries.reserve(count - context->givenEntries.size());
    for (std::size_t entry = 0; entry < count; ++entry) {
      if (context->isGiven[entry] == 0) context->stepEntries.push_back(entry);
    }
    context->mapped.assign(count, nullptr);
    context->reused.assign(count, 0);
    context->derivatives.reserve(derivatives);
  } catch (const std::bad_alloc&) {
    *context = ToolInstantiation{};
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

bool IsCoordinateSystemGiven(const ToolGiven& given) {
  return given.category == kCoordinateSystemCategory || given.object->objectClass == kCoordinateSystemClass;
}

void SetSketchSystemSource(SketchSystemSource source) { SystemSource = source; }

ObjectRecord* TakeSketchCoordinateSystem(bool* shownAgain) {
  *shownAgain = false;
  return SystemSource != nullptr ? SystemSource(shownAgain) : nullptr;
}

bool ToolStepReady(const ToolInstantiation& context, std::size_t entry) {
  // Asked of every step at each match: the parents are looked up in place, with no list made.
  CurrentSketchScope scope(context.tool);
  ObjectRecord* toolObject = context.entries[entry];
  for (std::uint32_t i = 0; i < PointerListLength(toolObject->parents); ++i) {
    const auto found = context.entryOf.find(ObjectParent(toolObject, i));
    if (found == context.entryOf.end() || context.mapped[found->second] == nullptr) return false;
  }
  return true;
}

[[nodiscard]] ResultCode InstantiateToolStep(ToolInstantiation* context, std::size_t entry) {
  ObjectRecord* toolObject = context->entries[entry];
  StepSource source;
  CoreVector<void*> parents;
  CoreVector<void*> dataWords;
  try {
    source = ReadStepSource(*context, toolObject);
    if (!source.known) return kObjectsNotRecognised;
    parents.reserve(source.parentEntries.size());
    for (const std::size_t parentEntry : source.parentEntries) {
      if (context->mapped[parentEntry] == nullptr) return kResultParentsDoNotFit;
      parents.push_back(context->mapped[parentEntry]);
    }
    dataWords = source.dataWords;
    // A step taken back and built again (a preview) lists its derivative once more.
    CoreVector<ObjectRecord*>& derivatives = context->derivatives;
    if (source.objectTemplate.constructionIndex == DerivativeConstruction && derivatives.size() == derivatives.capacity()) {
      derivatives.reserve(std::max<std::size_t>(2 * derivatives.capacity(), 8));
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;  // nothing is built without the step's lists
  }
  if (!parents.empty() &&
      !CheckDistinctParents(source.objectTemplate.constructionIndex, reinterpret_cast<ObjectRecord* const*>(parents.data()),
                            static_cast<std::int32_t>(parents.size()))) {
    return kResultParentsNotDistinct;
  }
  const ClassInitRoutine init = ObjectClassTable[toolObject->objectClass].init;
  const bool defined = ObjectClassTable[toolObject->objectClass].streamTransfer != nullptr;
  alignas(std::max_align_t) std::uint8_t attributes[kClassAttributesSize] = {};
  if (defined) {
    const ResultCode read = ReadClassAttributes(*context, toolObject, attributes);
    if (read != kResultSuccess) return read;
  }
  const bool onPath = source.objectTemplate.constructionIndex == PointOnObjectConstruction;
  const bool derivative = source.objectTemplate.constructionIndex == DerivativeConstruction && defined && !parents.empty();
  if (onPath) {
    // The tool's place on its path means nothing on another path: a fresh parameter is chosen.
    const PathInterfaceRow* row = parents.empty() ? nullptr : PathRowOfObject(static_cast<ObjectRecord*>(parents[0]));
    const std::size_t words = row != nullptr ? row->parameterWords : dataWords.size();
    try {
      dataWords.assign(words, nullptr);
    } catch (const std::bad_alloc&) {
      if (defined && init != nullptr) init(nullptr, attributes);  // frees what the attributes own
      return kResultOutOfMemory;
    }
  }
  PointerList parentList = 0;
  PointerList dataList = 0;
  ResultCode listed = NewListOf(parents, &parentList) ? kResultSuccess : kResultOutOfMemory;
  if (listed == kResultSuccess && !NewListOf(dataWords, &dataList)) listed = kResultOutOfMemory;
  if (listed == kResultSuccess && derivative) {
    listed = RebuildDerivative(static_cast<ObjectRecord*>(parents[0]), reinterpret_cast<CalculationSettings*>(attributes),
                               &parentList);
    source.objectTemplate.category = kCategoryApproximateDerivative;
  }
  if (listed == kResultSuccess && defined && toolObject->objectClass == kCalculationClass) {
    // A definition that does not compile on these parents cannot be built.
    listed = CheckStoredCalculation(reinterpret_cast<const CalculationSettings*>(attributes),
                                    source.objectTemplate.constructionIndex, parentList);
  }
  if (listed != kResultSuccess) {
    PointerListFree(&parentList);
    PointerListFree(&dataList);
    // The attributes may own memory (a calculation's tokens); an init without an object frees it.
    if (defined && init != nullptr) init(nullptr, attributes);
    return listed;
  }
  const CreatedObject made = ConstructObjectFromTemplate(&source.objectTemplate, defined ? attributes : nullptr,
                                                         parentList, dataList, nullptr, true);
  if (made.object == nullptr) return made.result != kResultSuccess ? made.result : kResultOutOfMemory;
  context->mapped[entry] = made.object;
  context->reused[entry] = made.status != kCreatedNew ? 1 : 0;
  if (context->reused[entry]) return kResultSuccess;
  if (onPath) PlaceOnPath(made.object);
  if (derivative) context->derivatives.push_back(made.object);  // room was made for each at the start
  (void)UpdateObject(made.object, nullptr, true);  // changed or not, it is new
  if (source.label.size() > 1 && source.label[0] == '=') {
    return SetLabelText(made.object, ExpandedLabel(*context, source.label.substr(1)).c_str(), false);
  }
  return kResultSuccess;
}

[[nodiscard]] ResultCode DifferentiateToolDerivatives(ToolInstantiation* context, SketchRecord* sketch) {
  // Sorted in place and emptied after, keeping its room for the derivatives still to be made.
  CoreVector<ObjectRecord*>& made = context->derivatives;
  if (made.empty() || sketch == nullptr) {
    made.clear();
    return kResultSuccess;
  }
  // Only those still in the sketch and kept: a preview that went, or an object taken back, is
  // not among its objects any more.
  // Sorted, so that each object of the sketch is looked up by halving.
  std::sort(made.begin(), made.end(), std::less<>());
  PointerList kept = 0;
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    if (object->toolPreview != 0 || !std::binary_search(made.begin(), made.end(), object, std::less<>())) continue;
    if (!PointerListAppend(&kept, object)) {
      PointerListFree(&kept);
      made.clear();
      return kResultOutOfMemory;
    }
  }
  made.clear();
  ResultCode result = kResultSuccess;
  if (PointerListLength(kept) > 0) {
    CurrentSketchScope scope(sketch);
    result = DifferentiateFunctionList(&kept, true);
  }
  PointerListFree(&kept);
  return result;
}
