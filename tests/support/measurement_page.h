// Test fixture: a document page with the text layer installed and every precision at 2 digits,
// for measurements built through the program's constructions; Labelled gives a free point with a
// typed label.
//
//   class MyTest : public MeasurementPageTest {};
//   ObjectRecord* a = Labelled(0, 0, "A");
#pragma once

#include <gtest/gtest.h>

struct DocumentRecord;
struct ObjectRecord;
struct SketchRecord;
struct TextObjectMarkupHooks;

class MeasurementPageTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  static ObjectRecord* Labelled(double h, double v, const char* label);

  DocumentRecord* document_ = nullptr;
  SketchRecord* sketch_ = nullptr;
  const TextObjectMarkupHooks* previous_ = nullptr;
};
