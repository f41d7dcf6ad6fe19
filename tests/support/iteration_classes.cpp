/*
 * Saves Preferences, sets its own sample maximum and installs the classes; destruction removes the
 * table class before the iteration class and restores Preferences.
 */
#include "tests/support/iteration_classes.h"

#include "core/expr/iteration.h"
#include "core/text/objects/table_object.h"
#include "core/text/objects/text_object_markup.h"

IterationClasses::IterationClasses() : saved_(Preferences) {
  Preferences.maximumIterationSamples = 4000;
  InstallTextObjectMarkup();
  InstallIterationClass();
  InstallTableClass();
}

IterationClasses::~IterationClasses() {
  UninstallTableClass();
  UninstallIterationClass();
  Preferences = saved_;
}
