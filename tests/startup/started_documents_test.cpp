// Documents read and written by the core as the program starts it, its default labels and their
// measures in place.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/files/preferences_file.h"
#include "core/files/sketch_stream_tags.h"
#include "core/foundation/short_geometry.h"
#include "core/model/documents/document_record.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/startup/core_startup.h"
#include "tests/support/measurement_fonts_double.h"
#include "tests/support/sample_documents.h"
#include "tests/support/screen_settings_double.h"
#include "tests/support/temporary_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

ObjectRecord* FirstButton(DocumentRecord* document) {
  for (ObjectRecord* each = DocumentPages(document)[0]->firstObject; each != nullptr; each = each->next) {
    if (each->objectClass == kActionButtonClass) return each;
  }
  return nullptr;
}

// The core started as the program starts it, reading the preferences of the test's own folder.
class StartedCore {
 public:
  StartedCore() {
    SetPreferencesFilePath(folder.PathOf("prefs.dat").c_str());
    MeasurementFonts = MeasurementFontsDouble{};
    ScreenSettings.resolution = 96;
    started = CoreStartup();
  }
  ~StartedCore() {
    SetCurrentSketch(nullptr, nullptr);
    SetPreferencesFilePath(nullptr);
  }
  TemporaryFolder folder;
  bool started = false;
};

// A free button stored without its label, with the face its class data held when it was laid out
// before the label was given: the read gives it its default label and lays its face out for it,
// so that saving again writes what the first save did.
TEST(StartedDocuments, AButtonStoredWithoutItsLabelGetsItsFaceLaidOutForTheDefaultOne) {
  StartedCore core;
  ASSERT_TRUE(core.started);
  Bytes stored;
  {
    SampleDocument sample;
    ButtonAttributes attributes{};
    attributes.action = kButtonAnimate;
    attributes.faceLeft = 40;
    attributes.faceTop = 50;
    ASSERT_NE(sample.Make(ActionButtonConstruction, {}, 0, &attributes), nullptr);
    ResultCode result = -1;
    stored = DocumentBytes(sample.document, false, &result);
    ASSERT_EQ(result, kResultSuccess);
  }
  // Take the label out, and narrow the face to its corner.
  Bytes damaged;
  std::uint32_t copied = 0;
  bool narrowed = false;
  for (const ChunkAt& chunk : ListChunks(stored, 4)) {
    const std::uint32_t end = chunk.offset + 8 + chunk.length + (chunk.length & 1);
    if (chunk.tag == kTagLabel) {
      damaged.insert(damaged.end(), stored.begin() + copied, stored.begin() + chunk.offset);
      copied = end;
    } else if (chunk.tag == kTagClassDataBase + kActionButtonClass && chunk.length == 8) {
      stored[chunk.offset + 8 + 4] = 40;  // right and bottom at the corner (40, 50)
      stored[chunk.offset + 8 + 5] = 0;
      stored[chunk.offset + 8 + 6] = 50;
      stored[chunk.offset + 8 + 7] = 0;
      narrowed = true;
    }
  }
  damaged.insert(damaged.end(), stored.begin() + copied, stored.end());
  ASSERT_TRUE(narrowed);
  ASSERT_LT(damaged.size(), stored.size()) << "the label was stored";

  Bytes first;
  {
    LoadedDocument loaded(damaged);
    ASSERT_EQ(loaded.result, kResultSuccess);
    const ObjectRecord* button = FirstButton(loaded.document);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->bounds.left, 40);
    EXPECT_EQ(button->bounds.top, 50);
    EXPECT_GT(ObjectTextStyle(button)->labelBoxWidth, 0) << "the default label is measured";
    EXPECT_GT(button->bounds.right - button->bounds.left, ObjectTextStyle(button)->labelBoxWidth) << "the face holds it";
    ResultCode result = -1;
    first = DocumentBytes(loaded.document, false, &result);
    ASSERT_EQ(result, kResultSuccess);
  }
  LoadedDocument reopened(first);
  ASSERT_EQ(reopened.result, kResultSuccess);
  ResultCode result = -1;
  EXPECT_EQ(DocumentBytes(reopened.document, false, &result), first);
}

}  // namespace
