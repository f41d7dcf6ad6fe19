// Test fixture: a document with one current page, built with the program's own constructions, for
// tests of labels, descriptions and captions; and the MarkupText of a tree, for comparing markup.
//
//   class MyTest : public LabelledSketchTest {};
//   ObjectRecord* a = Point(0, 0);
//   ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct DocumentRecord;
struct MarkupNode;
struct ObjectRecord;
struct SketchRecord;

class LabelledSketchTest : public ::testing::Test {
 protected:
  // Installs the label routines of the model, then makes the document and its page current.
  void SetUp() override;
  void TearDown() override;
  // A free point, in the sketch.
  ObjectRecord* Point(double h, double v);
  // A new object of the construction on the parents (and attributes), computed once.
  ObjectRecord* Build(std::int32_t construction, std::vector<ObjectRecord*> parents, void* attributes = nullptr);

  DocumentRecord* document = nullptr;
  SketchRecord* page = nullptr;
};

std::string MarkupTextOf(const MarkupNode* root);
