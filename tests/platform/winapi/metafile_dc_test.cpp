// Metafile DCs: what drawing on them writes. A strict reader walks every record of the enhanced
// and the Windows metafile; the tests pin the records a drawing needs, the reuse of objects by
// their content, the saved state around clips, and the header's bounds and frame.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "core/foundation/little_endian.h"
#include "platform/winapi/metafile_checks.h"
#include "platform/winapi/gdi.h"
#include "platform/winapi/metafiles.h"
#include "platform/winapi/text_out.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/metafile_reader.h"

using namespace winapi;

namespace {

using Drawing = std::function<void(HDC)>;

std::vector<std::uint8_t> EnhancedBytes(const Drawing& draw, RECT frame = RECT{0, 0, 5000, 4000}) {
  const HDC dc = CreateEnhMetaFile(nullptr, nullptr, &frame, "Figurette");
  EXPECT_TRUE(dc);
  draw(dc);
  const HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  EXPECT_NE(metafile, nullptr);
  std::vector<std::uint8_t> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  EXPECT_EQ(GetEnhMetaFileBits(metafile, static_cast<unsigned>(bytes.size()), bytes.data()), bytes.size());
  EXPECT_TRUE(DeleteEnhMetaFile(metafile));
  return bytes;
}

std::vector<std::uint8_t> WindowsBytes(const Drawing& draw) {
  const HDC dc = CreateMetaFile(nullptr);
  EXPECT_TRUE(dc);
  draw(dc);
  const HMETAFILE metafile = CloseMetaFile(dc);
  EXPECT_NE(metafile, nullptr);
  std::vector<std::uint8_t> bytes(GetMetaFileBitsEx(metafile, 0, nullptr));
  GetMetaFileBitsEx(metafile, static_cast<unsigned>(bytes.size()), bytes.data());
  EXPECT_TRUE(DeleteMetaFile(metafile));
  return bytes;
}

// A little of everything the renderers draw: lines, a polyline, filled shapes, an arc, text, a
// picture comment, a filled rectangle and a bitmap blitted in.
void Figure(HDC dc) {
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(200, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 200));
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  MoveToEx(dc, 10, 10, nullptr);
  LineTo(dc, 100, 20);
  LineTo(dc, 120, 80);
  const POINT path[] = {{5, 5}, {50, 60}, {90, 30}};
  Polyline(dc, path, 3);
  Polygon(dc, path, 3);
  Rectangle(dc, 20, 20, 60, 50);
  Ellipse(dc, 30, 30, 90, 70);
  Arc(dc, 0, 0, 100, 100, 100, 50, 0, 50);
  LOGFONT font{};
  font.lfHeight = -14;
  std::strcpy(font.lfFaceName, "DejaVu Sans");
  HFONT hfont = CreateFontIndirect(&font);
  SelectObject(dc, hfont);
  SetTextColor(dc, RGB(0, 128, 0));
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 15, 85, "Caf\xe9", 4);
  const std::uint8_t comment[] = {'G', 'D', 'I', 'C', 1, 0, 0, 0};
  GdiComment(dc, sizeof comment, comment);
  const RECT box{70, 70, 90, 95};
  FillRect(dc, &box, brush);
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(4, 3, 1, 32, nullptr);
  SelectObject(memory, bitmap);
  PatBlt(memory, 0, 0, 4, 3, WHITENESS);
  BitBlt(dc, 100, 90, 4, 3, memory, 0, 0, SRCAND);
  DeleteDC(memory);
  DeleteObject(bitmap);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(brush);
  DeleteObject(hfont);
}

TEST(MetafileDc, AnEnhancedMetafileHoldsEveryDrawingCallAsItsRecord) {
  UseInstalledFonts();
  const EnhancedMetafileReading emf = ReadEnhancedMetafile(EnhancedBytes(Figure));
  ASSERT_TRUE(emf.problem.empty()) << emf.problem;
  EXPECT_EQ(emf.description, std::u16string(u"Figurette\0\0", 11));
  EXPECT_EQ(emf.frame.right, 5000);
  EXPECT_EQ(emf.frame.bottom, 4000);
  struct Expected {
    std::uint32_t type;
    int count;
  };
  const Expected expected[] = {
      {kEmrMoveToEx, 1},       {kEmrLineTo, 2},   {kEmrPolyline16, 1},  {kEmrPolygon16, 1},
      {kEmrRectangle, 1},      {kEmrEllipse, 1},  {kEmrArc, 1},         {kEmrExtTextOutW, 1},
      {kEmrGdiComment, 1},     {kEmrBitBlt, 1},   {kEmrStretchDiBits, 1}, {kEmrExtCreateFontIndirectW, 1},
  };
  for (const Expected& e : expected) EXPECT_EQ(emf.Count(e.type), e.count) << "type " << e.type;
  // One pen and one brush serve every shape.
  EXPECT_EQ(emf.Count(kEmrCreatePen), 1);
  EXPECT_EQ(emf.Count(kEmrCreateBrushIndirect), 1);
  // The text: four UTF-16 characters with their advances.
  const MetafileRecordView& text = *emf.Of(kEmrExtTextOutW).front();
  EXPECT_EQ(text.U32(44), 4u);
  EXPECT_EQ(text.U16(text.U32(48) + 6), 0x00E9);
  for (int i = 0; i < 4; ++i) EXPECT_GT(text.I32(text.U32(72) + 4 * static_cast<std::size_t>(i)), 0);
  // The bounds take in all that was drawn: from the polyline's corner to the blitted bitmap.
  EXPECT_LE(emf.bounds.left, 5);
  EXPECT_LE(emf.bounds.top, 0);
  EXPECT_GE(emf.bounds.right, 103);
  EXPECT_GE(emf.bounds.bottom, 99);
  EXPECT_LT(emf.bounds.right, 130);
}

TEST(MetafileDc, AWindowsMetafileHoldsTheSameDrawing) {
  UseInstalledFonts();
  const WindowsMetafileReading wmf = ReadWindowsMetafile(WindowsBytes(Figure));
  ASSERT_TRUE(wmf.problem.empty()) << wmf.problem;
  EXPECT_FALSE(wmf.placeable);
  EXPECT_EQ(wmf.Count(kMetaLineTo), 2);
  EXPECT_EQ(wmf.Count(kMetaPolyline), 1);
  EXPECT_EQ(wmf.Count(kMetaPolygon), 1);
  EXPECT_EQ(wmf.Count(kMetaRectangle), 1);
  EXPECT_EQ(wmf.Count(kMetaEllipse), 1);
  EXPECT_EQ(wmf.Count(kMetaArc), 1);
  EXPECT_EQ(wmf.Count(kMetaExtTextOut), 1);
  EXPECT_EQ(wmf.Count(kMetaEscape), 1);
  EXPECT_EQ(wmf.Count(kMetaStretchDib), 1);
  EXPECT_EQ(wmf.Count(kMetaCreatePenIndirect), 1);
  // The text goes as its own bytes: "Café" in Windows-1252.
  const MetafileRecordView& text = *wmf.Of(kMetaExtTextOut).front();
  EXPECT_EQ(text.U16(10), 4);
  EXPECT_EQ(text.bytes[14 + 3], 0xE9);
}

// A filled polygon is never cut: up to the record's 16-bit point count it goes out whole in one
// record, every vertex in order; a longer one makes the whole picture too large for the format.
TEST(MetafileDc, AWindowsMetafileWritesAFilledPolygonWholeOrRefusesThePicture) {
  struct Case {
    int vertices;
    bool fits;
  };
  for (const Case& c : {Case{16001, true}, Case{20000, true}, Case{0xFFFF, true}, Case{0x10000, false},
                        Case{70000, false}}) {
    SCOPED_TRACE(c.vertices);
    std::vector<POINT> ring(static_cast<std::size_t>(c.vertices));
    for (int i = 0; i < c.vertices; ++i) ring[static_cast<std::size_t>(i)] = POINT{i % 1000, i / 1000 + (i % 2) * 7};
    const HDC dc = CreateMetaFile(nullptr);
    ASSERT_TRUE(dc);
    Polygon(dc, ring.data(), c.vertices);
    MetafileFailure failure = MetafileFailure::kNone;
    const HMETAFILE metafile = CloseMetaFile(dc, &failure);
    if (!c.fits) {
      EXPECT_EQ(metafile, nullptr);
      EXPECT_EQ(failure, MetafileFailure::kTooLarge);
      continue;
    }
    ASSERT_NE(metafile, nullptr);
    std::vector<std::uint8_t> bytes(GetMetaFileBitsEx(metafile, 0, nullptr));
    GetMetaFileBitsEx(metafile, static_cast<unsigned>(bytes.size()), bytes.data());
    EXPECT_TRUE(DeleteMetaFile(metafile));
    const WindowsMetafileReading wmf = ReadWindowsMetafile(bytes);
    ASSERT_TRUE(wmf.problem.empty()) << wmf.problem;
    ASSERT_EQ(wmf.Count(kMetaPolygon), 1);
    const MetafileRecordView& polygon = *wmf.Of(kMetaPolygon).front();
    ASSERT_EQ(polygon.U16(6), c.vertices);
    ASSERT_EQ(polygon.bytes.size(), 8u + 4u * static_cast<std::size_t>(c.vertices));
    const int last = c.vertices - 1;
    EXPECT_EQ(polygon.I16(8 + 4 * last), last % 1000);
    EXPECT_EQ(polygon.I16(10 + 4 * last), last / 1000 + (last % 2) * 7);
  }
}

TEST(MetafileDc, ObjectsAreReusedByContentAndTheTableStaysSmall) {
  // Forty pens of twenty colours, each drawn with twice: the table never grows past its slots,
  // a pen already in it is selected again without a new one, and every reference stays live.
  const auto draw = [](HDC dc) {
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 20; ++i) {
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(i * 10, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, i, 0, nullptr);
        LineTo(dc, i, 10);
        SelectObject(dc, old);
        DeleteObject(pen);
      }
    }
  };
  const EnhancedMetafileReading emf = ReadEnhancedMetafile(EnhancedBytes(draw));
  ASSERT_TRUE(emf.problem.empty()) << emf.problem;
  EXPECT_LE(emf.handles, 17);
  EXPECT_GE(emf.Count(kEmrDeleteObject), 1);
  const WindowsMetafileReading wmf = ReadWindowsMetafile(WindowsBytes(draw));
  ASSERT_TRUE(wmf.problem.empty()) << wmf.problem;
  EXPECT_LE(wmf.objects, 16);

  const auto same = [](HDC dc) {
    for (int i = 0; i < 50; ++i) {
      HPEN pen = CreatePen(PS_DOT, 1, RGB(1, 2, 3));
      HGDIOBJ old = SelectObject(dc, pen);
      Rectangle(dc, i, i, i + 5, i + 5);
      SelectObject(dc, old);
      DeleteObject(pen);
    }
  };
  const EnhancedMetafileReading once = ReadEnhancedMetafile(EnhancedBytes(same));
  ASSERT_TRUE(once.problem.empty()) << once.problem;
  EXPECT_EQ(once.Count(kEmrCreatePen), 1);
  EXPECT_EQ(once.Count(kEmrSelectObject), 2);  // the pen and the white brush
}

TEST(MetafileDc, AClipChangeGoesBackToTheSavedStateAndSelectsTheObjectsAgain) {
  // Red is selected when the clip opens its saved state, blue while clipped: going back to the
  // saved state brings red back, so blue has to be selected again for the last line.
  const auto draw = [](HDC dc) {
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    SelectObject(dc, red);
    LineTo(dc, 10, 10);
    IntersectClipRect(dc, 0, 0, 50, 40);
    SelectObject(dc, blue);
    LineTo(dc, 20, 20);
    SelectClipRgn(dc, nullptr);
    LineTo(dc, 30, 30);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(red);
    DeleteObject(blue);
  };
  const EnhancedMetafileReading emf = ReadEnhancedMetafile(EnhancedBytes(draw));
  ASSERT_TRUE(emf.problem.empty()) << emf.problem;
  EXPECT_EQ(emf.Count(kEmrSaveDc), 2);
  EXPECT_EQ(emf.Count(kEmrRestoreDc), 1);
  const auto clips = emf.Of(kEmrIntersectClipRect);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips.front()->I32(16), 50);
  EXPECT_EQ(clips.front()->I32(20), 40);
  std::size_t restore = 0;
  for (std::size_t i = 0; i < emf.records.size(); ++i) {
    if (emf.records[i].type == kEmrRestoreDc) restore = i;
  }
  bool reselected = false;
  for (std::size_t i = restore; i < emf.records.size() && emf.records[i].type != kEmrLineTo; ++i) {
    reselected = reselected || emf.records[i].type == kEmrSelectObject;
  }
  EXPECT_TRUE(reselected);
  // Each pen is made once: blue is still in the table after the restore.
  EXPECT_EQ(emf.Count(kEmrCreatePen), 2);
  const WindowsMetafileReading wmf = ReadWindowsMetafile(WindowsBytes(draw));
  ASSERT_TRUE(wmf.problem.empty()) << wmf.problem;
  EXPECT_EQ(wmf.Count(kMetaCreatePenIndirect), 2);
}

TEST(MetafileDc, TheMappingGoesIntoTheFileAndTheBoundsAreInDevicePixels) {
  const auto draw = [](HDC dc) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 200, 100, nullptr);
    SetViewportExtEx(dc, 100, 50, nullptr);
    Rectangle(dc, 0, 0, 200, 100);
  };
  const EnhancedMetafileReading emf = ReadEnhancedMetafile(EnhancedBytes(draw));
  ASSERT_TRUE(emf.problem.empty()) << emf.problem;
  EXPECT_EQ(emf.Count(kEmrSetMapMode), 1);
  ASSERT_EQ(emf.Count(kEmrSetWindowExtEx), 1);
  EXPECT_EQ(emf.Of(kEmrSetWindowExtEx).front()->I32(8), 200);
  EXPECT_EQ(emf.Of(kEmrSetViewportExtEx).front()->I32(8), 100);
  EXPECT_LE(emf.bounds.right, 102);
  EXPECT_GE(emf.bounds.right, 99);
}

TEST(MetafileDc, AnEmptyDrawingIsAWholeFileAndOtherDcsDoNotClose) {
  const EnhancedMetafileReading emf = ReadEnhancedMetafile(EnhancedBytes([](HDC) {}));
  ASSERT_TRUE(emf.problem.empty()) << emf.problem;
  EXPECT_EQ(emf.records.size(), 2u);  // the header and the end
  EXPECT_GT(emf.bounds.left, emf.bounds.right);
  const WindowsMetafileReading wmf = ReadWindowsMetafile(WindowsBytes([](HDC) {}));
  ASSERT_TRUE(wmf.problem.empty()) << wmf.problem;
  EXPECT_EQ(wmf.records.size(), 1u);
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(CloseEnhMetaFile(memory), nullptr);
  EXPECT_EQ(CloseMetaFile(memory), nullptr);
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_EQ(CreateEnhMetaFile(nullptr, nullptr, nullptr, "x"), HDC{});
}

}  // namespace

namespace {

// A red filled rectangle over the left half of a 100 x 50 unit picture, played into a bitmap.
TEST(MetafilePlaying, TheFrameFillsTheRectangleItIsPlayedInto) {
  const auto draw = [](HDC dc) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 100, 50, nullptr);
    SetViewportExtEx(dc, 100, 50, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(dc, red);
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 0, 0, 51, 51);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
  };
  // The frame of 100 x 50 reference pixels, in hundredths of a millimetre.
  const MetafileDeviceSize device = ReferenceDeviceSize(nullptr);
  const RECT frame{0, 0, 100 * device.horizontalMillimetres * 100 / device.horizontalPixels - 1,
                   50 * device.verticalMillimetres * 100 / device.verticalPixels - 1};
  const std::vector<std::uint8_t> bytes = EnhancedBytes(draw, frame);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(200, 100, 1, 32, nullptr);
  SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, 200, 100, WHITENESS);
  const RECT into{0, 0, 200, 100};
  ASSERT_TRUE(PlayEnhMetaFileBits(dc, bytes.data(), static_cast<unsigned>(bytes.size()), &into));
  EXPECT_EQ(GetPixel(dc, 20, 50), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 95, 90), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 110, 50), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 190, 10), RGB(255, 255, 255));
  // Cut short, the bytes play as far as they go and say so.
  EXPECT_FALSE(PlayEnhMetaFileBits(dc, bytes.data(), static_cast<unsigned>(bytes.size() - 20), &into));
  EXPECT_FALSE(PlayEnhMetaFileBits(dc, bytes.data(), 40, &into));
  DeleteDC(dc);
  DeleteObject(bitmap);
}

}  // namespace

namespace {

// A 64 by 64 bitmap in a memory DC to play damaged metafiles into.
struct PlayTarget {
  PlayTarget() : dc(CreateCompatibleDC(nullptr)), bitmap(CreateBitmap(64, 64, 1, 32, nullptr)) { SelectObject(dc, bitmap); }
  ~PlayTarget() {
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  PlayTarget(const PlayTarget&) = delete;
  PlayTarget& operator=(const PlayTarget&) = delete;
  HDC dc;
  HBITMAP bitmap;
  RECT into{0, 0, 64, 64};
};

// Damaged bytes play as far as they are whole and never read past their end: every cut of a
// metafile of every record kind, and the same file with each record's length shrunk to its head.
TEST(MetafilePlaying, DamagedBytesAreReadNoFurtherThanTheyGo) {
  UseInstalledFonts();
  const std::vector<std::uint8_t> whole = EnhancedBytes(Figure);
  const PlayTarget target;
  HDC dc = target.dc;
  const RECT into = target.into;
  for (std::size_t cut = 0; cut < whole.size(); cut += 4) {
    const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(PlayEnhMetaFileBits(dc, part.data(), static_cast<unsigned>(part.size()), &into)) << cut;
  }
  const EnhancedMetafileReading reading = ReadEnhancedMetafile(whole);
  ASSERT_TRUE(reading.problem.empty()) << reading.problem;
  std::size_t at = reading.records.front().bytes.size();
  for (std::size_t i = 1; i + 1 < reading.records.size(); ++i) {
    // This record shrunk to its head and the end record moved up behind it.
    std::vector<std::uint8_t> shrunk(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(at));
    const std::uint8_t head[8] = {static_cast<std::uint8_t>(reading.records[i].type), 0, 0, 0, 8, 0, 0, 0};
    shrunk.insert(shrunk.end(), head, head + 8);
    shrunk.insert(shrunk.end(), reading.records.back().bytes.begin(), reading.records.back().bytes.end());
    // The header tells the new size. A copy of its own size, so that a read past the end meets
    // no spare capacity.
    PutLittleU32(shrunk.data() + 48, static_cast<std::uint32_t>(shrunk.size()));
    const std::vector<std::uint8_t> exact(shrunk.begin(), shrunk.end());
    EXPECT_TRUE(PlayEnhMetaFileBits(dc, exact.data(), static_cast<unsigned>(exact.size()), &into)) << i;
    at += reading.records[i].bytes.size();
  }
}


// Bytes from another program overwritten at random, single bytes and whole words at the extremes
// of lengths, offsets and coordinates: each plays as far as it goes, reads nothing past its
// records and does no arithmetic that overflows.
TEST(MetafilePlaying, BytesOverwrittenAtRandomPlayWithinTheirRecords) {
  UseInstalledFonts();
  const std::vector<std::uint8_t> whole = EnhancedBytes(Figure);
  const PlayTarget target;
  HDC dc = target.dc;
  const RECT into = target.into;
  std::uint32_t state = 1;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  constexpr std::uint32_t kWords[] = {0u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x10000u, 0xFFFFu, 8u, 12u, 16u};
  for (int i = 0; i < 4000; ++i) {
    std::vector<std::uint8_t> damaged = whole;
    for (std::uint32_t n = 1 + next() % 4; n > 0; --n) {
      const std::size_t at = next() % (damaged.size() - 4);
      if (next() % 3 == 0) {
        const std::uint32_t word = kWords[next() % std::size(kWords)];
        for (int k = 0; k < 4; ++k) damaged[at + k] = static_cast<std::uint8_t>(word >> (8 * k));
      } else {
        damaged[at] = static_cast<std::uint8_t>(next());
      }
    }
    (void)PlayEnhMetaFileBits(dc, damaged.data(), static_cast<unsigned>(damaged.size()), &into);
    MetafileFrameSize frame{};
    (void)CheckEnhancedMetafile(damaged.data(), damaged.size(), &frame);
  }
}

}  // namespace
