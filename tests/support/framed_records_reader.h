// Test reader: walks a document's object records by the class-data framing alone, written apart
// from the program's own reader. Each class's stream record is checked against its layout: the
// 12-byte header (tag, total length with the header, fixed length) where the class frames its
// record, the text record (tag 2300, fixed part 4) at the start of captions, measurements and
// calculations with their parts after it, the calculation's own framed part, and the bare records
// of the classes that store fixed lengths. A free object of a class with class data must carry
// its class-data chunk.
//
//   const FramedReading read = ReadByClassFraming(bytes);
//   EXPECT_EQ(read.fault, "");
//   EXPECT_GT(read.objectsOfClass[kActionButtonClass], 0);
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FramedReading {
  std::string fault;  // empty when every record is framed as its class stores it
  std::array<int, 18> objectsOfClass{};
};

FramedReading ReadByClassFraming(const std::vector<std::uint8_t>& document);
