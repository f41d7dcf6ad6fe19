#include "core/model/graph/construction_rules.h"

#include "core/foundation/core_state_registry.h"
#include "core/model/graph/construction_parents.h"
#include "core/model/objects/calculation_slots.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/curves.h"

namespace {

ConstructionRow ProgramConstruction(std::int32_t index) {
  if (!IsConstructionIndex(index)) return ConstructionRow{kPointClass, kPointCategory, 0, 0, nullptr};
  const ConstructionDescriptor& row = ConstructionDescriptorTable[index];
  return ConstructionRow{row.objectClass, row.category, row.duplicateRule, row.flags, row.update, &row.drag};
}

ClassRow MadeClassRow(std::int32_t objectClass) {
  const ObjectClassRow& row = ObjectClassTable[objectClass];
  // The table's own slot wins; the rest come from the routines the platform installed.
  const ClassDrawRoutines installed = InstalledClassDrawRoutines(objectClass);
  const DrawRoutine draw = row.draw != nullptr ? row.draw : installed.draw;
  const DrawRoutine highlight = row.highlight != nullptr ? row.highlight : installed.highlight;
  return ClassRow{row.objectSize,    row.drawLayer, row.textKind,         row.colourGroup,
                  row.imageClass,    row.usesLineStyle, highlight != nullptr ? 1 : 0,
                  row.init,          row.destroy,   row.labelAllowed,
                  draw,              highlight,     row.scaledDraw,       row.textRefresh,
                  row.drawnBeyondBounds,
                  row.highlight == nullptr && highlight != nullptr && installed.highlightCoversBounds ? 1 : 0,
                  // A routine of the class table's own draws alone: the installed runs stand
                  // only for the installed routines.
                  row.draw == nullptr ? installed.drawRun : nullptr,
                  row.highlight == nullptr ? installed.highlightRun : nullptr};
}

// The rows as MadeClassRow makes them from the routines installed at the revision kept (0: none
// made yet), made again after each installation: reading, drawing and recomputing ask for an
// object's row several times an object.
struct ProgramClassRows {
  std::uint32_t revision = 0;
  ClassRow rows[kObjectClassCount];
};
ProgramClassRows ClassRows{};
CORE_STATE(ClassRows);

ClassRow ProgramObjectClass(std::int32_t objectClass) {
  if (!IsObjectClass(objectClass)) objectClass = kPointClass;
  const std::uint32_t revision = ClassDrawRoutinesRevision();
  if (ClassRows.revision != revision) {
    for (std::int32_t each = 0; each < kObjectClassCount; ++each) ClassRows.rows[each] = MadeClassRow(each);
    ClassRows.revision = revision;
  }
  return ClassRows.rows[objectClass];
}

// Curves keep their layer in their class data, set when they are initialised.
std::int32_t DefaultCurveLayer(ObjectRecord* curve) { return static_cast<std::int32_t>(CurveData(curve)->drawLayer); }

constexpr ConstructionRules kProgramRules{ProgramConstruction, ProgramObjectClass,      CategoryIsA,
                                          CommonCategory,      ImageCategory,           CalculationObjectHasDefinition,
                                          DefaultCurveLayer,   CheckConstructionParents, CheckParentsByRule};

}  // namespace

const ConstructionRules* ActiveRules = &kProgramRules;
// Back to the program's own rules, whichever were installed since.
CORE_STATE_RESET(ActiveRules, kRecords, [] { SetConstructionRules(nullptr); });

const ConstructionRules* SetConstructionRules(const ConstructionRules* rules) {
  const ConstructionRules* previous = ActiveRules;
  ActiveRules = rules != nullptr ? rules : &kProgramRules;
  return previous;
}
