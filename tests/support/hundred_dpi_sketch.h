// A test fixture with a current sketch and preferences derived at 100 pixels per inch, both
// given back when the test ends.
#pragma once

#include <gtest/gtest.h>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"

class HundredDpiSketchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedPreferences_ = Preferences;
    Preferences.screenResolution = 100;
    DerivePreferenceFields(&Preferences);
    savedSketch_ = CurrentSketch;
    CurrentSketch = &sketch_;
  }
  void TearDown() override {
    Preferences = savedPreferences_;
    CurrentSketch = savedSketch_;
  }
  ApplicationPreferences savedPreferences_{};
  SketchRecord sketch_{};
  SketchRecord* savedSketch_ = nullptr;
};
