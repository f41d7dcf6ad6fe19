// What the object classes ask of the label machinery, which lives above them in the construction
// graph: a class's init routine names its object ("x" for a horizontal axis), a polygon whose
// vertex count changes has its label derived again, a point placed from outside has its label
// re-placed. The graph installs the routines at start-up; until then the requests do nothing.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct ObjectRecord;

struct ObjectLabelHooks {
  // A label typed (level 7) for the object; labels built from it follow.
  ResultCode (*setLabelText)(ObjectRecord* object, const char* text, bool invalidate);
  // Stores a label text of the object's present level (a translated one, say).
  ResultCode (*storeLabelText)(ObjectRecord* object, const char* text, std::int32_t length, bool refresh);
  // The object's label is derived again from level 0 when it was built from its parents.
  void (*deriveLabelAgain)(ObjectRecord* object);
  // Labels and texts built from the object's label follow it.
  void (*refreshDependentLabels)(ObjectRecord* object);
  // A shown label is hung on its object again after the object moved.
  void (*updateLabelPosition)(ObjectRecord* object);
};

extern ObjectLabelHooks LabelHooks;
