#include "core/expr/expression_objects.h"

namespace {

bool NoValue(const ObjectRecord*, double*) { return false; }
bool NoCalculation(ObjectRecord*, CalculationParts*) { return false; }
UnitPowers NoDimensions(const ObjectRecord*) { return UnitPowers{0, 0, 0}; }
bool NotPlainNumber(const ObjectRecord*) { return false; }
void IgnoreCategory(ObjectRecord*, std::int32_t) {}
constexpr ExpressionObjectAccess kNoObjects = {NoValue, NoCalculation, NoDimensions, NotPlainNumber, IgnoreCategory};

const ExpressionObjectAccess* gAccess = &kNoObjects;

}  // namespace

const ExpressionObjectAccess* SetExpressionObjectAccess(const ExpressionObjectAccess* access) {
  const ExpressionObjectAccess* previous = gAccess;
  gAccess = access != nullptr ? access : &kNoObjects;
  return previous;
}

const ExpressionObjectAccess& ExpressionObjects() { return *gAccess; }
