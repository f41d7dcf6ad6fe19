#include "core/tools/commands/calculation_command.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/expr/calculation_edits.h"
#include "core/expr/calculation_objects.h"
#include "core/expr/derivatives.h"
#include "core/expr/expression_compiler.h"
#include "core/expr/expression_units.h"
#include "core/expr/formula_text.h"
#include "core/expr/number_tokens.h"
#include "core/expr/parameter_dialog.h"
#include "core/expr/parameters.h"
#include "core/foundation/core_allocator.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/owned_handle.h"
#include "core/foundation/result_code.h"
#include "core/model/graph/construction_batch.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/auto_label_counters.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/status_prompt.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/sketch/object_label_block.h"
#include "core/services/alerts.h"
#include "core/services/calculator_dialog.h"
#include "core/services/views.h"
#include "core/text/descriptions/fixed_prompts.h"
#include "core/text/objects/merged_texts.h"
#include "core/tools/calculator/calculator_editor.h"
#include "core/tools/interaction/object_picking.h"
#include "core/tools/commands/menu_predicates.h"
#include "core/tools/commands/system_in_step.h"
#include "core/tools/commands/coordinate_system_visibility.h"

namespace {

constexpr std::uint32_t kFlagMask = 0xF;
constexpr std::int32_t kCaptionNewCalculation = 35;
constexpr std::int32_t kCaptionEditParameterDefinition = 39;
constexpr std::int32_t kHelpNewCalculation = 31;
constexpr std::int32_t kHelpEditParameterDefinition = 35;
constexpr std::int32_t kPickableRole = 22;
constexpr std::int32_t kMadeInCalculatorRole = 24;
constexpr std::int32_t kFunctionLabelCategory = 11;
constexpr std::int32_t kParameterLabelCategory = 0;
constexpr std::int32_t kTokenRoom = 256;
constexpr std::int32_t kNameRoom = 64;
constexpr ResultCode kEditingDerivativeMessage = 135;
constexpr ResultCode kTrigUnitsQuestion = 143;
constexpr std::int32_t kCalculationMeasureType = 12;
constexpr std::int32_t kFunctionMeasureType = 15;
constexpr std::int32_t kRadians = 0;

bool TrigQuestionDeclined = false;
CORE_STATE(TrigQuestionDeclined);
// Whether a value or function the calculator may use is shown in the sketch.
bool AnyPickableShown = false;
CORE_STATE(AnyPickableShown);
constexpr std::int32_t kToolHintGroup = 16;
constexpr std::int32_t kClickValuesPrompt = 27;
constexpr std::int32_t kClickMeasurementPrompt = 28;
constexpr std::int32_t kClickFunctionPrompt = 29;

struct CalculationBatch {
  ObjectRecord** madeInCalculator;  // parameters made from the Values menu, built before the rest
  std::int32_t madeCount;
  CalculationSettings settings;
  OwnedPointerList parents;
  const char* name;
  ObjectRecord* system;
  bool plot;
  ObjectRecord* main;
  ResultCode failure;
};

// A plot of the function on the system; null, with *failure set, when it cannot be made.
ObjectRecord* PlotFunctionOn(ObjectRecord* function, ObjectRecord* system, CreationStatus* status, ResultCode* failure) {
  OwnedPointerList parents;
  if (!PointerListAppend(parents.slot(), function) || !PointerListAppend(parents.slot(), system)) {
    *failure = kResultOutOfMemory;
    return nullptr;
  }
  const CreatedObject created = ConstructObject(FunctionPlotConstruction, nullptr, parents.release(), 0, CreationOptions{});
  if (created.object == nullptr) {
    *failure = created.result != kResultSuccess ? created.result : kResultOutOfMemory;
    return nullptr;
  }
  *status = created.status;
  return created.object;
}

ObjectRecord* MakeCalculationItem(std::int32_t index, void* context, CreationStatus* status) {
  auto* batch = static_cast<CalculationBatch*>(context);
  if (index < batch->madeCount) {
    *status = kCreatedNew;
    return batch->madeInCalculator[index];
  }
  index -= batch->madeCount;
  if (index > 0) return PlotFunctionOn(batch->main, batch->system, status, &batch->failure);
  const bool function = IsFunctionForm(batch->settings.form);
  CreatedObject created{};
  if (!batch->parents) {
    ObjectTemplate free{};
    free.constructionIndex = IndependentObjectConstruction;
    free.objectClass = kCalculationClass;
    free.category = function ? kFunctionCategory : kPlainMeasurementCategory;
    free.style = 1;
    created = CreateConstructedObject(&free, &batch->settings, 0, 0, nullptr, CreationOptions{});
  } else {
    const std::int32_t construction = function ? FunctionDefinitionConstruction : CalculationOfValuesConstruction;
    // The object takes the parents, or the failed creation frees them.
    created = ConstructObject(construction, &batch->settings, batch->parents.release(), 0, CreationOptions{});
  }
  batch->main = created.object;
  if (created.object != nullptr && function && batch->name != nullptr) {
    // A name that cannot be set for want of memory leaves the automatic one, and is told once the
    // function is made.
    AlertByCodeAtIdle(SetLabelText(created.object, batch->name, false));
  }
  if (created.object != nullptr && !function && IsPlainNumberCalculation(created.object)) {
    UpdateParameterKind(created.object, true, true);
  }
  if (created.object == nullptr) {
    batch->failure = created.result != kResultSuccess ? created.result : kResultOutOfMemory;
    return nullptr;
  }
  *status = created.status;
  return created.object;
}

// The selected calculations and functions that may be used, oldest selected first, and the
// edited object's parents after them; the edited object and what depends on it are left out.
// Membership is kept in the objects' visit stamps, so the cost follows the sketch's length once.
bool CollectCalculatorParents(SketchRecord* sketch, PointerList* list, ExpressionDefinition* definition,
                              ObjectRecord* edited) {
  PointerList old = edited != nullptr ? edited->parents : 0;
  // What depends on the edited object cannot be used in it: the walk stamps each dependent.
  std::uint32_t dependent = 0;
  if (edited != nullptr) {
    ObjectRecord* chain = edited;
    (void)CollectDescendants(&chain, true);  // only the stamps are used
    dependent = sketch->visitGeneration;
  }
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    if (edited != nullptr && object->visitStamp == dependent) continue;
    if (CategoryIsA(object->category, kMeasurementCategory) || CategoryIsA(object->category, kFunctionCategory)) {
      (void)SetMarkedRole(kPickableRole, object, false);  // a flag role always takes the object
      if (object->hidden == kShown) AnyPickableShown = true;
    }
  }
  // Selected values first, oldest first.
  std::int32_t selected = 0;
  for (ObjectRecord* object = sketch->selectionHead; object != nullptr; object = object->selectionLink) ++selected;
  CoreBlock<ObjectRecord*> order = AllocOwnedRecords<ObjectRecord*>(static_cast<std::size_t>(selected) + 1, 0);
  if (!order) return false;
  std::int32_t at = selected;
  for (ObjectRecord* object = sketch->selectionHead; object != nullptr; object = object->selectionLink) {
    order[--at] = object;
  }
  // Each object joins the list once: those in it carry this stamp.
  const std::uint32_t listed = ++sketch->visitGeneration;
  bool ok = true;
  for (std::int32_t i = 0; i < selected && ok; ++i) {
    if (!HasMarkFlag(kPickableRole, order[i]) || order[i]->visitStamp == listed) continue;
    ok = PointerListAppend(list, order[i]);
    order[i]->visitStamp = listed;
  }
  order.reset();
  std::uint32_t count = 0;
  auto** items = reinterpret_cast<ObjectRecord**>(PointerListItems(old, &count));
  for (std::uint32_t i = 0; i < count && ok; ++i) {
    if (items[i]->visitStamp == listed) continue;
    ok = PointerListAppend(list, items[i]);
    items[i]->visitStamp = listed;
  }
  // The definition's references index the edited object's parents: renumber them to the list.
  for (std::int32_t i = 0; ok && definition != nullptr && i < definition->tokenCount; ++i) {
    const ExpressionToken token = definition->tokens[i];
    const ExpressionToken tokenClass = ClassOf(token);
    if (tokenClass != kClassParentValue && tokenClass != kClassFunctionCall) continue;
    const int index = PointerListIndexOf(*list, PointerListAt(old, IndexOf(token)));
    if (index >= 0) definition->tokens[i] = static_cast<ExpressionToken>(tokenClass | index);
  }
  return ok;
}

bool UsesTrigonometry(const ExpressionDefinition& definition) {
  for (std::int32_t i = 0; i < definition.tokenCount; ++i) {
    const ExpressionToken token = definition.tokens[i];
    if (ClassOf(token) == kClassFunction && IndexOf(token) <= kFunctionArctan) return true;
  }
  return false;
}

void CheckTrigUnits(SketchRecord* sketch, const ExpressionDefinition& definition) {
  if (TrigQuestionDeclined || sketch->preferences.angleUnit == kRadians) return;
  if (!UsesTrigonometry(definition)) return;
  UpdateSketchViews(false);
  if (AskByCode(kTrigUnitsQuestion, false, false) == 1) {
    sketch->preferences.angleUnit = kRadians;
    RecomputeAllObjects(false);
    UpdateSketchViews(false);
  } else {
    TrigQuestionDeclined = true;
  }
}

// The derivatives that follow the function, each after the one it differentiates: its own, those
// of the functions that call it, and the derivatives of those, found without recursion.
bool RederiveDependentDerivatives(SketchRecord* sketch, ObjectRecord* function, PointerList* list) try {
  const std::uint32_t visited = ++sketch->visitGeneration;
  function->visitStamp = visited;
  CoreVector<ObjectRecord*> pending{function};  // as many as the functions built on this one
  while (!pending.empty()) {
    ObjectRecord* each = pending.back();
    pending.pop_back();
    std::uint32_t count = 0;
    void** children = PointerListItems(each->children, &count);
    for (std::uint32_t i = count; i-- > 0;) {
      auto* child = static_cast<ObjectRecord*>(children[i]);
      if (child->visitStamp == visited) continue;
      const bool derivative = child->constructionIndex == DerivativeConstruction;
      if (!derivative && !CategoryIsA(child->category, kFunctionCategory)) continue;
      child->visitStamp = visited;
      if (derivative && !PointerListAppend(list, child)) return false;
      pending.push_back(child);
    }
  }
  return true;
} catch (const std::bad_alloc&) {
  return false;
}

void FreeEditParts(CalculationEditPart* parts, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    FreeCoreMemory(parts[i].definition.tokens);
    FreeCompiledExpression(&parts[i].code);
    PointerListFree(&parts[i].parents);
  }
}

// The edit of the object and, for a function, every derivative that follows it reset to its
// approximate form, as one step; the derivatives are then differentiated exactly again.
ResultCode EditDefinition(SketchRecord* sketch, ObjectRecord* object, ExpressionDefinition* definition, CompiledExpression* code,
                          PointerList parents, std::int32_t category) {
  OwnedPointerList derivatives;
  const bool function = CategoryIsA(object->category, kFunctionCategory);
  if (function && !RederiveDependentDerivatives(sketch, object, derivatives.slot())) return kResultOutOfMemory;
  const std::uint32_t count = 1 + PointerListLength(derivatives.get());
  CoreBlock<CalculationEditPart> parts = AllocOwnedRecords<CalculationEditPart>(count, kMemoryZeroFill);
  if (!parts) return kResultOutOfMemory;
  parts[0] = CalculationEditPart{object, *definition, *code, parents, category};
  ResultCode result = kResultSuccess;
  for (std::uint32_t i = 1; i < count && result == kResultSuccess; ++i) {
    auto* derivative = static_cast<ObjectRecord*>(PointerListAt(derivatives.get(), i - 1));
    auto* source = static_cast<ObjectRecord*>(PointerListAt(derivative->parents, 0));
    CalculationEditPart& part = parts[i];
    part.object = derivative;
    part.category = kCategoryApproximateDerivative;
    // Freed on every path, the one that stops at a failed conversion among them.
    OwnedPointerList tokenParents;
    result = CalculationToInfixTokens(&part.definition, tokenParents.slot(), source, false, nullptr);
    if (result != kResultSuccess) break;
    if (source == object) part.definition.form = definition->form;
    if (CompileExpression(&part.definition, tokenParents.get(), source, &part.code, &part.parents, nullptr) !=
        kCompileSuccess) {
      result = kResultOutOfMemory;
    }
  }
  if (result == kResultSuccess) result = ApplyCalculationEdits(parts.get(), count);
  if (result != kResultSuccess) {
    // The first part still belongs to the caller.
    parts[0] = CalculationEditPart{};
    FreeEditParts(parts.get(), count);
  } else {
    *definition = ExpressionDefinition{};
    *code = CompiledExpression{};
  }
  parts.reset();
  if (result == kResultSuccess && PointerListLength(derivatives.get()) > 0) {
    (void)DifferentiateFunctionList(derivatives.slot(), true);  // failures leave approximate derivatives and were shown
  }
  return result;
}

std::int32_t CaptionIndexOf(std::uint32_t flags) {
  if ((flags & kCalculateEdit) != 0 && (flags & kCalculateParameter) != 0) return kCaptionEditParameterDefinition;
  return kCaptionNewCalculation + static_cast<std::int32_t>(flags & (kCalculateFunction | kCalculateEdit));
}

std::int32_t HelpTopicOf(std::uint32_t flags) {
  if ((flags & kCalculateEdit) != 0 && (flags & kCalculateParameter) != 0) return kHelpEditParameterDefinition;
  switch (flags & (kCalculateFunction | kCalculateEdit)) {
    case 0: return kHelpNewCalculation;
    case kCalculateFunction: return kHelpNewCalculation + 2;
    case kCalculateEdit: return kHelpNewCalculation + 1;
    default: return kHelpNewCalculation + 3;
  }
}

void ClearPickableMarks(SketchRecord* sketch) {
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    if (HasMarkFlag(kPickableRole, object)) ClearMarkedRole(&sketch->marks, kPickableRole, object);
  }
}

PointerList* OpenCalculatorParents = nullptr;
CORE_STATE(OpenCalculatorParents);

// The value a click on the object stands for: the one behind a merged text, else the object.
ObjectRecord* PickedValue(ObjectRecord* object) {
  ObjectRecord* value = nullptr;
  return object != nullptr && FindValueBehindMergedText(object, &value) ? value : object;
}

// Picking for the open calculator: a value or function it may use, where the editor takes one.
bool AcceptPick(ObjectRecord* object, PickAcceptReason reason, void*) {
  if (reason == kPickEnded) return false;
  const bool accepted = reason == kPickOffered && CalcEditorObjectsAllowed() && CalculatorPickTest(object);
  // The status line says what a click would do.
  if (accepted) {
    ShowPromptText(kToolHintGroup, CategoryIsA(PickedValue(object)->category, kFunctionCategory)
                                       ? kClickFunctionPrompt
                                       : kClickMeasurementPrompt);
  } else if (AnyPickableShown) {
    ShowPromptText(kToolHintGroup, kClickValuesPrompt);
  } else {
    ClearStatusPrompt(0);
  }
  return accepted;
}

void InsertPicked(ObjectRecord* object, void*) {
  ResultCode refused = kResultSuccess;
  const ExpressionToken token = CalculatorPicked(object, &refused);
  if (token != 0) {
    CalcEditorInsertToken(token, nullptr);
  } else if (refused != kResultSuccess) {
    (void)AlertByCode(refused, false);  // OK is the only answer
  } else {
    SystemBeep();
  }
}

void RefusePick(ObjectRecord*, void*) { SystemBeep(); }

// The Values menu's New Parameter: a parameter made at once, outside any undo step, marked as made
// here so that the command keeps or deletes it with the rest of its work.
ExpressionToken MakeParameterForCalculator(PointerList* parents);

ExpressionToken CreateParameterForCalculator(PointerList* parents) {
  if (PointerListLength(*parents) >= kNamedParentCount) {
    (void)AlertByCode(kCalculationFull, false);  // no token could name it; OK is the only answer
    return 0;
  }
  const std::uint64_t failuresBefore = CoreMemoryFailures();
  const ExpressionToken made = MakeParameterForCalculator(parents);
  // A parameter not made for want of memory is told; a dialog cancelled is not.
  if (made == 0) TellRefusal(failuresBefore, false);
  return made;
}

ExpressionToken MakeParameterForCalculator(PointerList* parents) {
  AutoLabelCounter saved[kAutoLabelCategoryCount];
  CopyAutoLabelCounters(saved, CurrentSketch->labelCounters);
  char name[kParameterNameSize];
  NextAutoLabel(CurrentSketch, kParameterLabelCategory, name, sizeof name);
  CopyAutoLabelCounters(CurrentSketch->labelCounters, saved);
  CalculationSettings settings{};
  if (!InitCalculationDefinition(&settings, kFormCalculation)) return 0;
  FreeCoreMemory(settings.tokens);
  settings.tokenCount = 0;
  settings.tokens = AllocCoreRecords<ExpressionToken>(kParameterTokenRoom, kMemoryZeroFill);
  ExpressionDefinition definition{kFormCalculation, 0, settings.tokens};
  if (settings.tokens == nullptr || RunParameterDialog(nullptr, &definition, name, kParameterTokenRoom) != 1) {
    FreeCalculationSettings(&settings);
    return 0;
  }
  settings.tokens = definition.tokens;
  settings.tokenCount = definition.tokenCount;
  ObjectTemplate free{};
  free.constructionIndex = IndependentObjectConstruction;
  free.objectClass = kCalculationClass;
  free.category = kParameterCategory;
  free.style = 1;
  ObjectRecord* parameter = ConstructObjectFromTemplate(&free, &settings, 0, 0, nullptr, false).object;
  FreeCalculationSettings(&settings);
  if (parameter == nullptr) return 0;
  UpdateParameterKind(parameter, true, true);
  UpdateObject(parameter, nullptr, true);
  if (std::strcmp(name, ObjectLabelText(parameter)) != 0) {
    // The automatic name stays when the typed one cannot be set, and the person is told once the
    // calculation is made.
    AlertByCodeAtIdle(SetLabelText(parameter, name, false));
  }
  (void)SelectObject(parameter);  // shown as chosen, like a value clicked in the sketch
  (void)SetMarkedRole(kMadeInCalculatorRole, parameter, false);  // flag roles always take the object
  (void)SetMarkedRole(kPickableRole, parameter, false);
  if (!PointerListAppend(parents, parameter)) return 0;
  return static_cast<ExpressionToken>(kClassParentValue | (PointerListLength(*parents) - 1));
}

// The objects made inside the calculator, in the order of the object list; their mark is cleared.
std::int32_t TakeMadeInCalculator(SketchRecord* sketch, CoreBlock<ObjectRecord*>* made) {
  std::int32_t count = 0;
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    if (HasMarkFlag(kMadeInCalculatorRole, object)) ++count;
  }
  made->reset(count > 0 ? AllocCoreRecords<ObjectRecord*>(static_cast<std::size_t>(count), 0) : nullptr);
  std::int32_t at = 0;
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    if (!HasMarkFlag(kMadeInCalculatorRole, object)) continue;
    ClearMarkedRole(&sketch->marks, kMadeInCalculatorRole, object);
    if (*made) (*made)[at++] = object;
  }
  return *made ? count : 0;
}

void DeleteMadeInCalculator(ObjectRecord** made, std::int32_t count) {
  for (std::int32_t i = count - 1; i >= 0; --i) UndoBatchItem(i, nullptr, made[i], kCreatedNew);
}

ObjectRecord* ReturnMadeItem(std::int32_t index, void* context, CreationStatus* status) {
  *status = kCreatedNew;
  return static_cast<ObjectRecord**>(context)[index];
}

ResultCode NewParameter(SketchRecord* sketch) {
  AutoLabelCounter saved[kAutoLabelCategoryCount];
  CopyAutoLabelCounters(saved, sketch->labelCounters);
  char name[kParameterNameSize];
  NextAutoLabel(sketch, kParameterLabelCategory, name, sizeof name);
  CopyAutoLabelCounters(sketch->labelCounters, saved);
  CalculationBatch batch{};
  if (!InitCalculationDefinition(&batch.settings, kFormCalculation)) return kResultOutOfMemory;
  FreeCoreMemory(batch.settings.tokens);
  batch.settings.tokenCount = 0;
  batch.settings.tokens = AllocCoreRecords<ExpressionToken>(kParameterTokenRoom, kMemoryZeroFill);
  if (batch.settings.tokens == nullptr) {
    FreeCalculationSettings(&batch.settings);
    return kResultOutOfMemory;
  }
  ExpressionDefinition definition{kFormCalculation, 0, batch.settings.tokens};
  if (RunParameterDialog(nullptr, &definition, name, kParameterTokenRoom) != 1) {
    FreeCalculationSettings(&batch.settings);
    return kResultAbandoned;
  }
  batch.settings.tokens = definition.tokens;
  batch.settings.tokenCount = definition.tokenCount;
  ObjectRecord* made = ConstructObjectBatch(true, false, 1, MakeCalculationItem, UndoBatchItem, &batch, kBatchNameFromSelection);
  FreeCalculationSettings(&batch.settings);
  if (made == nullptr) return batch.failure != kResultSuccess ? batch.failure : kResultOutOfMemory;
  if (std::strcmp(name, ObjectLabelText(made)) != 0) {
    // The automatic name stays when the typed one cannot be set; the person is told.
    AlertByCodeAtIdle(SetLabelText(made, name, false));
  }
  UpdateSketchViews(false);
  return kResultSuccess;
}

}  // namespace

ExpressionForm FormForGridForm(std::int32_t gridForm) { return gridForm == kPolarGrid ? kFormROfTheta : kFormYOfX; }

bool FormIsRectangular(ExpressionForm form) { return form != kFormROfTheta && form != kFormThetaOfR; }

bool CalculatorPickTest(ObjectRecord* object) {
  object = PickedValue(object);
  return OpenCalculatorParents != nullptr && object != nullptr && HasMarkFlag(kPickableRole, object);
}

ExpressionToken CalculatorPicked(ObjectRecord* object, ResultCode* refused) {
  ResultCode ignored = kResultSuccess;
  if (refused == nullptr) refused = &ignored;
  *refused = kResultSuccess;
  if (!CalculatorPickTest(object)) return 0;
  object = PickedValue(object);
  int index = PointerListIndexOf(*OpenCalculatorParents, object);
  if (index < 0) {
    // A value past what a token can name is refused, in words of its own.
    if (PointerListLength(*OpenCalculatorParents) >= kNamedParentCount) {
      *refused = kCalculationFull;
      return 0;
    }
    if (!PointerListAppend(OpenCalculatorParents, object)) {
      *refused = kResultOutOfMemory;
      return 0;
    }
    index = static_cast<int>(PointerListLength(*OpenCalculatorParents)) - 1;
  }
  if (object->defined != 0 && object->hidden == kShown && object->selectionLink == kNotLinked) (void)SelectObject(object);
  const ExpressionToken tokenClass = CategoryIsA(object->category, kFunctionCategory) ? kClassFunctionCall : kClassParentValue;
  return static_cast<ExpressionToken>(tokenClass | index);
}

namespace {

// What one run of the calculator holds: the definition typed (its tokens), the objects it may
// use, the parameters made from its Values menu, and the compiled expression with its parents.
// Parameters made in a calculator that was cancelled, or whose work failed, go again with it.
struct CalculatorRun {
  ExpressionDefinition definition{kFormCalculation, 0, nullptr};
  char name[kNameRoom] = {};
  OwnedPointerList parents;
  CoreBlock<ObjectRecord*> made;
  std::int32_t madeCount = 0;  // those still to be taken back
  CompiledExpression code{};
  OwnedPointerList compiled;

  CalculatorRun() = default;
  CalculatorRun(const CalculatorRun&) = delete;
  CalculatorRun& operator=(const CalculatorRun&) = delete;
  ~CalculatorRun() {
    DeleteMadeInCalculator(made.get(), madeCount);
    FreeCompiledExpression(&code);
    FreeCoreMemory(definition.tokens);  // the editor and the rewriting replace the block in place
  }
};

// Runs the calculator on run->definition and compiles what was typed; answers kResultAbandoned
// when it was cancelled or does not compile.
ResultCode RunCalculator(SketchRecord* sketch, std::uint32_t flags, bool function, ObjectRecord* edited, CalculatorRun* run) {
  AnyPickableShown = false;
  const std::int32_t caption = CaptionIndexOf(flags | (function ? kCalculateFunction : 0));
  SetCalcEditorParameterMaker(CreateParameterForCalculator);
  PointerList* parents = run->parents.slot();
  bool accepted = CollectCalculatorParents(sketch, parents, &run->definition, edited) &&
                  CalcEditorBegin(&run->definition, parents, run->name, nullptr);
  if (accepted) {
    OpenCalculatorParents = parents;
    BeginObjectPicking(AcceptPick, InsertPicked, RefusePick, nullptr);
    accepted = RunCalculatorDialog(HelpTopicOf(flags), caption) == 1;
    EndObjectPicking();
    ClearStatusPrompt(0);
    OpenCalculatorParents = nullptr;
    accepted = CalcEditorEnd(accepted ? &run->definition : nullptr) && accepted;
  } else {
    CalcEditorClose();
  }
  ClearPickableMarks(sketch);
  run->madeCount = TakeMadeInCalculator(sketch, &run->made);
  if (!accepted) return kResultAbandoned;
  InsertImplicitMultiplication(&run->definition);
  if (CompileExpression(&run->definition, run->parents.get(), nullptr, &run->code, run->compiled.slot(), nullptr) !=
      kCompileSuccess) {
    return kResultAbandoned;
  }
  return kResultSuccess;
}

// The edit path: the calculator opens on the selected calculation's definition; the parameters
// made in it are a step of their own before the edit's.
ResultCode EditWithCalculator(SketchRecord* sketch, std::uint32_t flags, ObjectRecord* edited, bool function) {
  CalculatorRun run;
  std::strncpy(run.name, ObjectLabelText(edited), 40);
  const ExpressionDefinition& old = Calculation(edited)->definition;
  run.definition.form = old.form;
  run.definition.tokenCount = old.tokenCount;
  run.definition.tokens = AllocCoreRecords<ExpressionToken>(static_cast<std::size_t>(old.tokenCount) + 1, 0);
  if (run.definition.tokens == nullptr) return kResultOutOfMemory;
  std::memcpy(run.definition.tokens, old.tokens, sizeof(ExpressionToken) * static_cast<std::size_t>(old.tokenCount));
  ResultCode result = RunCalculator(sketch, flags, function, edited, &run);
  if (result != kResultSuccess) return result;
  if (run.madeCount > 0) {
    const bool made = ConstructObjectBatch(false, false, run.madeCount, ReturnMadeItem, UndoBatchItem, run.made.get(),
                                           kBatchNameFromSelection) != nullptr;
    run.madeCount = 0;  // kept by the step, or taken back by it
    if (!made) return kResultOutOfMemory;
  }
  const std::int32_t category = function ? kFunctionCategory : CalculationCategoryForUnits(run.code.units, false);
  result = EditDefinition(sketch, edited, &run.definition, &run.code, run.compiled.get(), category);
  if (result != kResultSuccess) return result;
  (void)run.compiled.release();  // the edited calculation holds its new parents
  if (!function && IsPlainNumberCalculation(edited)) UpdateParameterKind(edited, false, false);
  // The edited object stays the one selected, as it was when the command began.
  if (edited->defined != 0 && edited->hidden == kShown && edited->selectionLink == kNotLinked) {
    (void)SelectObject(edited);  // an object that cannot be selected is simply left as it is
  }
  return kResultSuccess;
}

// Makes the calculation (with the parameters made in the calculator, and for a plot the plot,
// in one step) from an accepted run.
ResultCode MakeCalculation(bool function, bool plot, ObjectRecord* system, bool systemInStep, ObjectRecord* beforePlot,
                           const std::vector<ObjectRecord*>& shownForPlot, CalculatorRun* run) {
  CalculationBatch batch{};
  if (!InitCalculationDefinition(&batch.settings, run->definition.form)) {
    if (systemInStep) (void)KeepOrTakeBackStep(beforePlot, shownForPlot, false);  // the plot's system goes again
    return kResultOutOfMemory;
  }
  InitMeasurementSettings(&batch.settings.measurement, function ? kFunctionMeasureType : kCalculationMeasureType);
  FreeCoreMemory(batch.settings.tokens);
  batch.settings.tokens = run->definition.tokens;
  batch.settings.tokenCount = run->definition.tokenCount;
  run->definition.tokens = nullptr;
  batch.parents = std::move(run->compiled);
  batch.madeInCalculator = run->made.get();
  batch.madeCount = run->madeCount;
  run->madeCount = 0;  // the batch keeps them, or takes them back when it fails
  batch.name = function ? run->name : nullptr;
  batch.system = system;
  batch.plot = plot;
  ObjectRecord* last = ConstructObjectBatch(true, false, batch.madeCount + (plot ? 2 : 1), MakeCalculationItem,
                                            UndoBatchItem, &batch, systemInStep ? kBatchNoUndoStep : kBatchNameFromSelection);
  // The step also holds the parameters made in the calculator, which come before the system.
  ObjectRecord* const beforeStep = batch.madeCount > 0 ? batch.madeInCalculator[0]->previous : beforePlot;
  if (systemInStep && !KeepOrTakeBackStep(beforeStep, shownForPlot, last != nullptr)) last = nullptr;
  FreeCalculationSettings(&batch.settings);
  if (last == nullptr) return batch.failure != kResultSuccess ? batch.failure : kResultOutOfMemory;
  return kResultSuccess;
}

// The create path: a new calculation or function, plotted when asked, with a coordinate system
// shown or built for the plot in the plot's own step.
ResultCode CreateWithCalculator(SketchRecord* sketch, std::uint32_t flags, bool function) {
  CalculatorRun run;
  if (function) {
    NextAutoLabel(sketch, kFunctionLabelCategory, run.name, sizeof run.name);
    const ObjectRecord* system = CurrentCoordinateSystem();
    run.definition.form = system != nullptr ? FormForGridForm(CoordinateSystemOf(system)->gridForm) : kFormYOfX;
  }
  run.definition.tokens = AllocCoreRecords<ExpressionToken>(kTokenRoom, 0);
  if (run.definition.tokens == nullptr) return kResultOutOfMemory;
  ResultCode result = RunCalculator(sketch, flags, function, nullptr, &run);
  if (result != kResultSuccess) return result;
  const bool plot = (flags & kCalculatePlot) != 0 && function;
  ObjectRecord* const beforePlot = sketch->lastObject;
  std::vector<ObjectRecord*> shownForPlot;
  ObjectRecord* system = nullptr;
  bool systemInStep = false;
  if (plot) {
    // Any defined system takes either kind of plot.
    system = CurrentCoordinateSystem();
    systemInStep = system == nullptr || !CoordinateSystemShown(system);
    if (systemInStep) {
      system = SystemForStep(FormIsRectangular(run.definition.form) ? kSquareGrid : kPolarGrid, 0, 0, &shownForPlot);
    }
    if (system == nullptr) result = kResultOutOfMemory;
  }
  if (result == kResultSuccess) {
    if (plot) CheckTrigUnits(sketch, run.definition);
    result = MakeCalculation(function, plot, system, systemInStep, beforePlot, shownForPlot, &run);
  } else if (systemInStep) {
    // A system shown or built for a plot that was never made goes again.
    (void)KeepOrTakeBackStep(beforePlot, shownForPlot, false);
  }
  return result;
}

}  // namespace

ResultCode CalculationCommand(std::uint32_t param) {
  SketchRecord* const sketch = CurrentSketch;
  if (sketch == nullptr) return kResultSuccess;
  const std::uint32_t flags = param & kFlagMask;
  const bool edit = (flags & kCalculateEdit) != 0;
  if ((flags & kCalculateParameter) != 0 && !edit) return NewParameter(sketch);
  ResultCode result = kResultSuccess;
  if (edit) {
    ObjectRecord* edited = sketch->selectionHead;
    if (edited == nullptr || !IsCalculationObject(edited)) return kResultSuccess;
    if (CategoryIsA(edited->category, kDerivativeFamilyCategory)) {
      AlertByCode(kEditingDerivativeMessage, false);
      return kResultAbandoned;
    }
    result = EditWithCalculator(sketch, flags, edited, IsFunctionForm(Calculation(edited)->definition.form));
  } else {
    const bool function = (flags & kCalculateFunction) != 0;
    AutoLabelCounter saved[kAutoLabelCategoryCount];
    CopyAutoLabelCounters(saved, sketch->labelCounters);
    result = CreateWithCalculator(sketch, flags, function);
    if (result != kResultSuccess && function) CopyAutoLabelCounters(sketch->labelCounters, saved);
  }
  UpdateSketchViews(false);
  return result;
}

namespace {

struct PlotBatch {
  ObjectRecord** functions;
  ObjectRecord* system;
  ResultCode failure;
};

ObjectRecord* MakePlot(std::int32_t index, void* context, CreationStatus* status) {
  auto* batch = static_cast<PlotBatch*>(context);
  return PlotFunctionOn(batch->functions[index], batch->system, status, &batch->failure);
}

}  // namespace

ResultCode PlotFunctionsCommand(std::uint32_t) {
  SketchRecord* const sketch = CurrentSketch;
  if (sketch == nullptr) return kResultSuccess;
  std::int32_t count = 0;
  ObjectRecord* newest = nullptr;
  for (ObjectRecord* object = sketch->selectionHead; object != nullptr; object = object->selectionLink) {
    if (!CategoryIsA(object->category, kFunctionCategory)) continue;
    if (newest == nullptr) newest = object;
    ++count;
  }
  if (count == 0) return kResultAbandoned;
  CoreBlock<ObjectRecord*> functions = AllocOwnedRecords<ObjectRecord*>(static_cast<std::size_t>(count), 0);
  if (!functions) return kResultOutOfMemory;
  // A sketch without a shown system gets one, shown or built for the newest function's form, in
  // the plots' own step.
  ObjectRecord* system = CurrentCoordinateSystem();
  const bool systemInStep = system == nullptr || !CoordinateSystemShown(system);
  ObjectRecord* const before = sketch->lastObject;
  std::vector<ObjectRecord*> shown;
  if (systemInStep) {
    const ExpressionForm form = Calculation(newest)->definition.form;
    system = SystemForStep(FormIsRectangular(form) ? kSquareGrid : kPolarGrid, 0, 0, &shown);
  }
  if (system == nullptr) return kResultOutOfMemory;
  std::int32_t at = count;
  for (ObjectRecord* object = sketch->selectionHead; object != nullptr; object = object->selectionLink) {
    if (!CategoryIsA(object->category, kFunctionCategory)) continue;
    CheckTrigUnits(sketch, Calculation(object)->definition);
    functions[--at] = object;  // oldest first
  }
  PlotBatch batch{functions.get(), system, kResultSuccess};
  ObjectRecord* last = ConstructObjectBatch(true, false, count, MakePlot, UndoBatchItem, &batch,
                                            systemInStep ? kBatchNoUndoStep : kBatchNameFromSelection);
  if (systemInStep && !KeepOrTakeBackStep(before, shown, last != nullptr)) last = nullptr;
  UpdateSketchViews(false);
  if (last == nullptr) return batch.failure != kResultSuccess ? batch.failure : kResultOutOfMemory;
  return kResultSuccess;
}

ResultCode NewParameterCommand(std::uint32_t) { return CalculationCommand(kCalculateParameter); }
