// Test fixture: documents built with the program's own constructions, for the document file
// tests and benchmarks, and the byte round trips through memory streams.
//
//   SampleDocument sample;                        // one page, current, freed with the fixture
//   sample.BuildEveryClass();                     // points, lines, circles, interiors, axes...
//   std::vector<std::uint8_t> bytes = DocumentBytes(sample.document, false, &result);
//   LoadedDocument loaded(bytes);                 // loaded.result, loaded.document
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/foundation/result_code.h"

struct DocumentRecord;
struct ObjectRecord;
struct SketchRecord;
struct TextStyle;

class SampleDocument {
 public:
  SampleDocument();
  ~SampleDocument();
  SampleDocument(const SampleDocument&) = delete;
  SampleDocument& operator=(const SampleDocument&) = delete;

  // A new page, made current.
  SketchRecord* AddPage();
  ObjectRecord* Point(double h, double v);
  ObjectRecord* Make(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                     std::uint32_t dataWords = 0, void* attributes = nullptr);
  // A typed label, shown.
  static void Label(ObjectRecord* object, const char* text);
  // A caption of the current sketch holding the markup, in the style, at (h, v), laid out; null
  // when the markup does not parse or the caption cannot be made.
  static ObjectRecord* Caption(const char* markup, const TextStyle& style, std::int16_t h, std::int16_t v);
  // Caption number i of a page of captions that differ in style: plain 12-point text in a colour
  // of its own for each i below 250^3, placed on a 500 × 500 grid; null as Caption answers.
  static ObjectRecord* ColouredCaption(std::uint32_t i);
  static TextStyle CaptionColourStyle(std::uint32_t i);
  // Every object class that exists, by most of their constructions, with labels and a selection.
  void BuildEveryClass();
  // A chain of count labelled midpoints, each of the segment between the two points before it.
  void BuildMidpointChain(std::uint32_t count);

  DocumentRecord* document = nullptr;
  SketchRecord* page = nullptr;
};

// The page's objects in list order.
std::vector<ObjectRecord*> PageObjects(SketchRecord* page);

// The document written to a memory stream (a file stream when path is given), with its result.
std::vector<std::uint8_t> DocumentBytes(DocumentRecord* document, bool handheld, ResultCode* result);

// A document read from bytes through a memory stream; the document is freed with the object.
// With failFromRequest, every allocation of the read from that request on fails, the memory
// cushion given up while it runs; allocationFailures counts the failed ones.
struct LoadedDocument {
  explicit LoadedDocument(const std::vector<std::uint8_t>& bytes, int failFromRequest = 0);
  ~LoadedDocument();
  LoadedDocument(const LoadedDocument&) = delete;
  LoadedDocument& operator=(const LoadedDocument&) = delete;

  ResultCode result = 0;
  DocumentRecord* document = nullptr;
  bool openAsCopy = false;
  std::string noticeText;
  int allocationFailures = 0;
};

// The document written to memory (written: its result) and read back, the read document's first
// page current while the object lives, since its parent lists live in the page's pool; page is
// null when nothing with a page was read.
struct ReadBackPage {
  ReadBackPage(DocumentRecord* document, bool handheld);
  ~ReadBackPage();
  ReadBackPage(const ReadBackPage&) = delete;
  ReadBackPage& operator=(const ReadBackPage&) = delete;

  ResultCode written = -1;
  std::vector<std::uint8_t> bytes;
  LoadedDocument loaded;
  SketchRecord* page = nullptr;
  SketchRecord* previous = nullptr;
};

// The chunks of a chunk sequence in memory form, from offset: tag and offset of each header.
struct ChunkAt {
  std::uint32_t tag;
  std::uint32_t offset;
  std::uint32_t length;
};
std::vector<ChunkAt> ListChunks(const std::vector<std::uint8_t>& bytes, std::uint32_t offset);
