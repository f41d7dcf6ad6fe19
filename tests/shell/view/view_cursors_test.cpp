// The view's cursors: every core cursor kind that names one of the program's cursor resources
// shows that resource's own picture with its hot spot; the others show the standard shapes.
#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QPixmap>

#include "resources/pictures.h"
#include "shell/view/view_cursors.h"
#include "shell/view/view_geometry.h"
#include "tests/shell/shell_fixture.h"

namespace {

struct KindCase {
  std::int32_t kind;
  std::int32_t resource;       // 0: a standard shape
  Qt::CursorShape shape;
};

TEST(ViewCursors, ResourceKindsShowTheProgramsOwnPicturesAndTheRestStandardShapes) {
  // Cursors and pixmaps need a Qt application, and this test starts no program that would bring
  // one.
  TestQtApplication();
  // Several kinds may share a picture, as 0 and 4 share 162. The kinds 18 and -1 both give the
  // plain arrow.
  const KindCase cases[] = {
      {0, 162, Qt::BitmapCursor},  {1, 161, Qt::BitmapCursor},  {2, 163, Qt::BitmapCursor},
      {3, 149, Qt::BitmapCursor},  {4, 162, Qt::BitmapCursor},  {5, 161, Qt::BitmapCursor},
      {6, 188, Qt::BitmapCursor},  {9, 188, Qt::BitmapCursor},  {10, 164, Qt::BitmapCursor},
      {11, 165, Qt::BitmapCursor}, {12, 166, Qt::BitmapCursor}, {13, 0, Qt::IBeamCursor},
      {14, 189, Qt::BitmapCursor}, {15, 186, Qt::BitmapCursor}, {16, 0, Qt::SizeHorCursor},
      {17, 0, Qt::SizeVerCursor},  {18, 0, Qt::ArrowCursor},    {-1, 0, Qt::ArrowCursor},
  };
  for (const KindCase& c : cases) {
    const QCursor cursor = CursorOfKind(CursorForKind(c.kind));
    EXPECT_EQ(cursor.shape(), c.shape) << c.kind;
    // A standard shape has no resource picture to compare with.
    if (c.resource == 0) continue;
    const ResourcePicture* picture = FindResourcePicture(c.resource);
    ASSERT_NE(picture, nullptr) << c.resource;
    EXPECT_EQ(cursor.hotSpot(), QPoint(picture->hotSpotX, picture->hotSpotY)) << c.kind;
    const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    // Checked before the loops, because they use the picture's size to index both the image and
    // the pixel array.
    ASSERT_EQ(image.size(), QSize(picture->width, picture->height)) << c.kind;
    for (int y = 0; y < picture->height; ++y) {
      for (int x = 0; x < picture->width; ++x) {
        // The pixels are stored row by row: in a picture 32 wide, x = 3 and y = 2 is element 2 *
        // 32 + 3 = 67.
        ASSERT_EQ(image.pixel(x, y), picture->pixels[y * picture->width + x]) << c.kind << " at " << x << ", " << y;
      }
    }
  }
}

TEST(ViewCursors, EveryCursorIsDistinctAndItsHotSpotIsOnInk) {
  // The same ten resources that the kinds above name, each listed once, since a repeated one would
  // fail as equal to itself.
  const std::int32_t resources[] = {149, 161, 162, 163, 164, 165, 166, 186, 188, 189};
  std::vector<std::vector<std::uint32_t>> seen;
  for (std::int32_t resource : resources) {
    const ResourcePicture* picture = FindResourcePicture(resource);
    ASSERT_NE(picture, nullptr) << resource;
    EXPECT_EQ(picture->width, 32);
    EXPECT_EQ(picture->height, 32);
    // The shift leaves the alpha byte: 0xFF000000 gives 255, which is ink, and 0x00FFFFFF gives 0,
    // which is transparent.
    EXPECT_NE(picture->pixels[picture->hotSpotY * picture->width + picture->hotSpotX] >> 24, 0u) << resource;
    std::vector<std::uint32_t> pixels(picture->pixels, picture->pixels + picture->width * picture->height);
    // Each picture is compared with all before it, so every pair is covered once.
    for (const auto& other : seen) EXPECT_NE(pixels, other) << resource;
    seen.push_back(std::move(pixels));
  }
}

}  // namespace
