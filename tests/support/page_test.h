// A test on a new document of one page, which is the current sketch while the test runs and is
// freed after it.
#pragma once

#include <gtest/gtest.h>

#include <tuple>

#include "core/model/documents/documents.h"
#include "core/model/sketch/current_sketch.h"
#include "tests/support/test_constructions.h"

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override { std::tie(document, sketch) = NewDocumentWithPage(); }
  void TearDown() override {
    SetCurrentSketch(nullptr, nullptr);
    if (document != nullptr) FreeDocumentRecord(document);
    document = nullptr;
    sketch = nullptr;
  }

 public:  // some cases reach the fixture through a reference
  DocumentRecord* document = nullptr;
  SketchRecord* sketch = nullptr;
};
