/*
 * Assembles an enhanced metafile from two buffers: a header prepared by the constructor and a
 * record stream that grows with each call. The drawing and object methods turn their arguments
 * into 32-bit words and go through Record, which adds type and size, counts the record and returns
 * the object for chaining. Slots and order are taken as given. Bytes joins copies of both buffers,
 * so it can be called in mid-build and again later.
 */
#include "tests/support/platform/hand_built_metafile.h"

#include "core/foundation/little_endian.h"

namespace {

constexpr std::uint32_t kHeader = 1;
constexpr std::uint32_t kEnd = 14;
constexpr std::uint32_t kSelectObject = 37;
constexpr std::uint32_t kCreatePen = 38;
constexpr std::uint32_t kCreateBrush = 39;
constexpr std::uint32_t kDeleteObject = 40;
constexpr std::uint32_t kRectangle = 43;
constexpr std::uint32_t kCreateFont = 82;
constexpr std::uint32_t kTextOut = 84;
constexpr std::uint32_t kHeaderSize = 88;

// Overwrites four bytes in place; the buffer must already reach at + 4, which is why Put grows it
// first.
void PutAt(std::vector<std::uint8_t>* out, std::size_t at, std::uint32_t value) { PutLittleU32(out->data() + at, value); }

}  // namespace

HandBuiltMetafile::HandBuiltMetafile(std::int32_t frameWidth, std::int32_t frameHeight) : header_(kHeaderSize, 0) {
  PutAt(&header_, 0, kHeader);
  PutAt(&header_, 4, kHeaderSize);
  PutAt(&header_, 32, static_cast<std::uint32_t>(frameWidth - 1));  // the frame includes its right and bottom
  PutAt(&header_, 36, static_cast<std::uint32_t>(frameHeight - 1));
  PutAt(&header_, 40, 0x464D4520);  // " EMF"
  PutAt(&header_, 44, 0x10000);
  PutAt(&header_, 72, 1000);  // the reference device: 1000 pixels in 254 mm
  PutAt(&header_, 76, 1000);
  PutAt(&header_, 80, 254);
  PutAt(&header_, 84, 254);
}

void HandBuiltMetafile::Put(std::vector<std::uint8_t>* out, std::uint32_t value) const {
  const std::size_t at = out->size();
  out->resize(at + 4);
  PutAt(out, at, value);
}

HandBuiltMetafile& HandBuiltMetafile::Record(std::uint32_t type, std::initializer_list<std::uint32_t> words) {
  // Building a vector picks the other overload; passing the list on would call this one again
  // without end.
  return Record(type, std::vector<std::uint32_t>(words));
}

HandBuiltMetafile& HandBuiltMetafile::Record(std::uint32_t type, const std::vector<std::uint32_t>& words) {
  Put(&records_, type);
  // The size covers the type and size words too: Rectangle's four words give 8 + 16 = 24 bytes.
  Put(&records_, static_cast<std::uint32_t>(8 + 4 * words.size()));
  for (const std::uint32_t word : words) Put(&records_, word);
  ++count_;
  return *this;
}

// An odd count rounds up to a whole word: "abc" with three units gives two words, the second
// holding c and a zero.
void HandBuiltMetafile::PutText(std::vector<std::uint32_t>* words, const std::u16string& text, std::size_t units) {
  for (std::size_t i = 0; i < units; i += 2) {
    const std::uint32_t low = i < text.size() ? text[i] : 0;
    const std::uint32_t high = i + 1 < text.size() ? text[i + 1] : 0;
    words->push_back(low | high << 16);
  }
}

HandBuiltMetafile& HandBuiltMetafile::Pen(std::uint32_t slot, std::uint32_t colour, std::int32_t width) {
  return Record(kCreatePen, {slot, 0, static_cast<std::uint32_t>(width), 0, colour});
}

HandBuiltMetafile& HandBuiltMetafile::Brush(std::uint32_t slot, std::uint32_t colour) {
  return Record(kCreateBrush, {slot, 0, colour, 0});
}

HandBuiltMetafile& HandBuiltMetafile::Font(std::uint32_t slot, std::int32_t height, const std::u16string& face) {
  // The slot, then the font description: height, width, escapement, orientation, weight, four
  // bytes of slant, underline, strike-out and character set, four of precision and pitch, and
  // the face in 32 UTF-16 units.
  std::vector<std::uint32_t> words = {slot, static_cast<std::uint32_t>(height), 0, 0, 0, 400, 0, 0};
  // 32 units add 16 words to the 8 above, so a font record is 8 + 96 = 104 bytes; a longer face is
  // cut with no closing zero.
  PutText(&words, face, 32);
  return Record(kCreateFont, words);
}

HandBuiltMetafile& HandBuiltMetafile::Select(std::uint32_t slot) { return Record(kSelectObject, {slot}); }
HandBuiltMetafile& HandBuiltMetafile::Delete(std::uint32_t slot) { return Record(kDeleteObject, {slot}); }

HandBuiltMetafile& HandBuiltMetafile::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right,
                                                std::int32_t bottom) {
  return Record(kRectangle, {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                             static_cast<std::uint32_t>(right), static_cast<std::uint32_t>(bottom)});
}

HandBuiltMetafile& HandBuiltMetafile::Text(std::int32_t x, std::int32_t y, const std::u16string& text) {
  // Bounds, graphics mode, two scales, then the text: its reference point, its length, where
  // its characters start, options, a rectangle and where its advances start (none given).
  constexpr std::uint32_t kStringAt = 76;
  // These 17 words plus type and size make 68 + 8 = 76 bytes, the offset in kStringAt; adding a
  // word here means changing that constant.
  std::vector<std::uint32_t> words = {0, 0, 0, 0, 1, 0, 0, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                      static_cast<std::uint32_t>(text.size()), kStringAt, 0, 0, 0, 0, 0, 0};
  PutText(&words, text, text.size());
  return Record(kTextOut, words);
}

std::vector<std::uint8_t> HandBuiltMetafile::Bytes() const {
  std::vector<std::uint8_t> bytes = header_;
  bytes.insert(bytes.end(), records_.begin(), records_.end());
  constexpr std::uint32_t kEndRecord[] = {kEnd, 20, 0, 0, 20};
  for (const std::uint32_t word : kEndRecord) Put(&bytes, word);
  // Taken after the end record is appended, so that counts too: one Pen, Select and Rectangle give
  // 88 + 28 + 12 + 24 + 20 = 172.
  PutAt(&bytes, 48, static_cast<std::uint32_t>(bytes.size()));
  // The header and end record are not in count_, so three added records are stored as five.
  PutAt(&bytes, 52, count_ + 2);
  return bytes;
}
