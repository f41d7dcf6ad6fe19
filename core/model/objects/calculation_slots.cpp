/*
 * Forwards each calculation slot through one shared pointer to a table of routines, so the object
 * tables can name these functions before the table exists. Each slot tests the pointer on every
 * call, so installing or removing a table takes effect at the next call.
 */
#include "core/model/objects/calculation_slots.h"

#include "core/foundation/core_state_registry.h"

namespace {

// Borrowed, not copied: the table must outlive its installation, and every entry must be filled
// in, since the slots test only this pointer.
const CalculationClassRoutines* Installed = nullptr;
CORE_STATE(Installed);

}  // namespace

// Handing back the old table lets a caller swap one in and later restore it, null included.
const CalculationClassRoutines* SetCalculationClassRoutines(const CalculationClassRoutines* routines) {
  const CalculationClassRoutines* previous = Installed;
  Installed = routines;
  return previous;
}

bool CalculationClassInstalled() { return Installed != nullptr; }

bool InitCalculationObject(ObjectRecord* object, void* settings) {
  return Installed != nullptr && Installed->init(object, settings);
}

void DestroyCalculationObject(ObjectRecord* object) {
  if (Installed != nullptr) Installed->destroy(object);
}

void CopyCalculationObjectValue(const ObjectRecord* from, ObjectRecord* to) {
  if (Installed != nullptr) Installed->copyValue(from, to);
}

// With no table the block is left untouched, and the failure code keeps that from passing as a
// finished transfer.
[[nodiscard]] ResultCode TransferCalculationObjectRecord(TransferBlock* block) {
  return Installed != nullptr ? Installed->streamTransfer(block) : kResultAbandoned;
}

bool CalculationObjectHasDefinition(ObjectRecord* object, void* settings) {
  return Installed != nullptr && Installed->sameDefinition(object, settings);
}

void UpdateCalculationObject(ObjectRecord* object, ObjectRecord** parents) {
  if (Installed != nullptr) Installed->recompute(object, parents);
}

// On false with no table, value is not written, so test the result first.
bool ReadCalculationObjectValue(const ObjectRecord* object, double* value) {
  return Installed != nullptr && Installed->readValue(object, value);
}

bool CalculationObjectShowsValue(const ObjectRecord* object) {
  return Installed != nullptr && Installed->showsValue(object);
}

void EvaluateCalculationObject(ObjectRecord* object, ObjectRecord** parents) {
  if (Installed != nullptr) Installed->evaluate(object, parents);
}

void GetCalculationObjectUnits(const ObjectRecord* object, std::int32_t* lengthPower, std::int32_t* anglePower,
                               bool* inconsistent) {
  *lengthPower = 0;
  *anglePower = 0;
  *inconsistent = false;
  // The zeros set above stand when no table is installed.
  if (Installed != nullptr) Installed->units(object, lengthPower, anglePower, inconsistent);
}
