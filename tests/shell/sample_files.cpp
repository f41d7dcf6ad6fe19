/*
 * Builds small documents in memory and puts them on disk for tests to open. The sketch writers
 * share one path: TestQtApplication runs first, a SampleDocument collects points and then the
 * objects constructed from them, DocumentBytes turns the document into bytes, and WriteBytes
 * stores them. Points come first because the constructions take them as parents.
 */
#include "tests/shell/sample_files.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "core/foundation/memory.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/sample_documents.h"

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // Binary mode keeps bytes that look like line ends unchanged, and trunc drops whatever an
  // existing file at path held.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads to the end of the file; one that cannot be opened gives an empty vector.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> WriteSketchFile(const std::string& path) {
  TestQtApplication();  // the writer measures fonts
  SampleDocument sample;
  ObjectRecord* a = sample.Point(100, 80);
  ObjectRecord* b = sample.Point(300, 80);
  ObjectRecord* c = sample.Point(200, 250);
  ObjectRecord* rim = sample.Point(260, 250);
  sample.Make(SegmentThroughTwoPointsConstruction, {a, b});
  // The centre (200, 250) and the rim point (260, 250) give a radius of 60.
  sample.Make(CircleByCentreAndPointConstruction, {c, rim});
  // Kept scrolled to the sketch's origin, as a window that shows it from there saves it.
  sample.page->windowRect = ShortRect{0, 0, 640, 480};
  ResultCode result = 0;
  std::vector<std::uint8_t> bytes = DocumentBytes(sample.document, false, &result);
  WriteBytes(path, bytes);
  return bytes;
}

void WriteButtonSketchFile(const std::string& path, const char* address) {
  TestQtApplication();
  SampleDocument sample;
  ObjectRecord* a = sample.Point(100, 80);
  ButtonAttributes attributes{kButtonHide, 0, kHideShowToggle, 0, nullptr, 200, 200, 0};
  if (address != nullptr) {
    attributes.action = kButtonLinkToAddress;
    attributes.parameter = 0;
    // One byte more than strlen counts, for the terminating zero that strcpy also copies.
    attributes.linkAddress = static_cast<char*>(AllocCoreMemory(std::strlen(address) + 1, 0));
    std::strcpy(attributes.linkAddress, address);
  }
  sample.Make(ActionButtonConstruction, {a}, 0, &attributes);
  ResultCode result = 0;
  WriteBytes(path, DocumentBytes(sample.document, false, &result));
}

void WritePageLinkSketchFile(const std::string& path) {
  TestQtApplication();
  SampleDocument sample;
  SketchRecord* first = sample.page;
  sample.Point(100, 80);
  SketchRecord* second = sample.AddPage();
  sample.Point(300, 80);
  // The button must land on the first page, so that page is made current again after the second
  // one was filled.
  SetCurrentSketch(first, nullptr);
  ButtonAttributes attributes{kButtonLinkToPage, 0, 0, 0, nullptr, 200, 200, second->pageId};
  sample.Make(ActionButtonConstruction, {}, 0, &attributes);
  ResultCode result = 0;
  WriteBytes(path, DocumentBytes(sample.document, false, &result));
}

void WriteLargeSketchFile(const std::string& path, std::uint32_t count) {
  TestQtApplication();
  SampleDocument sample;
  // Each round makes three objects and only whole rounds run, so a count of 10 gives 9 objects and
  // a count below 3 gives none.
  for (std::uint32_t made = 0; made + 3 <= count; made += 3) {
    // Segments fill rows of 100, 6 apart across and 4 apart down: made = 450 is segment 150, at h
    // = 20 + 50 * 6 = 320 and v = 20 + 1 * 4 = 24. After 100 rows the places repeat.
    const double h = 20 + static_cast<double>((made / 3) % 100) * 6;
    const double v = 20 + static_cast<double>((made / 300) % 100) * 4;
    ObjectRecord* a = sample.Point(h, v);
    ObjectRecord* b = sample.Point(h + 5, v + 3);
    sample.Make(SegmentThroughTwoPointsConstruction, {a, b});
  }
  ResultCode result = 0;
  WriteBytes(path, DocumentBytes(sample.document, false, &result));
}
