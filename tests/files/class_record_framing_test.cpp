// Class stream records in documents: every class the program writes is framed as its layout
// says, read by a reader that knows only the framing; the records of documents written before
// captions, value texts and buttons were framed still open and are written framed again; a
// free button keeps its class data; damaged frames give their codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/expr/loci.h"
#include "core/expr/parameters.h"
#include "core/files/object_header_record.h"
#include "core/files/label_stream_record.h"
#include "core/files/sketch_stream_tags.h"
#include "core/foundation/memory.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/pictures.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/strings/indexed_strings.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/measurement_text.h"
#include "core/text/objects/table_object.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/caption_sketch.h"
#include "tests/support/framed_records_reader.h"
#include "tests/support/iteration_classes.h"
#include "tests/support/iteration_figures.h"
#include "tests/support/kept_by_saving.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/picture_images.h"
#include "tests/support/program_constructions.h"
#include "tests/support/sample_documents.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits with the low byte first and drops anything above them; the caller must
// have two bytes of room at the pointer.
void PutU16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

// Low half first, so the four bytes come out little-endian: 28 is stored as 1C 00 00 00.
void PutU32(std::uint8_t* at, std::uint32_t value) {
  PutU16(at, value & 0xFFFF);
  PutU16(at + 2, value >> 16);
}

std::vector<ObjectRecord*> Objects(SketchRecord* page) {
  std::vector<ObjectRecord*> objects;
  for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) objects.push_back(each);
  return objects;
}

// Goes by list order and gives null when the page has no object of the class, so callers assert on
// the result before they use it.
ObjectRecord* FirstOfClass(SketchRecord* page, std::int32_t objectClass) {
  for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) {
    if (each->objectClass == objectClass) return each;
  }
  return nullptr;
}

// The document with the body of the nth chunk of a tag replaced (or the chunk taken out).
Bytes WithChunk(const Bytes& bytes, std::uint32_t tag, const Bytes* body, int nth = 0) {
  for (const ChunkAt& chunk : ListChunks(bytes, 4)) {
    // The count goes down only on a chunk whose tag matches, because the left test short-circuits;
    // nth 0 therefore takes the first match and nth 1 the second.
    if (chunk.tag != tag || nth-- != 0) continue;
    Bytes changed(bytes.begin(), bytes.begin() + chunk.offset);
    if (body != nullptr) {
      std::uint8_t header[8];
      // The chunk's length is taken from the new body, so the chunks after it are still found
      // where expected. A test that damages a record thus damages only what is inside the chunk,
      // not the chain of chunks.
      PutU32(header, static_cast<std::uint32_t>(body->size()));
      PutU32(header + 4, tag);
      changed.insert(changed.end(), header, header + 8);
      changed.insert(changed.end(), body->begin(), body->end());
    }
    // The copy resumes after the old body, by the old length plus the 8 bytes of length and tag,
    // whatever the size of the replacement.
    changed.insert(changed.end(), bytes.begin() + chunk.offset + 8 + chunk.length, bytes.end());
    return changed;
  }
  // A tag that is not found fails the test but does not stop it; the caller goes on with the
  // unchanged document.
  ADD_FAILURE() << "no chunk " << tag;
  return bytes;
}

// Gives the first chunk of the tag only, without its 8 bytes of length and tag. A missing chunk
// records a failure and gives an empty body, so callers that index into the result check its size
// or rely on the chunk having been written.
Bytes ChunkBody(const Bytes& bytes, std::uint32_t tag) {
  for (const ChunkAt& chunk : ListChunks(bytes, 4)) {
    if (chunk.tag == tag) return Bytes(bytes.begin() + chunk.offset + 8, bytes.begin() + chunk.offset + 8 + chunk.length);
  }
  ADD_FAILURE() << "no chunk " << tag;
  return {};
}

void ExpectSameObjects(SketchRecord* written, SketchRecord* read) {
  const auto before = Objects(written);
  const auto after = Objects(read);
  // The sizes must agree before the loop indexes both lists by one counter. The assertion leaves
  // only this helper, and the calling test carries on.
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(before[i]->objectClass, after[i]->objectClass) << i;
    EXPECT_EQ(before[i]->constructionIndex, after[i]->constructionIndex) << i;
    EXPECT_EQ(before[i]->category, after[i]->category) << i;
    EXPECT_EQ(before[i]->bounds.left, after[i]->bounds.left) << i;
    EXPECT_EQ(before[i]->bounds.top, after[i]->bounds.top) << i;
  }
}

class ClassRecordFraming : public ::testing::Test {
 protected:
  ClassRecordFraming() { InstallCurveClass(); }
  // This body runs before the members are destroyed, so the current sketch is cleared while the
  // sample document still exists.
  ~ClassRecordFraming() override {
    SetCurrentSketch(nullptr, nullptr);
    UninstallCurveClass();
  }

  // A square system at (200, 150) with a plot of x^2 on it: classes 6, 8, 9 and 11.
  void BuildPlot() {
    ObjectRecord* origin = sample.Point(200, 150);
    ObjectRecord* unitH = sample.Make(HorizontalUnitPointConstruction, {origin}, 2);
    // The unit point is put 20 to the right of the origin at the same height, which makes one unit
    // 20 long; the vertical unit point is built from this one.
    DragPoint(unitH, 220, 150);
    ObjectRecord* unitV = sample.Make(VerticalUnitPointFromPointsConstruction, {unitH}, 2);
    // One variable serves as the attribute of both axes and is passed by address, so it has to be
    // set anew before the second axis is made.
    std::int32_t horizontal = 1;
    ObjectRecord* axisX = sample.Make(AxisThroughOriginConstruction, {origin, unitH}, 0, &horizontal);
    horizontal = 0;
    ObjectRecord* axisY = sample.Make(AxisThroughOriginConstruction, {origin, unitV}, 0, &horizontal);
    std::int32_t form = kSquareGrid;
    ObjectRecord* system = sample.Make(CoordinateSystemOfAxesConstruction, {axisX, axisY}, 0, &form);
    // The three tokens spell x^2. The settings stay this function's to release, which it does once
    // the function object has been made.
    CalculationSettings settings = CalculationSettingsOf({kTokenVariable, kTokenPower, 2}, kFormYOfX);
    ObjectRecord* f = sample.Make(FunctionDefinitionConstruction, {}, 0, &settings);
    FreeCalculationSettings(&settings);
    CurveDomain domain{-2, 3, 0, 50, static_cast<std::uint32_t>(kPathNoEnds), 1};
    // A failed assertion returns from this helper alone; a test that depends on the plot has to
    // ask HasFailure() afterwards.
    ASSERT_NE(sample.Make(FunctionPlotConstruction, {f, system}, 0, &domain), nullptr);
  }

  ObjectRecord* Button(std::int32_t action, std::initializer_list<ObjectRecord*> targets, const char* address = nullptr) {
    // The attributes start zeroed and then get fixed values that the tests expect to read back:
    // parameter 2, second parameter 1 and a face corner at (40, 50).
    ButtonAttributes attributes{};
    attributes.action = action;
    attributes.parameter = 2;
    attributes.secondParameter = 1;
    attributes.faceLeft = 40;
    attributes.faceTop = 50;
    if (address != nullptr) {
      // The address goes into memory of the core allocator, terminator included, rather than being
      // left as a pointer to the caller's literal.
      attributes.linkAddress = static_cast<char*>(AllocCoreMemory(std::strlen(address) + 1, 0));
      std::memcpy(attributes.linkAddress, address, std::strlen(address) + 1);
    }
    return sample.Make(ActionButtonConstruction, targets, 0, &attributes);
  }

  // Captions, value texts, calculations, buttons, a picture, a table, an iteration, arcs and the
  // plot, besides every geometric class.
  void BuildEveryWrittenClass() {
    // The sample's own classes come first and the rest is added to the same page, so one saved
    // document holds every record kind the tests go through. Failures in here only leave this
    // function, so callers check HasFailure() before they save.
    sample.BuildEveryClass();
    BuildPlot();
    ObjectRecord* a = sample.Point(30, 300);
    ObjectRecord* b = sample.Point(90, 320);
    ObjectRecord* c = sample.Point(60, 380);
    ObjectRecord* arc = sample.Make(ArcThroughThreePointsConstruction, {a, b, c});
    sample.Make(ArcSectorConstruction, {arc});
    ASSERT_NE(NewTestCaption("<T5xHello>", Preferences.defaultTextStyles[kTextKindTextObject], 30, 40), nullptr);
    ObjectRecord* distance = sample.Make(MeasureDistanceConstruction, {a, b});
    // Gives the distance a caption text of its own, so its value record holds a text that is not
    // the default; the 4 is the length of "Span".
    SetValueCaptionMode(distance, kCaptionCustom, MarkupFromPlainText("Span", 4, false));
    ObjectRecord* p = CreateParameter(0, kParameterCategory, 2.5);
    UpdateObject(p, nullptr, true);
    sample.Make(ValueTableConstruction, {distance});
    // The three buttons cover the different shapes of the record: no targets, which makes a free
    // button, two target objects, and an address stored after the fixed part.
    Button(kButtonMove, {});
    Button(kButtonHide, {a, b});
    Button(kButtonLinkToAddress, {}, "https://example.org/page");
    ASSERT_NE(FreePictureWithImage(20, 30, PackedDib(4, 4, 24), {}), nullptr);
    MidpointIteration figure = BuildMidpointIteration(2, 3, true);
    ASSERT_NE(figure.rule, nullptr);
    ASSERT_NE(AddIteratedImage(figure.rule, figure.images[0]), nullptr);
  }

  // Members are destroyed in reverse order, so the sample document goes first, while the
  // calculation and iteration members still exist. Keep sample last.
  InstalledCalculationClass calculations;
  IterationClasses iterations;
  SampleDocument sample;
};

TEST_F(ClassRecordFraming, EveryClassTheProgramWritesReadsByTheFraming) {
  BuildEveryWrittenClass();
  ASSERT_FALSE(HasFailure());
  ResultCode result = -1;
  const Bytes bytes = DocumentBytes(sample.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);
  const FramedReading framed = ReadByClassFraming(bytes);
  EXPECT_EQ(framed.fault, "");
  // Without these counts a class that was not written at all would pass unnoticed, since the
  // framing reader can only find fault with records that are there.
  for (int objectClass = 0; objectClass < 18; ++objectClass) {
    EXPECT_GT(framed.objectsOfClass[objectClass], 0) << "class " << objectClass;
  }
  LoadedDocument loaded(bytes);
  ASSERT_EQ(loaded.result, kResultSuccess);
  ExpectSameObjects(sample.page, DocumentPages(loaded.document)[0]);
  ResultCode again = -1;
  // Saving what was loaded must give the same bytes, which also covers the fields that the object
  // comparison leaves out.
  EXPECT_EQ(DocumentBytes(loaded.document, false, &again), bytes);
}

// A free button's face position is in its class data too; documents written before it was
// stored still open.
TEST_F(ClassRecordFraming, AFreeButtonKeepsItsClassData) {
  ObjectRecord* button = Button(kButtonMove, {});
  ASSERT_NE(button, nullptr);
  // Although made with the action button construction, a button without targets ends up as an
  // independent object, and the rest of this test is about the class data of such an object.
  ASSERT_EQ(button->constructionIndex, IndependentObjectConstruction);
  ResultCode result = -1;
  const Bytes bytes = DocumentBytes(sample.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);
  // Class data has its own range of tags, one for each class code, apart from the range used for
  // the stream records.
  const std::uint32_t classData = kTagClassDataBase + kActionButtonClass;
  ASSERT_EQ(ChunkBody(bytes, classData).size(), 8u) << "the bounds";
  // The second document has the class data chunk taken out, so the corner (40, 50) has to come
  // from the rest of the document. Both must save to the same bytes, which means the missing chunk
  // is written again.
  for (const Bytes& document : {bytes, WithChunk(bytes, classData, nullptr)}) {
    LoadedDocument loaded(document);
    ASSERT_EQ(loaded.result, kResultSuccess);
    ObjectRecord* read = FirstOfClass(DocumentPages(loaded.document)[0], kActionButtonClass);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->bounds.left, 40);
    EXPECT_EQ(read->bounds.top, 50);
    EXPECT_EQ(ButtonData(read)->action, kButtonMove);
    EXPECT_EQ(ButtonData(read)->parameter, 2);
    ResultCode again = -1;
    EXPECT_EQ(DocumentBytes(loaded.document, false, &again), bytes) << "written with its class data";
  }
}

// A free button's stored bounds give its face's corner; its size is laid out again from its
// label, whatever size the file held, so that a second save writes what the first did.
TEST_F(ClassRecordFraming, AFreeButtonReadIsLaidOutForItsLabelFromItsStoredCorner) {
  ObjectRecord* button = Button(kButtonMove, {});
  ASSERT_NE(button, nullptr);
  const ShortRect face = button->bounds;
  // The forged face below is 3 wide and 3 high. Had the real face been no larger, the later checks
  // on right and bottom could pass without a new layout.
  ASSERT_GT(face.right - face.left, 3);
  ASSERT_GT(face.bottom - face.top, 3);
  ResultCode result = -1;
  const Bytes bytes = DocumentBytes(sample.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);
  const std::uint32_t classData = kTagClassDataBase + kActionButtonClass;
  // The body is four 16-bit numbers: left, top, right, bottom. Bytes 4 and 5 are the right edge
  // and 6 and 7 the bottom, so with a corner at (40, 50) they become 43 and 53.
  Bytes narrow = ChunkBody(bytes, classData);
  ASSERT_EQ(narrow.size(), 8u);
  // A face laid out for another label, or in other fonts: right and bottom 3 past the corner.
  narrow[4] = static_cast<std::uint8_t>(face.left + 3);
  // The high byte can be zero because the forged coordinates stay below 256.
  narrow[5] = 0;
  narrow[6] = static_cast<std::uint8_t>(face.top + 3);
  narrow[7] = 0;
  LoadedDocument loaded(WithChunk(bytes, classData, &narrow));
  ASSERT_EQ(loaded.result, kResultSuccess);
  ObjectRecord* read = FirstOfClass(DocumentPages(loaded.document)[0], kActionButtonClass);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->bounds.left, face.left);
  EXPECT_EQ(read->bounds.top, face.top);
  EXPECT_EQ(read->bounds.right, face.right);
  EXPECT_EQ(read->bounds.bottom, face.bottom);
  ResultCode again = -1;
  EXPECT_EQ(DocumentBytes(loaded.document, false, &again), bytes);
}

// The records as this program first wrote them, without a header: kept as bytes.
TEST_F(ClassRecordFraming, RecordsOfEarlierDocumentsOpenAndAreWrittenFramed) {
  // These objects are saved in the current form first; four of their records are then exchanged
  // for headerless ones, so everything else in the document stays as the writer made it.
  ASSERT_NE(NewTestCaption("<T5xHello>", Preferences.defaultTextStyles[kTextKindTextObject], 30, 40), nullptr);
  ObjectRecord* a = sample.Point(10, 10);
  ObjectRecord* b = sample.Point(50, 40);
  ObjectRecord* distance = sample.Make(MeasureDistanceConstruction, {a, b});
  CalculationSettings settings = CalculationSettingsOf({2, kTokenPlus, 3}, kFormCalculation);
  ObjectRecord* sum = sample.Make(CalculationOfValuesConstruction, {}, 0, &settings);
  FreeCalculationSettings(&settings);
  ASSERT_NE(Button(kButtonMove, {}), nullptr);
  ASSERT_NE(distance, nullptr);
  ASSERT_NE(sum, nullptr);
  ResultCode result = -1;
  const Bytes current = DocumentBytes(sample.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);

  // Little-endian words 30, 40 and 10, then the ten characters of the markup, then four zero
  // bytes. The third word is the text's length and has to change with the text.
  const Bytes caption = {30, 0, 40, 0, 10, 0, '<', 'T', '5', 'x', 'H', 'e', 'l', 'l', 'o', '>', 0, 0, 0, 0};
  // Again a corner, a text length (3) and the text. The words at offsets 14 and 16, here 1 and 3,
  // are the ones expected back as caption mode and precision.
  const Bytes value = {80, 0, 90, 0, 3, 0, '<', '0', '>', 0, 0, 0, 6, 0, 1, 0, 3, 0, 0, 0};
  // The same layout as the value record, with caption mode 3 at offset 14; the definition is
  // appended directly after these 20 bytes.
  Bytes calculation = {70, 0, 60, 0, 3, 0, '<', '0', '>', 0, 0, 0, 6, 0, 3, 0, 2, 0, 0, 0};
  // The definition does have a header: 12 bytes of header, a fixed part of 48 and three tokens of
  // 2 bytes, 66 in all. The total goes at offset 4 and the fixed size at offset 8.
  Bytes part(12 + 48 + 6, 0);
  PutU32(part.data(), 2311);
  PutU32(part.data() + 4, static_cast<std::uint32_t>(part.size()));
  PutU32(part.data() + 8, 48);
  // The fixed part starts at offset 12 with the token count, which must match the tokens that
  // follow at 60, which is 12 + 48. They spell 2 + 3.
  PutU16(part.data() + 12, 3);
  PutU16(part.data() + 14, kFormCalculation);
  PutU16(part.data() + 60, 2);
  PutU16(part.data() + 62, kTokenPlus);
  PutU16(part.data() + 64, 3);
  calculation.insert(calculation.end(), part.begin(), part.end());
  // Six words: the action, the two parameters, a zero, then the face corner 40 and 50. The 3 is
  // read back below as kButtonMove.
  const Bytes button = {3, 0, 2, 0, 1, 0, 0, 0, 40, 0, 50, 0};

  // Each call works on the result of the one before, so the final document has all four records
  // exchanged.
  Bytes earlier = WithChunk(current, kTagClassExtraBase + kTextObjectClass, &caption);
  earlier = WithChunk(earlier, kTagClassExtraBase + kMeasurementClass, &value);
  earlier = WithChunk(earlier, kTagClassExtraBase + kCalculationClass, &calculation);
  earlier = WithChunk(earlier, kTagClassExtraBase + kActionButtonClass, &button);
  // Shows that the input really is in the headerless form: the strict reader has to object to it,
  // or the test would only be loading a current document.
  EXPECT_NE(ReadByClassFraming(earlier).fault, "");
  LoadedDocument loaded(earlier);
  ASSERT_EQ(loaded.result, kResultSuccess);
  SketchRecord* page = DocumentPages(loaded.document)[0];
  SetCurrentSketch(page, nullptr);
  const ObjectRecord* readCaption = FirstOfClass(page, kTextObjectClass);
  ASSERT_NE(readCaption, nullptr);
  EXPECT_EQ(readCaption->bounds.left, 30);
  EXPECT_EQ(PlainText(TextData(readCaption)->markup, 0), "Hello");
  const ObjectRecord* readValue = FirstOfClass(page, kMeasurementClass);
  ASSERT_NE(readValue, nullptr);
  EXPECT_EQ(readValue->bounds.left, 80);
  EXPECT_EQ(Measurement(readValue)->captionMode, 1);
  EXPECT_EQ(Measurement(readValue)->precision, 3);
  const ObjectRecord* readSum = FirstOfClass(page, kCalculationClass);
  ASSERT_NE(readSum, nullptr);
  EXPECT_EQ(Measurement(readSum)->captionMode, 3);
  // The count is asserted first because the next line looks at token 1, the operator between 2 and
  // 3.
  ASSERT_EQ(Calculation(readSum)->definition.tokenCount, 3);
  EXPECT_EQ(Calculation(readSum)->definition.tokens[1], kTokenPlus);
  const ObjectRecord* readButton = FirstOfClass(page, kActionButtonClass);
  ASSERT_NE(readButton, nullptr);
  EXPECT_EQ(ButtonData(readButton)->action, kButtonMove);
  EXPECT_EQ(ButtonData(readButton)->secondParameter, 1);
  EXPECT_EQ(readButton->bounds.top, 50);

  ResultCode again = -1;
  const Bytes rewritten = DocumentBytes(loaded.document, false, &again);
  EXPECT_EQ(again, kResultSuccess);
  // The reader that refused the loaded document must accept the rewritten one, so the headers were
  // added on saving.
  EXPECT_EQ(ReadByClassFraming(rewritten).fault, "");
  LoadedDocument reread(rewritten);
  ASSERT_EQ(reread.result, kResultSuccess);
  ExpectSameObjects(page, DocumentPages(reread.document)[0]);
}

// Pictures are written bare, as their 16 bytes; a record framed by a header reads the same.
TEST_F(ClassRecordFraming, APictureRecordReadsBareOrFramed) {
  ASSERT_NE(FreePictureWithImage(20, 30, PackedDib(10, 6, 24), {}), nullptr);
  ResultCode result = -1;
  const Bytes bytes = DocumentBytes(sample.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);
  const std::uint32_t tag = kTagClassExtraBase + kPictureClass;
  const Bytes bare = ChunkBody(bytes, tag);
  ASSERT_EQ(bare.size(), 16u);
  // The header is the tag, the total and the fixed size: 28 is 12 for the header plus the 16 bytes
  // of the bare record.
  Bytes framed(12, 0);
  PutU32(framed.data(), tag);
  PutU32(framed.data() + 4, 28);
  PutU32(framed.data() + 8, 16);
  framed.insert(framed.end(), bare.begin(), bare.end());
  for (const Bytes& record : {bare, framed}) {
    LoadedDocument loaded(WithChunk(bytes, tag, &record));
    ASSERT_EQ(loaded.result, kResultSuccess) << record.size();
    const ObjectRecord* picture = FirstOfClass(DocumentPages(loaded.document)[0], kPictureClass);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Picture(picture)->width, 10);
    EXPECT_EQ(Picture(picture)->height, 6);
    ResultCode again = -1;
    // The framed form saves to the original bytes as well, so a header that was read is not kept.
    EXPECT_EQ(DocumentBytes(loaded.document, false, &again), bytes);
  }
}

TEST_F(ClassRecordFraming, DamagedFramesGiveTheirCodes) {
  ASSERT_NE(NewTestCaption("<T5xHello>", Preferences.defaultTextStyles[kTextKindTextObject], 30, 40), nullptr);
  // The address matters here: it follows the fixed part, so reading it back shows whether the
  // reader found the true end of that part.
  ASSERT_NE(Button(kButtonLinkToAddress, {}, "a.html"), nullptr);
  ResultCode result = -1;
  const Bytes bytes = DocumentBytes(sample.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);
  const std::uint32_t captionTag = kTagClassExtraBase + kTextObjectClass;
  const std::uint32_t buttonTag = kTagClassExtraBase + kActionButtonClass;
  const Bytes caption = ChunkBody(bytes, captionTag);
  const Bytes button = ChunkBody(bytes, buttonTag);
  struct Case {
    const char* what;
    std::uint32_t tag;
    Bytes record;
    ResultCode result;
  };
  // Takes the record by value, so the good caption and button stay intact for the next case.
  // Offset 4 holds the total and offset 8 the size of the fixed part.
  auto changed = [](Bytes record, std::size_t at, std::uint32_t value) {
    PutU32(record.data() + at, value);
    return record;
  };
  // The button's fixed part is 12 bytes and starts after the 12-byte header. Four zero bytes go in
  // at 24, its end, which makes it 16 and moves the address along.
  Bytes longerButton = changed(button, 8, 16);  // a fixed part of 16, the address after it
  longerButton.insert(longerButton.begin() + 24, 4, 0);
  // The total has to be set after the insertion, since it counts the four new bytes.
  longerButton = changed(longerButton, 4, static_cast<std::uint32_t>(longerButton.size()));
  // The numbers are chosen against the true layout: 200 is more than the caption's chunk holds, 10
  // bytes do not fill a 12-byte header, a fixed part of 8 is below the button's 12, and a total of
  // 20 is below the 24 of header and fixed part. Only the last case keeps its frame consistent.
  const Case cases[] = {
      {"a caption whose total runs past its chunk", captionTag, changed(caption, 4, 200), kDocumentDamaged},
      {"a caption whose total cuts its text", captionTag, changed(caption, 4, 20), kDocumentDamaged},
      {"a caption cut inside its header", captionTag, Bytes(caption.begin(), caption.begin() + 10), kDocumentDamaged},
      {"a button whose fixed part is short", buttonTag, changed(button, 8, 8), kDocumentDamaged},
      {"a button whose total is below its fixed part", buttonTag, changed(button, 4, 20), kDocumentDamaged},
      {"a button with a longer fixed part", buttonTag, longerButton, kStoredRecordLonger},
  };
  for (const Case& c : cases) {
    LoadedDocument loaded(WithChunk(bytes, c.tag, &c.record));
    EXPECT_EQ(loaded.result, c.result) << c.what;
    // A fatal code must come without a document, so there is nothing more to look at; with any
    // other code the document must be there and be usable.
    if (IsFatalResult(c.result)) {
      EXPECT_EQ(loaded.document, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(loaded.document, nullptr) << c.what;
    const ObjectRecord* read = FirstOfClass(DocumentPages(loaded.document)[0], kActionButtonClass);
    ASSERT_NE(read, nullptr) << c.what;
    // The address is still found behind the four extra bytes, so the reader steps by the stored
    // fixed size and not by the one it knows.
    EXPECT_STREQ(ButtonData(read)->linkAddress, "a.html") << c.what;
    ExpectKeptBySaving(loaded.document, c.what);
  }
}

// An object of a class that takes its attributes from a stream record, stored without that record,
// or a calculation whose definition does not compile: the document is damaged, nothing is built.
TEST_F(ClassRecordFraming, AMissingOrUncompilableRecordIsDamage) {
  // One object is made for each of the five classes tried below, so the first chunk of a tag is
  // that object's only record.
  ASSERT_NE(NewTestCaption("<T5xHello>", Preferences.defaultTextStyles[kTextKindTextObject], 30, 40), nullptr);
  ObjectRecord* a = sample.Point(10, 10);
  ObjectRecord* b = sample.Point(50, 40);
  ASSERT_NE(sample.Make(MeasureDistanceConstruction, {a, b}), nullptr);
  CalculationSettings settings = CalculationSettingsOf({2, kTokenPlus, 3}, kFormCalculation);
  ASSERT_NE(sample.Make(CalculationOfValuesConstruction, {}, 0, &settings), nullptr);
  FreeCalculationSettings(&settings);
  ASSERT_NE(Button(kButtonMove, {}), nullptr);
  ASSERT_NE(FreePictureWithImage(20, 30, PackedDib(4, 4, 24), {}), nullptr);
  ResultCode result = -1;
  const Bytes bytes = DocumentBytes(sample.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);
  for (std::int32_t objectClass :
       {kTextObjectClass, kMeasurementClass, kCalculationClass, kActionButtonClass, kPictureClass}) {
    // The null body takes the chunk out altogether, while the object's header stays and still
    // names a class that needs the record.
    const LoadedDocument loaded(WithChunk(bytes, kTagClassExtraBase + static_cast<std::uint32_t>(objectClass), nullptr));
    EXPECT_EQ(loaded.result, kDocumentDamaged) << "class " << objectClass;
    EXPECT_EQ(loaded.document, nullptr) << "class " << objectClass;
  }
  // The last token of 2 + 3 becomes a second operator.
  Bytes uncompilable = ChunkBody(bytes, kTagClassExtraBase + kCalculationClass);
  // The tokens end the record, so its last two bytes are the 3, and the definition becomes 2 + +.
  // No length changes, so the frame still holds and the fault lies in the definition alone.
  PutU16(uncompilable.data() + uncompilable.size() - 2, kTokenPlus);
  const LoadedDocument loaded(WithChunk(bytes, kTagClassExtraBase + kCalculationClass, &uncompilable));
  EXPECT_EQ(loaded.result, kDocumentDamaged);
  EXPECT_EQ(loaded.document, nullptr);
  char text[256] = {};
  // Follows the code to the message text a user would get, to see that it speaks of damage.
  GetIndexedString(kCoreMessageStringGroup, FindCoreMessage(loaded.result).text, text, sizeof text);
  EXPECT_NE(std::string(text).find("damaged"), std::string::npos) << text;
}

}  // namespace

// Damage of every class's records: any object header given another object's construction or
// class, and bytes overwritten at random. Each read gives a code, never a crash or a leak; what a
// read keeps survives saving.
class EveryClassDamage : public ClassRecordFraming {
 protected:
  void SetUp() override {
    ClassRecordFraming::SetUp();
    BuildEveryWrittenClass();
    // The builder's assertions return only from the builder, so its failures are picked up here
    // before the document is saved.
    ASSERT_FALSE(HasFailure());
    ResultCode result = -1;
    bytes = DocumentBytes(sample.document, false, &result);
    ASSERT_EQ(result, kResultSuccess);
    // Object header chunks: their length, then their tag, then the record.
    for (std::size_t at = 0; at + 8 + kObjectHeaderSize <= bytes.size(); at += 2) {
      // The scan looks at even offsets and takes a place as a header when both the length and the
      // tag fit. What is kept is the start of the record, 8 bytes past the chunk's start.
      if (GetU32(at) == kObjectHeaderSize && GetU32(at + 4) == kTagObjectHeader) headers.push_back(at + 8);
    }
    // A scan that found nothing would leave the tests below with no cases and let them pass.
    ASSERT_GT(headers.size(), 40u);
  }
  std::uint32_t GetU32(std::size_t at) const {
    // The inverse of PutU32. The top byte is cast before its shift because a plain byte is
    // promoted to int, where a value of 128 or more shifted by 24 would not fit.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
  }
  static void ExpectConsistent(const Bytes& damaged, const std::string& what) {
    LoadedDocument loaded(damaged);
    // Three outcomes are told apart: a fatal code must leave no document, a code that is not fatal
    // must not come without one, and a document that was kept must pass through saving unchanged
    // in what it keeps.
    if (IsFatalResult(loaded.result)) {
      EXPECT_EQ(loaded.document, nullptr) << what;
    } else if (loaded.document == nullptr) {
      ADD_FAILURE() << what << ": no document, code " << loaded.result;
    } else {
      ExpectKeptBySaving(loaded.document, what);
    }
  }
  // Every header given, in turn, each other header's two bytes at offset.
  void SwapFieldsBetweenHeaders(std::size_t offset) {
    for (std::size_t to : headers) {
      // Started afresh for every target, so each distinct code is tried once per header: sources
      // with codes 5, 5 and 9 give two documents, not three. A header's own code is among them,
      // which also checks the undamaged document.
      std::vector<std::uint16_t> tried;
      for (std::size_t from : headers) {
        const std::uint16_t code = static_cast<std::uint16_t>(bytes[from + offset] | bytes[from + offset + 1] << 8);
        if (std::find(tried.begin(), tried.end(), code) != tried.end()) continue;
        tried.push_back(code);
        // Every case starts from the good document, so the damage never adds up.
        Bytes damaged = bytes;
        damaged[to + offset] = static_cast<std::uint8_t>(code);
        damaged[to + offset + 1] = static_cast<std::uint8_t>(code >> 8);
        ExpectConsistent(damaged, "header at " + std::to_string(to) + " given code " + std::to_string(code));
        // Stops at the first bad case, whose message names the header and code, instead of
        // repeating the failure for the many that follow.
        if (HasFailure()) return;
      }
    }
  }

  Bytes bytes;
  // Offsets of the header records within bytes, past the chunk's length and tag; they hold only
  // while bytes is left unchanged, so tests damage copies.
  std::vector<std::size_t> headers;
};

// A measurement stored with a segment's construction, say: its value record was read as a
// measurement's and must not be handed to the segment.
TEST_F(EveryClassDamage, AHeaderWithAnotherObjectsConstruction) { SwapFieldsBetweenHeaders(0); }

// The class code is the two bytes at offset 6 of the header, as the construction is the two at
// offset 0.
TEST_F(EveryClassDamage, AHeaderWithAnotherObjectsClass) { SwapFieldsBetweenHeaders(6); }

// Labels the writer never stores (none, numbered, from the parents) are read as the label the
// object makes for itself, as when the record is missing, so saving again writes the same.
TEST_F(EveryClassDamage, StoredLabelsOfLevelsThatAreNeverStored) {
  std::vector<std::size_t> labels;
  for (std::size_t at = 0; at + 8 + kLabelStreamFixedSize <= bytes.size(); at += 2) {
    // The upper limit of 64 on the length keeps out chance matches of the tag in other data. The
    // offset kept is that of the record itself, 8 bytes on.
    if (GetU32(at + 4) == kTagLabel && GetU32(at) >= kLabelStreamFixedSize && GetU32(at) < 64) labels.push_back(at + 8);
  }
  ASSERT_GT(labels.size(), 10u);
  for (std::size_t label : labels) {
    for (std::uint8_t level : {kLabelNone, kLabelNumbered, kLabelFromParents}) {
      Bytes damaged = bytes;
      // The level is the first word of the label record; its high byte is cleared too, so the word
      // is exactly the level being tried.
      damaged[label] = level;
      damaged[label + 1] = 0;
      ExpectConsistent(damaged, "label at " + std::to_string(label) + " of level " + std::to_string(level));
    }
  }
}

TEST_F(EveryClassDamage, BytesOverwrittenAtRandom) {
  // A fixed seed makes each run go through the same cases, so a case number in a failure message
  // can be reproduced. Changing the order or number of calls to next() changes every case after
  // it.
  std::uint32_t state = 1219;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are
    // dropped; the callers take remainders, which depend on the low bits.
    return state >> 8;
  };
  constexpr std::uint32_t kWords[] = {0u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x10000u, 0xFFFFu};
  for (int i = 0; i < 2000 && !HasFailure(); ++i) {
    Bytes damaged = bytes;
    std::string what = "case " + std::to_string(i) + ":";
    // One to four changes for each document, applied in turn, so a later one may overwrite part of
    // an earlier one.
    for (std::uint32_t n = 1 + next() % 4; n > 0; --n) {
      // Leaves room for a four-byte word at whichever place is drawn; the largest offset is the
      // size less 5.
      const std::size_t at = next() % (damaged.size() - 4);
      if (next() % 4 == 0) {
        // A whole word: lengths, counts and references at their extremes.
        const std::uint32_t word = kWords[next() % std::size(kWords)];
        // Written low byte first like the document's own numbers, so 0x10000 becomes 00 00 01 00.
        for (int k = 0; k < 4; ++k) damaged[at + k] = static_cast<std::uint8_t>(word >> (8 * k));
        what += " " + std::to_string(at) + ":=" + std::to_string(word);
      } else {
        damaged[at] = static_cast<std::uint8_t>(next());
        what += " " + std::to_string(at) + "=" + std::to_string(damaged[at]);
      }
    }
    // The text lists the changes in order, with := for a whole word and = for a single byte, which
    // is enough to rebuild the document that failed.
    ExpectConsistent(damaged, what);
  }
}
