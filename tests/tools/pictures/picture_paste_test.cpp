// Pasting the clipboard's picture: anchored on one selected point, stretched between two, free
// otherwise, one undoable step, and nothing when the clipboard holds no picture.
#include <gtest/gtest.h>

#include "core/model/documents/documents.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/picture_images.h"
#include "core/model/objects/pictures.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/pictures/picture_paste.h"
#include "core/tools/undo/undo_command.h"
#include "tests/support/clipboard_picture_double.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/picture_images.h"
#include "tests/support/program_constructions.h"
#include "tests/support/test_constructions.h"

namespace {

class PicturePaste : public ::testing::Test {
 protected:
  void SetUp() override {
    InitDisplayMetrics();
    std::tie(document_, page_) = NewDocumentWithPage();
    clipboard_.Hold(PackedDib(30, 20, 24));
    // A picture with a selection-draw routine is selected when it is made.
    routines_[kPictureClass].highlight = [](DrawingPort*, ObjectRecord*) {};
    previous_ = InstallClassDrawRoutines(routines_);
  }
  void TearDown() override {
    InstallClassDrawRoutines(previous_);
    // The current sketch is cleared before the document is freed, so it is not left referring to a
    // page of a freed document.
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document_);
  }

  // Walks the page's linked list, so points and segments count as well as pictures, and a
  // half-built object left on the page would show up.
  std::uint32_t ObjectCount() const {
    std::uint32_t count = 0;
    for (const ObjectRecord* each = page_->firstObject; each != nullptr; each = each->next) ++count;
    return count;
  }

  ClassDrawRoutines routines_[kObjectClassCount] = {};
  const ClassDrawRoutines* previous_ = nullptr;
  ClipboardPictureDouble clipboard_;
  DocumentRecord* document_ = nullptr;
  SketchRecord* page_ = nullptr;
};

// The pastes run one after another on the same page, so earlier pictures stay while later cases
// run. One point gives the top left corner and the natural size the rest: (50, 60) plus 30 by 20
// ends at (80, 80). Two points give opposite corners, here a box 40 by 80.
TEST_F(PicturePaste, OnePointAnchorsTwoPointsStretchAnythingElseIsFree) {
  ObjectRecord* a = ProgramFreePoint(50, 60);
  ObjectRecord* b = ProgramFreePoint(90, 140);
  ObjectRecord* ab = ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, b});
  struct Case {
    const char* what;
    std::vector<ObjectRecord*> selection;
    std::int32_t construction;
    ShortRect bounds;
  } const cases[] = {
      {"one point", {a}, PictureOnPointConstruction, {50, 60, 80, 80}},
      {"two points", {a, b}, PictureBetweenPointsConstruction, {50, 60, 90, 140}},
      {"a point and a segment", {a, ab}, IndependentObjectConstruction, {0, 0, 30, 20}},
  };
  for (const Case& c : cases) {
    // A successful paste leaves its picture selected, which would otherwise count as part of the
    // next case's selection.
    DeselectAll();
    for (ObjectRecord* each : c.selection) SelectObject(each);
    ObjectRecord* picture = PastePicture();
    ASSERT_NE(picture, nullptr) << c.what;
    EXPECT_EQ(picture->constructionIndex, c.construction) << c.what;
    EXPECT_NE(PictureDib(picture), nullptr) << c.what;
    EXPECT_TRUE(IsSelected(picture)) << c.what;
    // The natural size stays 30 by 20 even where two points stretch the picture to another shape.
    EXPECT_EQ(Picture(picture)->naturalWidth, 30) << c.what;
    EXPECT_EQ(Picture(picture)->naturalHeight, 20) << c.what;
    if (c.construction != IndependentObjectConstruction) {
      EXPECT_EQ(picture->bounds.left, c.bounds.left) << c.what;
      EXPECT_EQ(picture->bounds.top, c.bounds.top) << c.what;
      EXPECT_EQ(picture->bounds.right, c.bounds.right) << c.what;
      EXPECT_EQ(picture->bounds.bottom, c.bounds.bottom) << c.what;
    } else {
      // A free picture is checked for its size only. The position in the table's third row is not
      // compared.
      EXPECT_EQ(picture->bounds.right - picture->bounds.left, 30) << c.what;
      EXPECT_EQ(picture->bounds.bottom - picture->bounds.top, 20) << c.what;
    }
  }
}

TEST_F(PicturePaste, APasteIsOneStepThatUndoes) {
  // Counting relative to the start shows that the paste adds exactly one object and that a single
  // undo takes it away again.
  const std::uint32_t before = ObjectCount();
  ASSERT_NE(PastePicture(), nullptr);
  EXPECT_EQ(ObjectCount(), before + 1);
  EXPECT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(ObjectCount(), before);
}

TEST_F(PicturePaste, NothingToPasteOrNoMemoryMakesNothing) {
  clipboard_.Hold({});
  EXPECT_EQ(PastePicture(), nullptr);
  EXPECT_EQ(ObjectCount(), 0u);
  // The new picture is placed on the clipboard before any allocator is set to fail, so the
  // failures fall on the paste and not on this preparation.
  clipboard_.Hold(PackedDib(4, 4, 24));
  // Failure starts at the first, second and third request in turn, so the paste is interrupted at
  // different depths. Each pass has a new allocator, which goes out of scope before the next one
  // begins.
  for (int request = 1; request <= 3; ++request) {
    FailingAllocator allocator;
    allocator.FailFromRequest(request);
    EXPECT_EQ(PastePicture(), nullptr) << "request " << request;
  }
  EXPECT_EQ(ObjectCount(), 0u);
}

}  // namespace
