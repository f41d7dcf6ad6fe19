#include "core/model/objects/calculation_slots.h"

namespace {

const CalculationClassRoutines* Installed = nullptr;

}  // namespace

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

ResultCode TransferCalculationObjectRecord(TransferBlock* block) {
  return Installed != nullptr ? Installed->streamTransfer(block) : kResultAbandoned;
}

bool CalculationObjectHasDefinition(ObjectRecord* object, void* settings) {
  return Installed != nullptr && Installed->sameDefinition(object, settings);
}

void UpdateCalculationObject(ObjectRecord* object, ObjectRecord** parents) {
  if (Installed != nullptr) Installed->recompute(object, parents);
}

bool ReadCalculationObjectValue(const ObjectRecord* object, double* value) {
  return Installed != nullptr && Installed->readValue(object, value);
}
