// Test support: documents of the previous format written byte by byte, in this platform's
// little-endian form ("FGTk") or the other platform's big-endian form, from a short description
// of each object. Class blocks are made by the helpers below for the chosen byte order.
//
//   PreviousFile file(true);                       // big-endian
//   file.Add(PreviousPoint(10, 20), "A");           // object 1
//   file.Add(PreviousSegment({1, 2}));
//   std::vector<std::uint8_t> bytes = file.Bytes();
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using PreviousBytes = std::vector<std::uint8_t>;

struct PreviousObject {
  std::uint8_t oldClass = 1;
  std::uint16_t kind = 0;
  std::uint8_t construction = 0;
  std::uint8_t colour = 0;
  std::uint8_t trace = 0;
  std::uint8_t hidden = 0;
  std::uint8_t lineStyle = 0;
  std::uint8_t labelShown = 0;
  std::uint8_t noCalculationCaption = 0;
  std::string label;
  std::int16_t box[4] = {0, 0, 0, 0};  // left, top, right, bottom
  std::uint16_t styleFlags = 0;
  std::uint16_t font = 0;
  std::uint16_t size = 9;
  float transform[2] = {0, 0};         // the two reals of a typed transformation
  std::uint32_t skippedSize = 0;       // this platform's size of an old class's data
  std::vector<std::uint16_t> parents;
  PreviousBytes block;                 // the class block, in the file's byte order
};

class PreviousFile {
 public:
  explicit PreviousFile(bool bigEndian) : bigEndian_(bigEndian) {}
  bool BigEndian() const { return bigEndian_; }

  void Add(const PreviousObject& object) { objects_.push_back(object); }
  // The whole file, with this platform's trailer holding the font table when fonts were named.
  PreviousBytes Bytes() const;

  std::uint32_t countOverride = 0xFFFFFFFF;  // the stored object count, when not the objects'
  std::uint16_t version = 11;
  std::uint16_t headerMark = 326;
  std::int16_t window[4] = {20, 30, 620, 430};  // left, top, and width, height (or right, bottom)
  std::uint8_t widthFlag = 0;
  std::uint16_t precisions[3] = {2, 1, 3};       // as stored
  std::uint8_t angleUnit = 0;                    // old code
  std::uint8_t lengthUnit = 1;                   // old code
  std::uint8_t snapPoints = 0;                   // taken when a coordinate system is built
  std::uint8_t gridFlag = 0;                     // set: the coordinate system's grid is polar
  std::vector<std::pair<std::uint16_t, std::string>> fonts;

  // Class blocks in this file's byte order.
  PreviousBytes PointBlock(float x, float y, std::int16_t labelX = 0, std::int16_t labelY = 0) const;
  PreviousBytes StraightBlock(std::uint8_t straightKind, double labelPlace = 0.5) const;
  PreviousBytes CircleBlock(float x = 1, float y = 0) const;
  PreviousBytes PolygonBlock(std::uint16_t vertices) const;
  PreviousBytes TextBlock(const std::string& text) const;
  PreviousBytes MeasurementBlock(std::uint8_t type, const std::string& caption,
                                 const std::vector<std::uint16_t>& codes = {}, const std::string& third = "") const;
  PreviousBytes ArcBlock() const;
  PreviousBytes CurveBlock(std::uint16_t samples, bool connected) const;
  // A button of the old kind; a move button's speed index; an animate button's targets.
  struct AnimateTarget {
    std::uint16_t target;
    std::uint16_t path;
    std::uint8_t speed;
    std::uint8_t direction;
  };
  PreviousBytes ButtonBlock(std::uint8_t oldKind, std::uint8_t speed = 0,
                            const std::vector<AnimateTarget>& targets = {}) const;
  // A table of one column per quantity and one row per entry; with inOrder false the quantities
  // are named out of their order (the old program then kept no values).
  PreviousBytes TableBlock(const std::vector<std::vector<float>>& entries, bool inOrder = true) const;
  PreviousBytes SystemBlock() const { return PreviousBytes(16, 0); }

 private:
  void Put16(PreviousBytes* bytes, std::size_t at, std::uint16_t value) const;
  void Put32(PreviousBytes* bytes, std::size_t at, std::uint32_t value) const;
  void PutReal(PreviousBytes* bytes, std::size_t at, float value) const;
  PreviousBytes Record(const PreviousObject& object) const;

  bool bigEndian_;
  std::vector<PreviousObject> objects_;
};

// Object descriptions of the common old classes (the block still to be made by the file).
PreviousObject PreviousPoint(const PreviousFile& file, float x, float y, const std::string& label = "");
// A value of the measure type on its parents (a calculation of type 12 with its codes; old construction 0
// for a calculation on nothing).
PreviousObject PreviousMeasurement(const PreviousFile& file, std::uint8_t type, const std::string& caption,
                                   const std::vector<std::uint16_t>& parents,
                                   const std::vector<std::uint16_t>& codes = {});
// The unit point of an origin, a coordinate system on an origin and a unit point, and its first
// (horizontal) or second axis with the old place of its label.
PreviousObject PreviousUnitPoint(const PreviousFile& file, std::uint16_t origin);
PreviousObject PreviousSystem(const PreviousFile& file, std::uint16_t origin, std::uint16_t unit);
PreviousObject PreviousAxis(const PreviousFile& file, std::uint16_t system, bool first, double labelPlace = 0.5);
// A value table of the measured value at (left, top).
PreviousObject PreviousTable(const PreviousFile& file, std::uint16_t value, std::int16_t left, std::int16_t top,
                             const std::vector<std::vector<float>>& entries);
// A button of the old kind with the block given, its face at (left, top).
PreviousObject PreviousButton(const std::string& label, std::int16_t left, std::int16_t top, PreviousBytes block);
// A line x = value (upright) or y = value on the value and the coordinate system.
PreviousObject PreviousLineAtValue(const PreviousFile& file, bool upright, std::uint16_t value, std::uint16_t system);
// A segment as the old program stored it: its two points in reverse order.
PreviousObject PreviousSegment(const PreviousFile& file, std::uint16_t first, std::uint16_t second);
