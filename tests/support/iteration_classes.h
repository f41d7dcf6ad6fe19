// Test helper: the iteration and table classes (and the text layer they draw cells with)
// installed, and the iteration-sample maximum at its default, for the lifetime of the object.
//
//   IterationClasses classes;   // a member of the fixture
#pragma once

#include "core/model/sketch/preferences.h"

class IterationClasses {
 public:
  IterationClasses();
  ~IterationClasses();
  IterationClasses(const IterationClasses&) = delete;
  IterationClasses& operator=(const IterationClasses&) = delete;

 private:
  ApplicationPreferences saved_;
};
