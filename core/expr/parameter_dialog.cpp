/*
 * Runs the parameter dialog for both editing and creating. One record carries the values in and
 * out; afterwards an edit is applied to the parameter itself, while a new one is only handed back
 * as definition tokens and a name. The result is 1 on success and 0 on cancel or failure.
 */
#include "core/expr/parameter_dialog.h"

#include <cstring>

#include "core/expr/parameters.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/services/dialogs.h"
#include "core/strings/indexed_strings.h"

namespace {

constexpr std::int32_t kDialogTextGroup = 17;
constexpr std::int32_t kNewParameterTitle = 40;
constexpr std::int32_t kEditParameterTitle = 41;
constexpr std::int32_t kUnitKindChoosable = 3;

void CopyName(char* to, const char* from) {
  // strncpy adds no terminator when the source fills the space, so the last byte is set by hand;
  // the target must hold kParameterNameSize bytes.
  std::strncpy(to, from, kParameterNameSize - 1);
  to[kParameterNameSize - 1] = '\0';
}

std::int32_t UnitKindOf(std::int32_t category) {
  // Testing with CategoryIsA rather than equality decides the kind; whatever is neither angle nor
  // distance counts as scalar.
  if (CategoryIsA(category, kAngleParameterCategory)) return kUnitKindAngle;
  if (CategoryIsA(category, kDistanceParameterCategory)) return kUnitKindDistance;
  return kUnitKindScalar;
}

std::int32_t CategoryOfUnitKind(std::int32_t unitKind) {
  if (unitKind == kUnitKindAngle) return kAngleParameterCategory;
  if (unitKind == kUnitKindDistance) return kDistanceParameterCategory;
  return kParameterCategory;
}

}  // namespace

std::int32_t RunParameterDialog(ObjectRecord* parameter, ExpressionDefinition* definition, char* name,
                                std::int32_t tokenCapacity) {
  const bool editing = parameter != nullptr;
  ParameterDialogRecord record{};
  GetIndexedString(kDialogTextGroup, editing ? kEditParameterTitle : kNewParameterTitle, record.title,
                   sizeof record.title);
  if (editing) {
    CopyName(record.name, ObjectLabelText(parameter));
    record.unitKind = UnitKindOf(parameter->category);
    record.value = GetParameterValue(parameter);
    record.unitKindState = 0;
  } else {
    CopyName(record.name, name != nullptr ? name : "");
    record.unitKind = kUnitKindScalar;
    record.value = 1;
    record.unitKindState = kUnitKindChoosable;
  }
  // Kept so that an edit can tell whether the value was changed in the dialog.
  const double shownValue = record.value;
  if (RunDialogByKind(kParameterDialog, &record, nullptr, editing ? kEditParameterHelp : kNewParameterHelp, 0) != 1) {
    return 0;
  }
  if (editing) {
    if (name != nullptr) CopyName(name, record.name);
    // An unchanged value skips the set call, so accepting a mere rename leaves the parameter's
    // value alone.
    if (record.value != shownValue && !SetParameterValue(parameter, record.value, true)) return 0;
    return 1;
  }
  // The chosen unit kind matters only here, where it becomes the category that the number is
  // written out for.
  if (!NumberToCalculatorTokens(definition, tokenCapacity, record.value, CategoryOfUnitKind(record.unitKind))) {
    return 0;
  }
  if (name != nullptr && std::strcmp(name, record.name) != 0) CopyName(name, record.name);
  return 1;
}
