// Documents of the previous format opened through the document reader: both byte orders, the
// classes this program builds from them, the old codes that are converted, and damaged or
// hostile files, which give their code and leave nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/expr/loci.h"
#include "core/files/document_file.h"
#include "core/text/markup/markup_node.h"
#include "core/files/font_records.h"
#include "core/files/previous_format_calculation.h"
#include "core/files/previous_format_reader.h"
#include "core/files/streams.h"
#include "core/foundation/memory.h"
#include "core/model/sketch/current_sketch.h"
#include "core/foundation/text_style.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/drawing/drawing_passes.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/tables.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/preferences.h"
#include "core/text/markup/markup_text.h"
#include "core/tools/commands/coordinate_system_command.h"
#include "tests/support/progress_feedback_double.h"
#include "tests/support/recording_drawing_port.h"
#include "core/services/fonts.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/stack.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/iteration_classes.h"
#include "tests/support/kept_by_saving.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/previous_format_bytes.h"
#include "tests/support/sample_documents.h"

namespace {

// The curve class installed for a test's lifetime, as start-up installs it.
struct InstalledCurves {
  // Tying installation to an object's lifetime means a test that returns early from a failed
  // ASSERT still uninstalls the class, because the destructor runs on that path too.
  InstalledCurves() { InstallCurveClass(); }
  ~InstalledCurves() { UninstallCurveClass(); }
};

// Points 1 (0, 0), 2 (100, 0) and 3, segment 4 from 1 to 2, and point 5 on it, stored at (h, v).
void AddPointOnASegment(PreviousFile* file, float thirdH, float thirdV, float h, float v) {
  // Objects are numbered from 1 in the order they are added, and the parent numbers below are
  // fixed. The helper therefore gives the intended figure only when called on a file that is still
  // empty.
  file->Add(PreviousPoint(*file, 0, 0));
  file->Add(PreviousPoint(*file, 100, 0));
  file->Add(PreviousPoint(*file, thirdH, thirdV));
  file->Add(PreviousSegment(*file, 1, 2));
  // The stored place need not lie on the segment. A test that passes (30, 12) for a segment along
  // v = 0 expects the opened point at (30, 0), so the reader must put the point back on its path.
  PreviousObject on = PreviousPoint(*file, h, v);
  on.construction = 9;  // a point on object 4
  on.parents = {4};
  file->Add(on);
}

// Points A (10, 20) and B (110, 20), segment AB (stored B, A: the old order of its parents),
// a circle on A through B, a triangle's interior on A, B and C (60, 80), a text and the
// segment's length.
PreviousFile Figure(bool bigEndian) {
  // The order of the Add calls fixes the object numbers, and the parent lists below refer to those
  // numbers. Inserting an object in the middle means renumbering the later parents as well as the
  // expected table of AFigureOpensWithItsObjects.
  PreviousFile file(bigEndian);
  PreviousObject a = PreviousPoint(file, 10, 20, "A");
  a.kind = 3;
  a.colour = 13;  // a blue point keeps its group's darkest shade
  file.Add(a);
  // B keeps the default colour and has no trace, and its colour is expected to open as white. The
  // hidden point C is grey and opens as black, and the circle, which is black but not a point,
  // stays black.
  PreviousObject b = PreviousPoint(file, 110, 20, "B");
  b.kind = 3;
  file.Add(b);
  PreviousObject c = PreviousPoint(file, 60, 80);
  c.kind = 3;
  c.hidden = 1;
  c.colour = 2;  // grey points become black, not white
  file.Add(c);
  PreviousObject segment = PreviousSegment(file, 1, 2);
  // Colour 6 is expected to open as 0x0000C0, and the old line style 1 set on the next line as
  // style 2.
  segment.colour = 6;
  segment.lineStyle = 1;
  file.Add(segment);  // 4
  PreviousObject circle;
  circle.oldClass = 3;
  circle.kind = 24;
  circle.construction = 8;
  circle.parents = {1, 2};
  // The trace setting is expected to arrive as traceFlag 1 on the opened circle.
  circle.trace = 1;
  circle.block = file.CircleBlock();
  file.Add(circle);  // 5
  PreviousObject interior;
  interior.oldClass = 5;
  interior.kind = 11;
  interior.construction = 18;
  interior.colour = 23;  // interiors keep their exact shade
  interior.parents = {1, 2, 3};
  interior.block = file.PolygonBlock(3);
  file.Add(interior);  // 6
  PreviousObject text;
  text.oldClass = 0;
  text.kind = 13;
  text.colour = 9;
  // The box is stored as left, top, right, bottom. Its width, 200 - 40 = 160, is later expected as
  // the wrap width of the opened text, so both horizontal edges matter.
  text.box[0] = 40;
  text.box[1] = 300;
  text.box[2] = 200;
  text.box[3] = 330;
  text.styleFlags = 1;
  // The two platforms measure text differently. A size of 14 from the big-endian file is kept,
  // while 9 points from the little-endian file become 9 * 96 / 72 = 12 pixels.
  text.size = bigEndian ? 14 : 9;
  text.block = file.TextBlock("Old figure");
  file.Add(text);  // 7
  // The caption ends in an equals sign with spaces around it. The label of the opened measurement
  // is expected to be just "Length AB", so the reader has to cut that ending off.
  PreviousObject length = PreviousMeasurement(file, 0, "Length AB = ", {4});
  length.box[0] = 50;
  length.box[1] = 350;
  file.Add(length);  // 8
  return file;
}

// A previous-format file opened through the document reader, its page current (parent lists
// live in its pool) while the object lives.
struct OpenedPage {
  // When the file gave no document or no page, the constructor stops early and leaves objects
  // empty, so a test has to check loaded.result before it indexes the list. Otherwise the page
  // stays current, and parent lists can be read directly in the test body.
  explicit OpenedPage(const PreviousBytes& bytes) : loaded(bytes) {
    if (loaded.document == nullptr || DocumentPageCount(loaded.document) == 0) return;
    SketchRecord* page = DocumentPages(loaded.document)[0];
    SetCurrentSketch(page, &previous);
    for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) objects.push_back(each);
  }
  // The destructor body runs before the members are destroyed, so the sketch that was current
  // earlier is put back while the loaded document still exists. Doing it later would leave a freed
  // page current.
  ~OpenedPage() { SetCurrentSketch(previous, nullptr); }
  // A copy would restore the previous sketch a second time when it went away, so copying is ruled
  // out.
  OpenedPage(const OpenedPage&) = delete;
  OpenedPage& operator=(const OpenedPage&) = delete;

  // Declared first, so it is built before the constructor body reads it and destroyed after the
  // other members.
  LoadedDocument loaded;
  SketchRecord* previous = nullptr;
  std::vector<ObjectRecord*> objects;
};

// The program's object classes, each draw routine (where the layers above install one) also
// noting in the drawing log what the pass drew.
const ConstructionRules* ProgramRules = nullptr;
// The class row is looked up in ProgramRules, the rules saved before the swap, and not in the
// active ones. While a recording is running the active row's draw routine is this very function,
// so using it here would recurse without end.
void DrawAndRecord(DrawingPort* port, ObjectRecord* object) {
  RecordDrawRoutine(port, object);
  const ClassRow row = ProgramRules->objectClass(object->objectClass);
  if (row.draw != nullptr) row.draw(port, object);
}
// Copies the program's row and changes its draw routine alone, so the drawing pass sees the
// class's other properties unchanged. A class that has no draw routine of its own still gets this
// one, and so is logged as well.
ClassRow RecordingClass(std::int32_t objectClass) {
  ClassRow row = ProgramRules->objectClass(objectClass);
  row.draw = DrawAndRecord;
  return row;
}

// The objects a screen drawing of the opened page draws, in drawing order.
std::vector<ObjectRecord*> DrawnObjects(SketchRecord* page) {
  // Must be saved before the recording rules are installed, because DrawAndRecord and
  // RecordingClass both reach the program's own rules through it.
  ProgramRules = ActiveRules;
  ConstructionRules recording = *ActiveRules;
  recording.objectClass = RecordingClass;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(page, &previous);
  // The installed rules are a local variable of this function. They have to be taken out again
  // before it returns, or the active rules would point at a dead stack object.
  const ConstructionRules* before = SetConstructionRules(&recording);
  RecordingDrawingPort port;
  // The area reaches 8000 units either way from the origin, far beyond the figures in these tests,
  // so an object missing from the result was passed over for a reason other than its position. The
  // edges are short integers, which limits how far the area could be widened.
  const ShortRect everything{-8000, -8000, 8000, 8000};
  DrawSketchArea(port.get(), &everything);
  // The rules and then the sketch are put back in the reverse order of their installation, before
  // the log is read, so nothing of the recording stays active for the caller.
  SetConstructionRules(before);
  SetCurrentSketch(previous, nullptr);
  return RecordingDrawingPort::ObjectsOf(DrawCallKind::kDraw);
}

// Compares addresses, so the object must come from the same opened page that was drawn. An equal
// object of a reopened document would not be found.
bool Drawn(const std::vector<ObjectRecord*>& drawn, const ObjectRecord* object) {
  return std::find(drawn.begin(), drawn.end(), object) != drawn.end();
}

// The page that holds the object must be current when this is called, as it is for as long as an
// OpenedPage lives. The order of the result is the order of the parent list, and the comparisons
// in the tests depend on it.
std::vector<ObjectRecord*> ParentsOf(const ObjectRecord* object) {
  std::vector<ObjectRecord*> parents;
  for (std::uint32_t k = 0; k < PointerListLength(object->parents); ++k) parents.push_back(ObjectParent(object, k));
  return parents;
}

// A cell outside the table and a cell without text both give an empty string, so an expectation of
// some definite text also proves that the cell exists.
std::string CellText(ObjectRecord* table, std::int32_t row, std::int32_t column) {
  const TableCell* cell = TableCellAt(table, row, column);
  return cell != nullptr && cell->markup != nullptr ? PlainText(cell->markup) : std::string();
}

// Saved in this program's form and opened again, the page has the same objects, built the same
// way on as many parents, with the same actions and table sizes (the objects of a kind may come
// in another order).
void ExpectReopensAlike(DocumentRecord* document) {
  // Starts at a value that differs from success, so it cannot be mistaken for a finished save.
  ResultCode saved = -1;
  const LoadedDocument reread(DocumentBytes(document, false, &saved));
  // A failed ASSERT leaves this helper but not the test that called it. It guards the summary
  // below, which takes the first page of the reread document without checking that there is one.
  ASSERT_EQ(reread.result, kResultSuccess);
  // Turns a page into a list of number rows. Each row starts with class, construction, category,
  // hidden state and parent count. Buttons add their action and parameter, and tables their row
  // count and whether they follow their last row. Addresses are left out, since they differ
  // between the two documents.
  auto summary = [](DocumentRecord* of) {
    std::vector<std::vector<std::int64_t>> objects;
    // Parent lists live in their page's pool.
    SketchRecord* previous = nullptr;
    SetCurrentSketch(DocumentPages(of)[0], &previous);
    for (ObjectRecord* each = DocumentPages(of)[0]->firstObject; each != nullptr; each = each->next) {
      // Counts the parents but does not say which objects they are. Two pages whose objects have
      // equally many but different parents would compare equal, so the tests check identity
      // separately.
      std::vector<std::int64_t> row = {each->objectClass, each->constructionIndex, each->category, each->hidden,
                                       PointerListLength(each->parents)};
      if (IsActionButton(each)) row.insert(row.end(), {ButtonData(each)->action, ButtonData(each)->parameter});
      if (IsTableObject(each)) row.insert(row.end(), {TableData(each)->rows, TableData(each)->tracksLastRow});
      objects.push_back(row);
    }
    // The summary runs once for each document, so the sketch that was current is restored before
    // the next call makes another page current.
    SetCurrentSketch(previous, nullptr);
    // Sorting removes the effect of list order, so two objects that changed places do not count as
    // a difference. Duplicates remain as separate rows, so a lost or doubled object still shows.
    std::sort(objects.begin(), objects.end());
    return objects;
  };
  EXPECT_EQ(summary(reread.document), summary(document));
}

// The reader of the previous format and the coordinate-system builder it uses, installed as
// start-up installs them, for the fixture's lifetime.
struct InstalledPreviousReader {
  // Both pointers are needed: the first lets the document reader hand over files of the previous
  // format, the second lets that reader build coordinate systems. They are global, so the
  // destructor clears them for the tests that follow.
  InstalledPreviousReader() {
    SetPreviousFormatReader(ReadPreviousFormat);
    SetPreviousSystemBuilder(BuildStoredCoordinateSystem);
  }
  ~InstalledPreviousReader() {
    SetPreviousFormatReader(nullptr);
    SetPreviousSystemBuilder(nullptr);
  }
};

// The parameter is the byte order. True stands for the big-endian files of the other platform,
// false for the little-endian files of this one, and each test of the suite runs once with either.
class PreviousFormatDocuments : public ::testing::TestWithParam<bool> {
 protected:
  InstalledPreviousReader reader;

  // Collects the first page's objects in list order and gives an empty vector if nothing opened.
  // Unlike OpenedPage it does not make the page current, so a test that reads parents from these
  // objects has to call SetCurrentSketch itself.
  static std::vector<ObjectRecord*> Objects(const LoadedDocument& loaded) {
    std::vector<ObjectRecord*> objects;
    if (loaded.document == nullptr || DocumentPageCount(loaded.document) == 0) return objects;
    for (ObjectRecord* each = DocumentPages(loaded.document)[0]->firstObject; each != nullptr; each = each->next)
      objects.push_back(each);
    return objects;
  }

};

TEST_P(PreviousFormatDocuments, AFigureOpensWithItsObjects) {
  const bool bigEndian = GetParam();
  // Supplies the sketch that the test makes current again at its end, before the loaded document
  // is destroyed.
  SampleDocument sample;
  InstalledCalculationClass calculations;
  const LoadedDocument loaded(Figure(bigEndian).Bytes());
  // A complete conversion has a result code of its own and is not reported as plain success. The
  // tests that lose an object along the way expect kObjectsNotRecognised instead.
  ASSERT_EQ(loaded.result, kPreviousFormatDocument);
  EXPECT_TRUE(loaded.openAsCopy);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  ASSERT_EQ(objects.size(), 8u);
  ObjectRecord* a = objects[0];
  ObjectRecord* b = objects[1];
  ObjectRecord* c = objects[2];
  // Parent lists live in their page's pool.
  SetCurrentSketch(DocumentPages(loaded.document)[0], nullptr);

  // One row for each stored object, in file order, because this figure needs no extra objects when
  // it is converted. The colours are written as the page stores them, after conversion from the
  // old colour numbers.
  struct Expected {
    std::int32_t objectClass;
    std::int32_t construction;
    std::vector<ObjectRecord*> parents;
    std::uint32_t colour;
    std::int16_t hidden;
  };
  // The segment row lists its parents as A, B although the file stores B, A, so this table also
  // checks that the reader reverses the old order.
  const Expected expected[] = {
      {kPointClass, IndependentObjectConstruction, {}, 0xC00000, kShown},
      {kPointClass, IndependentObjectConstruction, {}, 0xFFFFFF, kShown},  // black and untraced: white
      {kPointClass, IndependentObjectConstruction, {}, 0x000000, kHiddenByUser},
      {kStraightObjectClass, SegmentThroughTwoPointsConstruction, {a, b}, 0x0000C0, kShown},
      {kCircleClass, CircleByCentreAndPointConstruction, {a, b}, 0x000000, kShown},
      {kPolygonInteriorClass, PolygonInteriorConstruction, {a, b, c}, 0xA0FFA0, kShown},
      {kTextObjectClass, IndependentObjectConstruction, {}, 0x000000, kShown},
      {kMeasurementClass, MeasureLengthConstruction, {objects[3]}, 0x000000, kShown},
  };
  // The trace shows a zero-based index, so a failure at index 3 concerns the object numbered 4 in
  // the file.
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    ObjectRecord* object = objects[i];
    EXPECT_EQ(object->objectClass, expected[i].objectClass);
    EXPECT_EQ(object->constructionIndex, expected[i].construction);
    std::vector<ObjectRecord*> parents;
    for (std::uint32_t k = 0; k < PointerListLength(object->parents); ++k) parents.push_back(ObjectParent(object, k));
    EXPECT_EQ(parents, expected[i].parents);
    EXPECT_EQ(object->colour, expected[i].colour);
    EXPECT_EQ(object->hidden, expected[i].hidden);
    EXPECT_EQ(object->defined, 1);
  }
  EXPECT_EQ(PointPosition(a).h, 10);
  EXPECT_EQ(PointPosition(a).v, 20);
  EXPECT_EQ(PointPosition(c).h, 60);
  EXPECT_EQ(std::string(ObjectLabelText(a)), "A");
  EXPECT_EQ(ObjectLabelShown(a), 1);
  EXPECT_EQ(ObjectLabel(a)->offsetH, 12);
  EXPECT_EQ(ObjectLabel(a)->offsetV, -7);
  EXPECT_EQ(objects[3]->style, 2);       // old line style 1
  EXPECT_EQ(objects[4]->traceFlag, 1);
  ObjectRecord* text = objects[6];
  EXPECT_EQ(PlainText(TextData(text)->markup), "Old figure");
  // The wrap width is the stored box width, 200 - 40 = 160. The top left corner is kept too, while
  // the right and bottom edges come from the layout and are checked only for a box that is not
  // empty.
  EXPECT_EQ(MarkupWrapWidth(TextData(text)->markup, nullptr), 160);
  EXPECT_EQ(text->bounds.left, 40);
  EXPECT_EQ(text->bounds.top, 300);
  // Laid out in its font once the fonts are known, so that its box holds the text.
  EXPECT_EQ(TextData(text)->markup->dirty, kMarkupClean);
  EXPECT_GT(text->bounds.right, text->bounds.left);
  EXPECT_GT(text->bounds.bottom, text->bounds.top);
  // For the little-endian file the stored 9 points become 9 * 96 / 72 = 12 pixels, and for the
  // big-endian file the stored 14 is kept as it is.
  EXPECT_EQ(ObjectTextStyle(text)->style.fields[kStyleSize], bigEndian ? 14 : 12);
  EXPECT_EQ(ObjectTextStyle(text)->style.fields[kStyleBold], kStyleOn);
  // The figure sets no font table. Face number 1 is also what TheFontTableNamesTheFaces expects
  // for a font the table does not name.
  EXPECT_EQ(ObjectTextStyle(text)->style.fields[kStyleFont], 1);
  EXPECT_EQ(std::string(ObjectLabelText(objects[7])), "Length AB");
  // Units and precisions of the header.
  const SketchRecord* page = DocumentPages(loaded.document)[0];
  EXPECT_EQ(page->preferences.angleUnit, 1);   // old degrees
  EXPECT_EQ(page->preferences.lengthUnit, 1);  // old centimetres
  EXPECT_EQ(page->preferences.precisions[0], 1);
  EXPECT_EQ(page->preferences.precisions[1], 2);
  EXPECT_EQ(page->preferences.precisions[2], 3);
  EXPECT_EQ(page->preferences.colours[7], 0xFFFFFFu);
  // The loaded page must stop being current before loaded is destroyed at the end of the test, or
  // the current sketch would point at a page that is gone.
  SetCurrentSketch(sample.page, nullptr);
}

TEST_P(PreviousFormatDocuments, TheWindowComesFromTheHeader) {
  SampleDocument sample;
  PreviousFile file(GetParam());
  file.Add(PreviousPoint(file, 1, 1));
  const LoadedDocument loaded(file.Bytes());
  ASSERT_EQ(loaded.result, kPreviousFormatDocument);
  const ShortRect window = DocumentPages(loaded.document)[0]->windowRect;
  EXPECT_EQ(window.left, 20);
  EXPECT_EQ(window.top, 30);
  // This platform stores the size; the other its right and bottom edges, less its frame.
  const std::int16_t width = GetParam() ? 620 - 20 - 48 + 32 : 620;
  // Worked through, the big-endian file gives a width of 620 - 20 - 48 + 32 = 584 and a height of
  // 430 - 30 - 16 = 384. The little-endian file gives 620 by 430 directly, since there the numbers
  // are already sizes.
  const std::int16_t height = GetParam() ? 430 - 30 - 16 : 430;
  EXPECT_EQ(window.right - window.left, width);
  EXPECT_EQ(window.bottom - window.top, height);
  // The document's own settings hold the window size as well and have to agree with the first
  // page.
  EXPECT_EQ(loaded.document->settings.windowWidth, width);
  EXPECT_EQ(loaded.document->settings.windowHeight, height);
}

TEST_P(PreviousFormatDocuments, AnObjectOnASkippedObjectIsSkippedToo) {
  SampleDocument sample;
  PreviousFile file(GetParam());
  PreviousObject old;
  old.oldClass = 6;  // an old class with no counterpart, read through its length
  // In the little-endian form the size sits in the record and covers more than the trailing data:
  // 116 + 8 = 124, where 8 is the filler added below. In the big-endian form a length of 8 goes at
  // the front of the block instead.
  old.skippedSize = GetParam() ? 0 : 116 + 8;
  if (GetParam()) {
    old.block = {0, 8, 0, 0};
  }
  // The filler must be stepped over and not interpreted. If the reader took a wrong length, it
  // would look for the following objects at the wrong place and the point K could not be found.
  old.block.resize(old.block.size() + 8, 0x55);
  file.Add(old);
  // This point is well formed in itself and is lost only because object 1, its parent, was left
  // out. It shows that skipping passes on to dependants and does not turn the whole file into a
  // damaged one.
  PreviousObject onIt = PreviousPoint(file, 5, 5);
  onIt.construction = 9;  // a point on object 1
  onIt.parents = {1};
  file.Add(onIt);
  file.Add(PreviousPoint(file, 7, 7, "K"));
  const LoadedDocument loaded(file.Bytes());
  EXPECT_EQ(loaded.result, kObjectsNotRecognised);
  EXPECT_TRUE(loaded.openAsCopy);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  // Of three stored objects K alone remains, because it has no parent among the skipped ones.
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(std::string(ObjectLabelText(objects[0])), "K");
}

TEST_P(PreviousFormatDocuments, ClassesNotBuiltHereAreReadThroughAndLeftOut) {
  SampleDocument sample;
  InstalledCalculationClass calculations;
  PreviousFile file(GetParam());
  PreviousObject button;
  button.oldClass = 7;
  button.kind = 19;
  button.construction = 28;
  // The button's class, kind and construction are ordinary, and the same values are used for the
  // show and hide buttons of another test. The button kind inside the block alone is unknown, so
  // the block has to be read before the object can be rejected.
  button.block = file.ButtonBlock(5);  // a kind of button this program has not
  file.Add(button);
  PreviousObject system;
  system.oldClass = 12;  // a coordinate system of a construction that builds none
  system.block = file.SystemBlock();
  file.Add(system);
  // The abscissa of something in that coordinate system.
  file.Add(PreviousMeasurement(file, 12, "x", {}, {65234, 65436}));
  // Stored last, so it opens with its position intact only if the blocks of the three objects
  // before it were consumed to their exact ends.
  file.Add(PreviousPoint(file, 3, 4, "P"));
  const LoadedDocument loaded(file.Bytes());
  // The measurement refers to a coordinate system that was in the file but could not be built, so
  // it is left out. The same codes in a file that has no coordinate system are damage, as
  // DamagedFieldsGiveTheirCodes shows.
  EXPECT_EQ(loaded.result, kObjectsNotRecognised);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(PointPosition(objects[0]).h, 3);
}

TEST_P(PreviousFormatDocuments, AFreeCalculationComputesItsValue) {
  SampleDocument sample;
  InstalledCalculationClass calculations;
  PreviousFile file(GetParam());
  // 2 + 0.5 (a plain constant, high half first)
  float half = 0.5f;
  // Copying the bytes gives the bit pattern of the float without breaking aliasing rules. For 0.5
  // it is 0x3F000000, stored as the halves 0x3F00 and 0x0000.
  std::uint32_t bits = 0;
  std::memcpy(&bits, &half, sizeof bits);
  // The codes read as the number 2, an addition (65535), then 65512 to announce a constant whose
  // two halves follow. The empty parent list makes the calculation free.
  PreviousObject calculation = PreviousMeasurement(
      file, 12, "Sum", {}, {2, 65535, 65512, static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits)});
  file.Add(calculation);
  const LoadedDocument loaded(file.Bytes());
  ASSERT_EQ(loaded.result, kPreviousFormatDocument);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->objectClass, kCalculationClass);
  // Both 2 and 0.5 are exact in binary, so the sum can be compared without a tolerance.
  EXPECT_DOUBLE_EQ(Calculation(objects[0])->measurement.value, 2.5);
  EXPECT_EQ(std::string(ObjectLabelText(objects[0])), "Sum");
}

TEST_P(PreviousFormatDocuments, TypedTransformationsKeepTheirValues) {
  const bool bigEndian = GetParam();
  SampleDocument sample;
  PreviousFile file(bigEndian);
  file.Add(PreviousPoint(file, 100, 100));  // 1, the centre
  file.Add(PreviousPoint(file, 140, 100));  // 2
  // The stored distances are in pixels of the platform that wrote the file: 72 to the inch for the
  // big-endian files and 96 for the little-endian ones. The opened figure must show the same
  // physical distance, so both variants expect one inch on the current screen.
  const float pixels = bigEndian ? 72 : 96;  // an inch of the old screen
  // The parents begin with the point to be transformed. The centre follows where the
  // transformation has one, so {2, 1} is the image of point 2 about point 1.
  struct Case {
    std::uint8_t oldConstruction;
    std::vector<std::uint16_t> parents;
    float first;
    float second;
  };
  const Case cases[] = {
      {13, {2}, pixels, pixels / 2},    // translation by an inch right and half an inch down
      {5, {2, 1}, 0.5f, 0},             // dilation by a half about the centre
      {14, {2, 1}, 1.5707964f, 0},      // rotation by a quarter turn about the centre
      {47, {2}, 0, pixels},             // polar translation: an inch straight down
  };
  // Each image is stored at (0, 0), a position that no expectation below matches. The results can
  // therefore come only from computing the transformation, not from the stored coordinates.
  for (const Case& c : cases) {
    PreviousObject image = PreviousPoint(file, 0, 0);
    image.construction = c.oldConstruction;
    image.parents = c.parents;
    image.transform[0] = c.first;
    image.transform[1] = c.second;
    file.Add(image);
  }
  const LoadedDocument loaded(file.Bytes());
  ASSERT_EQ(loaded.result, kPreviousFormatDocument);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  ASSERT_EQ(objects.size(), 6u);
  SetCurrentSketch(DocumentPages(loaded.document)[0], nullptr);
  // Falls back to 96 when the pixel scale has not been set, so that the expected positions stay
  // defined in that case too.
  const double inch = PixelsPerUnit[kUnitInches] > 0 ? PixelsPerUnit[kUnitInches] : 96;
  const RealPoint translated = PointPosition(objects[2]);
  EXPECT_NEAR(translated.h, 140 + inch, 1e-6);
  EXPECT_NEAR(translated.v, 100 + inch / 2, 1e-6);
  // Point 2 lies 40 to the right of the centre at (100, 100). Half of that distance puts the
  // dilated image at 100 + 20 = 120 on the same height.
  EXPECT_NEAR(PointPosition(objects[3]).h, 120, 1e-9);
  EXPECT_NEAR(PointPosition(objects[3]).v, 100, 1e-9);
  const RealPoint turned = PointPosition(objects[4]);
  EXPECT_NEAR(turned.h, 100, 1e-4);
  // The quarter turn carries the offset of 40 into the vertical direction. The absolute value
  // accepts a turn either way, and the wider tolerance leaves room for an angle that was stored as
  // a single-precision number.
  EXPECT_NEAR(std::fabs(turned.v - 100), 40, 1e-4);
  const RealPoint down = PointPosition(objects[5]);
  EXPECT_NEAR(down.h, 140, 1e-6);
  EXPECT_NEAR(down.v, 100 + inch, 1e-6);
  for (ObjectRecord* object : objects) EXPECT_EQ(object->defined, 1);
  SetCurrentSketch(sample.page, nullptr);
}

TEST_P(PreviousFormatDocuments, PointsOnPathsAndArcsFindTheirPlaces) {
  SampleDocument sample;
  PreviousFile file(GetParam());
  // The third point goes to (0, 100), so points 2 and 3 are both 100 away from point 1 and can
  // serve as the ends of an arc around it.
  AddPointOnASegment(&file, 0, 100, 30, 12);
  PreviousObject arc;
  arc.oldClass = 10;
  arc.kind = 25;
  arc.construction = 34;  // an arc on its centre and two points
  arc.parents = {1, 2, 3};
  arc.block = file.ArcBlock();
  file.Add(arc);  // 6
  const LoadedDocument loaded(file.Bytes());
  ASSERT_EQ(loaded.result, kPreviousFormatDocument);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  ASSERT_EQ(objects.size(), 6u);
  SetCurrentSketch(DocumentPages(loaded.document)[0], nullptr);
  EXPECT_EQ(objects[4]->constructionIndex, PointOnObjectConstruction);
  // The point was stored at (30, 12), off the horizontal segment from (0, 0) to (100, 0). Its
  // place along the segment is kept and the 12 beside it is dropped.
  EXPECT_NEAR(PointPosition(objects[4]).h, 30, 1e-9);
  EXPECT_NEAR(PointPosition(objects[4]).v, 0, 1e-9);
  EXPECT_EQ(objects[5]->objectClass, kArcClass);
  EXPECT_EQ(objects[5]->constructionIndex, ArcByCentreAndTwoPointsConstruction);
  EXPECT_EQ(objects[5]->defined, 1);
  SetCurrentSketch(sample.page, nullptr);
}

TEST_P(PreviousFormatDocuments, MeasurementCaptionsBecomeLabels) {
  SampleDocument sample;
  InstalledCalculationClass calculations;
  PreviousFile file(GetParam());
  // With pixels as the length unit the expected value needs no conversion: the points differ by 30
  // and 40, so the distance is 50.
  file.lengthUnit = 2;  // old pixels
  file.Add(PreviousPoint(file, 0, 0));
  file.Add(PreviousPoint(file, 30, 40));
  PreviousObject distance = PreviousMeasurement(file, 1, "Span =  ", {1, 2});
  distance.box[0] = 70;
  distance.box[1] = 90;
  file.Add(distance);
  // The copy keeps the construction, the parents and the left edge of the first measurement. The
  // block and the top edge are then replaced, so the two differ in nothing else.
  PreviousObject withNote = distance;
  withNote.block = file.MeasurementBlock(1, "", {}, "kept elsewhere");
  withNote.box[1] = 20;  // above the first: each value text keeps the place it was stored at
  file.Add(withNote);
  const LoadedDocument loaded(file.Bytes());
  // A third text the program no longer shows is a notice of its own.
  EXPECT_EQ(loaded.result, kNewerDataIgnored);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(objects[2]->constructionIndex, MeasureDistanceConstruction);
  // The stored caption is "Span =  " with two spaces at its end, and the label must come out
  // without the equals sign and without any of the spaces.
  EXPECT_EQ(std::string(ObjectLabelText(objects[2])), "Span");
  EXPECT_EQ(Measurement(objects[2])->captionMode, kCaptionLabel);
  EXPECT_NEAR(Measurement(objects[2])->value, 50, 1e-9);
  EXPECT_EQ(objects[2]->bounds.left, 70);
  EXPECT_EQ(objects[2]->bounds.top, 90);
  EXPECT_EQ(objects[3]->bounds.left, 70);
  // The second value was stored above the first, at 20 against 90. Both tops are compared so that
  // a reader that stacked the values in file order would be noticed.
  EXPECT_EQ(objects[3]->bounds.top, 20);
}

TEST_P(PreviousFormatDocuments, TextsOfTheOtherPlatformAreTranslated) {
  SampleDocument sample;
  InstalledCalculationClass calculations;
  PreviousFile file(GetParam());
  // The other platform writes e acute as 0x8E; this one as 0xE9, which it keeps.
  const std::string stored = GetParam() ? "caf\x8E" : "caf\xE9";
  file.Add(PreviousPoint(file, 1, 1, stored));
  PreviousObject text;
  text.oldClass = 0;
  text.kind = 13;
  text.block = file.TextBlock("menu " + stored);
  file.Add(text);
  const LoadedDocument loaded(file.Bytes());
  ASSERT_EQ(loaded.result, kPreviousFormatDocument);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(std::string(ObjectLabelText(objects[0])), "caf\xE9");
  // Labels and text objects are stored in different places of the file, so the translation is
  // checked on both.
  EXPECT_EQ(PlainText(TextData(objects[1])->markup), "menu caf\xE9");
}

TEST_P(PreviousFormatDocuments, LociAreBuiltOnTheirDriverAndPath) {
  SampleDocument sample;
  InstalledCurves curves;
  PreviousFile file(GetParam());
  AddPointOnASegment(&file, 50, 80, 20, 0);
  // This segment hangs on the driver, point 5, and its midpoint follows. Moving the driver along
  // segment 4 therefore moves point 7, which is what gives the locus something to trace.
  PreviousObject chain = PreviousSegment(file, 5, 3);
  file.Add(chain);  // 6: from the driver to the third point
  PreviousObject traced = PreviousPoint(file, 0, 0);
  traced.construction = 1;  // the segment's midpoint
  traced.parents = {6};
  file.Add(traced);  // 7
  for (bool connected : {true, false}) {
    PreviousObject locus;
    locus.oldClass = 14;
    locus.kind = 39;
    locus.construction = 63;
    // The old order is path, driver, the objects in between, then the traced point. The opened
    // locus lists the traced point first, then the path, then the driver, as the parent checks
    // below show for objects 7, 4 and 5.
    locus.parents = {4, 5, 6, 7};
    locus.block = file.CurveBlock(50, connected);
    file.Add(locus);  // 8, 9
  }
  // Prepared here but added only to the damaged copy further down. Its parents are the path and
  // the traced point, without the driver. The underscore is needed because short is a keyword.
  PreviousObject short_ = chain;
  short_.oldClass = 14;
  short_.kind = 39;
  short_.construction = 63;
  short_.parents = {4, 7};
  short_.block = file.CurveBlock(50, true);
  const OpenedPage opened(file.Bytes());
  ASSERT_EQ(opened.loaded.result, kPreviousFormatDocument);
  const std::vector<ObjectRecord*>& objects = opened.objects;
  ASSERT_EQ(objects.size(), 9u);
  // These are list indices, so 7 and 8 are the objects numbered 8 and 9 in the file: the connected
  // locus and then the unconnected one.
  for (int i : {7, 8}) {
    ObjectRecord* locus = objects[static_cast<std::size_t>(i)];
    SCOPED_TRACE(i);
    EXPECT_EQ(locus->objectClass, kCurveClass);
    EXPECT_EQ(locus->constructionIndex, LocusConstruction);
    EXPECT_EQ(ObjectParent(locus, 0), objects[6]);
    EXPECT_EQ(ObjectParent(locus, 1), objects[3]);
    EXPECT_EQ(ObjectParent(locus, 2), objects[4]);
    EXPECT_EQ(locus->defined, 1);
  }
  // Both loci were stored with 50 samples. The connected one is opened with 300 and drawn as a
  // continuous curve, while the unconnected one keeps its 50 separate points.
  EXPECT_EQ(CurveData(objects[7])->domain.sampleCount, 300);
  EXPECT_EQ(CurveData(objects[7])->domain.discrete, 0u);
  EXPECT_EQ(CurveData(objects[8])->domain.sampleCount, 50);
  EXPECT_EQ(CurveData(objects[8])->domain.discrete, 1u);

  // A locus needs its path, its driver and what it traces.
  PreviousFile damaged = file;
  // The file is copied so that the two valid loci stay in it. The refusal can then be caused only
  // by the locus that was added.
  damaged.Add(short_);
  const LoadedDocument refused(damaged.Bytes());
  // A locus without its driver counts as damage to the file, not as an object to leave out, so the
  // entire document is refused.
  EXPECT_EQ(refused.result, kDocumentDamaged);
  EXPECT_EQ(refused.document, nullptr);
}

TEST_P(PreviousFormatDocuments, ACalculationOnAMeasurementReferencesItsParent) {
  SampleDocument sample;
  InstalledCalculationClass calculations;
  PreviousFile file(GetParam());
  file.lengthUnit = 2;  // old pixels
  file.Add(PreviousPoint(file, 0, 0));
  file.Add(PreviousPoint(file, 100, 0));
  file.Add(PreviousSegment(file, 1, 2));
  PreviousObject length = PreviousMeasurement(file, 0, "", {3});
  file.Add(length);  // 4
  // Parents are counted downwards from 65436, so that code is the calculation's first parent, here
  // the length numbered 4. The code 65533 multiplies.
  PreviousObject twice = PreviousMeasurement(file, 12, "Twice", {4}, {65436, 65533, 2});  // parent 1 times 2
  file.Add(twice);
  const LoadedDocument loaded(file.Bytes());
  ASSERT_EQ(loaded.result, kPreviousFormatDocument);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(objects[4]->objectClass, kCalculationClass);
  EXPECT_EQ(objects[4]->constructionIndex, CalculationOfValuesConstruction);
  // Reading the parent needs the loaded page to be current. The sample's page is made current
  // again straight afterwards, so the loaded one is not left current when the document is
  // destroyed.
  SetCurrentSketch(DocumentPages(loaded.document)[0], nullptr);
  EXPECT_EQ(ObjectParent(objects[4], 0), objects[3]);
  SetCurrentSketch(sample.page, nullptr);
  // The segment is 100 pixels long and the file's unit is the pixel, so twice its length is
  // exactly 200.
  EXPECT_DOUBLE_EQ(Calculation(objects[4])->measurement.value, 200);
}

TEST_P(PreviousFormatDocuments, HideAndShowButtonsActOnTheirTargets) {
  SampleDocument sample;
  PreviousFile file(GetParam());
  file.Add(PreviousPoint(file, 5, 5));
  file.Add(PreviousPoint(file, 9, 9));
  // In the old numbering 1 shows and 2 hides. The buttons follow the two points, so they stand at
  // indices 2 and 3 of the opened page.
  for (std::uint8_t kind : {std::uint8_t{1}, std::uint8_t{2}}) {
    PreviousObject button;
    button.oldClass = 7;
    button.kind = 19;
    button.construction = 28;
    button.label = kind == 1 ? "Show" : "Hide";
    button.box[0] = 200;
    button.box[1] = 40;
    // The targets are stored last first. The checks below expect point 1 as the first parent and
    // point 2 as the second.
    button.parents = {2, 1};
    button.block = file.ButtonBlock(kind);
    file.Add(button);
  }
  const OpenedPage opened(file.Bytes());
  ASSERT_EQ(opened.loaded.result, kPreviousFormatDocument);
  const std::vector<ObjectRecord*>& objects = opened.objects;
  ASSERT_EQ(objects.size(), 4u);
  for (int i : {2, 3}) {
    ObjectRecord* button = objects[static_cast<std::size_t>(i)];
    SCOPED_TRACE(i);
    EXPECT_EQ(button->objectClass, kActionButtonClass);
    EXPECT_EQ(ButtonData(button)->action, i == 2 ? kButtonShow : kButtonHide);
    EXPECT_EQ(ObjectParent(button, 0), objects[0]);
    EXPECT_EQ(ObjectParent(button, 1), objects[1]);
    EXPECT_EQ(std::string(ObjectLabelText(button)), i == 2 ? "Show" : "Hide");
    EXPECT_EQ(button->bounds.left, 200);
    EXPECT_EQ(button->bounds.top, 40);
  }
}

// An origin O, its unit point U, the coordinate system on them, its two axes (the second hidden)
// and a point P on the first axis.
void AddCoordinateSystem(PreviousFile* file) {
  // The numbers in the trailing comments hold only if the file is empty at the call, because the
  // parents passed to the system, the axes and P are fixed.
  file->Add(PreviousPoint(*file, 200, 150, "O"));  // 1
  file->Add(PreviousUnitPoint(*file, 1));          // 2
  file->Add(PreviousSystem(*file, 1, 2));          // 3
  file->Add(PreviousAxis(*file, 3, true, 0.75));   // 4
  // The second axis stores its label at 0.25 where the first has 0.75. The two places lie equally
  // far from the middle, and the test expects the same anchor for both.
  PreviousObject second = PreviousAxis(*file, 3, false, 0.25);
  second.hidden = 1;
  file->Add(second);  // 5
  // P is stored 60 pixels to the right of the origin and level with it, so it lies on the first
  // axis and its x coordinate is 60 pixels in the file's unit.
  PreviousObject onAxis = PreviousPoint(*file, 260, 150, "P");
  onAxis.construction = 9;
  onAxis.parents = {4};
  file->Add(onAxis);  // 6
}

TEST_P(PreviousFormatDocuments, ACoordinateSystemOpensWithItsAxesAndWhatIsOnThem) {
  SampleDocument sample;
  InstalledCalculationClass calculations;
  PreviousFile file(GetParam());
  file.snapPoints = 1;
  AddCoordinateSystem(&file);
  file.Add(PreviousMeasurement(file, 1, "", {1, 6}));  // 7: the distance PO (stored O, P), first parent P
  // 8: the x coordinate of what parent 0 measures; 9: that coordinate plus itself.
  file.Add(PreviousMeasurement(file, 12, "x", {7}, {65235, 65436}));
  // The coordinate is named twice in this one calculation, on either side of the addition. It must
  // still become a single parent, shared with the calculation before it.
  file.Add(PreviousMeasurement(file, 12, "2x", {7}, {65235, 65436, 65535, 65235, 65436}));
  file.Add(PreviousLineAtValue(file, true, 7, 3));  // 10: the line x = PO
  const OpenedPage opened(file.Bytes());
  ASSERT_EQ(opened.loaded.result, kPreviousFormatDocument);
  // O, U, the horizontal axis, the vertical unit point, the vertical axis, the grid, P, the
  // distance, P's x coordinate (made for the calculations), the two calculations, and the line
  // at the value with the marker parameter and the two points it runs through.
  const std::vector<ObjectRecord*>& objects = opened.objects;
  // Ten stored objects become fifteen. Conversion drops the old system object as such and adds the
  // vertical unit point, the grid, the x coordinate, the marker, the plotted point and its moved
  // partner.
  ASSERT_EQ(objects.size(), 15u);
  // Indices count opened objects, not file numbers. They follow the list given above, so a change
  // in what conversion adds, or where it adds it, shifts the indices after that place.
  ObjectRecord* origin = objects[0];
  ObjectRecord* unit = objects[1];
  ObjectRecord* horizontal = objects[2];
  ObjectRecord* vertical = objects[4];
  ObjectRecord* grid = objects[5];
  ObjectRecord* onAxis = objects[6];
  struct Expected {
    ObjectRecord* object;
    std::int32_t objectClass;
    std::int32_t construction;
    std::vector<ObjectRecord*> parents;
    std::int16_t hidden;
  };
  // The vertical axis was hidden in the file and stays hidden by the user. This is a different
  // state from the one given to helper objects that conversion makes itself.
  const Expected expected[] = {
      {unit, kPointClass, HorizontalUnitPointConstruction, {origin}, kShown},
      {horizontal, kAxisClass, AxisThroughOriginConstruction, {origin, unit}, kShown},
      {vertical, kAxisClass, AxisThroughOriginConstruction, {origin, objects[3]}, kHiddenByUser},
      {grid, kCoordinateSystemClass, CoordinateSystemOfAxesConstruction, {horizontal, vertical}, kShown},
      {onAxis, kPointClass, PointOnObjectConstruction, {horizontal}, kShown},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.construction);
    EXPECT_EQ(e.object->objectClass, e.objectClass);
    EXPECT_EQ(e.object->constructionIndex, e.construction);
    EXPECT_EQ(ParentsOf(e.object), e.parents);
    EXPECT_EQ(e.object->hidden, e.hidden);
    EXPECT_EQ(e.object->defined, 1);
  }
  // The unit point lies one centimetre (the file's unit) from the origin, the point on the axis
  // where it was, and both old label places were counted from the origin.
  EXPECT_NEAR(PointPosition(unit).h - PointPosition(origin).h, PixelsPerUnit[kUnitCentimetres], 1e-9);
  EXPECT_NEAR(PointPosition(onAxis).h, 260, 1e-9);
  EXPECT_NEAR(PointPosition(onAxis).v, 150, 1e-9);
  // The stored places 0.75 and 0.25 each lie a quarter away from the middle, and both convert to
  // an anchor of 1.0.
  EXPECT_DOUBLE_EQ(ObjectLabel(horizontal)->anchor, 1.0);
  EXPECT_DOUBLE_EQ(ObjectLabel(vertical)->anchor, 1.0);
  EXPECT_EQ(grid->colour, PreviousFormatPalette[2]);
  EXPECT_EQ(opened.loaded.document != nullptr ? DocumentPages(opened.loaded.document)[0]->snapPoints : -1, 1);
  // Hidden states are checked twice, once as fields and once through a real drawing pass, so that
  // an object marked as shown but not drawn would be caught.
  const std::vector<ObjectRecord*> drawn = DrawnObjects(DocumentPages(opened.loaded.document)[0]);
  for (ObjectRecord* shown : {origin, horizontal, grid, onAxis, objects[14]}) EXPECT_TRUE(Drawn(drawn, shown));
  EXPECT_FALSE(Drawn(drawn, vertical));
  // Each calculation keeps the coordinate alone as its parent, once.
  ObjectRecord* abscissa = objects[8];
  // The coordinate belongs to P because the stored code asks for the first parent of the distance
  // it refers to, and that distance opens with P first. The grid is the second parent, as the
  // system in which the coordinate is measured.
  EXPECT_EQ(abscissa->constructionIndex, MeasureAbscissaConstruction);
  EXPECT_EQ(ParentsOf(abscissa), (std::vector<ObjectRecord*>{onAxis, grid}));
  EXPECT_EQ(abscissa->hidden, kHiddenReplacedByImage);
  for (ObjectRecord* calculation : {objects[9], objects[10]}) {
    EXPECT_EQ(calculation->objectClass, kCalculationClass);
    EXPECT_EQ(ParentsOf(calculation), std::vector<ObjectRecord*>{abscissa});
    EXPECT_EQ(calculation->defined, 1);
  }
  // P lies 260 - 200 = 60 pixels from the origin. Dividing by the pixels per centimetre gives the
  // value, and the second calculation must be twice that.
  const double x = 60 / PixelsPerUnit[kUnitCentimetres];
  EXPECT_NEAR(Measurement(abscissa)->value, x, 1e-9);
  EXPECT_NEAR(Calculation(objects[9])->measurement.value, x, 1e-9);
  EXPECT_NEAR(Calculation(objects[10])->measurement.value, 2 * x, 1e-9);
  ObjectRecord* marker = objects[11];
  ObjectRecord* plotted = objects[12];
  ObjectRecord* moved = objects[13];
  ObjectRecord* line = objects[14];
  EXPECT_EQ(marker->objectClass, kCalculationClass);
  EXPECT_EQ(std::string(ObjectLabelText(marker)), ">");
  EXPECT_EQ(plotted->constructionIndex, PlotPointFromMeasuresRectangularConstruction);
  // The line at a value is not stored as such in the new form. A point is plotted from the
  // distance and the marker, a second one is moved away from it, and an ordinary line runs through
  // the two.
  EXPECT_EQ(ParentsOf(plotted), (std::vector<ObjectRecord*>{objects[7], marker, grid}));
  EXPECT_EQ(moved->constructionIndex, TranslateFixedRectangularConstruction);
  EXPECT_EQ(line->constructionIndex, LineThroughTwoPointsConstruction);
  EXPECT_EQ(ParentsOf(line), (std::vector<ObjectRecord*>{plotted, moved}));
  for (ObjectRecord* helper : {marker, plotted, moved}) EXPECT_EQ(helper->hidden, kHiddenReplacedByImage);
  EXPECT_EQ(line->defined, 1);
  // The line stands where x is the distance PO: through P, upright.
  EXPECT_NEAR(PointPosition(plotted).h, 260, 1e-6);
  EXPECT_NEAR(PointPosition(moved).h, 260, 1e-6);
  // The two points must differ for the line to have a direction. They stand 100 pixels apart on
  // the vertical, and the absolute value leaves open which of them is higher.
  EXPECT_NEAR(std::fabs(PointPosition(moved).v - PointPosition(plotted).v), 100, 1e-6);
  ExpectKeptBySaving(opened.loaded.document, "a coordinate system");
}

// Points 1, 2 and 3, segment 4 and point 5 on it; a move button (6), an animate button of the
// point on the segment (7), one of that point and point 3, which is on no segment (8), a
// presentation of 7 and 6 (9), a hide button (10) and a show button in a large bold text (11).
PreviousFile ButtonsFixture(bool bigEndian);

TEST_P(PreviousFormatDocuments, MoveAnimateAndPresentationButtonsActOnTheirTargets) {
  SampleDocument sample;
  const PreviousFile file = ButtonsFixture(GetParam());
  const OpenedPage opened(file.Bytes());
  ASSERT_EQ(opened.loaded.result, kPreviousFormatDocument);
  // Looks the buttons up by label, because the hidden helpers made during conversion also stand in
  // the list and shift the later indices. The first match is returned, and null if there is none,
  // which the ASSERT below catches before use.
  auto named = [&](const char* label) -> ObjectRecord* {
    for (ObjectRecord* each : opened.objects) {
      if (std::string(ObjectLabelText(each)) == label) return each;
    }
    return nullptr;
  };
  const std::vector<ObjectRecord*>& objects = opened.objects;
  ObjectRecord* third = objects[2];
  ObjectRecord* segment = objects[3];
  ObjectRecord* onSegment = objects[4];
  ObjectRecord* moveButton = named("Move");
  ObjectRecord* slide = named("Slide");
  ObjectRecord* both = named("Both");
  ObjectRecord* all = named("All");
  ASSERT_TRUE(moveButton != nullptr && slide != nullptr && both != nullptr && all != nullptr);
  struct Expected {
    ObjectRecord* button;
    std::int32_t action;
    std::uint16_t parameter;
    std::vector<ObjectRecord*> parents;
  };
  // The move button's parameter 2 is the one stored in its block. Its parents change from 1, 3 to
  // point 3 and then point 1, the object that moves followed by its destination. The presentation
  // was stored as 7, 6 and likewise opens as 6, 7.
  const Expected expected[] = {
      {moveButton, kButtonMove, 2, {third, objects[0]}},
      {slide, kButtonAnimate, 0, {onSegment}},
      {all, kButtonPresent, 0, {moveButton, slide}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.action);
    EXPECT_EQ(e.button->objectClass, kActionButtonClass);
    EXPECT_EQ(ButtonData(e.button)->action, e.action);
    EXPECT_EQ(ButtonData(e.button)->parameter, e.parameter);
    EXPECT_EQ(ParentsOf(e.button), e.parents);
    EXPECT_EQ(e.button->bounds.left, 300);
    EXPECT_EQ(e.button->bounds.top, 20);
    EXPECT_EQ(e.button->hidden, kShown);
  }
  // Animation settings are kept per target, and index 0 is the button's single target here.
  const AnimationSettingsRecord* sliding = AnimationSettingsOf(slide, 0);
  ASSERT_NE(sliding, nullptr);
  EXPECT_EQ((sliding->flags & kAnimateDirectionMask) >> kAnimateDirectionShift, kAnimateBidirectional);
  // The stored speed 2 opens as 5. For the helper animation further down, a stored speed of 1
  // opens as 3.
  EXPECT_DOUBLE_EQ(DecodePackedReal(sliding->speed), 5);

  // The group presents an animate button of the point on the segment and, for the point that
  // is not on it, the hidden helpers that put it on the segment and move it along.
  EXPECT_EQ(ButtonData(both)->action, kButtonPresent);
  const std::vector<ObjectRecord*> parts = ParentsOf(both);
  // One part for each of the two stored targets, in their stored order: the point that lies on the
  // segment, then point 3, which does not.
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(ButtonData(parts[0])->action, kButtonAnimate);
  EXPECT_EQ(ParentsOf(parts[0]), std::vector<ObjectRecord*>{onSegment});
  ObjectRecord* helper = parts[1];
  EXPECT_EQ(ButtonData(helper)->action, kButtonPresent);
  EXPECT_EQ(ButtonData(helper)->parameter, kPresentSequence);
  // The steps run in sequence. First a new point on the segment jumps to point 3, then comes a
  // move towards a place just beside that new point, and finally the new point is animated while
  // point 3 is moved to it.
  const std::vector<ObjectRecord*> steps = ParentsOf(helper);
  ASSERT_EQ(steps.size(), 3u);
  ObjectRecord* onPath = ObjectParent(steps[0], 0);
  ASSERT_NE(onPath, nullptr);
  EXPECT_EQ(onPath->constructionIndex, PointOnObjectConstruction);
  EXPECT_EQ(ObjectParent(onPath, 0), segment);
  EXPECT_EQ(ParentsOf(steps[0]), (std::vector<ObjectRecord*>{onPath, third}));
  EXPECT_EQ(ButtonData(steps[0])->parameter, kMoveInstant);
  // A move button lists what moves first and where it goes second, so index 1 is the destination
  // of this step.
  ObjectRecord* beside = ObjectParent(steps[1], 1);
  ASSERT_NE(beside, nullptr);
  EXPECT_EQ(beside->constructionIndex, TranslateFixedRectangularConstruction);
  // The destination lies a thousandth of a pixel to the right of the point on the path, so the two
  // are distinct positions that look the same on screen.
  EXPECT_NEAR(PointPosition(beside).h - PointPosition(onPath).h, 0.001, 1e-9);
  const std::vector<ObjectRecord*> together = ParentsOf(steps[2]);
  ASSERT_EQ(together.size(), 2u);
  EXPECT_EQ(ParentsOf(together[0]), std::vector<ObjectRecord*>{onPath});
  const AnimationSettingsRecord* helperSettings = AnimationSettingsOf(together[0], 0);
  ASSERT_NE(helperSettings, nullptr);
  // The segment has ends: the once-forward target goes back and forth, still once.
  EXPECT_EQ((helperSettings->flags & kAnimateDirectionMask) >> kAnimateDirectionShift, kAnimateBidirectional);
  EXPECT_DOUBLE_EQ(DecodePackedReal(helperSettings->speed), 3);
  EXPECT_EQ(ParentsOf(together[1]), (std::vector<ObjectRecord*>{third, onPath}));
  // Gathers the objects that conversion made for the "Both" button, so that their hidden state and
  // their absence from the drawing can be checked in one place.
  std::vector<ObjectRecord*> helpers = {parts[0], helper, onPath, beside, together[0], together[1], steps[2]};
  helpers.insert(helpers.end(), steps.begin(), steps.end());
  for (ObjectRecord* each : helpers) EXPECT_EQ(each->hidden, kHiddenReplacedByImage);
  const std::vector<ObjectRecord*> drawn = DrawnObjects(DocumentPages(opened.loaded.document)[0]);
  for (ObjectRecord* shown : {moveButton, slide, both, all}) EXPECT_TRUE(Drawn(drawn, shown));
  // Helpers must stay invisible in an actual drawing pass, while the four buttons that were stored
  // in the file are drawn.
  for (ObjectRecord* each : helpers) EXPECT_FALSE(Drawn(drawn, each));
  ExpectReopensAlike(opened.loaded.document);
}

// Points 1 and 2, segment 3, its length 4, a table of the length with two entries at (300, 50)
// (5) and one whose entries were named out of order (6).
PreviousObject AddTablesOfALength(PreviousFile* file) {
  file->Add(PreviousPoint(*file, 0, 0));
  file->Add(PreviousPoint(*file, 100, 0));
  file->Add(PreviousSegment(*file, 1, 2));
  file->Add(PreviousMeasurement(*file, 0, "", {3}));  // 4
  // Each inner list is one entry, and its length is the number of quantities in the table. Here
  // there are two entries of a single quantity, the length numbered 4.
  const PreviousObject table = PreviousTable(*file, 4, 300, 50, {{1.5f}, {-2.25f}});
  file->Add(table);  // 5
  PreviousObject unordered = table;
  unordered.box[1] = 150;
  // The final argument makes the builder write the names of the entries out of order. The entry
  // 7.0 must therefore not appear in the opened table.
  unordered.block = file->TableBlock({{7.0f}}, false);
  file->Add(unordered);  // 6
  // Returned so that callers can add variants of object 5 that share its parents, position and
  // record, changing only the part under test.
  return table;
}

TEST_P(PreviousFormatDocuments, TablesOpenWithTheirEntries) {
  SampleDocument sample;
  InstalledCalculationClass calculations;
  // Makes the table class available for the lifetime of the test. The expectations below need
  // tables to be built, not left out.
  IterationClasses tables;
  PreviousFile file(GetParam());
  const PreviousObject table = AddTablesOfALength(&file);
  PreviousObject tooWide = table;
  // One entry of 21 quantities. The object is left out and the rest of the file is still read,
  // which the point "After" proves.
  tooWide.block = file.TableBlock({std::vector<float>(21, 1.0f)});
  file.Add(tooWide);  // 7, left out
  file.Add(PreviousPoint(file, 5, 5, "After"));
  const OpenedPage opened(file.Bytes());
  EXPECT_EQ(opened.loaded.result, kObjectsNotRecognised);
  const std::vector<ObjectRecord*>& objects = opened.objects;
  // Eight objects are stored and seven open, so the table that was left out must not leave a gap
  // or an empty object in the list.
  ASSERT_EQ(objects.size(), 7u);
  EXPECT_EQ(std::string(ObjectLabelText(objects[6])), "After");
  ObjectRecord* entries = objects[4];
  ObjectRecord* empty = objects[5];
  for (ObjectRecord* each : {entries, empty}) {
    EXPECT_EQ(each->objectClass, kTableClass);
    EXPECT_EQ(each->constructionIndex, ValueTableConstruction);
    EXPECT_EQ(each->category, 66);
    EXPECT_EQ(ParentsOf(each), std::vector<ObjectRecord*>{objects[3]});
    EXPECT_EQ(each->bounds.left, 300);
  }
  EXPECT_EQ(entries->bounds.top, 50);
  EXPECT_EQ(empty->bounds.top, 150);
  EXPECT_EQ(TableData(entries)->rows, 4);
  EXPECT_EQ(TableData(entries)->columns, 2);
  EXPECT_EQ(TableData(entries)->tracksLastRow, 0u);
  // The two stored entries stand in rows 2 and 3 of the four rows, with the value in column 1.
  // They are compared as the text shown in the cell, so the number formatting is covered too.
  EXPECT_EQ(CellText(entries, 2, 1), "1.5");
  EXPECT_EQ(CellText(entries, 3, 1), "-2.25");
  // Values named out of their order were not kept: the table follows its values from now.
  EXPECT_EQ(TableData(empty)->tracksLastRow, 1u);
  // The table without kept entries has three rows against four, and it follows its values. The one
  // with entries does not follow them, so its stored numbers stay as they were.
  EXPECT_EQ(TableData(empty)->rows, 3);
  EXPECT_GT(entries->bounds.right, entries->bounds.left);
  const std::vector<ObjectRecord*> drawn = DrawnObjects(DocumentPages(opened.loaded.document)[0]);
  EXPECT_TRUE(Drawn(drawn, entries));
  EXPECT_TRUE(Drawn(drawn, empty));
  ExpectReopensAlike(opened.loaded.document);
}

// An old text of a table's kind opens as a text, and saving keeps its category.
TEST_P(PreviousFormatDocuments, ATextKeepsItsCategoryThroughSaving) {
  SampleDocument sample;
  InstalledCalculationClass calculations;
  PreviousFile file(GetParam());
  PreviousObject text;
  text.oldClass = 0;
  // Kind 18 is the kind that tables use as well, but the old class 0 makes this a text. The class
  // and not the kind has to decide what is built and which category it gets.
  text.kind = 18;
  text.block = file.TextBlock("Table notes");
  file.Add(text);
  const LoadedDocument loaded(file.Bytes());
  ASSERT_EQ(loaded.result, kPreviousFormatDocument);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->objectClass, kTextObjectClass);
  EXPECT_EQ(objects[0]->category, kTextCategory);
  ResultCode saved = -1;
  const LoadedDocument reread(DocumentBytes(loaded.document, false, &saved));
  // The second reading is of this program's own format, so the result is plain success and not the
  // code for a previous-format document.
  ASSERT_EQ(reread.result, kResultSuccess);
  const std::vector<ObjectRecord*> again = Objects(reread);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0]->category, kTextCategory);
}

TEST_P(PreviousFormatDocuments, ReadingReportsItsProgressObjectByObject) {
  SampleDocument sample;
  PreviousFile file(GetParam());
  for (int i = 0; i < 40; ++i) file.Add(PreviousPoint(file, static_cast<float>(i), 0));
  // The feedback record is shared between tests, so it is cleared before use and again at the end.
  // Otherwise the counts of one test would leak into another.
  ProgressFeedback.Reset();
  std::vector<int> objectsAtStep;
  // Counts the objects of the current sketch each time the reader reports a step. This relies on
  // the page being current while it is filled. A step that comes with no current sketch counts as
  // zero objects.
  ProgressFeedback.onStep = [&objectsAtStep] {
    int count = 0;
    for (const ObjectRecord* each = CurrentSketch != nullptr ? CurrentSketch->firstObject : nullptr; each != nullptr;
         each = each->next)
      ++count;
    objectsAtStep.push_back(count);
  };
  {
    const LoadedDocument loaded(file.Bytes());
    ASSERT_EQ(loaded.result, kPreviousFormatDocument);
  }
  // The callback holds a reference to the local vector, so it has to be removed before the test
  // returns. A later report would otherwise write into a vector that no longer exists.
  ProgressFeedback.onStep = nullptr;
  EXPECT_EQ(ProgressFeedback.begun, 1);
  EXPECT_EQ(ProgressFeedback.ended, 1);
  // Steps come while the page fills, not only before or after it.
  ASSERT_FALSE(objectsAtStep.empty());
  EXPECT_GT(objectsAtStep.back(), objectsAtStep.front());
  // With 40 points in the file, the last report has to come after more than 30 of them have been
  // added. A reader that reported only near the start would fail here.
  EXPECT_GT(objectsAtStep.back(), 30);
  ProgressFeedback.Reset();
}

// An old axis keeps its label hidden or shown as it was stored, through saving too.
TEST_P(PreviousFormatDocuments, AnAxisKeepsItsStoredLabelFlag) {
  SampleDocument sample;
  PreviousFile file(GetParam());
  file.Add(PreviousPoint(file, 200, 150, "O"));  // 1
  file.Add(PreviousUnitPoint(file, 1));          // 2
  file.Add(PreviousSystem(file, 1, 2));          // 3
  PreviousObject first = PreviousAxis(file, 3, true);
  // Set on the first axis alone, so the two axes must open with different flags. A reader that
  // showed or hid every axis label would fail one of the checks.
  first.labelShown = 1;
  file.Add(first);                                // 4
  file.Add(PreviousAxis(file, 3, false));         // 5: its label hidden
  const OpenedPage opened(file.Bytes());
  ASSERT_EQ(opened.loaded.result, kPreviousFormatDocument);
  std::vector<ObjectRecord*> axes;
  // Axes are picked by class, because conversion puts other objects between them. Their order is
  // that of the file, so the axis with the shown label comes first.
  for (ObjectRecord* each : opened.objects) {
    if (each->objectClass == kAxisClass) axes.push_back(each);
  }
  ASSERT_EQ(axes.size(), 2u);
  EXPECT_EQ(ObjectLabelShown(axes[0]), 1);
  EXPECT_EQ(ObjectLabelShown(axes[1]), 0);
  ExpectReopensAsRead(opened.loaded.document, "axes");
}

// An object whose record gives nothing to place it by (a free circle, whose old block holds no
// centre, or a midpoint whose parents were stored as none) is left out, not built at the origin.
TEST_P(PreviousFormatDocuments, AnObjectWithNothingToPlaceItByIsLeftOut) {
  SampleDocument sample;
  PreviousFile file(GetParam());
  file.Add(PreviousPoint(file, 5, 5, "P"));  // 1
  PreviousObject circle;
  circle.oldClass = 3;
  circle.kind = 24;
  // Neither a construction nor parents are given, so the circle has no centre and no point to run
  // through.
  circle.block = file.CircleBlock();
  file.Add(circle);  // 2: free
  PreviousObject midpoint = PreviousPoint(file, 0, 0);
  midpoint.construction = 1;
  // The parent number 0xFFFF stands for no parent and is not an error in itself. The object is
  // left out, whereas a number beyond the objects of the file counts as damage.
  midpoint.parents = {0xFFFF};
  file.Add(midpoint);  // 3: on no segment
  const LoadedDocument loaded(file.Bytes());
  EXPECT_EQ(loaded.result, kObjectsNotRecognised);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(std::string(ObjectLabelText(objects[0])), "P");
}

// The old figures of the tests above, each as a person would open it.
struct ConvertedFixture {
  // Used to name the generated tests, so it may hold only characters that are valid in a test
  // name.
  const char* name;
  PreviousFile (*build)(bool bigEndian);
};

PreviousFile CoordinateSystemFixture(bool bigEndian) {
  PreviousFile file(bigEndian);
  AddCoordinateSystem(&file);
  // Becomes object 7, and the two objects after it refer to it by that number.
  file.Add(PreviousMeasurement(file, 1, "", {1, 6}));
  file.Add(PreviousMeasurement(file, 12, "x", {7}, {65235, 65436}));
  file.Add(PreviousLineAtValue(file, true, 7, 3));
  return file;
}

PreviousFile ButtonsFixture(bool bigEndian) {
  PreviousFile file(bigEndian);
  // Point 3 lies at (50, 80), well off the segment, which runs along v = 0. An animation of it on
  // the segment therefore cannot act on the point directly and needs the hidden helpers.
  AddPointOnASegment(&file, 50, 80, 40, 0);
  // The first number selects the kind of button, 0 for a move, and the second is the parameter
  // that the opened button is expected to carry unchanged.
  PreviousObject move = PreviousButton("Move", 300, 20, file.ButtonBlock(0, 2));
  move.parents = {1, 3};  // stored the other way round: 3 moves to 1
  file.Add(move);         // 6
  // Fast, back and forth.
  file.Add(PreviousButton("Slide", 300, 20, file.ButtonBlock(3, 0, {{5, 4, 2, 1}})));  // 7
  // Point 3 is not on the segment.
  file.Add(PreviousButton("Both", 300, 20, file.ButtonBlock(3, 0, {{5, 4, 0, 0}, {3, 4, 1, 2}})));  // 8
  // Kind 4 presents other buttons. Its targets are the move and slide buttons, numbered 6 and 7,
  // stored last first like the targets of the other buttons.
  PreviousObject present = PreviousButton("All", 300, 20, file.ButtonBlock(4));
  present.parents = {7, 6};
  file.Add(present);  // 9
  PreviousObject hide = PreviousButton("Hide", 200, 40, file.ButtonBlock(2));
  hide.parents = {2, 1};
  file.Add(hide);  // 10
  PreviousObject large = PreviousButton("Large", 100, 200, file.ButtonBlock(1));
  large.parents = {2};
  large.size = 30;
  large.styleFlags = 1;
  file.Add(large);  // 11: its face in a larger bold text
  return file;
}

PreviousFile TablesFixture(bool bigEndian) {
  PreviousFile file(bigEndian);
  const PreviousObject table = AddTablesOfALength(&file);
  PreviousObject large = table;
  large.box[1] = 250;
  // The larger text forces the cells to be laid out again at a different size, so a box that was
  // correct only for the default size would show up after saving.
  large.size = 30;
  file.Add(large);  // 7: in a larger text
  return file;
}

PreviousFile MeasurementsFixture(bool bigEndian) {
  PreviousFile file(bigEndian);
  file.lengthUnit = 2;
  file.Add(PreviousPoint(file, 0, 0));
  file.Add(PreviousPoint(file, 30, 40));
  file.Add(PreviousSegment(file, 1, 2));
  PreviousObject distance = PreviousMeasurement(file, 1, "Span =  ", {1, 2});
  distance.box[0] = 70;
  distance.box[1] = 90;
  file.Add(distance);  // 4
  file.Add(PreviousMeasurement(file, 0, "", {3}));                                  // 5
  file.Add(PreviousMeasurement(file, 12, "Twice", {5}, {65436, 65533, 2}));         // 6
  // A calculation without parents: 2, an addition, 3.
  file.Add(PreviousMeasurement(file, 12, "Sum", {}, {2, 65535, 3}));                // 7
  PreviousObject large = PreviousMeasurement(file, 0, "Side", {3});
  large.size = 30;
  large.styleFlags = 2;
  file.Add(large);  // 8: in a larger italic text
  return file;
}

PreviousFile PathsFixture(bool bigEndian) {
  PreviousFile file(bigEndian);
  AddPointOnASegment(&file, 50, 80, 20, 0);
  PreviousObject arc;
  arc.oldClass = 10;
  arc.kind = 25;
  arc.construction = 34;
  arc.parents = {1, 2, 3};
  arc.block = file.ArcBlock();
  file.Add(arc);  // 6
  file.Add(PreviousSegment(file, 5, 3));  // 7
  PreviousObject traced = PreviousPoint(file, 0, 0);
  traced.construction = 1;
  traced.parents = {7};
  file.Add(traced);  // 8
  PreviousObject locus;
  locus.oldClass = 14;
  locus.kind = 39;
  locus.construction = 63;
  // The numbers are one higher than in the locus test, because the arc took number 6. The path and
  // driver are still 4 and 5, the segment in between is 7 and the traced midpoint 8.
  locus.parents = {4, 5, 7, 8};
  locus.block = file.CurveBlock(50, true);
  file.Add(locus);  // 9
  return file;
}

class ConvertedFixtures : public ::testing::TestWithParam<std::tuple<ConvertedFixture, bool>> {
 protected:
  InstalledPreviousReader reader;
};

// Installs the calculation, table and curve classes together, so the same body can serve fixtures
// that need different ones. The check compares the document after saving and reopening with what
// was first read.
TEST_P(ConvertedFixtures, SavingAndReopeningShowsWhatWasRead) {
  SampleDocument sample;
  InstalledCalculationClass calculations;
  IterationClasses tables;
  InstalledCurves curves;
  const auto& [fixture, bigEndian] = GetParam();
  const LoadedDocument loaded(fixture.build(bigEndian).Bytes());
  // Any result that still yields a document is accepted here. Which code a given figure produces
  // is the business of the separate tests above.
  ASSERT_FALSE(IsFatalResult(loaded.result));
  ASSERT_NE(loaded.document, nullptr);
  ExpectReopensAsRead(loaded.document, fixture.name);
}

// A new figure added to this list is run in both byte orders without further changes.
const ConvertedFixture kConvertedFixtures[] = {
    {"Figure", Figure},
    {"CoordinateSystem", CoordinateSystemFixture},
    {"Buttons", ButtonsFixture},
    {"Tables", TablesFixture},
    {"Measurements", MeasurementsFixture},
    {"Paths", PathsFixture},
};

// Combining six fixtures with two byte orders gives twelve tests, named for example
// FigureBigEndian.
INSTANTIATE_TEST_SUITE_P(EachFixture, ConvertedFixtures,
                         ::testing::Combine(::testing::ValuesIn(kConvertedFixtures), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<ConvertedFixture, bool>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "BigEndian" : "LittleEndian");
                         });

INSTANTIATE_TEST_SUITE_P(BothByteOrders, PreviousFormatDocuments, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("BigEndian") : std::string("LittleEndian");
                         });

// Used by the tests that go through both byte orders in a loop or need just one. The members are
// installed in the order of declaration for each test and removed in the reverse order.
class PreviousFormatFiles : public ::testing::Test {
 protected:
  InstalledPreviousReader reader;
  SampleDocument sample;
  InstalledCalculationClass calculations;
};

TEST_F(PreviousFormatFiles, TextSizesAreConvertedFromPoints) {
  struct Case {
    std::uint16_t stored;
    std::int16_t size;
  };
  // Sizes are scaled by 96 / 72, so 9 becomes 12 and 30 becomes 40. Sizes of 2 and 200 are outside
  // the accepted range and give 12, not the scaled 2.67 or 266.
  for (const Case c : {Case{9, 12}, Case{30, 40}, Case{2, 12}, Case{200, 12}}) {
    PreviousFile file(false);
    PreviousObject text;
    text.oldClass = 0;
    text.kind = 13;
    text.size = c.stored;
    text.block = file.TextBlock("T");
    file.Add(text);
    const LoadedDocument loaded(file.Bytes());
    ASSERT_EQ(loaded.result, kPreviousFormatDocument) << c.stored;
    ObjectRecord* object = DocumentPages(loaded.document)[0]->firstObject;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(ObjectTextStyle(object)->style.fields[kStyleSize], c.size) << c.stored;
  }
}

TEST_F(PreviousFormatFiles, TheFontTableNamesTheFaces) {
  PreviousFile file(false);
  PreviousObject text;
  text.oldClass = 0;
  text.kind = 13;
  text.font = 7;
  text.block = file.TextBlock("T");
  file.Add(text);
  PreviousObject unnamed = text;
  // The font table set below names only number 7, so number 8 has no name to look up and is
  // expected to fall back to face 1.
  unnamed.font = 8;
  file.Add(unnamed);
  file.fonts = {{7, "Symbol"}};
  const LoadedDocument loaded(file.Bytes());
  ASSERT_EQ(loaded.result, kPreviousFormatDocument);
  ObjectRecord* first = DocumentPages(loaded.document)[0]->firstObject;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->next, nullptr);
  FontRecord symbol{};
  SetFontRecordName(&symbol, "Symbol", 7);
  // The stored number 7 is local to the file. The opened style must hold the number this program
  // gives to a font of that name, so the expectation is obtained through the same font registry.
  EXPECT_EQ(ObjectTextStyle(first)->style.fields[kStyleFont], FontNumberForRecord(&symbol));
  EXPECT_EQ(ObjectTextStyle(first->next)->style.fields[kStyleFont], 1);
}

TEST_F(PreviousFormatFiles, CalculationCodesBecomeEditorTokens) {
  // Runs the conversion and copies its tokens into a vector. The converter allocates the token
  // array and the caller owns it, so it is freed here through the program's own allocator once the
  // copy has been made.
  auto tokens = [](const std::vector<std::uint16_t>& codes, PreviousCalculationUnits units, ResultCode* result) {
    ExpressionToken* made = nullptr;
    std::int32_t count = 0;
    *result = ConvertPreviousCalculation(codes.data(), static_cast<std::int32_t>(codes.size()), units, &made, &count);
    std::vector<ExpressionToken> list(made, made + count);
    FreeCoreMemory(made);
    return list;
  };
  // Splits a float into the two halves in which a constant is stored, the high half first whatever
  // the byte order of the machine.
  auto real = [](float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return std::vector<std::uint16_t>{static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits)};
  };
  // Puts the code that announces a constant in front of its two halves. The vector is taken by
  // value, so the caller's list is not changed.
  auto with = [](std::uint16_t code, std::vector<std::uint16_t> rest) {
    rest.insert(rest.begin(), code);
    return rest;
  };
  const PreviousCalculationUnits degreesCm{1, 1, false};
  struct Case {
    const char* name;
    std::vector<std::uint16_t> codes;
    PreviousCalculationUnits units;
    ResultCode result;
    std::vector<ExpressionToken> tokens;
  };
  // Digits become one token each, so 12 gives 1, 2 and a half turn gives 1, 8, 0 before its unit.
  // Parents 65436 and 65435 become 0x6000 and 0x6001. A length is divided by the pixels per inch
  // of its platform, so 96 here and 72 there both give 1. The last case sets the fourth unit
  // field, which says that a coordinate system was left out, and turns damage into an object not
  // recognised.
  const Case cases[] = {
      {"a tiny plain number in exponent form", with(65512, real(0.000001f)), degreesCm, 0,
       {11, 1, 4098, 1, 0, 4100, 4101, 6, 12}},
      {"a small integer and a parent", {12, 65535, 65436, 65534, 65435}, degreesCm, 0, {1, 2, 0x1000, 0x6000, 0x1001, 0x6001}},
      {"a length of 96 pixels in inches", with(65510, real(96)), PreviousCalculationUnits{1, 2, false}, 0, {1, 0x202}},
      {"a length of 72 pixels, the other platform", with(65510, real(72)), PreviousCalculationUnits{1, 2, true}, 0,
       {1, 0x202}},
      {"a half turn in degrees", with(65511, real(3.14159265f)), degreesCm, 0, {1, 8, 0, 0x101}},
      {"a unit conversion", {65508, 0xFFF8, 129}, degreesCm, 0, {13, 0x102}},
      {"an unknown operation of a unit", {65508, 0xFFF0, 1}, degreesCm, kObjectsNotRecognised, {}},
      {"an unknown code", {65000}, degreesCm, kObjectsNotRecognised, {}},
      {"a constant cut short", {65512, 1}, degreesCm, kDocumentDamaged, {}},
      {"a coordinate without a coordinate system", {65234, 65436}, degreesCm, kDocumentDamaged, {}},
      {"a coordinate of a coordinate system left out", {65235, 65436}, PreviousCalculationUnits{1, 1, false, true},
       kObjectsNotRecognised, {}},
  };
  for (const Case& c : cases) {
    ResultCode result = -1;
    const std::vector<ExpressionToken> list = tokens(c.codes, c.units, &result);
    EXPECT_EQ(result, c.result) << c.name;
    // Tokens are compared only after a success. The failing cases list no tokens and are judged by
    // their result code alone.
    if (c.result == kResultSuccess) {
      EXPECT_EQ(list, c.tokens) << c.name;
    }
  }
}

// A small file of this platform with a point, a segment on it and a text, and where in it the
// fields lie that the damage cases change.
PreviousBytes SmallFile(bool bigEndian, bool withFonts = false) {
  PreviousFile file(bigEndian);
  // The font table is optional. The test that runs out of memory asks for it, so that reading the
  // fonts is among the steps that can fail.
  if (withFonts) file.fonts = {{0, "Symbol"}, {3, "Courier"}};
  file.Add(PreviousPoint(file, 1, 2, "A"));
  file.Add(PreviousPoint(file, 30, 2, "B"));
  // Connects the two points just added. They are the reason the text is object 4 and the segment
  // object 3.
  PreviousObject segment = PreviousSegment(file, 2, 1);
  file.Add(segment);
  PreviousObject text;
  text.oldClass = 0;
  text.kind = 13;
  text.block = file.TextBlock("Words");
  file.Add(text);
  return file.Bytes();
}

// A coordinate system with a point on its axis, a length and its table, an animate button whose
// second target needs the hidden helpers, a calculation of the point's coordinates and a line
// at a measured value.
PreviousBytes FileOfEveryKind(bool bigEndian) {
  PreviousFile file(bigEndian);
  // Takes numbers 1 to 6, which the parent numbers in the rest of this function count on. The call
  // must stay first.
  AddCoordinateSystem(&file);                     // 1-6, point 6 on the axis 4
  file.Add(PreviousPoint(file, 10, 10));           // 7
  file.Add(PreviousSegment(file, 6, 7));           // 8
  file.Add(PreviousMeasurement(file, 0, "", {8}));  // 9
  file.Add(PreviousTable(file, 9, 0, 0, {{1.0f}, {2.0f}}));                                // 10
  // Point 6 was stored on axis 4, so its animation is direct. Point 7 is an end of segment 8 and
  // not a point constructed on it, so the second target goes through the helpers.
  file.Add(PreviousButton("", 0, 0, file.ButtonBlock(3, 0, {{6, 4, 1, 0}, {7, 8, 0, 1}})));  // 11
  file.Add(PreviousMeasurement(file, 1, "", {1, 6}));                                 // 12
  file.Add(PreviousMeasurement(file, 12, "y", {12}, {65234, 65436, 65535, 65235, 65436}));  // 13
  file.Add(PreviousLineAtValue(file, false, 12, 3));  // the line y = PO
  return file.Bytes();
}

TEST_F(PreviousFormatFiles, EveryCutGivesACodeAndLeavesNothing) {
  for (bool bigEndian : {false, true}) {
    const PreviousBytes bytes = SmallFile(bigEndian);
    // The last six bytes of a little-endian file may be missing without making it unreadable. For
    // big-endian files there is no such tail, so every cut that is tried must be fatal.
    const std::size_t trailer = bigEndian ? bytes.size() : bytes.size() - 6;
    // Starts after the first few bytes and goes on in steps of three, which varies where a cut
    // falls within the fields and keeps the number of runs down.
    for (std::size_t length = bigEndian ? 6 : 4; length < bytes.size(); length += 3) {
      const LoadedDocument loaded(PreviousBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
      SCOPED_TRACE(std::to_string(length) + (bigEndian ? " big-endian" : " little-endian"));
      if (length < trailer) {
        EXPECT_TRUE(IsFatalResult(loaded.result)) << loaded.result;
      }
      // Holds for cuts inside the tail as well: whichever way such a file is judged, a fatal code
      // must not come with a document.
      if (IsFatalResult(loaded.result)) {
        EXPECT_EQ(loaded.document, nullptr);
      }
    }
  }
}

TEST_F(PreviousFormatFiles, EveryFlippedByteGivesACodeAndAConsistentResult) {
  // With curves and tables installed, a changed byte that turns an object into one of these
  // classes leads into the code that builds them and not merely to a skipped object.
  InstalledCurves curves;
  IterationClasses tables;
  for (bool bigEndian : {false, true}) {
    for (const PreviousBytes& bytes : {SmallFile(bigEndian), Figure(bigEndian).Bytes(), FileOfEveryKind(bigEndian)}) {
      for (std::size_t at = 0; at < bytes.size(); ++at) {
        // The three masks change the lowest bit, the highest bit and the whole byte. They give
        // numbers that are off by one, numbers that are suddenly huge or negative, and values with
        // nothing in common with the original.
        for (std::uint8_t mask : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
          // A fresh copy for each change, so that exactly one byte differs from the valid file and
          // failures do not add up.
          PreviousBytes damaged = bytes;
          damaged[at] ^= mask;
          const LoadedDocument loaded(damaged);
          SCOPED_TRACE(std::to_string(at) + "^" + std::to_string(mask) + (bigEndian ? " big-endian" : ""));
          // No particular code is demanded, since many changed bytes still give a valid file. What
          // must hold is that a fatal code comes without a document and that a document is opened
          // as a copy.
          if (IsFatalResult(loaded.result)) {
            EXPECT_EQ(loaded.document, nullptr);
          } else if (loaded.document != nullptr) {
            EXPECT_TRUE(loaded.openAsCopy);
          }
        }
      }
    }
  }
}

TEST_F(PreviousFormatFiles, DamagedFieldsGiveTheirCodes) {
  // Builds a file of two points and lets the case alter the file or the second object before that
  // object is added. Its number is therefore 2, which is why a parent list of {2} refers to the
  // object itself and {1} to the valid first point.
  auto file = [](auto change) {
    PreviousFile made(false);
    made.Add(PreviousPoint(made, 1, 2, "A"));
    PreviousObject second = PreviousPoint(made, 5, 5);
    second.construction = 0;
    change(made, second);
    made.Add(second);
    return made.Bytes();
  };
  struct Case {
    const char* name;
    PreviousBytes bytes;
    ResultCode result;
  };
  // The cases fall into two groups. Numbers that contradict the file itself, such as a parent that
  // cannot exist or a size that does not fit, make it unreadable. Values that are merely unknown
  // cost one object and the rest opens.
  const Case cases[] = {
      {"0x4000 objects", file([](PreviousFile& f, PreviousObject&) { f.countOverride = 0x4000; }), kUnreadableVersion},
      {"format version 9", file([](PreviousFile& f, PreviousObject&) { f.version = 9; }), kUnreadableVersion},
      {"format version 13", file([](PreviousFile& f, PreviousObject&) { f.version = 13; }), kUnreadableVersion},
      {"a wrong header mark", file([](PreviousFile& f, PreviousObject&) { f.headerMark = 325; }), kUnreadableVersion},
      {"a parent numbered 0",
       file([](PreviousFile&, PreviousObject& o) { o.construction = 9, o.parents = {0}; }), kDocumentDamaged},
      {"a parent that is the object itself",
       file([](PreviousFile&, PreviousObject& o) { o.construction = 9, o.parents = {2}; }), kDocumentDamaged},
      {"a parent beyond every object",
       file([](PreviousFile&, PreviousObject& o) { o.construction = 9, o.parents = {900}; }), kDocumentDamaged},
      {"no parent at all (0xFFFF)",
       file([](PreviousFile&, PreviousObject& o) { o.construction = 9, o.parents = {0xFFFF}; }), kObjectsNotRecognised},
      {"an old class out of range", file([](PreviousFile&, PreviousObject& o) { o.oldClass = 16; }),
       kObjectsNotRecognised},
      {"an old kind out of range", file([](PreviousFile&, PreviousObject& o) { o.kind = 41; }), kObjectsNotRecognised},
      {"an old construction out of range", file([](PreviousFile&, PreviousObject& o) { o.construction = 68; }),
       kObjectsNotRecognised},
      {"a trace style out of range", file([](PreviousFile&, PreviousObject& o) { o.trace = 4; }), kObjectsNotRecognised},
      {"a text whose construction builds another class",
       file([](PreviousFile& f, PreviousObject& o) {
         // Construction 1 builds a midpoint, which is a point, while the old class says text. The
         // two cannot both be right, so the object is left out.
         o.oldClass = 0, o.kind = 13, o.block = f.TextBlock("t"), o.construction = 1, o.parents = {1};
       }),
       kObjectsNotRecognised},
      {"an empty slot ends the list", file([](PreviousFile&, PreviousObject& o) { o.oldClass = 255; }),
       kPreviousFormatDocument},
      {"an old class's size inside the record",
       file([](PreviousFile&, PreviousObject& o) { o.oldClass = 8, o.skippedSize = 50; }), kDocumentDamaged},
      {"an old class's length flagged",
       file([](PreviousFile&, PreviousObject& o) { o.oldClass = 8, o.block = {4, 0, 1, 0, 0, 0, 0, 0}; }),
       kDocumentDamaged},
      {"a calculation of 41 codes",
       file([](PreviousFile& f, PreviousObject& o) {
         // The codes themselves are harmless ones. It is their number, 41, that is refused.
         o.oldClass = 0, o.kind = 14, o.block = f.MeasurementBlock(12, "", std::vector<std::uint16_t>(41, 1));
       }),
       kDocumentDamaged},
      {"a calculation that does not compile",
       file([](PreviousFile& f, PreviousObject& o) { o = PreviousMeasurement(f, 12, "", {}, {12, 65535}); }),
       kDocumentDamaged},
      {"a calculation of a code unknown here",
       file([](PreviousFile& f, PreviousObject& o) { o.oldClass = 0, o.kind = 14, o.block = f.MeasurementBlock(12, "", {65100}); }),
       kObjectsNotRecognised},
      {"a coordinate in a file without a coordinate system",
       file([](PreviousFile& f, PreviousObject& o) { o = PreviousMeasurement(f, 12, "", {}, {65234, 65436}); }),
       kDocumentDamaged},
      {"a measurement without a construction",
       file([](PreviousFile& f, PreviousObject& o) { o.oldClass = 0, o.kind = 14, o.block = f.MeasurementBlock(0, "x"); }),
       kObjectsNotRecognised},
      {"a table of 21 quantities",
       file([](PreviousFile& f, PreviousObject& o) {
         o.oldClass = 4, o.kind = 18, o.construction = 27, o.block = f.TableBlock({std::vector<float>(21, 1.0f)});
       }),
       kObjectsNotRecognised},
      {"a table of 51 entries",
       file([](PreviousFile& f, PreviousObject& o) {
         // The 51 entries each hold one quantity and the block is complete, so the refusal comes
         // from the number of entries and not from a lack of data.
         o.oldClass = 4, o.kind = 18, o.construction = 27, o.parents = {1};
         o.block = f.TableBlock(std::vector<std::vector<float>>(51, {1.0f}));
       }),
       kObjectsNotRecognised},
      {"a table whose values reach past its block",
       file([](PreviousFile& f, PreviousObject& o) {
         o.oldClass = 4, o.kind = 18, o.construction = 27, o.parents = {1};
         o.block = f.TableBlock({{1.0f}, {2.0f}});
         // The block still holds values for two entries, so reading five would run beyond its end.
         o.block[4 + 6] = 5;  // five entries claimed
       }),
       kDocumentDamaged},
      {"a table longer than the file",
       file([](PreviousFile&, PreviousObject& o) { o.oldClass = 4, o.block = {0xFF, 0xFF, 0, 0}; }), kStreamEndOfData},
      {"an animate button whose target is the button itself",
       file([](PreviousFile& f, PreviousObject& o) {
         // The target number 2 is the button's own number, as the second object of the file. The
         // path number 1 is valid, so only the target can be at fault.
         o.oldClass = 7, o.kind = 19, o.construction = 28, o.block = f.ButtonBlock(3, 0, {{2, 1, 0, 0}});
       }),
       kDocumentDamaged},
      {"an animate button on a path numbered beyond every object",
       file([](PreviousFile& f, PreviousObject& o) {
         o.oldClass = 7, o.kind = 19, o.construction = 28, o.block = f.ButtonBlock(3, 0, {{1, 0xFFFF, 0, 0}});
       }),
       kDocumentDamaged},
      {"an axis without a coordinate system",
       file([](PreviousFile& f, PreviousObject& o) { o.oldClass = 13, o.construction = 52, o.block = f.StraightBlock(0); }),
       kObjectsNotRecognised},
      {"a text longer than the file",
       file([](PreviousFile& f, PreviousObject& o) {
         // Bytes 4 and 5 of the block are the low half of the length. With both at 0xFF it
         // promises far more text than the file has left, so the read runs into the end of the
         // data.
         o.oldClass = 0, o.kind = 13, o.block = f.TextBlock("abc"), o.block[4] = 0xFF, o.block[5] = 0xFF;
       }),
       kStreamEndOfData},
  };
  for (const Case& c : cases) {
    const LoadedDocument loaded(c.bytes);
    EXPECT_EQ(loaded.result, c.result) << c.name;
    // Where something opened, it must also survive a save and a second reading. A partial
    // conversion has to leave a consistent document, not merely the right code.
    if (IsFatalResult(loaded.result)) {
      EXPECT_EQ(loaded.document, nullptr) << c.name;
    } else {
      ASSERT_NE(loaded.document, nullptr) << c.name;
      EXPECT_TRUE(loaded.openAsCopy) << c.name;
      ExpectKeptBySaving(loaded.document, c.name);
    }
  }
}

// A text holding NUL bytes opens with the rest of its text, and keeps it when saved natively.
TEST_F(PreviousFormatFiles, ATextWithNulBytesSurvivesSaving) {
  for (bool bigEndian : {false, true}) {
    PreviousFile file(bigEndian);
    file.Add(PreviousPoint(file, 1, 2, "A"));
    PreviousObject text;
    text.oldClass = 0;
    text.kind = 13;
    // The length of 7 is passed explicitly, because a string built from the literal alone would
    // end at the first NUL after "ab". Of the seven characters three are NUL, and the remaining
    // four give "abcd".
    text.block = file.TextBlock(std::string("ab\0c\0\0d", 7));
    file.Add(text);
    const LoadedDocument loaded(file.Bytes());
    ASSERT_EQ(loaded.result, kPreviousFormatDocument) << bigEndian;
    // The text is the second object of the page, after the point. It is checked for null and for
    // its class before its text data is read.
    const ObjectRecord* read = DocumentPages(loaded.document)[0]->firstObject->next;
    ASSERT_NE(read, nullptr) << bigEndian;
    ASSERT_EQ(read->objectClass, kTextObjectClass) << bigEndian;
    EXPECT_EQ(PlainText(TextData(read)->markup), "abcd") << bigEndian;
    ExpectKeptBySaving(loaded.document, bigEndian ? "big-endian" : "little-endian");
  }
}

TEST_F(PreviousFormatFiles, TheOtherPlatformsTextWithABadLengthIsDamage) {
  PreviousFile file(true);
  PreviousObject text;
  text.oldClass = 0;
  text.kind = 13;
  text.block = file.TextBlock("abc");
  // The total size stands at the front of the block in the big-endian form. Two bytes cannot hold
  // even the text of three letters, so the sizes contradict each other.
  text.block[3] = 2;  // a total size smaller than its parts
  file.Add(text);
  const LoadedDocument loaded(file.Bytes());
  EXPECT_EQ(loaded.result, kDocumentDamaged);
  EXPECT_EQ(loaded.document, nullptr);
}

// Reads each file again and again while a later allocation request is made to fail each time. It
// ends with the first read in which no request failed, so by then every request has had its turn.
TEST_F(PreviousFormatFiles, RunningOutOfMemoryAnywhereLeavesNothing) {
  IterationClasses tables;
  for (const PreviousBytes& bytes : {SmallFile(false, true), SmallFile(true, true), FileOfEveryKind(false),
                                     FileOfEveryKind(true)}) {
    // The little-endian files begin with the letter F, which is enough to tell the two kinds apart
    // for the trace message.
    const bool bigEndian = bytes[0] != 'F';
    bool failedSome = false;
    bool completed = false;
    // The upper bound only keeps the loop from running forever. If a file needed more requests
    // than that, completed would stay false and the check after the loop would fail.
    for (int request = 1; request < 4000 && !completed; ++request) {
      LoadedDocument read(bytes, request);
      failedSome = failedSome || read.allocationFailures > 0;
      completed = read.allocationFailures == 0;
      SCOPED_TRACE(std::to_string(request) + (bigEndian ? " big-endian" : " little-endian"));
      // A failed request may still end in a complete document, where the reader can do without
      // that memory. Otherwise the code must be out of memory. A partial result such as
      // kObjectsNotRecognised is not accepted, since it would blame the file for a shortage.
      if (read.result == kPreviousFormatDocument) {
        EXPECT_NE(read.document, nullptr);
      } else {
        EXPECT_EQ(read.result, kResultOutOfMemory);
        EXPECT_EQ(read.document, nullptr);
      }
    }
    // Guards against a test that proves nothing: if no request had failed, the first pass would
    // have completed and the loop would have ended at once.
    EXPECT_TRUE(failedSome);
    EXPECT_TRUE(completed);
  }
}

}  // namespace
