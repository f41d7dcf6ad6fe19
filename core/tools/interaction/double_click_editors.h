// The editors a double click in the sketch opens that live above the mouse handling: the
// calculator on a calculation and the Properties sheet on an object. The command layer installs
// them at start-up; without them such a double click opens nothing.
#pragma once

#include <cstdint>

struct ObjectRecord;

struct DoubleClickEditors {
  // Edits the newest selected calculation in the calculator (a function as a function); answers
  // a result code.
  int (*editCalculation)(bool function);
  // Runs the Properties sheet on the object, on its label page or on the page shown last.
  void (*properties)(ObjectRecord* object, bool labelPage);
};

void SetDoubleClickEditors(const DoubleClickEditors& editors);
// Each does nothing when no editor of its kind is installed.
void EditCalculationOnDoubleClick(bool function);
void OpenPropertiesOnDoubleClick(ObjectRecord* object, bool labelPage);
