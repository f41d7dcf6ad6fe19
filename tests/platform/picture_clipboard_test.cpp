// The clipboard's image becomes a 32-bit bottom-up packed bitmap; no image, no picture.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "core/foundation/little_endian.h"
#include "core/model/objects/picture_images.h"
#include "core/services/picture_clipboard.h"
#include "tests/platform/installed_fonts.h"

namespace {

TEST(PictureClipboard, AnImageComesAsABottomUpBitmap) {
  UseInstalledFonts();
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(qRgb(255, 255, 255));
  image.setPixel(0, 0, qRgb(10, 20, 30));  // the top-left pixel
  QGuiApplication::clipboard()->setImage(image);
  void* words[2] = {};
  ASSERT_TRUE(ReadPictureFromClipboard(words));
  const auto* dib = static_cast<PictureBits*>(words[kPictureDibWord]);
  ASSERT_NE(dib, nullptr);
  const std::uint8_t* bytes = PictureBitsData(dib);
  EXPECT_EQ(dib->size, 40u + 3 * 2 * 4);
  EXPECT_EQ(GetLittleU32(bytes + 4), 3u);
  EXPECT_EQ(GetLittleU32(bytes + 8), 2u);
  EXPECT_EQ(GetLittleU16(bytes + 14), 32);
  // The top row is stored last: blue, green, red.
  const std::uint8_t* top = bytes + 40 + 12;
  EXPECT_EQ(top[0], 30);
  EXPECT_EQ(top[1], 20);
  EXPECT_EQ(top[2], 10);
  std::int32_t width = 0;
  std::int32_t height = 0;
  EXPECT_TRUE(PictureImageSize(words, &width, &height));
  EXPECT_EQ(width, 3);
  FreePictureData(words);
  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(ReadPictureFromClipboard(words));
  EXPECT_EQ(words[0], nullptr);
  EXPECT_EQ(words[1], nullptr);
}

}  // namespace
