/*
 * Builds, checks, updates and destroys calculation-class objects, and plugs them into two tables
 * of function pointers: one for the object model, one for the expression language. A definition
 * arrives as settings holding infix tokens, is compiled against the object's parents, and the
 * compiled units then choose the category. Later updates either evaluate a calculation or clear a
 * function's cached call and refresh its text. The tokens have one owner at a time, passing from
 * the settings to the object, which frees them when destroyed. Installation saves the tables that
 * were in place so that uninstalling can put them back.
 */
#include "core/expr/calculation_objects.h"

#include <cstring>

#include "core/expr/calculation_edits.h"
#include "core/expr/calculation_records.h"
#include "core/expr/expression_compiler.h"
#include "core/expr/expression_evaluator.h"
#include "core/expr/expression_units.h"
#include "core/expr/parameters.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/model/graph/object_creation.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/object_values.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/sketch_record.h"

namespace {

// Pasting counts as reading, because pasted objects also bring a category of their own, which
// SetCalculationDefinition then keeps.
bool ReadingDocument() {
  return CurrentSketch != nullptr &&
         (CurrentSketch->creationMode == kCreationReadingPage || CurrentSketch->creationMode == kCreationReadingTool ||
          CurrentSketch->creationMode == kCreationPasting);
}

// Expression access: what the expression language reads of real objects.
bool ReadValue(const ObjectRecord* object, double* value) {
  if (IsCalculationObject(object)) {
    const MeasurementData& fields = Calculation(object)->measurement;
    *value = fields.value;
    // The number is written even when it is undefined, so callers must test the result before
    // using it.
    return fields.valueDefined != 0;
  }
  return GetObjectValue(object, value);
}

// Hands out pointers into the object's own data, not copies: what the expression language writes
// through them changes the object itself.
bool Parts(ObjectRecord* object, CalculationParts* parts) {
  if (!IsCalculationObject(object)) return false;
  CalculationData* data = Calculation(object);
  *parts = CalculationParts{
      &data->definition, &data->code, &data->cache, &data->measurement.value, &data->measurement.valueDefined,
      object->parents};
  return true;
}

// Measurements report the powers of their measure; until their class holds them, a measurement's
// category tells them.
UnitPowers Dimensions(const ObjectRecord* object) {
  // A calculation's units come from its compiled code, so they are right only once the definition
  // has been compiled.
  if (IsCalculationObject(object)) return Calculation(object)->code.units;
  // The first power counts angle and the second length: an area is {0, 2, 0}, a distance {0, 1,
  // 0}, an angle {1, 0, 0}. Anything else counts as a plain number.
  if (CategoryIsA(object->category, kAreaMeasurementCategory)) return UnitPowers{0, 2, 0};
  if (CategoryIsA(object->category, kDistanceMeasurementCategory)) return UnitPowers{0, 1, 0};
  if (CategoryIsA(object->category, kAngleMeasurementCategory)) return UnitPowers{1, 0, 0};
  return UnitPowers{0, 0, 0};
}

// The object keeps its category in one byte, so only values from 0 to 255 survive the cast.
void SetCategory(ObjectRecord* object, std::int32_t category) {
  object->category = static_cast<std::uint8_t>(category);
}
std::int32_t Category(const ObjectRecord* object) { return object->category; }

// Copies as much of the label as fits and always ends it with a zero when there is room for one.
// With size 4, the label "Area" gives "Are" and returns 3. A size of 0 or less leaves the buffer
// untouched.
std::int32_t Label(const ObjectRecord* object, char* buffer, std::int32_t size) {
  if (size <= 0) return 0;
  const char* text = ObjectLabelText(object);
  std::int32_t length = 0;
  while (text[length] != '\0' && length + 1 < size) {
    buffer[length] = text[length];
    ++length;
  }
  buffer[length] = '\0';
  return length;
}

// Goes through the undoable edit rather than writing to the object, so ownership of the
// definition, code and parents follows ApplyCalculationEdit: emptied on success.
[[nodiscard]] ResultCode ReplaceDefinition(ObjectRecord* object, ExpressionDefinition* definition,
                                           CompiledExpression* code, PointerList* parents, std::int32_t category) {
  return ApplyCalculationEdit(object, definition, code, parents, category);
}

// The entries are matched by position, so their order must follow the members of
// ExpressionObjectAccess.
constexpr ExpressionObjectAccess kObjectAccess = {ReadValue,   Parts,    Dimensions, IsPlainNumberCalculation,
                                                  SetCategory, Category, Label,      ReplaceDefinition};

// Class routines as the object tables call them.
bool InitSlot(ObjectRecord* object, void* settings) {
  return SetCalculationDefinition(object, static_cast<CalculationSettings*>(settings));
}
// The table passes the object first and CalculationHasDefinition takes it second, hence the swap.
bool SameDefinitionSlot(ObjectRecord* object, void* settings) {
  return CalculationHasDefinition(static_cast<const CalculationSettings*>(settings), object);
}
bool ReadValueSlot(const ObjectRecord* object, double* value) { return ReadValue(object, value); }
// Functions and derivatives of function form have a text but no single value to show.
bool ShowsValueSlot(const ObjectRecord* object) {
  return IsCalculationObject(object) && Calculation(object)->definition.form == kFormCalculation;
}
void EvaluateSlot(ObjectRecord* object, ObjectRecord** parents) { EvaluateCalculation(object, parents); }
// The const_cast is there only because GetCalculationUnits takes a non-const object; its integer
// flag is turned into the bool the table expects.
void UnitsSlot(const ObjectRecord* object, std::int32_t* lengthPower, std::int32_t* anglePower, bool* inconsistent) {
  std::int32_t mixed = 0;
  GetCalculationUnits(const_cast<ObjectRecord*>(object), lengthPower, anglePower, &mixed);
  *inconsistent = mixed != 0;
}

constexpr CalculationClassRoutines kClassRoutines = {InitSlot,
                                                     DestroyCalculation,
                                                     CopyCalculationValue,
                                                     TransferCalculationRecord,
                                                     SameDefinitionSlot,
                                                     RecomputeCalculation,
                                                     ReadValueSlot,
                                                     ShowsValueSlot,
                                                     EvaluateSlot,
                                                     UnitsSlot};

// The tables that were active before installation, held until UninstallCalculationClass restores
// them.
const CalculationClassRoutines* SavedRoutines = nullptr;
CORE_STATE(SavedRoutines);
const ExpressionObjectAccess* SavedAccess = nullptr;
CORE_STATE(SavedAccess);

}  // namespace

// A trial compile that leaves no trace: it works on copied tokens and local results, and only the
// verdict goes back to the caller.
[[nodiscard]] ResultCode CheckStoredCalculation(const CalculationSettings* settings, std::int32_t construction,
                                                PointerList parents) {
  if (settings == nullptr) return kStoredRecordDamaged;
  // Compiled as the init will compile it, on a copy: compiling renumbers the parent tokens.
  const std::int32_t count = settings->tokenCount > 0 ? settings->tokenCount : 0;
  // At least one record is requested even for an empty definition, so a null pointer here means
  // that memory ran out.
  auto* tokens = AllocCoreRecords<ExpressionToken>(count > 0 ? static_cast<std::size_t>(count) : 1, 0);
  if (tokens == nullptr) return kResultOutOfMemory;
  if (count > 0) std::memcpy(tokens, settings->tokens, sizeof(ExpressionToken) * static_cast<std::size_t>(count));
  ExpressionDefinition definition{settings->form, count, tokens};
  // A derivative's source is parent 0 and must stay first, so it is handed to the compiler
  // separately.
  auto* pinned =
      construction == DerivativeConstruction ? static_cast<ObjectRecord*>(PointerListAt(parents, 0)) : nullptr;
  CompiledExpression code{};
  PointerList compiledParents = 0;
  const CompileResult compiled = CompileExpression(&definition, parents, pinned, &code, &compiledParents, nullptr);
  FreeCoreMemory(tokens);
  if (compiled != kCompileSuccess) return compiled == kCompileOutOfMemory ? kResultOutOfMemory : kStoredRecordDamaged;
  // The object keeps only the parents its definition names. One that names none of the parents
  // it was stored with would be a construction on values left with no values, which no document
  // can hold: it is left out as an object not recognised.
  const bool namesNone = construction != IndependentObjectConstruction && PointerListLength(parents) != 0 &&
                         PointerListLength(compiledParents) == 0;
  // The verdict is already taken, since it needs the compiled parents' length. For example, two
  // stored parents and none compiled is refused, while an independent object in the same state
  // passes.
  FreeCompiledExpression(&code);
  PointerListFree(&compiledParents);
  return namesNone ? kObjectsNotRecognised : kResultSuccess;
}

// Accepts null, and is the test to make before Calculation(object), which reads the class data
// without checking the class.
bool IsCalculationObject(const ObjectRecord* object) {
  return object != nullptr && object->objectClass == kCalculationClass;
}

// Works in a fixed order: adopt the tokens, compile, replace the parents, set the category, then
// set up the value text. Each step uses the result of the one before.
bool SetCalculationDefinition(ObjectRecord* object, CalculationSettings* settings) {
  if (object == nullptr) {
    FreeCalculationSettings(settings);
    return true;
  }
  // A calculation has no definition of its own to fall back on.
  if (settings == nullptr) return false;
  CalculationData* data = Calculation(object);
  data->definition = ExpressionDefinition{settings->form, settings->tokenCount, settings->tokens};
  // The object owns the tokens from here on, even if compiling fails. Emptying the settings keeps
  // a later FreeCalculationSettings from freeing them a second time.
  settings->tokens = nullptr;
  settings->tokenCount = 0;
  data->parameter = settings->parameter;
  data->code = CompiledExpression{};
  data->cache = FunctionCallCache{};

  // The compiler gathers the parents in order of first reference, each once, so that parents
  // named twice end up once with every token pointing at them.
  ObjectRecord* pinned = object->constructionIndex == DerivativeConstruction ? ObjectParent(object, 0) : nullptr;
  // Compiled into locals, so the object's present parents stay linked until the compile has
  // succeeded.
  CompiledExpression code{};
  PointerList compiledParents = 0;
  if (CompileExpression(&data->definition, object->parents, pinned, &code, &compiledParents, nullptr) !=
      kCompileSuccess) {
    // Without an object this only releases what the measurement settings own; the tokens stay with
    // the object.
    InitMeasurement(nullptr, &settings->measurement);
    return false;
  }
  // Unlinking reads the old parent list, so it must come before that list is freed.
  UnlinkFromParents(object);
  PointerListFree(&object->parents);
  if (!AttachParents(object, compiledParents)) {
    // The code has not yet passed to the object, so it has to be freed here.
    FreeCompiledExpression(&code);
    InitMeasurement(nullptr, &settings->measurement);
    return false;
  }
  data->code = code;
  // Saved before the units overwrite it, because the document's category may have to be put back
  // below.
  const std::uint8_t storedCategory = object->category;
  if (data->definition.form == kFormCalculation) {
    object->category =
        static_cast<std::uint8_t>(CalculationCategoryForUnits(data->code.units, IsPlainNumberCalculation(object)));
    if (IsParameter(object) && data->parameter.keyboardStep == 0) ResetParameterSettings(object);
  }
  // A document's own category stands while it is read; a construction's generic category, which
  // the object was given before its definition was known, does not.
  const bool fromDocument = !IsConstructionIndex(object->constructionIndex) ||
                            storedCategory != ConstructionDescriptorTable[object->constructionIndex].category;
  // While pasting, a category that differs from the construction's generic one is restored; one
  // equal to it gives way to the category from the units. Outside reading, the units decide for
  // calculations.
  if (ReadingDocument() && fromDocument) object->category = storedCategory;
  // The value text last: its reference cache follows the category just set.
  return InitMeasurement(object, &settings->measurement);
}

// Frees the measurement part, tokens and code, and leaves the definition empty. The parent list is
// not touched here.
void DestroyCalculation(ObjectRecord* object) {
  DestroyMeasurement(object);
  CalculationData* data = Calculation(object);
  FreeCoreMemory(data->definition.tokens);
  data->definition.tokens = nullptr;
  data->definition.tokenCount = 0;
  FreeCompiledExpression(&data->code);
}

// Copies the result, not the definition. If the source's defined flag is not 1, only that flag is
// copied and the target keeps its old number.
void CopyCalculationValue(const ObjectRecord* from, ObjectRecord* to) {
  to->defined = from->defined;
  if (from->defined != 1 || !IsCalculationObject(from) || !IsCalculationObject(to)) return;
  Calculation(to)->measurement.valueDefined = Calculation(from)->measurement.valueDefined;
  Calculation(to)->measurement.value = Calculation(from)->measurement.value;
}

// Compares form, token count and the tokens in order. Parents, parameter settings and value text
// are not compared, so a match says nothing about them.
bool CalculationHasDefinition(const CalculationSettings* settings, const ObjectRecord* object) {
  if (settings == nullptr || !IsCalculationObject(object)) return false;
  const ExpressionDefinition& definition = Calculation(object)->definition;
  if (definition.form != settings->form || definition.tokenCount != settings->tokenCount) return false;
  // Two empty definitions match without their token pointers being read.
  return settings->tokenCount == 0 ||
         std::memcmp(definition.tokens, settings->tokens,
                     static_cast<std::size_t>(settings->tokenCount) * sizeof(ExpressionToken)) == 0;
}

bool InitCalculationDefinition(CalculationSettings* settings, ExpressionForm form, bool placed) {
  *settings = CalculationSettings{};
  // Allocated from core memory because the object that adopts the tokens frees them with
  // FreeCoreMemory.
  settings->tokens = AllocCoreRecords<ExpressionToken>(1, kMemoryZeroFill);
  if (settings->tokens == nullptr) return false;
  settings->tokens[0] = 0;
  settings->tokenCount = 1;
  settings->form = form;
  const std::int32_t type = form == kFormCalculation ? kMeasureCalculation : kMeasureFunction;
  if (placed) {
    InitMeasurementSettings(&settings->measurement, type);
  } else {
    InitUnplacedMeasurementSettings(&settings->measurement, type);
  }
  settings->measurement.captionMode = kCaptionLabel;
  return true;
}

// Also fits settings whose tokens an object has already adopted, as their pointer is null by then.
void FreeCalculationSettings(CalculationSettings* settings) {
  if (settings == nullptr) return;
  FreeCoreMemory(settings->tokens);
  settings->tokens = nullptr;
  settings->tokenCount = 0;
  InitMeasurement(nullptr, &settings->measurement);
}

// Objects of other classes are passed over. The form picks the path: only a calculation needs the
// parents array.
void RecomputeCalculation(ObjectRecord* object, ObjectRecord** parents) {
  if (!IsCalculationObject(object)) return;
  if (Calculation(object)->definition.form == kFormCalculation) {
    RecomputeMeasurement(object, parents);
  } else {
    UpdateFunctionText(object);
  }
}

void UpdateFunctionText(ObjectRecord* object) {
  // A call cache kept across an update would hand stale values to plots and callers.
  Calculation(object)->cache = FunctionCallCache{};
  // The text hook may not be set; the cache is cleared all the same.
  if (TextMarkup().refreshValueText != nullptr) TextMarkup().refreshValueText(object);
}

// Call once per uninstall: a second call would save this class's own tables over the earlier ones,
// and they could no longer be restored. The edit chunk is registered before the access table whose
// ReplaceDefinition depends on it.
void InstallCalculationClass() {
  RegisterCalculationEditChunk();
  SavedRoutines = SetCalculationClassRoutines(&kClassRoutines);
  SavedAccess = SetExpressionObjectAccess(&kObjectAccess);
}

// Needs an earlier install, or it would set null tables. The undo chunk's registration is left in
// place.
void UninstallCalculationClass() {
  SetCalculationClassRoutines(SavedRoutines);
  SetExpressionObjectAccess(SavedAccess);
  SavedRoutines = nullptr;
  SavedAccess = nullptr;
}
