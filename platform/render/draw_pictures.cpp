// Pictures: the image drawn off-screen at the picture's size, then ANDed into the sketch so that
// its white shows what lies under it, through a dissolve pattern while it is dimmed; its frames
// and the holes of its resize handles; a crossed box stands for a picture without an image.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/model/objects/picture_images.h"
#include "core/model/objects/pictures.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/files/packed_dibs.h"
#include "platform/ports/drawing_port.h"
#include "platform/render/draw_routines.h"
#include "platform/render/renderer_state.h"
#include "platform/winapi/metafiles.h"

namespace {

// Both pen widths are odd, so DrawPictureFrame's width / 2 leaves equal parts on each side of the
// pen's centre pixel: 5 gives 2 and 7 gives 3.
constexpr std::int32_t kSelectionFrame = 5;
constexpr std::int32_t kTargetFrame = 7;
// The byte A8 is the operation's truth table, worked from pattern F0, source CC and destination
// AA: (CC | F0) & AA = FC & AA = A8.
constexpr winapi::DWORD kAndWherePatternClear = 0x00A803A9;  // destination AND (source OR pattern)
// 67 is prime and 12 generates its whole multiplicative group, so repeated multiplication visits
// every number from 1 to 66 once before it returns to 1. MakeDissolvePattern relies on this to
// reach each cell exactly once; another pair must keep that property and cover at least 64 cells.
constexpr std::int32_t kDissolveModulus = 67;
constexpr std::int32_t kDissolveGenerator = 12;
constexpr std::int32_t kDissolveCells = 64;

// Reads little-endian bytes one at a time, so the address needs no alignment. The caller makes
// sure that four bytes are there.
std::uint32_t Get32(const std::uint8_t* at) {
  return at[0] | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}
std::uint32_t Get16(const std::uint8_t* at) { return at[0] | std::uint32_t{at[1]} << 8; }

// The value of a bit-field mask applied to a pixel, scaled to 0..255.
std::uint32_t MaskedChannel(std::uint32_t pixel, std::uint32_t mask) {
  // A zero mask has no lowest set bit, so the search below would shift past the width of the word.
  if (mask == 0) return 0;
  std::uint32_t shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const std::uint32_t top = mask >> shift;
  // With mask 0x03E0 the shift is 5 and top is 31, so a field value of 16 becomes 16 * 255 / 31 =
  // 131 and the full value 31 becomes 255.
  return ((pixel & mask) >> shift) * 255 / top;
}

// The rows of an uncompressed packed bitmap as 0xFFRRGGBB pixels, top row first; false for a
// block that is not a whole bitmap of a kind drawn here.
bool DecodeDib(const PictureBits* bits, std::int32_t* width, std::int32_t* height, std::vector<std::uint32_t>* pixels) {
  // The fixed fields read below lie within the first 40 bytes, so a shorter block is refused
  // before any of them is touched.
  if (bits == nullptr || bits->size < 40) return false;
  const std::uint8_t* dib = PictureBitsData(bits);
  const std::uint32_t headerSize = Get32(dib);
  if (headerSize < 40 || headerSize > bits->size) return false;
  const auto w = static_cast<std::int32_t>(Get32(dib + 4));
  const auto h = static_cast<std::int32_t>(Get32(dib + 8));
  const std::uint32_t planes = Get16(dib + 12);
  const std::uint32_t depth = Get16(dib + 14);
  const std::uint32_t compression = Get32(dib + 16);
  const std::uint32_t used = Get32(dib + 32);
  // A negative height marks rows stored top first. It is widened before being negated because the
  // lowest 32-bit value has no positive counterpart in 32 bits.
  const std::int64_t rows = h < 0 ? -std::int64_t{h} : h;
  // The limit of 30000 on each side also keeps the row count within 32 bits for the height handed
  // back, and lets DibSection negate it.
  if (w <= 0 || rows == 0 || w > 30000 || rows > 30000 || planes != 1) return false;
  // Compression 0 is plain pixels and 3 is pixels described by channel masks; run-length and other
  // encodings are refused.
  if (compression != 0 && !(compression == 3 && (depth == 16 || depth == 32))) return false;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return false;
  // The rows' place, checked to hold the header, the masks, the colour table and every row.
  const std::uint8_t* rowsAt = DibBitsOf(const_cast<std::uint8_t*>(dib), bits->size);
  if (rowsAt == nullptr) return false;
  const std::uint64_t at = static_cast<std::uint64_t>(rowsAt - dib);
  // Without masks in the block, 16-bit pixels are read as five bits a channel and 32-bit pixels as
  // eight.
  std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (depth == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  // A 40-byte header is followed by the masks; larger headers hold them at the same place.
  if (compression == 3) {
    // The three masks occupy bytes 40 to 51, so a header either ends at 40 with the masks after it
    // or is at least 52 bytes long and contains them.
    if (headerSize > 40 && headerSize < 52) return false;  // a header too short for its masks
    for (int i = 0; i < 3; ++i) masks[i] = Get32(dib + 40 + 4 * i);
  }
  // A count of zero means a full table: depth 4 gives 16 entries. A larger count than the depth
  // can index is cut down, so 300 at depth 8 becomes 256.
  const std::uint32_t colours = depth <= 8 ? (used != 0 ? std::min<std::uint32_t>(used, 1u << depth) : 1u << depth) : 0;
  const std::uint8_t* table = dib + headerSize + (compression == 3 && headerSize == 40 ? 12 : 0);
  // Stored rows are padded to four bytes: 5 pixels at depth 24 are 120 bits, and (120 + 31) / 32 *
  // 4 gives 16 bytes for 15 bytes of colour.
  const std::uint64_t rowBytes = (std::uint64_t(w) * depth + 31) / 32 * 4;
  *width = w;
  *height = static_cast<std::int32_t>(rows);
  pixels->assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(rows), 0xFF000000);
  for (std::int64_t y = 0; y < rows; ++y) {
    // Bottom-up rows store the picture's top row last.
    const std::int64_t stored = h > 0 ? rows - 1 - y : y;
    const std::uint8_t* row = dib + at + static_cast<std::uint64_t>(stored) * rowBytes;
    std::uint32_t* out = pixels->data() + y * w;
    for (std::int32_t x = 0; x < w; ++x) {
      std::uint32_t r = 0, g = 0, b = 0;
      if (depth <= 8) {
        const std::uint32_t perByte = 8 / depth;
        // The leftmost pixel sits in a byte's highest bits. At depth 4, x = 0 shifts by 4 and x =
        // 1 by 0; at depth 1, x = 0 shifts by 7.
        const std::uint32_t shift = (perByte - 1 - x % perByte) * depth;
        const std::uint32_t index = (row[x / perByte] >> shift) & ((1u << depth) - 1);
        // Table entries are four bytes in the order blue, green, red, unused. An index past the
        // table leaves the pixel black instead of reading beyond the entries.
        if (index < colours) b = table[4 * index], g = table[4 * index + 1], r = table[4 * index + 2];
      } else if (depth == 24) {
        b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
      } else {
        const std::uint32_t value = depth == 16 ? Get16(row + 2 * x) : Get32(row + 4 * x);
        r = MaskedChannel(value, masks[0]), g = MaskedChannel(value, masks[1]), b = MaskedChannel(value, masks[2]);
      }
      out[x] = 0xFF000000 | r << 16 | g << 8 | b;
    }
  }
  return true;
}

// The bitmap of a picture as a 32-bit bitmap; null when it has none that can be drawn.
winapi::HBITMAP DibSection(const ObjectRecord* picture, std::int32_t* width, std::int32_t* height) {
  std::vector<std::uint32_t> pixels;
  if (!DecodeDib(PictureDib(picture), width, height, &pixels)) return nullptr;
  winapi::BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = *width;
  // The negative height asks for top-down rows, the order in which DecodeDib delivers them; a
  // positive one would turn the image upside down.
  info.bmiHeader.biHeight = -*height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = winapi::BI_RGB;
  void* bits = nullptr;
  winapi::HBITMAP section = winapi::CreateDIBSection(nullptr, &info, winapi::DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section == nullptr || bits == nullptr) {
    if (section != nullptr) winapi::DeleteObject(section);
    return nullptr;
  }
  // Rows of 32-bit pixels need no padding, so a single copy covers the whole image.
  std::memcpy(bits, pixels.data(), pixels.size() * sizeof(std::uint32_t));
  return section;
}

// Each step is skipped if its brush or pen cannot be made, so a shortage of GDI objects leaves a
// partial box.
void DrawPlaceholder(DrawingPort* port, winapi::HDC dc, const winapi::RECT& rect) {
  const int level = winapi::SaveDC(dc);
  if (winapi::HBRUSH background = winapi::CreateSolidBrush(SketchBackgroundColor(CurrentSketch))) {
    winapi::FillRect(dc, &rect, background);
    winapi::DeleteObject(background);
  }
  if (winapi::HBRUSH frame = winapi::CreateSolidBrush(port->toolTargetColor)) {
    winapi::FrameRect(dc, &rect, frame);
    winapi::DeleteObject(frame);
  }
  if (winapi::HPEN pen = winapi::CreatePen(winapi::PS_SOLID, 1, port->toolTargetColor)) {
    winapi::SelectObject(dc, pen);
    winapi::MoveToEx(dc, rect.left, rect.top, nullptr);
    // The right and bottom edges lie outside the rectangle, hence the - 1. LineTo also leaves out
    // its end pixel, which falls on the frame already drawn.
    winapi::LineTo(dc, rect.right - 1, rect.bottom - 1);
    winapi::MoveToEx(dc, rect.right - 1, rect.top, nullptr);
    winapi::LineTo(dc, rect.left, rect.bottom - 1);
    // The pen has to leave the DC before it is deleted, so the restore comes first.
    winapi::RestoreDC(dc, level);
    winapi::DeleteObject(pen);
    return;
  }
  winapi::RestoreDC(dc, level);
}

void FillRectWith(winapi::HDC dc, const winapi::RECT& rect, std::uint32_t colour) {
  if (winapi::HBRUSH brush = winapi::CreateSolidBrush(colour)) {
    winapi::FillRect(dc, &rect, brush);
    winapi::DeleteObject(brush);
  }
}

}  // namespace

// Spreads the set cells by walking them in a scattered order and marking the first level steps of
// every 20. A level of 0 sets none and 20 sets all 64. The caller deletes the bitmap.
winapi::HBITMAP MakeDissolvePattern(std::int32_t level) {
  std::uint8_t rows[16] = {};  // eight rows of 16 bits
  std::int32_t p = 1;
  for (std::int32_t k = 0;; ++k) {
    const std::int32_t cell = p - 1;
    // Rows are two bytes apart because CreateBitmap expects 16-bit aligned rows; only the first
    // byte holds pixels. At k = 1, p is 12 and the cell 11, which is bit 3 of byte 2, set when
    // level is above 1. The values 65 and 66 of p give cells 64 and 65, which are passed over.
    if (cell < kDissolveCells && k % 20 < level) rows[2 * (cell / 8)] |= static_cast<std::uint8_t>(1 << (cell % 8));
    p = p * kDissolveGenerator % kDissolveModulus;
    if (p == 1) break;
  }
  return winapi::CreateBitmap(8, 8, 1, 1, rows);
}

void BlitWithDissolve(winapi::HDC target, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                      winapi::HDC source, std::int32_t sourceX, std::int32_t sourceY, std::int32_t level) {
  if (level <= 0) {
    winapi::BitBlt(target, x, y, width, height, source, sourceX, sourceY, winapi::SRCAND);
    return;
  }
  // At this level the source would contribute nothing, so the destination stays untouched.
  if (level >= kMostDimLevel) return;
  winapi::HBITMAP pattern = MakeDissolvePattern(level);
  winapi::HBRUSH brush = pattern != nullptr ? winapi::CreatePatternBrush(pattern) : nullptr;
  if (brush == nullptr) {
    if (pattern != nullptr) winapi::DeleteObject(pattern);
    return;
  }
  const int saved = winapi::SaveDC(target);
  winapi::SelectObject(target, brush);
  // Set pattern bits take the background colour: white keeps the destination there.
  winapi::SetTextColor(target, winapi::RGB(0, 0, 0));
  // Where the pattern is white, destination AND (source OR white) is the destination; where it is
  // black, the result is destination AND source, as at level 0.
  winapi::SetBkColor(target, winapi::RGB(255, 255, 255));
  winapi::BitBlt(target, x, y, width, height, source, sourceX, sourceY, kAndWherePatternClear);
  // Restoring takes the brush out of the DC, so it can be deleted, and brings back the text and
  // background colours.
  winapi::RestoreDC(target, saved);
  winapi::DeleteObject(brush);
  winapi::DeleteObject(pattern);
}

// Prefers a metafile to a bitmap. The answer 1 means that dc holds something to show, the
// placeholder included; 0 tells DrawPictureContent not to combine its off-screen copy.
std::int32_t RenderPictureData(DrawingPort* port, ObjectRecord* picture, winapi::HDC dc, const winapi::RECT& rect,
                               winapi::HDC second, const winapi::RECT* secondRect) {
  if (const PictureBits* metafile = PictureMetafile(picture)) {
    if (winapi::PlayEnhMetaFileBits(dc, PictureBitsData(metafile), metafile->size, &rect)) return 1;
    if (second != nullptr && secondRect != nullptr) {
      (void)winapi::PlayEnhMetaFileBits(second, PictureBitsData(metafile), metafile->size,
                                        secondRect);  // drawn as far as it goes
    }
    return 0;
  }
  std::int32_t width = 0;
  std::int32_t height = 0;
  winapi::HBITMAP section = DibSection(picture, &width, &height);
  if (section == nullptr) {
    // No bitmap that can be drawn: the crossed box stands in.
    DrawPlaceholder(port, dc, rect);
    return 1;
  }
  winapi::HDC memory = winapi::CreateCompatibleDC(dc);
  bool drawn = false;
  if (memory != nullptr) {
    winapi::SelectObject(memory, section);
    drawn = winapi::StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory, 0, 0,
                               width, height, winapi::SRCCOPY) != 0;
    if (!drawn && second != nullptr && secondRect != nullptr) {
      winapi::StretchBlt(second, secondRect->left, secondRect->top, secondRect->right - secondRect->left,
                         secondRect->bottom - secondRect->top, memory, 0, 0, width, height, winapi::SRCCOPY);
    }
    // The bitmap is still selected into this DC, so the DC goes first and the bitmap after it.
    winapi::DeleteDC(memory);
  }
  winapi::DeleteObject(section);
  return drawn ? 1 : 0;
}

void DrawPictureContent(DrawingPort* port, ObjectRecord* picture) {
  const ShortRect& b = picture->bounds;
  const std::int32_t w = b.right - b.left;
  const std::int32_t h = b.bottom - b.top;
  if (w <= 0 || h <= 0) return;
  winapi::HDC dc = port->targetDc;
  const winapi::RECT bounds{b.left, b.top, b.right, b.bottom};
  winapi::HDC memory = winapi::CreateCompatibleDC(dc);
  // Made to match dc, not memory: a new memory DC holds a one-pixel monochrome bitmap, and
  // matching that would lose the colours.
  winapi::HBITMAP bitmap = memory != nullptr ? winapi::CreateCompatibleBitmap(dc, w, h) : nullptr;
  if (bitmap == nullptr) {
    if (memory != nullptr) winapi::DeleteDC(memory);
    // Without an off-screen bitmap the image is painted straight onto the target, with neither the
    // AND nor the dimming.
    RenderPictureData(port, picture, dc, bounds, nullptr, nullptr);
    return;
  }
  winapi::SelectObject(memory, bitmap);
  const winapi::RECT whole{0, 0, w, h};
  // A metafile may leave parts of its rectangle unpainted, so the bitmap must start from a known
  // colour.
  FillRectWith(memory, whole, SketchBackgroundColor(CurrentSketch));
  // On failure the second pair, dc and bounds, has already been tried directly, so nothing is
  // copied from memory.
  if (RenderPictureData(port, picture, memory, whole, dc, &bounds) == 1) {
    if (ScaledDrawing.scaledDrawing != 0 && ScaledDrawing.printer != 0) {
      // On a printer the picture is copied opaquely, without AND or dissolve, and covers what lies
      // under it.
      winapi::BitBlt(dc, b.left, b.top, w, h, memory, 0, 0, winapi::SRCCOPY);
    } else {
      std::int32_t level = 0;
      if (picture->drawFlags & kDrawFlashing) level = GetDimLevel();
      // Tested last, so a ghost that is also flashing takes the fixed trace level.
      if (picture->drawFlags & kDrawGhost) level = kTraceCopyDimLevel;
      BlitWithDissolve(dc, b.left, b.top, w, h, memory, 0, 0, level);
    }
  }
  winapi::DeleteDC(memory);
  winapi::DeleteObject(bitmap);
}

// A tool target is framed even when always is false, and its width and colour win over the
// selection's.
void DrawPictureFrame(DrawingPort* port, ObjectRecord* picture, bool always) {
  const bool target = (picture->drawFlags & kDrawToolTarget) != 0;
  if (!always && !target) return;
  const std::int32_t width = target ? kTargetFrame : kSelectionFrame;
  winapi::HPEN pen =
      winapi::CreatePen(winapi::PS_SOLID, width, target ? port->toolTargetColor : SketchSelectionColor(CurrentSketch));
  if (pen == nullptr) return;
  winapi::HDC dc = port->targetDc;
  const int level = winapi::SaveDC(dc);
  winapi::SelectObject(dc, pen);
  // Rectangle also fills its inside with the current brush; the null brush keeps the image
  // visible.
  winapi::SelectObject(dc, winapi::GetStockObject(winapi::NULL_BRUSH));
  // A wide pen is centred on the outline: moved in by half its width, the frame lies wholly
  // inside the bounds.
  const ShortRect& b = picture->bounds;
  // With width 5 and left 10, the pen is centred on 12 and covers 10 to 14. With right 50,
  // Rectangle gets 48 and centres on 47, covering 45 to 49.
  const std::int32_t in = width / 2;
  winapi::Rectangle(dc, b.left + in, b.top + in, b.right - in, b.bottom - in);
  winapi::RestoreDC(dc, level);
  winapi::DeleteObject(pen);
}

// Paints over the frame in the background colour, so it has to run after DrawPictureFrame. A
// handle function that answers false has its square skipped.
void DrawPictureHandles(DrawingPort* port, ObjectRecord* picture) {
  winapi::HDC dc = port->targetDc;
  for (bool (*handle)(const ObjectRecord*, ShortRect*) : {PictureTopLeftHandle, PictureBottomRightHandle}) {
    ShortRect square{};
    if (!handle(picture, &square)) continue;
    FillRectWith(dc, winapi::RECT{square.left, square.top, square.right, square.bottom},
                 SketchBackgroundColor(CurrentSketch));
  }
}

void DrawPictureObject(DrawingPort* port, ObjectRecord* picture) {
  DrawPictureContent(port, picture);
  DrawPictureFrame(port, picture, false);
}

void HighlightPictureObject(DrawingPort* port, ObjectRecord* picture) {
  DrawPictureContent(port, picture);
  DrawPictureFrame(port, picture, true);
  DrawPictureHandles(port, picture);
}
