// The calculation class's entries in the object tables. Calculations, parameters and functions
// compile and evaluate with the expression language, which sits above these tables, so their
// routines are installed at start-up; until then the slots below do nothing (an init refuses).
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct ObjectRecord;
struct TransferBlock;

// Room for a calculation's class data after the header; the class that fills it checks that its
// data fits.
inline constexpr std::uint32_t kCalculationDataRoom = 384;

struct CalculationClassRoutines {
  bool (*init)(ObjectRecord* object, void* settings);
  void (*destroy)(ObjectRecord* object);
  void (*copyValue)(const ObjectRecord* from, ObjectRecord* to);
  ResultCode (*streamTransfer)(TransferBlock* block);
  // Whether the object carries the same definition as the settings (equivalent objects).
  bool (*sameDefinition)(ObjectRecord* object, void* settings);
  // Recomputes a calculation's value, or a function's text and call cache.
  void (*recompute)(ObjectRecord* object, ObjectRecord** parents);
  // The value a value object shows; false when it is undefined.
  bool (*readValue)(const ObjectRecord* object, double* value);
  // Calculations and parameters (not functions) show a value as measurements do: they evaluate
  // their code into it, and their unit powers decide its unit and default precision.
  bool (*showsValue)(const ObjectRecord* object);
  void (*evaluate)(ObjectRecord* object, ObjectRecord** parents);
  void (*units)(const ObjectRecord* object, std::int32_t* lengthPower, std::int32_t* anglePower, bool* inconsistent);
};

// Installs the routines (null: none); returns the previous ones.
const CalculationClassRoutines* SetCalculationClassRoutines(const CalculationClassRoutines* routines);
bool CalculationClassInstalled();

// The slots of the class and construction tables, forwarding to the installed routines.
bool InitCalculationObject(ObjectRecord* object, void* settings);
void DestroyCalculationObject(ObjectRecord* object);
void CopyCalculationObjectValue(const ObjectRecord* from, ObjectRecord* to);
[[nodiscard]] ResultCode TransferCalculationObjectRecord(TransferBlock* block);
bool CalculationObjectHasDefinition(ObjectRecord* object, void* settings);
void UpdateCalculationObject(ObjectRecord* object, ObjectRecord** parents);
bool ReadCalculationObjectValue(const ObjectRecord* object, double* value);
// False for functions, and for every object before the class is installed.
bool CalculationObjectShowsValue(const ObjectRecord* object);
void EvaluateCalculationObject(ObjectRecord* object, ObjectRecord** parents);
// Dimensionless and consistent before the class is installed.
void GetCalculationObjectUnits(const ObjectRecord* object, std::int32_t* lengthPower, std::int32_t* anglePower,
                               bool* inconsistent);
