// Pictures from outside, played as at every redraw: what one play leaves behind (objects, the
// caller's selection, fonts and their glyph masks), and the one reading of a file's outline that
// the paste check and the player share.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/foundation/little_endian.h"
#include "platform/winapi/font_faces_qt.h"
#include "platform/winapi/gdi.h"
#include "platform/winapi/metafile_checks.h"
#include "platform/winapi/metafiles.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/platform/hand_built_metafile.h"

using namespace winapi;

namespace {

// A white bitmap in a memory DC, with a pen, a brush and a font of the caller's own selected.
struct CallerDc {
  CallerDc() {
    SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, 100, 100, WHITENESS);
    LOGFONT description{};
    description.lfHeight = -12;
    font = CreateFontIndirect(&description);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    SelectObject(dc, font);
  }
  ~CallerDc() {
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
  }
  CallerDc(const CallerDc&) = delete;
  CallerDc& operator=(const CallerDc&) = delete;
  bool Play(const std::vector<std::uint8_t>& bytes) const {
    return PlayEnhMetaFileBits(dc, bytes.data(), static_cast<unsigned>(bytes.size()), &into) != FALSE;
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(100, 100, 1, 32, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 128, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 128));
  HFONT font;
  RECT into{0, 0, 100, 100};
};

// Each slot's object made again while it is selected, and deleted while selected: the player
// keeps what is in use until something takes its place and frees everything by the end, and
// the caller's pen, brush and font are selected again afterwards.
TEST(MetafilePlayerObjects, PicturesThatRemakeSelectedObjectsLeaveNothingBehind) {
  UseInstalledFonts();
  HandBuiltMetafile picture;
  picture.Pen(1, RGB(255, 0, 0)).Select(1).Pen(1, RGB(0, 0, 255));
  picture.Brush(2, RGB(255, 0, 0)).Select(2).Brush(2, RGB(0, 255, 0));
  picture.Font(3, -20, u"DejaVu Sans").Select(3).Font(3, -30, u"DejaVu Sans");
  picture.Rectangle(10, 10, 50, 50).Text(10, 60, u"Ab");
  picture.Select(1).Select(2).Select(3).Delete(1).Delete(2).Delete(3).Rectangle(60, 10, 90, 40);
  const std::vector<std::uint8_t> bytes = picture.Bytes();
  const CallerDc caller;
  ASSERT_TRUE(caller.Play(bytes));
  // The red brush made first was still the one in use when the first rectangle was drawn.
  EXPECT_EQ(GetPixel(caller.dc, 30, 30), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(caller.dc, 75, 25), RGB(0, 255, 0));
  const std::size_t live = LiveGdiObjectCount();
  for (int play = 0; play < 1000; ++play) ASSERT_TRUE(caller.Play(bytes)) << play;
  EXPECT_EQ(LiveGdiObjectCount(), live);
  EXPECT_EQ(GetCurrentObject(caller.dc, GdiObjectKind::kPen), HGDIOBJ(caller.pen));
  EXPECT_EQ(GetCurrentObject(caller.dc, GdiObjectKind::kBrush), HGDIOBJ(caller.brush));
  EXPECT_EQ(GetCurrentObject(caller.dc, GdiObjectKind::kFont), HGDIOBJ(caller.font));
}

// Eight pictures, each with a font larger than a picture may ask for drawing large characters
// over the whole target, played in turn again and again: their glyph masks together would take
// about 200 MB, but the faces and masks kept stay within the cache's bounds throughout (the
// faces unused longest go), and text whose masks found no room is drawn all the same.
TEST(MetafilePlayerFonts, LargeFontsStayWithinTheCachesBounds) {
  UseInstalledFonts();
  const std::u16string faces[] = {u"DejaVu Sans", u"DejaVu Serif", u"DejaVu Sans Mono", u"Nimbus Sans",
                                  u"Nimbus Roman", u"URW Bookman", u"C059", u"P052"};
  const std::u16string characters[] = {u"W", u"M", u"@", u"Q", u"B", u"&", u"%", u"#"};
  std::vector<std::vector<std::uint8_t>> pictures;
  for (const std::u16string& face : faces) {
    HandBuiltMetafile picture;
    picture.Font(1, -1500, face).Select(1);
    for (const std::u16string& character : characters) picture.Text(-100, -700, character);
    pictures.push_back(picture.Bytes());
  }
  const CallerDc caller;
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      PatBlt(caller.dc, 0, 0, 100, 100, WHITENESS);
      ASSERT_TRUE(caller.Play(pictures[i])) << i;
      const FontFaceCacheUse use = FontFaceCacheNow();
      ASSERT_LE(use.bytes, kMostFontFaceBytes) << round << " " << i;
      ASSERT_LE(use.faces, kMostFontFaces) << round << " " << i;
      int inked = 0;
      for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) inked += GetPixel(caller.dc, x, y) != RGB(255, 255, 255) ? 1 : 0;
      }
      EXPECT_GT(inked, 1000) << "the large glyphs cover the picture " << i;
    }
  }
}

// Headers and outlines of every kind: the paste check and the player agree on each, and a
// file the check accepts plays to its end.
TEST(MetafileOutline, ThePasteCheckAndThePlayerAgreeOnEveryOutline) {
  using Bytes = std::vector<std::uint8_t>;
  const Bytes whole = HandBuiltMetafile().Brush(1, RGB(255, 0, 0)).Select(1).Rectangle(0, 0, 50, 50).Bytes();
  const auto put = [](Bytes bytes, std::size_t at, std::uint32_t value) {
    PutLittleU32(bytes.data() + at, value);
    return bytes;
  };
  // A header two bytes longer than 88: the records after it are no longer on whole words.
  Bytes oddHeader = whole;
  oddHeader.insert(oddHeader.begin() + 88, 2, 0);
  oddHeader = put(put(oddHeader, 4, 90), 48, static_cast<std::uint32_t>(oddHeader.size()));
  Bytes longerHeader = whole;
  longerHeader.insert(longerHeader.begin() + 88, 4, 0);
  longerHeader = put(put(longerHeader, 4, 92), 48, static_cast<std::uint32_t>(longerHeader.size()));
  Bytes trailing = whole;
  trailing.insert(trailing.end(), {1, 2, 3, 4, 5, 6, 7});
  const Bytes noEnd(whole.begin(), whole.end() - 20);
  struct Case {
    const char* what;
    Bytes bytes;
    bool whole;
  } const cases[] = {
      {"a whole file", whole, true},
      {"a header of 92 bytes", longerHeader, true},
      {"bytes after the file's end", trailing, true},
      {"a header of an odd length", oddHeader, false},
      {"a header shorter than its fields", put(whole, 4, 84), false},
      {"a header longer than the file", put(whole, 4, static_cast<std::uint32_t>(whole.size() + 4)), false},
      {"no signature", put(whole, 40, 0), false},
      {"another record first", put(whole, 0, 2), false},
      {"a file longer than its bytes", put(whole, 48, static_cast<std::uint32_t>(whole.size() + 4)), false},
      {"a file shorter than its header", put(whole, 48, 80), false},
      {"a frame of no width", put(whole, 32, 0), false},
      {"a frame turned over", put(whole, 36, static_cast<std::uint32_t>(-5)), false},
      {"a record of an odd length", put(whole, 88 + 4, 22), false},
      {"a record past the file's end", put(whole, 88 + 4, 4000), false},
      {"no end record", put(noEnd, 48, static_cast<std::uint32_t>(noEnd.size())), false},
      {"too few bytes for a header", Bytes(whole.begin(), whole.begin() + 80), false},
  };
  const CallerDc caller;
  for (const Case& c : cases) {
    MetafileFrameSize frame{};
    EXPECT_EQ(CheckEnhancedMetafile(c.bytes.data(), c.bytes.size(), &frame), c.whole) << c.what;
    EXPECT_EQ(caller.Play(c.bytes), c.whole) << c.what;
    if (c.whole) {
      EXPECT_EQ(frame.width, 2539) << c.what;
      EXPECT_EQ(GetPixel(caller.dc, 25, 25), RGB(255, 0, 0)) << c.what;
    }
  }
}

}  // namespace
