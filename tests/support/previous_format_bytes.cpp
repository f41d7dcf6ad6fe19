/*
 * Lays out a document as raw bytes: a header, then for each object its fixed record, its class
 * block and its parents' numbers, and in the little-endian form a trailer. The Put helpers hide
 * the byte order, while the offsets differ between the two forms and are spelled out in each
 * branch. A class block is made by the file before its object is added, so it already carries a
 * byte order and must go into a file of the same one. Buffers start zeroed, and bytes not written
 * stay zero.
 */
#include "tests/support/previous_format_bytes.h"

#include <cstring>
#include <utility>

// The low byte goes last in big-endian order: 0x1234 becomes 12 34, and 34 12 in little-endian.
// Both bytes must already exist in the buffer, as nothing here grows it.
void PreviousFile::Put16(PreviousBytes* bytes, std::size_t at, std::uint16_t value) const {
  (*bytes)[at + (bigEndian_ ? 1 : 0)] = static_cast<std::uint8_t>(value);
  (*bytes)[at + (bigEndian_ ? 0 : 1)] = static_cast<std::uint8_t>(value >> 8);
}

void PreviousFile::Put32(PreviousBytes* bytes, std::size_t at, std::uint32_t value) const {
  // i counts from the least significant byte, so big-endian files place it at 3 - i.
  for (int i = 0; i < 4; ++i) (*bytes)[at + (bigEndian_ ? 3 - i : i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The float's bit pattern is copied into an integer, so that Put32 orders its bytes like those of
// other numbers.
void PreviousFile::PutReal(PreviousBytes* bytes, std::size_t at, float value) const {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  Put32(bytes, at, bits);
}

namespace {
// Writes a count byte and then the text, cut to room bytes. Room must stay below 256 for the count
// to fit its byte, and the buffer needs room for the count as well as the text.
void PutCounted(PreviousBytes* bytes, std::size_t at, const std::string& text, std::size_t room) {
  const std::size_t length = text.size() < room ? text.size() : room;
  (*bytes)[at] = static_cast<std::uint8_t>(length);
  std::memcpy(bytes->data() + at + 1, text.data(), length);
}
}  // namespace

// Both forms carry mostly the same fields, but at unrelated offsets and in records of 116 and 136
// bytes. The skipped size is written in the little-endian form only. The number of parents stored
// here must match the numbers that Bytes writes after the class block.
PreviousBytes PreviousFile::Record(const PreviousObject& o) const {
  if (!bigEndian_) {
    PreviousBytes r(116, 0);
    Put16(&r, 0, o.kind);
    Put32(&r, 2, o.skippedSize);
    for (int i = 0; i < 4; ++i) Put16(&r, 8 + 2 * i, static_cast<std::uint16_t>(o.box[i]));
    Put16(&r, 16, static_cast<std::uint16_t>(o.parents.size()));
    PutReal(&r, 18, o.transform[0]);
    // The two reals are not neighbours: one takes bytes 18 to 21, the other 36 to 39.
    PutReal(&r, 36, o.transform[1]);
    Put16(&r, 22, o.styleFlags);
    Put16(&r, 24, o.font);
    Put16(&r, 26, o.size);
    r[28] = o.oldClass;
    r[29] = o.colour;
    r[30] = o.construction;
    r[31] = o.labelShown;
    r[32] = o.trace;
    r[33] = o.hidden;
    r[34] = o.lineStyle;
    // This label has no count byte, unlike the big-endian one. It is cut at 32 bytes, and a
    // shorter one is followed by zeros.
    std::memcpy(r.data() + 41, o.label.data(), o.label.size() < 32 ? o.label.size() : 32);
    r[115] = o.noCalculationCaption;
    return r;
  }
  // The big-endian record reorders the box: left 10, top 20, right 110, bottom 40 is stored as 20,
  // 10, 40, 110.
  PreviousBytes r(136, 0);
  // Text box as top, left, bottom, right.
  Put16(&r, 0, static_cast<std::uint16_t>(o.box[1]));
  Put16(&r, 2, static_cast<std::uint16_t>(o.box[0]));
  Put16(&r, 4, static_cast<std::uint16_t>(o.box[3]));
  Put16(&r, 6, static_cast<std::uint16_t>(o.box[2]));
  Put16(&r, 8, static_cast<std::uint16_t>(o.parents.size()));
  PutReal(&r, 10, o.transform[0]);
  PutReal(&r, 52, o.transform[1]);
  Put16(&r, 14, o.kind);
  // The flags have a single byte here, so only their low eight bits are kept: 0x0102 is stored as
  // 2.
  r[16] = static_cast<std::uint8_t>(o.styleFlags);
  Put16(&r, 18, o.font);
  Put16(&r, 20, o.size);
  r[39] = o.colour;
  r[40] = o.construction;
  r[43] = o.oldClass;
  r[46] = o.labelShown;
  r[47] = o.trace;
  r[48] = o.hidden;
  r[49] = o.lineStyle;
  PutCounted(&r, 58, o.label, 32);
  r[134] = o.noCalculationCaption;
  return r;
}

PreviousBytes PreviousFile::Bytes() const {
  PreviousBytes bytes;
  // 0xFFFFFFFF stands for "use the real count". Another value, zero included, is stored as it is
  // while all added objects are still written, which gives a test a file whose count disagrees
  // with its contents.
  const std::uint32_t count = countOverride != 0xFFFFFFFF ? countOverride : static_cast<std::uint32_t>(objects_.size());
  if (!bigEndian_) {
    // The signature is outside h, so the offsets below count from byte 4 of the file, and the
    // first object starts at 4 + 322 = 326.
    bytes = {'F', 'G', 'T', 'k'};
    PreviousBytes h(322, 0);
    Put32(&h, 0, count);
    Put16(&h, 4, version);
    Put16(&h, 8, headerMark);
    for (int i = 0; i < 4; ++i) Put16(&h, 10 + 2 * i, static_cast<std::uint16_t>(window[i]));
    for (int i = 0; i < 3; ++i) Put16(&h, 312 + 2 * i, precisions[i]);
    h[318] = angleUnit;
    h[319] = lengthUnit;
    h[320] = snapPoints;
    h[321] = gridFlag;
    bytes.insert(bytes.end(), h.begin(), h.end());
  } else {
    // There is no signature in this form: the count comes first, and the offsets written as 4 + n
    // count from the end of it. The first object starts at byte 360. The header mark is not
    // stored.
    PreviousBytes h(4 + 356, 0);
    Put32(&h, 0, count);
    Put16(&h, 4, version);
    // The window as top, left, bottom, right, and the origin as top, left.
    Put16(&h, 6, static_cast<std::uint16_t>(window[1]));
    Put16(&h, 8, static_cast<std::uint16_t>(window[0]));
    Put16(&h, 10, static_cast<std::uint16_t>(window[3]));
    Put16(&h, 12, static_cast<std::uint16_t>(window[2]));
    h[4 + 19] = widthFlag;
    Put16(&h, 4 + 20, static_cast<std::uint16_t>(window[1]));
    Put16(&h, 4 + 22, static_cast<std::uint16_t>(window[0]));
    for (int i = 0; i < 3; ++i) Put16(&h, 4 + 328 + 2 * i, precisions[i]);
    h[4 + 334] = angleUnit;
    h[4 + 335] = lengthUnit;
    h[4 + 321] = snapPoints;
    h[4 + 322] = gridFlag;
    bytes = h;
  }
  for (const PreviousObject& object : objects_) {
    const PreviousBytes record = Record(object);
    bytes.insert(bytes.end(), record.begin(), record.end());
    bytes.insert(bytes.end(), object.block.begin(), object.block.end());
    for (std::uint16_t parent : object.parents) {
      // Put16 writes in place and cannot extend a vector, so each number is made in a two-byte
      // buffer and then appended.
      PreviousBytes number(2);
      Put16(&number, 0, parent);
      bytes.insert(bytes.end(), number.begin(), number.end());
    }
  }
  if (!bigEndian_) {
    if (!fonts.empty()) {
      // Six bytes of heading, then 34 for each font: a two-byte number and up to 32 bytes of name.
      // The stored length leaves the heading out, so two fonts give 74 bytes with a length of 68,
      // the second entry at byte 40. Names are copied whole, so they must not exceed 32 bytes.
      PreviousBytes table(6 + 34 * fonts.size(), 0);
      Put16(&table, 0, 2001);
      Put32(&table, 2, static_cast<std::uint32_t>(34 * fonts.size()));
      for (std::size_t i = 0; i < fonts.size(); ++i) {
        Put16(&table, 6 + 34 * i, fonts[i].first);
        std::memcpy(table.data() + 6 + 34 * i + 2, fonts[i].second.data(), fonts[i].second.size());
      }
      bytes.insert(bytes.end(), table.begin(), table.end());
    }
    // Written with or without fonts. It has the shape of the table's heading, with a number of 0
    // and a length of 0.
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0});
  }
  return bytes;
}

PreviousBytes PreviousFile::PointBlock(float x, float y, std::int16_t labelX, std::int16_t labelY) const {
  PreviousBytes b(12, 0);
  PutReal(&b, 0, x);
  PutReal(&b, 4, y);
  // The cast keeps the two's complement bits, so a label offset of -7 is stored as 0xFFF9.
  Put16(&b, 8, static_cast<std::uint16_t>(labelX));
  Put16(&b, 10, static_cast<std::uint16_t>(labelY));
  return b;
}

PreviousBytes PreviousFile::StraightBlock(std::uint8_t straightKind, double labelPlace) const {
  PreviousBytes b(30, 0);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &labelPlace, sizeof bits);
  // The place is a double, too wide for Put32, so its eight bytes are ordered here in the same
  // manner.
  for (int i = 0; i < 8; ++i) b[16 + (bigEndian_ ? 7 - i : i)] = static_cast<std::uint8_t>(bits >> (8 * i));
  Put16(&b, 24, 8);
  Put16(&b, 26, 5);
  b[29] = straightKind;
  return b;
}

PreviousBytes PreviousFile::CircleBlock(float x, float y) const {
  PreviousBytes b(20, 0);
  PutReal(&b, 12, x);
  PutReal(&b, 16, y);
  return b;
}

// The head depends on the version when this is called, so set version before making the block.
// Three vertices take 2 + 24 = 26 bytes in version 10 and 10 + 24 = 34 in others; the vertices
// themselves are zeros.
PreviousBytes PreviousFile::PolygonBlock(std::uint16_t vertices) const {
  PreviousBytes b(version == 10 ? 2 : 10, 0);
  Put16(&b, 0, vertices);
  if (version != 10) PutReal(&b, 2, 1.5f);
  b.resize(b.size() + 8u * vertices, 0);
  return b;
}

PreviousBytes PreviousFile::TextBlock(const std::string& text) const {
  PreviousBytes b;
  // The length is kept in 16 bits, so the text must be shorter than 65536 bytes.
  const auto length = static_cast<std::uint16_t>(text.size());
  if (!bigEndian_) {
    b.assign(6, 0);
    Put16(&b, 4, length);
  } else {
    // One extra value before the length, and four spare bytes after the text.
    const std::uint16_t values = 1;
    b.assign(14 + 2 * (values + 1), 0);
    // The size counts everything after its own four bytes. For "abc" it is 12 + 2 + 3 + 4 = 21, in
    // a block of 25 bytes.
    Put32(&b, 0, 12u + 2u * values + length + 4u);
    Put16(&b, 10, values);
    Put16(&b, 14, 7);
    Put16(&b, 16, length);
  }
  b.insert(b.end(), text.begin(), text.end());
  if (bigEndian_) b.insert(b.end(), {1, 2, 3, 4});
  return b;
}

// The block is a short head, three counted texts and, for type 12 only, the codes; for other types
// the codes are ignored.
PreviousBytes PreviousFile::MeasurementBlock(std::uint8_t type, const std::string& caption,
                                             const std::vector<std::uint16_t>& codes, const std::string& third) const {
  PreviousBytes b(bigEndian_ ? 8 : 7, 0);
  b[4] = type;
  const std::string texts[3] = {"old", caption, third};
  const std::size_t fields[3] = {255, 251, 251};
  for (int i = 0; i < 3; ++i) {
    // Big-endian texts fill fixed fields, whatever their length, while little-endian ones take
    // just their count byte and characters: "m" takes 2 bytes instead of 251.
    PreviousBytes field(bigEndian_ ? fields[i] : texts[i].size() + 1, 0);
    PutCounted(&field, 0, texts[i], 250);
    b.insert(b.end(), field.begin(), field.end());
  }
  if (type == 12) {
    // The codes follow a zeroed stretch of 5 or 6 bytes and their own count, so two codes make a
    // little-endian tail of 5 + 2 + 4 = 11 bytes.
    PreviousBytes tail((bigEndian_ ? 6 : 5) + 2 + 2 * codes.size(), 0);
    const std::size_t at = bigEndian_ ? 6 : 5;
    Put16(&tail, at, static_cast<std::uint16_t>(codes.size()));
    for (std::size_t i = 0; i < codes.size(); ++i) Put16(&tail, at + 2 + 2 * i, codes[i]);
    b.insert(b.end(), tail.begin(), tail.end());
  }
  return b;
}

PreviousBytes PreviousFile::ArcBlock() const { return PreviousBytes(bigEndian_ ? 52 + 6 : 36 + 5, 0); }

PreviousBytes PreviousFile::CurveBlock(std::uint16_t samples, bool connected) const {
  PreviousBytes b(6, 0);
  Put16(&b, 2, samples);
  b[5] = connected ? 1 : 0;
  return b;
}

PreviousBytes PreviousFile::ButtonBlock(std::uint8_t oldKind, std::uint8_t speed,
                                       const std::vector<AnimateTarget>& targets) const {
  // The stored size leaves out its own four bytes: one target gives 10 + 16 + 3 = 29 in a block of
  // 33.
  const std::size_t size = 10 + 16 * targets.size() + 3;
  PreviousBytes b(4 + size, 0);
  Put32(&b, 0, static_cast<std::uint32_t>(size));
  b[4] = oldKind;
  // The count of an animate button's targets and a move button's speed share their bytes.
  if (targets.empty()) {
    b[4 + (bigEndian_ ? 2 : 3)] = speed;  // where the swap of the count puts it at byte 3
  } else {
    // With targets present the speed argument is not stored; each target brings its own speed
    // below.
    Put16(&b, 4 + 2, static_cast<std::uint16_t>(targets.size()));
  }
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const std::size_t at = 4 + 10 + 16 * i;
    Put32(&b, at + 4, targets[i].target);
    // This platform keeps the path as 32 bits, the other as 16 bits and 16 unused.
    if (bigEndian_) {
      Put16(&b, at + 8, targets[i].path);
    } else {
      Put32(&b, at + 8, targets[i].path);
    }
    b[at + 14] = targets[i].speed;
    b[at + 15] = targets[i].direction;
  }
  return b;
}

// Slots form a grid with one row more than there are entries: row 0 numbers the quantities, and
// each later row holds an entry's values. Every entry needs at least as many values as the first,
// which sets the number of columns. No entries still give one column.
PreviousBytes PreviousFile::TableBlock(const std::vector<std::vector<float>>& entries, bool inOrder) const {
  const std::size_t quantities = entries.empty() ? 1 : entries[0].size();
  const std::size_t slot = bigEndian_ ? 6 : 5;
  PreviousBytes slots(slot * quantities * (entries.size() + 1), 0);
  // Two quantities are numbered 1, 2 in order, and 2, 3 otherwise.
  for (std::size_t q = 0; q < quantities; ++q) Put16(&slots, slot * q, static_cast<std::uint16_t>(inOrder ? q + 1 : q + 2));
  for (std::size_t e = 0; e < entries.size(); ++e) {
    // With two quantities in a little-endian file, the first value of the second entry is slot 2 *
    // 2 + 0 = 4, at byte 20.
    for (std::size_t q = 0; q < quantities; ++q) PutReal(&slots, slot * (quantities * (e + 1) + q), entries[e][q]);
  }
  PreviousBytes record(10 + 32 * quantities, 0);
  Put16(&record, 4, static_cast<std::uint16_t>(quantities));
  Put16(&record, 6, static_cast<std::uint16_t>(entries.size()));
  // The other platform keeps the slots in the record, this one in a block of its own.
  if (bigEndian_) {
    record.insert(record.end(), slots.begin(), slots.end());
  } else {
    Put32(&record, 13, static_cast<std::uint32_t>(slots.size()));
  }
  PreviousBytes b(4, 0);
  // Taken after the slots have joined a big-endian record, so it includes them there. In the
  // little-endian form it covers the record alone, and the slots' length is the one stored inside
  // the record.
  Put32(&b, 0, static_cast<std::uint32_t>(record.size()));
  b.insert(b.end(), record.begin(), record.end());
  if (!bigEndian_) b.insert(b.end(), slots.begin(), slots.end());
  return b;
}

// The file is used for its byte order only; the caller still has to add the point to it. The label
// is marked as shown only if there is one.
PreviousObject PreviousPoint(const PreviousFile& file, float x, float y, const std::string& label) {
  PreviousObject point;
  point.oldClass = 1;
  point.label = label;
  point.labelShown = label.empty() ? 0 : 1;
  point.block = file.PointBlock(x, y, 12, -7);
  return point;
}

PreviousObject PreviousSegment(const PreviousFile& file, std::uint16_t first, std::uint16_t second) {
  PreviousObject segment;
  segment.oldClass = 2;
  segment.kind = 10;
  segment.construction = 2;
  segment.parents = {second, first};
  segment.block = file.StraightBlock(2);
  return segment;
}

PreviousObject PreviousMeasurement(const PreviousFile& file, std::uint8_t type, const std::string& caption,
                                   const std::vector<std::uint16_t>& parents, const std::vector<std::uint16_t>& codes) {
  PreviousObject value;
  value.oldClass = 0;
  value.kind = 14;
  // The kind of value is told by the type in the block, not by this number, which depends only on
  // whether there are parents.
  value.construction = parents.empty() ? 0 : 22;
  value.parents = parents;
  value.block = file.MeasurementBlock(type, caption, codes);
  return value;
}

PreviousObject PreviousLineAtValue(const PreviousFile& file, bool upright, std::uint16_t value, std::uint16_t system) {
  PreviousObject line;
  line.oldClass = 2;
  line.kind = 12;
  line.construction = upright ? 57 : 58;
  line.parents = {value, system};
  line.block = file.StraightBlock(0);
  return line;
}

PreviousObject PreviousUnitPoint(const PreviousFile& file, std::uint16_t origin) {
  // Starts as an unlabelled point at (0, 0), and then its construction and parent replace those of
  // a free point.
  PreviousObject unit = PreviousPoint(file, 0, 0);
  unit.construction = 54;
  unit.parents = {origin};
  return unit;
}

PreviousObject PreviousSystem(const PreviousFile& file, std::uint16_t origin, std::uint16_t unit) {
  PreviousObject system;
  system.oldClass = 12;
  system.construction = 50;
  system.parents = {origin, unit};
  system.block = file.SystemBlock();
  return system;
}

PreviousObject PreviousAxis(const PreviousFile& file, std::uint16_t system, bool first, double labelPlace) {
  PreviousObject axis;
  axis.oldClass = 13;
  axis.construction = first ? 52 : 53;
  axis.parents = {system};
  axis.block = file.StraightBlock(0, labelPlace);
  return axis;
}

PreviousObject PreviousTable(const PreviousFile& file, std::uint16_t value, std::int16_t left, std::int16_t top,
                             const std::vector<std::vector<float>>& entries) {
  PreviousObject table;
  table.oldClass = 4;
  table.kind = 18;
  table.construction = 27;
  table.parents = {value};
  // Only the corner is set; right and bottom stay 0.
  table.box[0] = left;
  table.box[1] = top;
  table.block = file.TableBlock(entries);
  return table;
}

// Takes no file, so the caller makes the block with ButtonBlock of the file the button will be
// added to.
PreviousObject PreviousButton(const std::string& label, std::int16_t left, std::int16_t top, PreviousBytes block) {
  PreviousObject button;
  button.oldClass = 7;
  button.kind = 19;
  button.construction = 28;
  button.label = label;
  button.box[0] = left;
  button.box[1] = top;
  button.block = std::move(block);
  return button;
}
