/*
 * Holds the one pointer through which the expression code reaches objects, starting at a table of
 * do-nothing defaults. Installing a record swaps the pointer without copying, so the record must
 * stay alive while installed.
 */
#include "core/expr/expression_objects.h"

#include "core/foundation/core_state_registry.h"

namespace {

bool NoValue(const ObjectRecord*, double*) { return false; }
// Leaves parts unfilled, so a caller has to test the answer before using them.
bool NoCalculation(ObjectRecord*, CalculationParts*) { return false; }
UnitPowers NoDimensions(const ObjectRecord*) { return UnitPowers{0, 0, 0}; }
bool NotPlainNumber(const ObjectRecord*) { return false; }
void IgnoreCategory(ObjectRecord*, std::int32_t) {}
std::int32_t NoCategory(const ObjectRecord*) { return 0; }
std::int32_t NoLabel(const ObjectRecord*, char* buffer, std::int32_t size) {
  if (size > 0) buffer[0] = '\0';
  return 0;
}
// Frees nothing it is given, so definition, code and parents stay with the caller.
[[nodiscard]] ResultCode NoEdit(ObjectRecord*, ExpressionDefinition*, CompiledExpression*, PointerList*, std::int32_t) {
  return kResultAbandoned;
}
constexpr ExpressionObjectAccess kNoObjects = {NoValue,        NoCalculation, NoDimensions, NotPlainNumber,
                                               IgnoreCategory, NoCategory,    NoLabel,      NoEdit};

const ExpressionObjectAccess* gAccess = &kNoObjects;
CORE_STATE(gAccess);

}  // namespace

const ExpressionObjectAccess* SetExpressionObjectAccess(const ExpressionObjectAccess* access) {
  const ExpressionObjectAccess* previous = gAccess;
  // Null becomes the default table, so ExpressionObjects can dereference gAccess without a test.
  gAccess = access != nullptr ? access : &kNoObjects;
  return previous;
}

const ExpressionObjectAccess& ExpressionObjects() { return *gAccess; }
