/*
 * Stands in for the sketch's objects when expressions are compiled and evaluated:
 * FakeExpressionObject values travel as ObjectRecord pointers, and the functions of the access
 * record cast them back. A world makes its own sketch and list pool current, sets the pixels per
 * unit and installs the record; Value and Calculation then add objects that live as long as the
 * world. The destructor restores what the constructor saved, so worlds that overlap must end in
 * the reverse order of their creation.
 */
#include "tests/support/fake_expression_objects.h"

#include <cstring>

#include "core/expr/expression_compiler.h"
#include "core/foundation/memory.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"

namespace {

// Valid only for pointers that Value or Calculation handed out, as no real ObjectRecord lies
// behind them. The const is cast away so that reading functions can count their reads.
FakeExpressionObject& Fake(const ObjectRecord* object) {
  return *reinterpret_cast<FakeExpressionObject*>(const_cast<ObjectRecord*>(object));
}

bool ReadValue(const ObjectRecord* object, double* value) {
  FakeExpressionObject& fake = Fake(object);
  // Counts the read and stores the value even when the object is undefined; only the answer tells
  // the two apart.
  ++fake.valueReads;
  *value = fake.value;
  return fake.defined != 0;
}

// Hands out addresses inside the fake, so results written through the parts land in the object
// itself. For anything but a calculation it answers false and leaves parts untouched.
bool Parts(ObjectRecord* object, CalculationParts* parts) {
  FakeExpressionObject& fake = Fake(object);
  if (!fake.isCalculation) return false;
  *parts = CalculationParts{&fake.definition, &fake.code, &fake.cache, &fake.value, &fake.defined, fake.parents};
  return true;
}

UnitPowers Dimensions(const ObjectRecord* object) {
  FakeExpressionObject& fake = Fake(object);
  // A calculation takes its dimensions from its compiled code, so setting its dimensions field has
  // no effect.
  return fake.isCalculation ? fake.code.units : fake.dimensions;
}

bool IsPlainNumber(const ObjectRecord* object) { return Fake(object).plainNumber; }
void SetCategory(ObjectRecord* object, std::int32_t category) { Fake(object).category = category; }

std::int32_t Category(const ObjectRecord* object) { return Fake(object).category; }

std::int32_t Label(const ObjectRecord* object, char* buffer, std::int32_t size) {
  const std::string& label = Fake(object).label;
  if (size <= 0) return 0;
  // Leaves room for the terminator: the label "speed" with size 4 is cut to "spe" and answers 3,
  // while size 6 holds it whole and answers 5. With a size of 0 or less nothing is written, not
  // even the terminator.
  const auto length = static_cast<std::int32_t>(label.size() < static_cast<std::size_t>(size) ? label.size() : size - 1);
  std::memcpy(buffer, label.data(), static_cast<std::size_t>(length));
  buffer[length] = '\0';
  return length;
}

// The calculation edit: the object takes the new parts and frees its old ones.
[[nodiscard]] ResultCode ReplaceDefinition(ObjectRecord* object, ExpressionDefinition* definition,
                                           CompiledExpression* code, PointerList* parents, std::int32_t category) {
  FakeExpressionObject& fake = Fake(object);
  // On this refusal the caller's parts are untouched and still belong to the caller.
  if (!fake.isCalculation) return kResultAbandoned;
  FreeCoreMemory(fake.definition.tokens);
  FreeCompiledExpression(&fake.code);
  PointerListFree(&fake.parents);
  // These copies take over the memory the parts point to, which is why the caller's three are
  // emptied below: otherwise both sides would free the same blocks.
  fake.definition = *definition;
  fake.code = *code;
  fake.parents = *parents;
  fake.category = category;
  // Cached calls were computed from the old definition and must not answer for the new one.
  fake.cache = FunctionCallCache{};
  ++fake.edits;
  *definition = ExpressionDefinition{};
  *code = CompiledExpression{};
  *parents = 0;
  return kResultSuccess;
}

constexpr ExpressionObjectAccess kFakeAccess = {ReadValue,   Parts,    Dimensions, IsPlainNumber,
                                                SetCategory, Category, Label,      ReplaceDefinition};

// The pool must exist before the sketch is made current, because its lists come from there. The
// world's unique_ptr frees only the record, so the destructor frees the pool itself.
SketchRecord* NewSketchWithPool() {
  auto* sketch = new SketchRecord{};
  NewPointerListPool(&sketch->savedPool, 0);
  return sketch;
}

}  // namespace

// The reference members bind into the new sketch's preferences, which works only because the class
// declares sketch_ before them; members are initialised in the order of declaration.
FakeExpressionWorld::FakeExpressionWorld()
    : sketch_(NewSketchWithPool()),
      angleUnit(sketch_->preferences.angleUnit),
      lengthUnit(sketch_->preferences.lengthUnit),
      pixelsPerUnit(PixelsPerUnit) {
  for (int unit = 0; unit < 3; ++unit) savedPixelsPerUnit_[unit] = PixelsPerUnit[unit];
  PixelsPerUnit[kUnitPixels] = 1;
  // 100 pixels an inch divided by 2.54 centimetres an inch, about 39.37 pixels a centimetre.
  PixelsPerUnit[kUnitCentimetres] = 100 * 0.39370078740157477;
  PixelsPerUnit[kUnitInches] = 100;
  SetCurrentSketch(sketch_.get(), &savedSketch_);
  savedAccess_ = SetExpressionObjectAccess(&kFakeAccess);
}

FakeExpressionWorld::~FakeExpressionWorld() {
  // Parent lists are not freed one by one here; they go with the world's pool below.
  for (FakeExpressionObject& object : objects_) {
    FreeCompiledExpression(&object.code);
    FreeCoreMemory(object.definition.tokens);
  }
  SetExpressionObjectAccess(savedAccess_);
  SetCurrentSketch(savedSketch_, nullptr);
  // Freeing works on the current pool, so this world's pool becomes current just long enough to be
  // freed, and the one it displaced then returns.
  PointerListPool* restored = SetCurrentPointerListPool(sketch_->savedPool);
  FreeCurrentPointerListPool();
  SetCurrentPointerListPool(restored);
  for (int unit = 0; unit < 3; ++unit) PixelsPerUnit[unit] = savedPixelsPerUnit_[unit];
}

ObjectRecord* FakeExpressionWorld::Value(double value, UnitPowers dimensions) {
  // A deque does not move its elements when it grows at the end, so pointers handed out earlier
  // stay valid.
  FakeExpressionObject& object = objects_.emplace_back();
  object.value = value;
  object.dimensions = dimensions;
  return reinterpret_cast<ObjectRecord*>(&object);
}

ObjectRecord* FakeExpressionWorld::Calculation(ExpressionForm form, const std::vector<std::uint16_t>& tokens,
                                               std::initializer_list<ObjectRecord*> parents) {
  return Calculation(form, tokens, std::vector<ObjectRecord*>(parents));
}

ObjectRecord* FakeExpressionWorld::Calculation(ExpressionForm form, const std::vector<std::uint16_t>& tokens,
                                               const std::vector<ObjectRecord*>& parents) {
  FakeExpressionObject& object = objects_.emplace_back();
  object.isCalculation = true;
  object.definition.form = form;
  object.definition.tokenCount = static_cast<std::int32_t>(tokens.size());
  // Comes from the core's allocator because ReplaceDefinition and the destructor release it with
  // FreeCoreMemory.
  object.definition.tokens = AllocCoreRecords<ExpressionToken>(tokens.size(), 0);
  for (std::size_t i = 0; i < tokens.size(); ++i) object.definition.tokens[i] = tokens[i];
  PointerList given = 0;
  for (ObjectRecord* parent : parents) PointerListAppend(&given, parent);
  // The given list only serves the compilation; the object receives a list of its own in
  // object.parents. When compilation fails the object stays in objects_, so the destructor still
  // frees its tokens.
  const CompileResult result = CompileExpression(&object.definition, given, nullptr, &object.code, &object.parents, nullptr);
  PointerListFree(&given);
  if (result != kCompileSuccess) return nullptr;
  return reinterpret_cast<ObjectRecord*>(&object);
}

// Does not record the sketch it replaces, so the destructor still returns to the one that was
// current before this world was made.
void FakeExpressionWorld::MakeCurrent() { SetCurrentSketch(sketch_.get(), nullptr); }

// The list belongs to the pool that is current at the call, so with two worlds the right one must
// be made current first.
PointerList FakeExpressionWorld::ListOf(std::initializer_list<ObjectRecord*> objects) {
  PointerList list = 0;
  for (ObjectRecord* object : objects) PointerListAppend(&list, object);
  return list;
}
