/*
 * Checks the framing of a document's object records and counts the objects of each class.
 * ReadByClassFraming first cuts the bytes into chunks, then groups the chunks that follow each
 * object header and hands the group's stream record to CheckStreamRecord. That function picks the
 * layout by class and builds on the small readers, which pass on the offset where the next part
 * starts. Faults travel as strings, empty meaning none, and the first one ends the reading.
 */
#include "tests/support/framed_records_reader.h"

#include <cstddef>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Three 32-bit words: tag, total length, fixed length.
constexpr std::uint32_t kHeader = 12;
constexpr std::uint32_t kObjectHeaderTag = 2000;
constexpr std::uint32_t kObjectEndTag = 2007;
constexpr std::uint32_t kClassDataTag = 2200;
constexpr std::uint32_t kStreamRecordTag = 2300;
constexpr std::uint32_t kCalculationPartTag = 2311;
constexpr std::uint32_t kCalculationFixedPart = 48;

// Classes by what they store: a stream record, and class data when free (0: no, 1: yes).
//                                    0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17
constexpr int kHasStreamRecord[18] = {1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1, 1};
constexpr int kHasClassData[18] = {1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1};
// The bare records and their lengths (0: framed or none).
constexpr std::uint32_t kBareLength[18] = {0, 0, 0, 0, 0, 0, 32, 0, 2, 2, 0, 0, 0, 0, 24, 0, 16, 0};

// Assembles the value byte by byte, low byte first, so neither the alignment of the record nor the
// byte order of the machine matters.
std::uint32_t U16(const std::uint8_t* at) { return at[0] | static_cast<std::uint32_t>(at[1]) << 8; }
std::uint32_t U32(const std::uint8_t* at) { return U16(at) | U16(at + 2) << 16; }
std::uint32_t Round4(std::uint32_t value) { return (value + 3) / 4 * 4; }

// The total counts the 12 header bytes, while the fixed length does not; what remains, total - 12
// - fixed, is the variable part.
struct Framed {
  std::uint32_t total = 0;
  std::uint32_t fixed = 0;
};

// A header of the tag at offset: its parts must lie inside the n bytes of the record.
std::string ReadHeader(const std::uint8_t* record, std::uint32_t n, std::uint32_t offset, std::uint32_t tag,
                       Framed* framed) {
  // The room for the header is checked before its fields are read, and the total is checked
  // against n last, so later reads within total stay inside the record.
  if (offset + kHeader > n) return "no room for the header of " + std::to_string(tag);
  if (U32(record + offset) != tag) return "tag " + std::to_string(U32(record + offset)) + " for " + std::to_string(tag);
  framed->total = U32(record + offset + 4);
  framed->fixed = U32(record + offset + 8);
  if (framed->total < kHeader + framed->fixed) return "total below the fixed part in " + std::to_string(tag);
  if (offset + framed->total > n) return "total beyond the record in " + std::to_string(tag);
  return "";
}

// The text record at the start: where the record after it starts.
std::string ReadTextRecord(const std::uint8_t* record, std::uint32_t n, std::uint32_t* end) {
  Framed text;
  std::string fault = ReadHeader(record, n, 0, kStreamRecordTag, &text);
  if (!fault.empty()) return fault;
  if (text.fixed != 4) return "text fixed part " + std::to_string(text.fixed);
  const std::uint32_t variable = text.total - kHeader - text.fixed;
  if (variable < 2) return "no text length";
  const std::uint32_t length = U16(record + kHeader + 4);
  // Must precede the NUL test, which reads at an offset taken from the record itself.
  if (2 + length + 1 > variable) return "text beyond its part";
  if (record[kHeader + 4 + 2 + length] != 0) return "text without its NUL";
  *end = Round4(text.total);
  return "";
}

// The part's length counts its own two length bytes, so 6 is the least accepted. A part of 10
// bytes at offset 24 ends at 34, rounded to 36. Its end is not compared with n here; the header
// check or the final length comparison in CheckStreamRecord does that.
std::string ReadValuePart(const std::uint8_t* record, std::uint32_t n, std::uint32_t start, std::uint32_t* end) {
  if (start + 6 > n) return "no value part";
  if (U16(record + start) < 6) return "value part length " + std::to_string(U16(record + start));
  *end = Round4(start + U16(record + start));
  return "";
}

// Returns an empty string for a well-framed record. Bare records have no header, so their exact
// length is the whole check.
std::string CheckStreamRecord(std::uint32_t objectClass, const std::uint8_t* record, std::uint32_t n) {
  if (kBareLength[objectClass] != 0) {
    return n == kBareLength[objectClass] ? "" : "bare record of " + std::to_string(n) + " bytes";
  }
  std::uint32_t end = 0;
  std::string fault;
  Framed framed;
  switch (objectClass) {
    case 0:
      fault = ReadTextRecord(record, n, &end);
      break;
    case 7:
    case 11:
      fault = ReadTextRecord(record, n, &end);
      // Each step runs only while no fault is set, since end is meaningful only after the part
      // before it has been read.
      if (fault.empty()) fault = ReadValuePart(record, n, end, &end);
      if (fault.empty() && objectClass == 11) {
        fault = ReadHeader(record, n, end, kCalculationPartTag, &framed);
        if (fault.empty() && framed.fixed != kCalculationFixedPart) fault = "calculation fixed part";
        // The count is of 16-bit tokens, hence the doubling: 10 tokens need 20 bytes after the
        // fixed part. The fixed length has been confirmed by now, so the count itself lies inside
        // the part.
        if (fault.empty() && 2 * U16(record + end + kHeader) > framed.total - kHeader - framed.fixed) {
          fault = "tokens beyond the calculation part";
        }
        end += framed.total;
      }
      break;
    case 10:
      fault = ReadHeader(record, n, 0, kStreamRecordTag + 10, &framed);
      if (fault.empty() && framed.fixed != 12) fault = "button fixed part " + std::to_string(framed.fixed);
      if (fault.empty() && U16(record + kHeader) > 7) fault = "button action";
      end = framed.total;
      break;
    case 17:
      fault = ReadHeader(record, n, 0, kStreamRecordTag + 17, &framed);
      if (fault.empty() && framed.fixed < 16) fault = "table fixed part";
      end = framed.total;
      break;
    default:
      return "no layout for class " + std::to_string(objectClass);
  }
  // The parts must fill the record exactly; leftover bytes are a fault just as missing ones are.
  if (fault.empty() && end != n) fault = "record ends at " + std::to_string(end) + " of " + std::to_string(n);
  return fault;
}

// Points into the document's bytes and owns nothing, so it is usable only while the document is
// unchanged.
struct Chunk {
  std::uint32_t tag;
  const std::uint8_t* data;
  std::uint32_t length;
};

}  // namespace

FramedReading ReadByClassFraming(const Bytes& document) {
  FramedReading reading;
  std::vector<Chunk> chunks;
  // Chunks start after the first 4 bytes, each with a length and a tag of 4 bytes. The length
  // excludes these 8, so a chunk of length 12 at offset 4 puts the next at 24.
  for (std::size_t at = 4; at + 8 <= document.size();) {
    const std::uint32_t length = U32(document.data() + at);
    // Subtracting from the size, which the loop condition keeps from going below zero, avoids an
    // overflowing sum for huge lengths.
    if (length > document.size() - at - 8) {
      reading.fault = "a chunk runs past the document";
      return reading;
    }
    chunks.push_back({U32(document.data() + at + 4), document.data() + at + 8, length});
    at += 8 + length;
  }
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (chunks[i].tag != kObjectHeaderTag) continue;
    const std::string where = "object record " + std::to_string(i) + ": ";
    if (chunks[i].length < 12) {
      reading.fault = where + "short header";
      return reading;
    }
    const std::uint32_t construction = U16(chunks[i].data);
    const std::uint32_t objectClass = U16(chunks[i].data + 6);
    if (objectClass >= 18) {
      reading.fault = where + "class " + std::to_string(objectClass);
      return reading;
    }
    // Counted before its chunks are checked, so an object that turns out faulty is included.
    ++reading.objectsOfClass[objectClass];
    bool streamRecord = false;
    bool classData = false;
    std::size_t next = i + 1;
    // An object's group ends at its end tag, at the next object header or at the end of the
    // document.
    for (; next < chunks.size() && chunks[next].tag != kObjectEndTag && chunks[next].tag != kObjectHeaderTag; ++next) {
      const Chunk& chunk = chunks[next];
      if (chunk.tag == kStreamRecordTag + objectClass) {
        streamRecord = true;
        const std::string fault = CheckStreamRecord(objectClass, chunk.data, chunk.length);
        if (!fault.empty()) {
          reading.fault = where + "class " + std::to_string(objectClass) + ": " + fault;
          return reading;
        }
      } else if (chunk.tag == kClassDataTag + objectClass) {
        classData = true;
      }
    }
    if (kHasStreamRecord[objectClass] != 0 && !streamRecord) {
      reading.fault = where + "no stream record of class " + std::to_string(objectClass);
      return reading;
    }
    // Only an object with construction 0 is free and must carry class data; for others its absence
    // is accepted.
    if (construction == 0 && kHasClassData[objectClass] != 0 && !classData) {
      reading.fault = where + "a free object of class " + std::to_string(objectClass) + " without its class data";
      return reading;
    }
    // The loop's own increment then lands on the chunk that ended the group, so a header directly
    // after this object is not skipped.
    i = next - 1;
  }
  return reading;
}
