/*
 * Builds documents through the core's own creation functions, writes them to memory and reads them
 * back. SampleDocument keeps its newest page current, and the points, constructed objects and
 * captions are created on the current sketch, so changing that sketch redirects them.
 * DocumentBytes turns a document into bytes, LoadedDocument parses bytes into a document it owns,
 * and ReadBackPage chains the two and makes the first page current. ListChunks walks the raw bytes
 * without the core's reader.
 */
#include "tests/support/sample_documents.h"

#include <cstdio>
#include <cstring>

#include "core/files/chunks.h"
#include "core/files/document_file.h"
#include "core/foundation/memory.h"
#include "core/foundation/text_style.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/markup/markup_text.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/fixture_steps.h"

SampleDocument::SampleDocument() {
  // Streams, display metrics and preferences are set up before the document is made, and the
  // document must exist before AddPage can add an entry to it.
  StreamsInit();
  InitDisplayMetrics();
  SetDefaultPreferences(&Preferences, 0);
  RequireFixtureStep(NewDocumentRecord(&document, nullptr), "NewDocumentRecord");
  // As a document of the program has it: the size of its first window.
  document->settings.windowWidth = 640;
  document->settings.windowHeight = 480;
  AddPage();
}

SampleDocument::~SampleDocument() {
  // Leaves no sketch current before the document is freed, so the current sketch does not point
  // into released pages.
  SetCurrentSketch(nullptr, nullptr);
  FreeDocumentRecord(document);
}

SketchRecord* SampleDocument::AddPage() {
  page = nullptr;
  RequireFixtureStep(DocumentCreateEntry(document, &page, kEntryPages, nullptr), "DocumentCreateEntry");
  SetCurrentSketch(page, nullptr);
  return page;
}

// Creates a free point, then places it and recomputes it at once, so that objects built on it find
// its position. Answers null when creation fails.
ObjectRecord* SampleDocument::Point(double h, double v) {
  ObjectTemplate point{};
  point.objectClass = kPointClass;
  point.category = kPointCategory;
  point.style = 1;
  point.colour = 0x2040A0;
  ObjectRecord* object = ConstructObjectFromTemplate(&point, nullptr, 0, 0, nullptr, false).object;
  if (object == nullptr) return nullptr;
  SetPointPosition(object, RealPoint{h, v}, 1, nullptr);
  UpdateObject(object, nullptr, true);
  return object;
}

// Parents go into the list in the order given, which matters to constructions such as the angle
// bisector. The data handle stays 0 unless dataWords asks for zeroed words.
ObjectRecord* SampleDocument::Make(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                                   std::uint32_t dataWords, void* attributes) {
  PointerList list = 0;
  for (ObjectRecord* parent : parents) PointerListAppend(&list, parent);
  PointerList data = 0;
  if (dataWords > 0) {
    PointerListNew(dataWords, dataWords, &data);
    std::memset(PointerListData(data), 0, dataWords * sizeof(PoolWord));
  }
  const CreatedObject created = ConstructObject(construction, attributes, list, data, CreationOptions{});
  // Only a new object is computed here; when the construction answers with an existing one, that
  // object is returned as it stands.
  if (created.object != nullptr && created.status == kCreatedNew) UpdateObject(created.object, nullptr, true);
  return created.object;
}

void SampleDocument::Label(ObjectRecord* object, const char* text) {
  RequireFixtureStep(SetObjectLabelLevelAndText(object, kLabelTyped, text, static_cast<std::int32_t>(std::strlen(text))),
                     "SetObjectLabelLevelAndText");
  // The label is shown at a fixed offset, with values other than zero, so a round trip that loses
  // one of these fields can be noticed.
  LabelRecord& label = *MutableObjectLabel(object);
  label.shown = 1;
  label.offsetH = 6;
  label.offsetV = -4;
  label.anchor = 0.25;
}

TextStyle SampleDocument::CaptionColourStyle(std::uint32_t i) {
  TextStyle style;
  TextStyleInit(&style, 0);
  style.fields[kStyleFont] = 1;
  style.fields[kStyleSize] = 12;
  // The index is split into base-250 digits, each shifted by 1 to stay within 1 to 250. For i =
  // 62751 the digits are 1, 1 and 1, giving red 2, green 2 and blue 2.
  style.fields[kStyleRed] = static_cast<std::int16_t>(1 + i % 250);
  style.fields[kStyleGreen] = static_cast<std::int16_t>(1 + i / 250 % 250);
  style.fields[kStyleBlue] = static_cast<std::int16_t>(1 + i / 62500);
  return style;
}

ObjectRecord* SampleDocument::ColouredCaption(std::uint32_t i) {
  // Caption 1234 lands at h = 10 + 234 = 244 and v = 10 + 2 = 12. Places repeat after 250000
  // captions, while the colours go on differing.
  return Caption("<T1xa>", CaptionColourStyle(i), static_cast<std::int16_t>(10 + i % 500),
                 static_cast<std::int16_t>(10 + i / 500 % 500));
}

ObjectRecord* SampleDocument::Caption(const char* markup, const TextStyle& style, std::int16_t h, std::int16_t v) {
  TextObjectSettings settings{};
  if (MarkupParse(&settings.markup, markup, nullptr) != kMarkupParseOk || settings.markup == nullptr) return nullptr;
  settings.style = style;
  settings.h = h;
  settings.v = v;
  ObjectTemplate objectTemplate{};
  objectTemplate.objectClass = kTextObjectClass;
  objectTemplate.category = kCaptionCategory;
  ObjectRecord* caption = ConstructObjectFromTemplate(&objectTemplate, &settings, 0, 0, nullptr, false).object;
  if (caption == nullptr) return nullptr;
  // The caption is marked defined by hand before it is laid out, since this path does not call
  // UpdateObject.
  caption->defined = 1;
  LayoutTextObject(caption);
  return caption;
}

// Later objects take earlier ones as parents, so the order of the calls matters. It works on the
// current sketch and adds a full new set of points each time it is called.
void SampleDocument::BuildEveryClass() {
  ObjectRecord* a = Point(10, 20);
  ObjectRecord* b = Point(210, 40);
  ObjectRecord* c = Point(90, 160);
  Label(a, "A");
  Label(b, "Base1");
  ObjectRecord* ab = Make(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* bc = Make(LineThroughTwoPointsConstruction, {b, c});
  ObjectRecord* ca = Make(RayThroughTwoPointsConstruction, {c, a});
  Label(ab, "s[1]");
  ObjectRecord* m = Make(MidpointConstruction, {ab});
  Make(PerpendicularLineConstruction, {m, ab});
  Make(ParallelLineConstruction, {c, ab});
  Make(AngleBisectorConstruction, {a, b, c});
  Make(StraightIntersectionConstruction, {bc, ca});
  ObjectRecord* circle = Make(CircleByCentreAndPointConstruction, {a, c});
  Make(CircleInteriorConstruction, {circle});
  Make(StraightCircleIntersectionFirstConstruction, {ab, circle});
  Make(StraightCircleIntersectionSecondConstruction, {ab, circle});
  ObjectRecord* other = Make(CircleByCentreAndPointConstruction, {b, m});
  Make(CircleCircleIntersectionFirstConstruction, {circle, other});
  ObjectRecord* triangle = Make(PolygonInteriorConstruction, {a, b, c});
  // A point on a segment is given 2 data words, one on a circle or polygon 4. They start at zero,
  // and SetPointPosition then moves the point off that starting state.
  ObjectRecord* onSegment = Make(PointOnObjectConstruction, {ab}, 2);
  SetPointPosition(onSegment, RealPoint{60, 30}, 1, nullptr);
  ObjectRecord* onCircle = Make(PointOnObjectConstruction, {circle}, 4);
  SetPointPosition(onCircle, RealPoint{200, 200}, 1, nullptr);
  ObjectRecord* onPolygon = Make(PointOnObjectConstruction, {triangle}, 4);
  SetPointPosition(onPolygon, RealPoint{100, 100}, 1, nullptr);
  ObjectRecord* origin = Point(300, 300);
  ObjectRecord* unit = Make(HorizontalUnitPointConstruction, {origin}, 2);
  SetPointPosition(unit, RealPoint{340, 300}, 1, nullptr);
  std::int32_t horizontal = 1;
  ObjectRecord* axis = Make(AxisThroughOriginConstruction, {origin, unit}, 0, &horizontal);
  Make(VerticalUnitPointFromAxesConstruction, {axis});
  // The selection order, midpoint, circle, then first point, differs from the order of creation,
  // so the two can be told apart.
  SelectObject(m);
  SelectObject(circle);
  SelectObject(a);
}

// From (0, 0) and (1000, 500) the first midpoint is (500, 250); the second lies between (1000,
// 500) and that one, at (750, 375). The dependency depth therefore grows with count.
void SampleDocument::BuildMidpointChain(std::uint32_t count) {
  // Each segment joins the two newest points, so that no point gathers more than three children.
  ObjectRecord* older = Point(0, 0);
  ObjectRecord* newer = Point(1000, 500);
  // Large enough for the longest label: M[4294967295] takes 13 characters including the brackets,
  // plus the terminator.
  char label[16];
  for (std::uint32_t i = 0; i < count; ++i) {
    ObjectRecord* segment = Make(SegmentThroughTwoPointsConstruction, {older, newer});
    ObjectRecord* midpoint = Make(MidpointConstruction, {segment});
    std::snprintf(label, sizeof label, "M[%u]", i + 1);
    Label(midpoint, label);
    older = newer;
    newer = midpoint;
  }
}

std::vector<ObjectRecord*> PageObjects(SketchRecord* page) {
  std::vector<ObjectRecord*> objects;
  for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) objects.push_back(each);
  return objects;
}

std::vector<std::uint8_t> DocumentBytes(DocumentRecord* document, bool handheld, ResultCode* result) {
  StreamHandle stream = 0;
  RequireFixtureStep(StreamOpenMemory(0, &stream), "StreamOpenMemory");
  *result = WriteDocument(stream, document, handheld);
  std::uint32_t size = 0;
  void* block = StreamTakeContents(stream, &size);
  std::vector<std::uint8_t> bytes;
  // Just one of the two is released here: the block when there are contents to copy, otherwise the
  // stream. A failed write is reported through result and does not stop the copying.
  if (block != nullptr) {
    bytes.assign(static_cast<std::uint8_t*>(block), static_cast<std::uint8_t*>(block) + size);
    FreeCoreMemory(block);
  } else {
    RequireFixtureStep(StreamFree(stream), "StreamFree");
  }
  return bytes;
}

LoadedDocument::LoadedDocument(const std::vector<std::uint8_t>& bytes, int failFromRequest) {
  // Empty input still gets a block of one byte, while the stream is told the true length 0. The
  // block goes to the stream and is not freed here.
  void* block = AllocCoreMemory(bytes.empty() ? 1 : bytes.size(), 0);
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  StreamHandle stream = 0;
  RequireFixtureStep(StreamOpenMemoryBlock(block, static_cast<std::uint32_t>(bytes.size()), &stream),
                     "StreamOpenMemoryBlock");
  char* text = nullptr;
  SketchRecord* previous = CurrentSketch;
  if (failFromRequest > 0) {
    {
      // The inner scope ends the failing allocator before the cushion is made again, so that
      // allocation is not made to fail. The failure count has to be read inside the scope.
      FailingAllocator allocator;
      FreeMemoryCushion();
      allocator.FailFromRequest(failFromRequest);
      result = LoadDocumentRecord(stream, &document, &openAsCopy, nullptr, nullptr, false);
      allocationFailures = allocator.Failures();
    }
    CreateMemoryCushion();
  } else {
    // Only this ordinary read asks for the notice text; after a read with failing allocations
    // noticeText stays empty.
    result = LoadDocumentRecord(stream, &document, &openAsCopy, nullptr, &text, false);
  }
  // Puts the caller's sketch back, whichever one the read left current.
  SetCurrentSketch(previous, nullptr);
  if (text != nullptr) {
    noticeText = text;
    FreeCoreMemory(text);
  }
  RequireFixtureStep(StreamFree(stream), "StreamFree");
}

LoadedDocument::~LoadedDocument() {
  if (document != nullptr) FreeDocumentRecord(document);
}

// Members are initialised in declaration order: written gets its -1 before DocumentBytes stores
// the result in it, and bytes is complete before loaded reads it. Declaring them in another order
// would break this.
ReadBackPage::ReadBackPage(DocumentRecord* document, bool handheld)
    : bytes(DocumentBytes(document, handheld, &written)), loaded(bytes) {
  if (loaded.document == nullptr || DocumentPageCount(loaded.document) == 0) return;
  page = DocumentPages(loaded.document)[0];
  SetCurrentSketch(page, &previous);
}

// Runs before the member loaded is destroyed, so the earlier sketch is current again by the time
// the page is freed.
ReadBackPage::~ReadBackPage() {
  if (page != nullptr) SetCurrentSketch(previous, nullptr);
}

// Each header is 8 bytes, a length and then a tag, both with the low byte first. A chunk at offset
// 0 with length bytes 5, 0, 0, 0 puts the next header at 8 + 5 = 13.
std::vector<ChunkAt> ListChunks(const std::vector<std::uint8_t>& bytes, std::uint32_t offset) {
  std::vector<ChunkAt> chunks;
  while (offset + 8 <= bytes.size()) {
    std::uint32_t length = 0;
    std::uint32_t tag = 0;
    for (int i = 0; i < 4; ++i) {
      length |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
      tag |= static_cast<std::uint32_t>(bytes[offset + 4 + i]) << (8 * i);
    }
    chunks.push_back({tag, offset, length});
    // A chunk that claims more than the bytes left is still listed, as the last one. Stopping here
    // also keeps the offset from wrapping; the loop condition guarantees that the subtraction does
    // not go below zero.
    if (length > bytes.size() - offset - 8) break;
    offset += 8 + length;
  }
  return chunks;
}
