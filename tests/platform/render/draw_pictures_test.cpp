// Pictures on pixels: the image ANDed into what lies under it, dissolved when dimmed, the crossed
// box of a picture without an image, the frames and the holes of the resize handles, and bitmaps
// of several depths and row orders.
#include <gtest/gtest.h>

#include <vector>

#include "core/foundation/little_endian.h"
#include "core/model/objects/picture_images.h"
#include "core/model/objects/pictures.h"
#include "core/model/sketch/object_record.h"
#include "platform/render/draw_routines.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/picture_images.h"
#include "tests/support/platform/drawn_sketch.h"

namespace {

constexpr winapi::COLORREF kBlack = winapi::RGB(0, 0, 0);
constexpr winapi::COLORREF kWhite = winapi::RGB(255, 255, 255);
constexpr winapi::COLORREF kUnder = winapi::RGB(200, 40, 40);

// A 24-bit bitmap of width x height whose left half is black and right half white.
std::vector<std::uint8_t> HalfBlackDib(std::int32_t width, std::int32_t height) {
  std::vector<std::uint8_t> dib = PackedDib(width, height, 24);
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 24 + 31) / 32 * 4;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint8_t value = x < width / 2 ? 0 : 255;
      for (int c = 0; c < 3; ++c) dib[40 + y * rowBytes + 3 * x + c] = value;
    }
  }
  return dib;
}

class PictureDrawing : public ::testing::Test {
 protected:
  ObjectRecord* Picture(const std::vector<std::uint8_t>& dib, std::int16_t size) {
    ObjectRecord* picture = FreePictureWithImage(20, 20, dib, {});
    picture->bounds.right = static_cast<std::int16_t>(20 + size);
    picture->bounds.bottom = static_cast<std::int16_t>(20 + size);
    return picture;
  }
  int CountIn(int left, int top, int right, int bottom, winapi::COLORREF colour) {
    int count = 0;
    for (int x = left; x < right; ++x) {
      for (int y = top; y < bottom; ++y) count += sketch.canvas.At(x, y) == colour ? 1 : 0;
    }
    return count;
  }

  InstalledFontsFirst fonts;
  DrawnSketch sketch{120, 100};
};

TEST_F(PictureDrawing, WhiteShowsWhatLiesUnderAndDarkStays) {
  ObjectRecord* picture = Picture(HalfBlackDib(4, 4), 40);
  sketch.canvas.Fill(kUnder);
  sketch.Draw(picture);
  EXPECT_EQ(sketch.canvas.At(25, 40), kBlack);
  EXPECT_EQ(sketch.canvas.At(55, 40), kUnder) << "the white half is transparent";
  EXPECT_EQ(sketch.canvas.At(70, 40), kUnder) << "nothing outside the picture";
}

TEST_F(PictureDrawing, AGhostShowsAboutHalfOfItsPixels) {
  ObjectRecord* picture = Picture(HalfBlackDib(2, 2), 40);
  picture->drawFlags = kDrawGhost;
  sketch.Draw(picture);
  const int dark = CountIn(20, 20, 40, 60, kBlack);
  EXPECT_GT(dark, 800 * 30 / 100);
  EXPECT_LT(dark, 800 * 70 / 100);
  EXPECT_EQ(dark + CountIn(20, 20, 40, 60, kWhite), 800) << "each pixel either shows or keeps what was there";
}

TEST_F(PictureDrawing, DissolvePatternsSetAboutLevelTwentiethsOfTheirCells) {
  struct Case {
    std::int32_t level;
    int least;
    int most;
  } const cases[] = {{1, 1, 6}, {10, 28, 40}, {19, 56, 64}};
  for (const Case& c : cases) {
    winapi::HBITMAP pattern = MakeDissolvePattern(c.level);
    ASSERT_NE(pattern, nullptr);
    std::uint8_t rows[16] = {};
    ASSERT_EQ(winapi::GetBitmapBits(pattern, sizeof rows, rows), 16);
    int set = 0;
    for (int row = 0; row < 8; ++row) set += __builtin_popcount(rows[2 * row]);
    EXPECT_GE(set, c.least) << c.level;
    EXPECT_LE(set, c.most) << c.level;
    winapi::DeleteObject(pattern);
  }
}

TEST_F(PictureDrawing, APictureWithoutAnImageIsACrossedBox) {
  ObjectRecord* picture = Picture({}, 40);
  sketch.Draw(picture);
  EXPECT_EQ(sketch.canvas.At(20, 45), kSketchToolTarget) << "the frame";
  EXPECT_EQ(sketch.canvas.At(40, 40), kSketchToolTarget) << "a diagonal";
  EXPECT_EQ(sketch.canvas.At(30, 45), kSketchBackground);
}

TEST_F(PictureDrawing, FramesLieInsideTheBoundsAndHandlesShowAsHoles) {
  ObjectRecord* picture = Picture(HalfBlackDib(2, 2), 40);
  sketch.Highlight(picture);
  EXPECT_EQ(sketch.canvas.At(20, 40), kSketchSelection);
  EXPECT_EQ(sketch.canvas.At(24, 40), kSketchSelection) << "five pixels wide";
  EXPECT_EQ(sketch.canvas.At(25, 40), kBlack);
  EXPECT_EQ(sketch.canvas.At(19, 40), kWhite) << "nothing outside";
  EXPECT_EQ(sketch.canvas.At(58, 58), kSketchBackground) << "the bottom-right handle";
  EXPECT_EQ(sketch.canvas.At(22, 22), kSketchBackground) << "the top-left handle of a free picture";
  sketch.canvas.Fill(kWhite);
  picture->drawFlags = kDrawToolTarget;
  sketch.Draw(picture);
  EXPECT_EQ(sketch.canvas.At(26, 40), kSketchToolTarget) << "seven pixels wide";
  EXPECT_EQ(sketch.canvas.At(27, 40), kBlack);
}

TEST_F(PictureDrawing, BitmapsOfEveryDepthAndRowOrderShowTheirColours) {
  struct Case {
    const char* what;
    std::uint16_t depth;
    std::int32_t height;
  } const cases[] = {{"1 bit", 1, 2}, {"8 bits", 8, 2}, {"24 bits", 24, 2}, {"32 bits, top-down", 32, -2}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> dib = PackedDib(2, c.height, c.depth);
    const std::uint32_t colours = c.depth <= 8 ? 1u << c.depth : 0;
    const std::uint32_t rowBytes = (2u * c.depth + 31) / 32 * 4;
    std::fill(dib.begin() + 40 + 4 * colours, dib.end(), 0);
    // The picture's top row: white in the first pixel; the rest black.
    const std::size_t topRow = 40 + 4 * colours + (c.height > 0 ? rowBytes : 0);
    if (c.depth == 1) dib[topRow] = 0x80;
    if (c.depth == 8) dib[topRow] = 255;
    if (c.depth >= 24) std::fill(dib.begin() + topRow, dib.begin() + topRow + 3, 255);
    sketch.canvas.Fill(kUnder);
    ObjectRecord* picture = Picture(dib, 20);
    sketch.Draw(picture);
    EXPECT_EQ(sketch.canvas.At(22, 22), kUnder) << c.what << ": white shows what is under";
    EXPECT_EQ(sketch.canvas.At(35, 22), kBlack) << c.what;
    EXPECT_EQ(sketch.canvas.At(22, 35), kBlack) << c.what;
  }
}

// A 24-bit bitmap may still carry a colour table of the colours it uses; its rows follow that
// table, and a table reaching past the block makes it a picture that cannot be drawn.
TEST_F(PictureDrawing, RowsOfADeepBitmapFollowTheColourTableItCarries) {
  const std::vector<std::uint8_t> plain = PackedDib(2, 2, 24);
  std::vector<std::uint8_t> dib(plain.begin(), plain.begin() + 40);
  PutLittleU32(dib.data() + 32, 2);  // two colours in use, a table of eight bytes
  dib.insert(dib.end(), 8, 0x55);
  dib.insert(dib.end(), 16, 0);  // two rows of two black pixels
  dib[48 + 8] = dib[48 + 9] = dib[48 + 10] = 255;  // the top row's first pixel white
  sketch.canvas.Fill(kUnder);
  sketch.Draw(Picture(dib, 20));
  EXPECT_EQ(sketch.canvas.At(22, 22), kUnder) << "white shows what is under";
  EXPECT_EQ(sketch.canvas.At(35, 22), kBlack);
  EXPECT_EQ(sketch.canvas.At(22, 35), kBlack);

  PutLittleU32(dib.data() + 32, 3);  // the table would take the last row's bytes
  sketch.canvas.Fill(kUnder);
  sketch.Draw(Picture(dib, 20));
  EXPECT_NE(sketch.canvas.At(35, 35), kBlack) << "a bitmap whose rows do not fit is not drawn";
}

}  // namespace
