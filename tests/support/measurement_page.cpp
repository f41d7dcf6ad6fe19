/*
 * Prepares a document page with the text markup hooks installed and fixed precisions, then undoes
 * this after each test. The hooks found at the start are kept and put back last, so later tests
 * see the same ones.
 */
#include "tests/support/measurement_page.h"

#include <cstring>
#include <tuple>

#include "core/model/documents/documents.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/objects/text_object_markup.h"
#include "tests/support/program_constructions.h"
#include "tests/support/test_constructions.h"

void MeasurementPageTest::SetUp() {
  InitDisplayMetrics();
  // Clearing the hooks returns the earlier ones, which must be fetched before the installation on
  // the next line replaces them.
  previous_ = SetTextObjectMarkupHooks(nullptr);
  InstallTextObjectMarkup();
  std::tie(document_, sketch_) = NewDocumentWithPage();
  for (std::int32_t& precision : sketch_->preferences.precisions) precision = 2;
}

void MeasurementPageTest::TearDown() {
  // The current sketch is cleared while its document still exists.
  SetCurrentSketch(nullptr, nullptr);
  FreeDocumentRecord(document_);
  SetTextObjectMarkupHooks(previous_);
}

ObjectRecord* MeasurementPageTest::Labelled(double h, double v, const char* label) {
  ObjectRecord* point = ProgramFreePoint(h, v);
  EXPECT_EQ(SetObjectLabelText(point, label, static_cast<std::int32_t>(std::strlen(label))), kResultSuccess);
  // Marks the label as typed once its text is set.
  MutableObjectLabel(point)->level = kLabelTyped;
  return point;
}
