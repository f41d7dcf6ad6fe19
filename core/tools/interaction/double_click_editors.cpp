#include "core/tools/interaction/double_click_editors.h"

#include "core/foundation/core_state_registry.h"
#include "core/model/sketch/core_messages.h"

namespace {

DoubleClickEditors Editors{};
CORE_STATE(Editors);

}  // namespace

void SetDoubleClickEditors(const DoubleClickEditors& editors) { Editors = editors; }

void EditCalculationOnDoubleClick(bool function) {
  if (Editors.editCalculation == nullptr) return;
  // The calculator shows its own refusals; a failure it leaves unsaid is told here.
  const int result = Editors.editCalculation(function);
  if (result != 0) (void)AlertByCode(result, false);  // a notice: only OK to press
}

void OpenPropertiesOnDoubleClick(ObjectRecord* object, bool labelPage) {
  if (Editors.properties == nullptr) return;
  Editors.properties(object, labelPage);
}
