/*
 * Forwards the model's calls about merged texts through one shared pointer, which is tested for
 * null at each call.
 */
#include "core/model/objects/merged_text_slots.h"

#include "core/foundation/core_state_registry.h"
#include "core/model/objects/construction_tables.h"

namespace {

const MergedTextRoutines* Installed = nullptr;
CORE_STATE(Installed);

}  // namespace

const MergedTextRoutines* SetMergedTextRoutines(const MergedTextRoutines* routines) {
  const MergedTextRoutines* previous = Installed;
  // Only the pointer is kept, so the struct must outlive its installation. Its four members are
  // called without a null test, so each must be set.
  Installed = routines;
  return previous;
}

bool IsMergedTextConstruction(std::int32_t constructionIndex) {
  return constructionIndex == MergedTextConstruction || constructionIndex == TextMergedToPointConstruction;
}

void UpdateMergedTextObject(ObjectRecord* object, ObjectRecord** parents) {
  if (Installed != nullptr) Installed->updateMerged(object, parents);
}

void UpdateTextMergedToPointObject(ObjectRecord* object, ObjectRecord** parents) {
  if (Installed != nullptr) Installed->updateMergedToPoint(object, parents);
}

std::int32_t CountMergedTextReferences(ObjectRecord* object) {
  // With no routines the count is 0, which matches CollectMergedTextReferences filling nothing in
  // that state.
  return Installed != nullptr ? Installed->countReferences(object) : 0;
}

bool CollectMergedTextReferences(ObjectRecord* object) {
  if (Installed == nullptr) return false;
  Installed->collectReferences(object);
  return true;
}
