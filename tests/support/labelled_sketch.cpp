/*
 * Gives each test a fresh document with one page and makes that page the current sketch. Objects
 * are then built on it through the model's own construct and update routines, so they get their
 * labels and values as in the program.
 */
#include "tests/support/labelled_sketch.h"

#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/text/markup/markup_text.h"

void LabelledSketchTest::SetUp() {
  InstallObjectLabelHooks();
  ASSERT_EQ(NewDocumentRecord(&document, nullptr), kResultSuccess);
  ASSERT_EQ(DocumentCreateEntry(document, &page, kEntryPages, nullptr), kResultSuccess);
  SetCurrentSketch(page, nullptr);
}

void LabelledSketchTest::TearDown() {
  // Comes before the document is freed, so the current sketch is not left pointing at one of its
  // pages.
  SetCurrentSketch(nullptr, nullptr);
  FreeDocumentRecord(document);
}

ObjectRecord* LabelledSketchTest::Point(double h, double v) {
  ObjectRecord* point = ConstructObject(IndependentObjectConstruction, nullptr, 0, 0, {.insert = true}).object;
  if (point != nullptr) SetPointPosition(point, RealPoint{h, v}, 1, nullptr);
  return point;
}

ObjectRecord* LabelledSketchTest::Build(std::int32_t construction, std::vector<ObjectRecord*> parents,
                                        void* attributes) {
  PointerList list = 0;
  for (ObjectRecord* parent : parents) PointerListAppend(&list, parent);
  const CreatedObject made = ConstructObject(construction, attributes, list, 0, {.insert = true});
  // Only an object reported as newly created is computed here; with another status it is returned
  // as it stands.
  if (made.object != nullptr && made.status == kCreatedNew) UpdateObject(made.object, nullptr, true);
  return made.object;
}

std::string MarkupTextOf(const MarkupNode* root) {
  // Serializes twice: the call without a buffer gives the length, the second fills a string of
  // that size.
  const MarkupWriteOptions options{nullptr, nullptr, 0};
  std::string text(static_cast<std::size_t>(MarkupSerialize(root, nullptr, &options)), '\0');
  MarkupSerialize(root, text.data(), &options);
  return text;
}
