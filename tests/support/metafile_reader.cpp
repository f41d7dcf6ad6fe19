/*
 * Reads enhanced and Windows metafiles from bytes into lists of records and checks their structure
 * on the way: header fields, record sizes, the use of the object table, the nesting of saved
 * states and the end record. Each reader walks the records once, keeping the set of live objects
 * and the save depth as it goes, and compares the header's totals at the end. The first problem
 * found stops the reading and is described in the result.
 */
#include "tests/support/metafile_reader.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// Puts the bytes together from the lowest up, so the result depends neither on the host's byte
// order nor on alignment. The caller makes sure that four bytes exist at the offset.
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Get16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::string Where(std::size_t index, std::uint32_t type) {
  return "record " + std::to_string(index) + " (type " + std::to_string(type) + "): ";
}

// Fixed sizes of enhanced metafile records, by type.
const std::map<std::uint32_t, std::uint32_t>& FixedEmfSizes() {
  // Sizes are in bytes and include the 8-byte record head, so 12 means a head and one 32-bit
  // value. A type that is not listed gets no fixed-size test.
  static const std::map<std::uint32_t, std::uint32_t> sizes = {
      {9, 16},  {10, 16}, {11, 16}, {12, 16}, {14, 20}, {17, 12}, {18, 12}, {19, 12}, {20, 12},
      {24, 12}, {25, 12}, {27, 16}, {30, 24}, {33, 8},  {34, 12}, {37, 12}, {38, 28}, {39, 24},
      {40, 12}, {42, 24}, {43, 24}, {45, 40}, {46, 40}, {47, 40}, {54, 16}, {76, 100}, {82, 104}};
  return sizes;
}

// Records whose first field is their device bounds.
bool HasBounds(std::uint32_t type) {
  // For these types the reader takes four 32-bit values at offset 8, right after the head, as the
  // box.
  return type == 3 || type == 4 || type == 76 || type == 81 || type == 84 || type == 86 || type == 87;
}

bool Inside(const MetafileBox& inner, const MetafileBox& outer) {
  // Edges may touch: a box equal to the outer one is inside.
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// Checks a packed bitmap of `size` bytes at `at` in the record: a 40-byte header of one plane
// whose bits fit in what follows.
std::string CheckBitmap(const MetafileRecordView& r, std::uint32_t at, std::uint32_t size, std::uint32_t bitsAt,
                        std::uint32_t bitsSize) {
  if (size < 40 || at + size > r.bytes.size() || bitsAt + bitsSize > r.bytes.size()) return "bitmap outside the record";
  if (r.U32(at) != 40 || r.U16(at + 12) != 1) return "bitmap header";
  const std::int64_t width = r.I32(at + 4);
  const std::int64_t height = r.I32(at + 8);
  const std::uint32_t depth = r.U16(at + 14);
  // Rows are padded to whole 32-bit units: 10 pixels of 24 bits are 240 bits, which round up to 8
  // units or 32 bytes.
  const std::int64_t rowBytes = (width * depth + 31) / 32 * 4;
  // A negative height marks a bitmap stored from the top down, so only its absolute value counts
  // towards the size.
  if (width <= 0 || height == 0 || rowBytes * std::llabs(height) != bitsSize) return "bitmap size";
  return "";
}

}  // namespace

// Offsets count from the start of the record, head included, so the first field of an enhanced
// record is at 8.
std::uint32_t MetafileRecordView::U32(std::size_t at) const { return Get32(bytes, at); }
std::uint16_t MetafileRecordView::U16(std::size_t at) const { return Get16(bytes, at); }

int MetafileReading::Count(std::uint32_t type) const {
  return static_cast<int>(std::count_if(records.begin(), records.end(), [type](const auto& r) { return r.type == type; }));
}

// The pointers refer into records, so they hold only while this reading lives and its list is
// unchanged.
std::vector<const MetafileRecordView*> MetafileReading::Of(std::uint32_t type) const {
  std::vector<const MetafileRecordView*> found;
  for (const MetafileRecordView& r : records) {
    if (r.type == type) found.push_back(&r);
  }
  return found;
}

EnhancedMetafileReading ReadEnhancedMetafile(const std::vector<std::uint8_t>& b) {
  EnhancedMetafileReading out;
  // Returns what was read so far. The record with the problem is not in the list, because a record
  // is added only after its checks.
  auto fail = [&](const std::string& problem) {
    out.problem = problem;
    return out;
  };
  // 88 bytes cover each header field read below.
  if (b.size() < 88) return fail("shorter than a header");
  if (Get32(b, 0) != kEmrHeader) return fail("the first record is no header");
  const std::uint32_t headerSize = Get32(b, 4);
  if (headerSize < 88 || headerSize % 4 != 0 || headerSize > b.size()) return fail("header size");
  if (Get32(b, 40) != 0x464D4520) return fail("signature");
  if (Get32(b, 44) != 0x10000) return fail("version");
  if (Get32(b, 48) != b.size()) return fail("byte count " + std::to_string(Get32(b, 48)) + " for " + std::to_string(b.size()));
  out.bounds = {static_cast<std::int32_t>(Get32(b, 8)), static_cast<std::int32_t>(Get32(b, 12)),
                static_cast<std::int32_t>(Get32(b, 16)), static_cast<std::int32_t>(Get32(b, 20))};
  out.frame = {static_cast<std::int32_t>(Get32(b, 24)), static_cast<std::int32_t>(Get32(b, 28)),
               static_cast<std::int32_t>(Get32(b, 32)), static_cast<std::int32_t>(Get32(b, 36))};
  out.handles = Get16(b, 56);
  const std::uint32_t descriptionLength = Get32(b, 60);
  const std::uint32_t descriptionAt = Get32(b, 64);
  if (descriptionLength > 0) {
    // The length counts 16-bit characters: 5 characters at offset 88 end at 98, so the header must
    // be at least 100 bytes, being a multiple of 4.
    if (descriptionAt < 88 || descriptionAt + 2 * descriptionLength > headerSize) return fail("description outside the header");
    for (std::uint32_t i = 0; i < descriptionLength; ++i) out.description.push_back(static_cast<char16_t>(Get16(b, descriptionAt + 2 * i)));
  }
  if (out.frame.right <= out.frame.left || out.frame.bottom <= out.frame.top) return fail("empty frame");

  // Indexes of the objects created and not yet deleted.
  std::set<std::uint32_t> live;
  int depth = 0;
  bool ended = false;
  std::size_t at = 0;
  // Starts at offset 0, so the header is itself record 0 and is part of the record count compared
  // at the end.
  for (std::size_t index = 0; at < b.size(); ++index) {
    // Tested at the top of the next round, so the end record passes only when nothing follows it.
    if (ended) return fail("records after the end record");
    if (at + 8 > b.size()) return fail("a record head runs past the file");
    MetafileRecordView r;
    r.type = Get32(b, at);
    const std::uint32_t size = Get32(b, at + 4);
    // The minimum of 8 also keeps the loop moving forward. The subtraction cannot wrap, because
    // the head was just found to fit.
    if (size < 8 || size % 4 != 0 || size > b.size() - at) return fail(Where(index, r.type) + "size " + std::to_string(size));
    r.bytes.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
    const std::string where = Where(index, r.type);
    if (index > 0 && r.type == kEmrHeader) return fail(where + "a second header");
    const auto fixed = FixedEmfSizes().find(r.type);
    if (fixed != FixedEmfSizes().end() && fixed->second != size) return fail(where + "size " + std::to_string(size));
    switch (r.type) {
      case 86:
      case 87:
      case 3:
      case 4: {
        if (size < 28) return fail(where + "short");
        // Types 86 and 87 store a point in two 16-bit values, the others in two 32-bit ones. Three
        // points therefore make a record of 28 + 12 = 40 or 28 + 24 = 52 bytes.
        const std::uint64_t each = (r.type == 86 || r.type == 87) ? 4 : 8;
        if (28 + each * r.U32(24) != size) return fail(where + "point count");
        break;
      }
      case kEmrGdiComment:
        // The data length is rounded up to a multiple of 4: 5 bytes after the 12-byte start give a
        // record of 20.
        if (size < 12 || (12 + r.U32(8) + 3) / 4 * 4 != size) return fail(where + "comment length");
        break;
      case kEmrExtTextOutW: {
        if (size < 76) return fail(where + "short");
        const std::uint32_t count = r.U32(44);
        // The text takes two bytes a character and the spacing array four, each at its own offset
        // within the record.
        if (r.U32(48) + 2ull * count > size || r.U32(72) + 4ull * count > size) return fail(where + "text outside");
        break;
      }
      case kEmrStretchDiBits: {
        if (size < 80) return fail(where + "short");
        const std::string bitmap = CheckBitmap(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60));
        if (!bitmap.empty()) return fail(where + bitmap);
        break;
      }
      // Creates an object from a bitmap, so once the bitmap is checked it shares the object index
      // checks below.
      case 94: {
        if (size < 32) return fail(where + "short");
        const std::string bitmap = CheckBitmap(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28));
        if (!bitmap.empty()) return fail(where + bitmap);
        [[fallthrough]];
      }
      case kEmrCreatePen:
      case kEmrCreateBrushIndirect:
      case kEmrExtCreateFontIndirectW: {
        const std::uint32_t object = r.U32(8);
        // Index 0 stands for the metafile itself and is included in the header's handle count, so
        // with 4 handles the usable indexes are 1 to 3.
        if (object == 0 || object >= out.handles) return fail(where + "object index " + std::to_string(object));
        if (live.count(object) != 0) return fail(where + "object created twice");
        live.insert(object);
        break;
      }
      case kEmrSelectObject:
        // The high bit marks a stock object, which is selected without having been created.
        if ((r.U32(8) & 0x80000000u) == 0 && live.count(r.U32(8)) == 0) return fail(where + "selects no object");
        break;
      case kEmrDeleteObject:
        if (live.erase(r.U32(8)) == 0) return fail(where + "deletes no object");
        break;
      case kEmrSaveDc: ++depth; break;
      case kEmrRestoreDc:
        // The value is relative and negative: after two saves, -1 leaves a depth of 1 and -3
        // fails.
        depth += r.I32(8);
        if (r.I32(8) >= 0 || depth < 0) return fail(where + "restores no saved state");
        break;
      case kEmrEof: ended = true; break;
      default: break;
    }
    if (HasBounds(r.type)) {
      const MetafileBox box{r.I32(8), r.I32(12), r.I32(16), r.I32(20)};
      // A box whose left lies beyond its right is taken as empty and is not compared.
      if (box.left <= box.right && !Inside(box, out.bounds)) return fail(where + "drawn outside the header's bounds");
    }
    out.records.push_back(std::move(r));
  }
  if (!ended) return fail("no end record");
  if (Get32(b, 52) != out.records.size()) return fail("record count");
  return out;
}

WindowsMetafileReading ReadWindowsMetafile(const std::vector<std::uint8_t>& all) {
  WindowsMetafileReading out;
  auto fail = [&](const std::string& problem) {
    out.problem = problem;
    return out;
  };
  // A copy, so that the placeable header can be cut off and the offsets below count from the
  // standard header either way.
  std::vector<std::uint8_t> b = all;
  if (b.size() >= 4 && Get32(b, 0) == 0x9AC6CDD7) {
    if (b.size() < 22) return fail("short placeable header");
    std::uint16_t sum = 0;
    // The checksum is the exclusive or of the ten words before it, bytes 0 to 19.
    for (int i = 0; i < 10; ++i) sum ^= Get16(b, 2 * static_cast<std::size_t>(i));
    if (sum != Get16(b, 20)) return fail("placeable checksum");
    out.placeable = true;
    // The casts keep the sign: a stored 0xFFFF is the coordinate -1.
    out.placeableBox = {static_cast<std::int16_t>(Get16(b, 6)), static_cast<std::int16_t>(Get16(b, 8)),
                        static_cast<std::int16_t>(Get16(b, 10)), static_cast<std::int16_t>(Get16(b, 12))};
    out.unitsPerInch = Get16(b, 14);
    b.erase(b.begin(), b.begin() + 22);
  }
  if (b.size() < 18) return fail("shorter than a header");
  if (Get16(b, 0) != 1 && Get16(b, 0) != 2) return fail("header type");
  if (Get16(b, 2) != 9) return fail("header size");
  if (Get16(b, 4) != 0x0300 && Get16(b, 4) != 0x0100) return fail("version");
  // The size is in 16-bit words and leaves out the placeable header, which is already removed
  // here.
  if (b.size() % 2 != 0 || Get32(b, 6) != b.size() / 2) return fail("size in words");
  out.objects = Get16(b, 10);
  const std::uint32_t largest = Get32(b, 12);
  // One flag for each entry of the object table, true while the entry holds an object.
  std::vector<bool> live(out.objects, false);
  std::uint32_t seenLargest = 0;
  int depth = 0;
  bool ended = false;
  std::size_t at = 18;
  for (std::size_t index = 0; at < b.size(); ++index) {
    if (ended) return fail("records after the end record");
    if (at + 6 > b.size()) return fail("a record head runs past the file");
    // Held in 64 bits so that doubling it to get bytes cannot wrap.
    const std::uint64_t words = Get32(b, at);
    MetafileRecordView r;
    r.type = Get16(b, at + 4);
    const std::string where = Where(index, r.type);
    // Three words are the smallest record: two for the size and one for the function.
    if (words < 3 || words * 2 > b.size() - at) return fail(where + "size " + std::to_string(words));
    // The high byte of a function is its count of parameter words, for the fixed-size records
    // other than the pen and the brush.
    const std::uint32_t parameters = r.type == kMetaCreatePenIndirect     ? 5
                                     : r.type == kMetaCreateBrushIndirect ? 4
                                                                          : r.type >> 8;
    // The length of these depends on their contents, so the parameter count does not apply to
    // them. The end record is left out as well and has its own test.
    const bool variable = r.type == kMetaPolygon || r.type == kMetaPolyline || r.type == kMetaExtTextOut ||
                          r.type == kMetaEscape || r.type == kMetaStretchDib || r.type == 0x0142 ||
                          r.type == kMetaCreateFontIndirect;
    if (!variable && r.type != kMetaEof && words != 3 + parameters) return fail(where + "size " + std::to_string(words));
    r.bytes.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + words * 2));
    at += words * 2;
    // Every record counts here, the end record included, for the comparison with the header after
    // the loop.
    seenLargest = std::max<std::uint32_t>(seenLargest, static_cast<std::uint32_t>(words));
    switch (r.type) {
      case kMetaPolygon:
      case kMetaPolyline:
        // Three words of head and one of count come before the points, which take two words each:
        // a triangle has 4 + 6 = 10 words.
        if (words < 4 || words != 4 + 2ull * r.U16(6)) return fail(where + "point count");
        break;
      case kMetaExtTextOut: {
        if (words < 7) return fail(where + "short");
        const std::uint32_t count = r.U16(10);
        // Either option bit, opaque or clipped, means that a rectangle of four words comes before
        // the text.
        const std::uint32_t rectWords = (r.U16(12) & 0x0006) != 0 ? 4 : 0;
        const std::uint64_t textWords = (count + 1) / 2;
        // The spacing array may be absent. Five characters without a rectangle take 3 words of
        // text, so the record has 7 + 3 = 10 words, or 15 with the spacing.
        if (words != 7 + rectWords + textWords + count && words != 7 + rectWords + textWords) return fail(where + "text length");
        break;
      }
      case kMetaEscape:
        // The byte count is rounded up to whole words: 3 bytes of data make a record of 5 + 2 = 7
        // words.
        if (words < 5 || words != 5 + (r.U16(8) + 1ull) / 2) return fail(where + "escape length");
        break;
      case kMetaStretchDib: {
        // 14 words come before the bitmap and 20 more are its 40-byte header, so the fields read
        // below are present.
        if (words < 14 + 20) return fail(where + "short");
        const std::int64_t width = r.I32(32);
        const std::int64_t height = r.I32(36);
        const std::uint32_t depthBits = r.U16(42);
        const std::uint64_t rowBytes = (width * depthBits + 31) / 32 * 4;
        // The record must be exactly head, bitmap header and rows. Two rows of 10 pixels at 24
        // bits give 28 + 40 + 64 = 132 bytes, or 66 words.
        if (r.U32(28) != 40 || width <= 0 || height == 0 || 28 + 40 + rowBytes * std::llabs(height) != words * 2) {
          return fail(where + "bitmap size");
        }
        break;
      }
      case kMetaCreateFontIndirect:
        // Nine words of fixed fields are followed by a face name of 1 to 16 words.
        if (words < 3 + 9 + 1 || words > 3 + 9 + 16) return fail(where + "font size");
        [[fallthrough]];
      case kMetaCreatePenIndirect:
      case kMetaCreateBrushIndirect:
      case 0x0142: {
        // A new object takes the lowest free entry of the table.
        const auto free = std::find(live.begin(), live.end(), false);
        if (free == live.end()) return fail(where + "no free object entry");
        *free = true;
        break;
      }
      case kMetaSelectObject:
        if (r.U16(6) >= live.size() || !live[r.U16(6)]) return fail(where + "selects no object");
        break;
      case kMetaDeleteObject:
        if (r.U16(6) >= live.size() || !live[r.U16(6)]) return fail(where + "deletes no object");
        // Frees the entry for reuse: with 0, 1 and 2 live, deleting 1 makes the next created
        // object number 1 again.
        live[r.U16(6)] = false;
        break;
      case 0x001E: ++depth; break;
      case 0x0127:
        // As in the enhanced format, the value is a negative count of the saved states to go back.
        depth += r.I16(6);
        if (r.I16(6) >= 0 || depth < 0) return fail(where + "restores no saved state");
        break;
      case kMetaEof:
        if (words != 3) return fail(where + "end record size");
        ended = true;
        break;
      default: break;
    }
    out.records.push_back(std::move(r));
  }
  if (!ended) return fail("no end record");
  // The header must give the exact size of the longest record, in words, not just an upper limit.
  if (seenLargest != largest) return fail("largest record " + std::to_string(largest) + ", found " + std::to_string(seenLargest));
  return out;
}
