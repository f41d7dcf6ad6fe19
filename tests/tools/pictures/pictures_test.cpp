// Pictures: their stream record in both forms, the two placements, the handles, resizing with
// its stop, its aspect snap and its undo step, and the anchors a pasted picture takes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/foundation/little_endian.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/pictures.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/tools/pictures/picture_resize.h"
#include "tests/support/sketch_invariants_check.h"
#include "tests/support/test_constructions.h"

namespace {

// Exercises pictures from storage to dragging, working directly on the model and the resize
// functions without a simulated mouse. Pictures are made either free, with bounds written by hand,
// or through a construction that places them from anchor points. The stream tests pass through a
// pair of helpers that wrap the same transfer routine in its writing and reading directions. The
// resize tests need a fixed order: begin on a handle, drag any number of times, then end, after
// which the step can be undone. The fixture registers the resize undo beforehand.
class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    InitDisplayMetrics();
    RegisterPictureResizeUndo();
    std::tie(document_, page_) = NewDocumentWithPage();
  }
  void TearDown() override {
    // Ends a resize that a failed assertion may have left open, before its picture is freed with
    // the document. It also runs after tests that began no resize.
    EndPictureResize();
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document_);
  }

  // A free picture placed at (left, top).
  static ObjectRecord* FreePicture(std::int16_t left, std::int16_t top, PictureSizes sizes) {
    ObjectTemplate picture{};
    picture.objectClass = kPictureClass;
    picture.category = kPictureCategory;
    picture.style = 1;
    ObjectRecord* object = ConstructObjectFromTemplate(&picture, &sizes, 0, 0, nullptr, false).object;
    // No anchor places a free picture, so its bounds are set here from the corner and the size.
    // The first two sizes are the shown width and height and the last two the natural ones, which
    // do not affect the bounds.
    object->bounds = ShortRect{left, top, static_cast<std::int16_t>(left + sizes.width),
                               static_cast<std::int16_t>(top + sizes.height)};
    object->selectable = 1;
    object->defined = 1;
    return object;
  }

  // Builds a picture from anchors in the order given and updates it at once, so its bounds are
  // ready to check. Returns null when the construction fails, and callers that read the result
  // straight away assert on it first.
  static ObjectRecord* Placed(std::int32_t construction, std::initializer_list<ObjectRecord*> anchors,
                              PictureSizes sizes) {
    PointerList list = 0;
    for (ObjectRecord* anchor : anchors) PointerListAppend(&list, anchor);
    ObjectRecord* object = ConstructObject(construction, &sizes, list, 0, {.insert = true}).object;
    if (object != nullptr) {
      object->selectable = 1;
      UpdateObject(object, nullptr, true);
    }
    return object;
  }

  DocumentRecord* document_ = nullptr;
  SketchRecord* page_ = nullptr;
};

// Works in two passes over the same source: a size query, then a copy into a buffer of that size.
// The section version selects the stored form, 16 bytes for version 4 and 8 for version 2.
[[nodiscard]] ResultCode WritePicture(ObjectRecord* picture, std::int32_t version, std::vector<std::uint8_t>* bytes) {
  TransferSide source{};
  source.kind = kTransferSideObject;
  source.object = picture;
  TransferSide destination{};
  destination.kind = kTransferSideStream;
  destination.length = -1;
  destination.sectionVersion = version;
  TransferBlock query{kTransferSizeQuery, 0, source, destination};
  EXPECT_EQ(TransferPictureRecord(&query), kResultSuccess);
  // The block holds its own copy of the destination, so the answer is read from the query and not
  // from the local variable. The 0xEE filling makes a byte that the copy fails to write stand out
  // from the expected zeros.
  bytes->assign(static_cast<std::size_t>(query.destination.length), 0xEE);
  destination.cursor = bytes->data();
  destination.length = static_cast<std::int32_t>(bytes->size());
  TransferBlock copy{kTransferCopy, 0, source, destination};
  return TransferPictureRecord(&copy);
}

// Reads a stored record into sizes through a temporary heap copy. The length handed over is that
// of the stored bytes, without the extra byte allocated.
[[nodiscard]] ResultCode ReadPicture(const std::vector<std::uint8_t>& stored, PictureSizes* sizes) {
  auto* record = new std::uint8_t[stored.size() + 1];
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!stored.empty()) std::memcpy(record, stored.data(), stored.size());
  TransferSide source{};
  source.kind = kTransferSideStream;
  source.cursor = record;
  source.length = static_cast<std::int32_t>(stored.size());
  TransferSide destination{};
  destination.kind = kTransferSideMemory;
  destination.cursor = reinterpret_cast<std::uint8_t*>(sizes);
  destination.length = sizeof *sizes;
  TransferBlock block{kTransferCopy, 0, source, destination};
  const ResultCode result = TransferPictureRecord(&block);
  delete[] record;
  return result;
}

TEST_F(Pictures, StreamRecordsRoundTripInBothForms) {
  ObjectRecord* picture = FreePicture(0, 0, {40, 30, 80, -60});
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(WritePicture(picture, 4, &bytes), kResultSuccess);
  // Four 16-bit values, low byte first, then eight zero bytes. The negative height -60 is 0xFFC4,
  // stored as C4 FF, so the sign has to survive the round trip.
  const std::vector<std::uint8_t> full = {40, 0, 30, 0, 80, 0, 0xC4, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(bytes, full);
  EXPECT_EQ(WritePicture(picture, 2, &bytes), kResultSuccess);
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(full.begin(), full.begin() + 8));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    ResultCode result;
  } const cases[] = {
      {"current form", full, kResultSuccess},
      {"older form", std::vector<std::uint8_t>(full.begin(), full.begin() + 8), kResultSuccess},
      {"shorter than the sizes", std::vector<std::uint8_t>(full.begin(), full.begin() + 7), kStoredRecordDamaged},
      {"longer than understood", std::vector<std::uint8_t>(20, 1), kStoredRecordLonger},
  };
  for (const Case& c : cases) {
    PictureSizes sizes{};
    EXPECT_EQ(ReadPicture(c.bytes, &sizes), c.result) << c.what;
    // The sizes are looked at only after success; what a refused record leaves in them is not part
    // of the check.
    if (c.result == kResultSuccess) {
      EXPECT_EQ(sizes.width, 40) << c.what;
      EXPECT_EQ(sizes.naturalHeight, -60) << c.what;
    }
  }
}

TEST_F(Pictures, PlacementsFollowTheirAnchors) {
  // Fractions show the rounding: 10.4 becomes 10 and 20.6 becomes 21, so a picture of 30 by 40
  // ends at (40, 61).
  ObjectRecord* a = FreePoint(10.4, 20.6);
  ObjectRecord* onPoint = Placed(PictureOnPointConstruction, {a}, {30, 40, 30, 40});
  ASSERT_NE(onPoint, nullptr);
  EXPECT_EQ(onPoint->bounds.left, 10);
  EXPECT_EQ(onPoint->bounds.top, 21);
  EXPECT_EQ(onPoint->bounds.right, 40);
  EXPECT_EQ(onPoint->bounds.bottom, 61);
  // This point lies to the left of the first anchor, so the corners have to be sorted: x runs from
  // -5 to 10, a width of 15, and y from 21 to 70, a height of 49. These replace the 1 by 1 passed
  // in.
  ObjectRecord* b = FreePoint(-5, 70);
  ObjectRecord* between = Placed(PictureBetweenPointsConstruction, {a, b}, {1, 1, 30, 40});
  ASSERT_NE(between, nullptr);
  EXPECT_EQ(between->bounds.left, -5);
  EXPECT_EQ(between->bounds.top, 21);
  EXPECT_EQ(Picture(between)->width, 15);
  EXPECT_EQ(Picture(between)->height, 49);
  EXPECT_EQ(between->defined, 1);
  // The first anchor's x of 10.4 rounds to 10, the same as this point's, so the width is zero and
  // the picture becomes undefined.
  ObjectRecord* c = FreePoint(10, 90);
  ObjectRecord* flat = Placed(PictureBetweenPointsConstruction, {a, c}, {1, 1, 30, 40});
  EXPECT_EQ(flat->defined, 0) << "equal x coordinates leave no width";
}

TEST_F(Pictures, HandlesByPlacement) {
  ObjectRecord* free = FreePicture(100, 100, {50, 40, 50, 40});
  ShortRect handle{};
  // Handles are 3 pixels square and lie one pixel inside the corner: 101 to 104 at the top left,
  // and 146 to 149 across at the bottom right of a picture ending at x = 150.
  ASSERT_TRUE(PictureTopLeftHandle(free, &handle));
  EXPECT_EQ(handle.left, 101);
  EXPECT_EQ(handle.top, 101);
  EXPECT_EQ(handle.right, 104);
  EXPECT_EQ(handle.bottom, 104);
  ASSERT_TRUE(PictureBottomRightHandle(free, &handle));
  EXPECT_EQ(handle.left, 146);
  EXPECT_EQ(handle.bottom, 139);
  EXPECT_TRUE(HitPictureHandle(free, ShortPoint{101, 103}, kPictureTopLeft));
  // The right edge is exclusive: x = 104 equals the handle's right side and misses, while 101 on
  // the left side hits.
  EXPECT_FALSE(HitPictureHandle(free, ShortPoint{104, 103}, kPictureTopLeft));
  std::int32_t which = -1;
  EXPECT_FALSE(PictureHandlesHit(free, ShortPoint{147, 137}, &which)) << "only a selected picture";
  SelectObject(free);
  EXPECT_TRUE(PictureHandlesHit(free, ShortPoint{147, 137}, &which));
  EXPECT_EQ(which, kPictureBottomRight);

  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* b = FreePoint(30, 30);
  ObjectRecord* onPoint = Placed(PictureOnPointConstruction, {a}, {20, 20, 20, 20});
  // The anchor point fixes the top left corner, leaving only the bottom right to drag. With two
  // anchors both corners are fixed and there is no handle at all.
  EXPECT_FALSE(PictureTopLeftHandle(onPoint, &handle));
  EXPECT_TRUE(PictureBottomRightHandle(onPoint, &handle));
  ObjectRecord* between = Placed(PictureBetweenPointsConstruction, {a, b}, {1, 1, 1, 1});
  EXPECT_FALSE(PictureTopLeftHandle(between, &handle));
  EXPECT_FALSE(PictureBottomRightHandle(between, &handle));
  // A picture smaller than a handle keeps handles inside it.
  ObjectRecord* tiny = FreePicture(0, 0, {2, 2, 2, 2});
  ASSERT_TRUE(PictureTopLeftHandle(tiny, &handle));
  // The right side must stay within the 2 pixel picture, yet the handle must keep some width.
  EXPECT_LE(handle.right, 2);
  EXPECT_LT(handle.left, handle.right);
}

TEST_F(Pictures, ResizingStopsTwelvePixelsShortAndUndoes) {
  ObjectRecord* picture = FreePicture(100, 100, {50, 40, 50, 40});
  // The press is 3 pixels inside the corner (150, 140) on both axes, and that distance is kept
  // during the drag.
  ASSERT_EQ(BeginPictureResize(picture, ShortPoint{147, 137}), kResultSuccess);
  // The pointer goes far past the top left corner, so both sides stop at 100 + 12 = 112 instead of
  // crossing it.
  DragPictureResize(ShortPoint{0, 0}, false);
  EXPECT_EQ(picture->bounds.right, 112);
  EXPECT_EQ(picture->bounds.bottom, 112);
  EXPECT_EQ(Picture(picture)->width, 12);
  EndPictureResize();
  // True undoes and false redoes. Both the bounds and the stored sizes have to follow.
  EXPECT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(picture->bounds.right, 150);
  EXPECT_EQ(Picture(picture)->height, 40);
  EXPECT_EQ(UndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(picture->bounds.right, 112);
  // After the redo the picture spans 100 to 112, so this point is outside it and no resize begins.
  EXPECT_EQ(BeginPictureResize(picture, ShortPoint{130, 105}), kResultAbandoned) << "no handle there";
  EXPECT_TRUE(SketchInvariantsHold());
}

TEST_F(Pictures, KeepingTheAspectSnapsToTheNaturalSize) {
  ObjectRecord* picture = FreePicture(0, 0, {50, 25, 100, 50});
  ASSERT_EQ(BeginPictureResize(picture, ShortPoint{47, 22}), kResultSuccess);  // grip (3, 3)
  // The pointer at 93 plus the grip of 3 gives 96, which is 4 from the natural width and so snaps
  // to 100. The height follows from the width, not from the pointer's y of 10.
  DragPictureResize(ShortPoint{93, 10}, true);                    // width 96: within 6 of 100
  EXPECT_EQ(Picture(picture)->width, 100);
  EXPECT_EQ(Picture(picture)->height, 50);
  // A width of 70 is too far from 100 to snap, so it stands, and the height is 70 * 50 / 100 = 35.
  DragPictureResize(ShortPoint{67, 10}, true);  // width 70
  EXPECT_EQ(Picture(picture)->width, 70);
  EXPECT_EQ(Picture(picture)->height, 35);
  EndPictureResize();
}

TEST_F(Pictures, ADamagedPictureWithoutANaturalSizeNeverDividesByZero) {
  ObjectRecord* picture = FreePicture(0, 0, {50, 25, 0, 0});
  ASSERT_EQ(BeginPictureResize(picture, ShortPoint{47, 22}), kResultSuccess);
  // Keeping the aspect is asked for, but a natural size of zero offers no ratio. The size then
  // follows the pointer on both axes: 77 + 3 = 80 and 40 + 3 = 43.
  DragPictureResize(ShortPoint{77, 40}, true);
  EXPECT_EQ(Picture(picture)->width, 80);
  EXPECT_EQ(Picture(picture)->height, 43);
  EndPictureResize();
}

TEST_F(Pictures, PastedPicturesAnchorOnSelectedPoints) {
  ObjectRecord* a = FreePoint(0, 0);
  ObjectRecord* b = FreePoint(5, 5);
  ObjectRecord* other = FreePicture(0, 0, {5, 5, 5, 5});
  ObjectRecord* anchors[2];
  // With nothing selected there is no anchor, so the array's contents are not examined. Later
  // checks read only the slots that the returned construction uses.
  EXPECT_EQ(PastedPictureAnchors(anchors), IndependentObjectConstruction);
  SelectObject(a);
  EXPECT_EQ(PastedPictureAnchors(anchors), PictureOnPointConstruction);
  EXPECT_EQ(anchors[0], a);
  SelectObject(b);
  EXPECT_EQ(PastedPictureAnchors(anchors), PictureBetweenPointsConstruction);
  EXPECT_EQ(anchors[0], a);
  EXPECT_EQ(anchors[1], b);
  DeselectAll();
  SelectObject(a);
  // One point alone would anchor the picture, but the selected picture beside it makes the paste
  // free.
  SelectObject(other);
  EXPECT_EQ(PastedPictureAnchors(anchors), IndependentObjectConstruction) << "a point and something else";
}

}  // namespace
