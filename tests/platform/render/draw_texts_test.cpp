// Selected texts: the box halfway between the background and the selection colour, and the
// resize handle that only a caption the user placed shows.
#include <gtest/gtest.h>

#include <vector>

#include "core/model/objects/measurements.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"
#include "platform/render/draw_routines.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/platform/drawn_sketch.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);

// A text record without markup: its box and handle are what is drawn.
struct TextRecord {
  explicit TextRecord(std::int32_t objectClass, std::int32_t construction)
      : bytes(sizeof(ObjectRecord) + sizeof(MeasurementData)) {
    object = reinterpret_cast<ObjectRecord*>(bytes.data());
    object->objectClass = static_cast<std::uint8_t>(objectClass);
    object->constructionIndex = construction;
    object->bounds = ShortRect{20, 20, 80, 40};
    object->selectionLink = nullptr;  // selected
    object->selectable = 1;
    object->next = kNotLinked;
  }
  std::vector<std::uint8_t> bytes;
  ObjectRecord* object;
};

class HighlightText : public ::testing::Test {
 protected:
  void SetUp() override { UseInstalledFonts(); }
};

TEST_F(HighlightText, HandleOnlyOnSelectedCaptionsOfTheirOwn) {
  struct Case {
    const char* what;
    std::int32_t objectClass;
    std::int32_t construction;
    bool selected;
    bool handle;
  };
  const Case cases[] = {
      {"caption", kTextObjectClass, 0, true, true},
      {"caption not selected", kTextObjectClass, 0, false, false},
      {"measurement", kMeasurementClass, 40, true, false},
      {"caption of a construction", kTextObjectClass, 53, true, false},
  };
  for (const Case& c : cases) {
    DrawnSketch s(100, 60);
    TextRecord text(c.objectClass, c.construction);
    if (!c.selected) text.object->selectionLink = kNotLinked;
    HighlightTextObject(&s.port, text.object);
    // Halfway between white and red inside the box, a contrast frame around it.
    EXPECT_EQ(s.canvas.At(30, 30), RGB(255, 127, 127)) << c.what;
    EXPECT_EQ(s.canvas.At(19, 30), kBlack) << c.what;
    EXPECT_EQ(s.canvas.At(78, 38) == kBlack, c.handle) << c.what;
    EXPECT_EQ(s.canvas.At(75, 35), RGB(255, 127, 127)) << c.what;
  }
}

}  // namespace
