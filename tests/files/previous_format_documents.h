// The figures, fixtures and helpers the tests of previous-format documents share: old files built
// byte by byte, a file opened through the document reader with its page current, what a drawing
// of it draws, saving and opening again, and the reader installed as start-up installs it.
#pragma once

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

namespace previous_format_documents {

// The curve class installed for a test's lifetime, as start-up installs it.
struct InstalledCurves {
  InstalledCurves() { InstallCurveClass(); }
  ~InstalledCurves() { UninstallCurveClass(); }
};

// Points 1 (0, 0), 2 (100, 0) and 3, segment 4 from 1 to 2, and point 5 on it, stored at (h, v).
inline void AddPointOnASegment(PreviousFile* file, float thirdH, float thirdV, float h, float v) {
  file->Add(PreviousPoint(*file, 0, 0));
  file->Add(PreviousPoint(*file, 100, 0));
  file->Add(PreviousPoint(*file, thirdH, thirdV));
  file->Add(PreviousSegment(*file, 1, 2));
  PreviousObject on = PreviousPoint(*file, h, v);
  on.construction = 9;  // a point on object 4
  on.parents = {4};
  file->Add(on);
}

// Points A (10, 20) and B (110, 20), segment AB (stored B, A: the old order of its parents),
// a circle on A through B, a triangle's interior on A, B and C (60, 80), a text and the
// segment's length.
inline PreviousFile Figure(bool bigEndian) {
  PreviousFile file(bigEndian);
  PreviousObject a = PreviousPoint(file, 10, 20, "A");
  a.kind = 3;
  a.colour = 13;  // a blue point keeps its group's darkest shade
  file.Add(a);
  PreviousObject b = PreviousPoint(file, 110, 20, "B");
  b.kind = 3;
  file.Add(b);
  PreviousObject c = PreviousPoint(file, 60, 80);
  c.kind = 3;
  c.hidden = 1;
  c.colour = 2;  // grey points become black, not white
  file.Add(c);
  PreviousObject segment = PreviousSegment(file, 1, 2);
  segment.colour = 6;
  segment.lineStyle = 1;
  file.Add(segment);  // 4
  PreviousObject circle;
  circle.oldClass = 3;
  circle.kind = 24;
  circle.construction = 8;
  circle.parents = {1, 2};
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
  text.box[0] = 40;
  text.box[1] = 300;
  text.box[2] = 200;
  text.box[3] = 330;
  text.styleFlags = 1;
  text.size = bigEndian ? 14 : 9;
  text.block = file.TextBlock("Old figure");
  file.Add(text);  // 7
  PreviousObject length = PreviousMeasurement(file, 0, "Length AB = ", {4});
  length.box[0] = 50;
  length.box[1] = 350;
  file.Add(length);  // 8
  return file;
}

// A previous-format file opened through the document reader, its page current (parent lists
// live in its pool) while the object lives.
struct OpenedPage {
  explicit OpenedPage(const PreviousBytes& bytes) : loaded(bytes) {
    if (loaded.document == nullptr || DocumentPageCount(loaded.document) == 0) return;
    SketchRecord* page = DocumentPages(loaded.document)[0];
    SetCurrentSketch(page, &previous);
    for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) objects.push_back(each);
  }
  ~OpenedPage() { SetCurrentSketch(previous, nullptr); }
  OpenedPage(const OpenedPage&) = delete;
  OpenedPage& operator=(const OpenedPage&) = delete;

  LoadedDocument loaded;
  SketchRecord* previous = nullptr;
  std::vector<ObjectRecord*> objects;
};

// The program's object classes, each draw routine (where the layers above install one) also
// noting in the drawing log what the pass drew.
inline const ConstructionRules* ProgramRules = nullptr;
inline void DrawAndRecord(DrawingPort* port, ObjectRecord* object) {
  RecordDrawRoutine(port, object);
  const ClassRow row = ProgramRules->objectClass(object->objectClass);
  if (row.draw != nullptr) row.draw(port, object);
}
inline ClassRow RecordingClass(std::int32_t objectClass) {
  ClassRow row = ProgramRules->objectClass(objectClass);
  row.draw = DrawAndRecord;
  return row;
}

// The objects a screen drawing of the opened page draws, in drawing order.
inline std::vector<ObjectRecord*> DrawnObjects(SketchRecord* page) {
  ProgramRules = ActiveRules;
  ConstructionRules recording = *ActiveRules;
  recording.objectClass = RecordingClass;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(page, &previous);
  const ConstructionRules* before = SetConstructionRules(&recording);
  RecordingDrawingPort port;
  const ShortRect everything{-8000, -8000, 8000, 8000};
  DrawSketchArea(port.get(), &everything);
  SetConstructionRules(before);
  SetCurrentSketch(previous, nullptr);
  return RecordingDrawingPort::ObjectsOf(DrawCallKind::kDraw);
}

inline bool Drawn(const std::vector<ObjectRecord*>& drawn, const ObjectRecord* object) {
  return std::find(drawn.begin(), drawn.end(), object) != drawn.end();
}

inline std::vector<ObjectRecord*> ParentsOf(const ObjectRecord* object) {
  std::vector<ObjectRecord*> parents;
  for (std::uint32_t k = 0; k < PointerListLength(object->parents); ++k) parents.push_back(ObjectParent(object, k));
  return parents;
}

inline std::string CellText(ObjectRecord* table, std::int32_t row, std::int32_t column) {
  const TableCell* cell = TableCellAt(table, row, column);
  return cell != nullptr && cell->markup != nullptr ? PlainText(cell->markup) : std::string();
}

// Saved in this program's form and opened again, the page has the same objects, built the same
// way on as many parents, with the same actions and table sizes (the objects of a kind may come
// in another order).
inline void ExpectReopensAlike(DocumentRecord* document) {
  ResultCode saved = -1;
  const LoadedDocument reread(DocumentBytes(document, false, &saved));
  ASSERT_EQ(reread.result, kResultSuccess);
  auto summary = [](DocumentRecord* of) {
    std::vector<std::vector<std::int64_t>> objects;
    // Parent lists live in their page's pool.
    SketchRecord* previous = nullptr;
    SetCurrentSketch(DocumentPages(of)[0], &previous);
    for (ObjectRecord* each = DocumentPages(of)[0]->firstObject; each != nullptr; each = each->next) {
      std::vector<std::int64_t> row = {each->objectClass, each->constructionIndex, each->category, each->hidden,
                                       PointerListLength(each->parents)};
      if (IsActionButton(each)) row.insert(row.end(), {ButtonData(each)->action, ButtonData(each)->parameter});
      if (IsTableObject(each)) row.insert(row.end(), {TableData(each)->rows, TableData(each)->tracksLastRow});
      objects.push_back(row);
    }
    SetCurrentSketch(previous, nullptr);
    std::sort(objects.begin(), objects.end());
    return objects;
  };
  EXPECT_EQ(summary(reread.document), summary(document));
}

// The reader of the previous format and the coordinate-system builder it uses, installed as
// start-up installs them, for the fixture's lifetime.
struct InstalledPreviousReader {
  InstalledPreviousReader() {
    SetPreviousFormatReader(ReadPreviousFormat);
    SetPreviousSystemBuilder(BuildStoredCoordinateSystem);
  }
  ~InstalledPreviousReader() {
    SetPreviousFormatReader(nullptr);
    SetPreviousSystemBuilder(nullptr);
  }
};

class PreviousFormatDocuments : public ::testing::TestWithParam<bool> {
 protected:
  InstalledPreviousReader reader;

  static std::vector<ObjectRecord*> Objects(const LoadedDocument& loaded) {
    std::vector<ObjectRecord*> objects;
    if (loaded.document == nullptr || DocumentPageCount(loaded.document) == 0) return objects;
    for (ObjectRecord* each = DocumentPages(loaded.document)[0]->firstObject; each != nullptr; each = each->next)
      objects.push_back(each);
    return objects;
  }

};

// An origin O, its unit point U, the coordinate system on them, its two axes (the second hidden)
// and a point P on the first axis.
inline void AddCoordinateSystem(PreviousFile* file) {
  file->Add(PreviousPoint(*file, 200, 150, "O"));  // 1
  file->Add(PreviousUnitPoint(*file, 1));          // 2
  file->Add(PreviousSystem(*file, 1, 2));          // 3
  file->Add(PreviousAxis(*file, 3, true, 0.75));   // 4
  PreviousObject second = PreviousAxis(*file, 3, false, 0.25);
  second.hidden = 1;
  file->Add(second);  // 5
  PreviousObject onAxis = PreviousPoint(*file, 260, 150, "P");
  onAxis.construction = 9;
  onAxis.parents = {4};
  file->Add(onAxis);  // 6
}

// Points 1 and 2, segment 3, its length 4, a table of the length with two entries at (300, 50)
// (5) and one whose entries were named out of order (6).
inline PreviousObject AddTablesOfALength(PreviousFile* file) {
  file->Add(PreviousPoint(*file, 0, 0));
  file->Add(PreviousPoint(*file, 100, 0));
  file->Add(PreviousSegment(*file, 1, 2));
  file->Add(PreviousMeasurement(*file, 0, "", {3}));  // 4
  const PreviousObject table = PreviousTable(*file, 4, 300, 50, {{1.5f}, {-2.25f}});
  file->Add(table);  // 5
  PreviousObject unordered = table;
  unordered.box[1] = 150;
  unordered.block = file->TableBlock({{7.0f}}, false);
  file->Add(unordered);  // 6
  return table;
}

// The old figures of the tests above, each as a person would open it.
struct ConvertedFixture {
  const char* name;
  PreviousFile (*build)(bool bigEndian);
};

inline PreviousFile CoordinateSystemFixture(bool bigEndian) {
  PreviousFile file(bigEndian);
  AddCoordinateSystem(&file);
  file.Add(PreviousMeasurement(file, 1, "", {1, 6}));
  file.Add(PreviousMeasurement(file, 12, "x", {7}, {65235, 65436}));
  file.Add(PreviousLineAtValue(file, true, 7, 3));
  return file;
}

inline PreviousFile ButtonsFixture(bool bigEndian) {
  PreviousFile file(bigEndian);
  AddPointOnASegment(&file, 50, 80, 40, 0);
  PreviousObject move = PreviousButton("Move", 300, 20, file.ButtonBlock(0, 2));
  move.parents = {1, 3};  // stored the other way round: 3 moves to 1
  file.Add(move);         // 6
  // Fast, back and forth.
  file.Add(PreviousButton("Slide", 300, 20, file.ButtonBlock(3, 0, {{5, 4, 2, 1}})));  // 7
  // Point 3 is not on the segment.
  file.Add(PreviousButton("Both", 300, 20, file.ButtonBlock(3, 0, {{5, 4, 0, 0}, {3, 4, 1, 2}})));  // 8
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

inline PreviousFile TablesFixture(bool bigEndian) {
  PreviousFile file(bigEndian);
  const PreviousObject table = AddTablesOfALength(&file);
  PreviousObject large = table;
  large.box[1] = 250;
  large.size = 30;
  file.Add(large);  // 7: in a larger text
  return file;
}

inline PreviousFile MeasurementsFixture(bool bigEndian) {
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
  file.Add(PreviousMeasurement(file, 12, "Sum", {}, {2, 65535, 3}));                // 7
  PreviousObject large = PreviousMeasurement(file, 0, "Side", {3});
  large.size = 30;
  large.styleFlags = 2;
  file.Add(large);  // 8: in a larger italic text
  return file;
}

inline PreviousFile PathsFixture(bool bigEndian) {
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
  locus.parents = {4, 5, 7, 8};
  locus.block = file.CurveBlock(50, true);
  file.Add(locus);  // 9
  return file;
}

class PreviousFormatFiles : public ::testing::Test {
 protected:
  InstalledPreviousReader reader;
  SampleDocument sample;
  InstalledCalculationClass calculations;
};

// A small file of this platform with a point, a segment on it and a text, and where in it the
// fields lie that the damage cases change.
inline PreviousBytes SmallFile(bool bigEndian, bool withFonts = false) {
  PreviousFile file(bigEndian);
  if (withFonts) file.fonts = {{0, "Symbol"}, {3, "Courier"}};
  file.Add(PreviousPoint(file, 1, 2, "A"));
  file.Add(PreviousPoint(file, 30, 2, "B"));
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
inline PreviousBytes FileOfEveryKind(bool bigEndian) {
  PreviousFile file(bigEndian);
  AddCoordinateSystem(&file);                     // 1-6, point 6 on the axis 4
  file.Add(PreviousPoint(file, 10, 10));           // 7
  file.Add(PreviousSegment(file, 6, 7));           // 8
  file.Add(PreviousMeasurement(file, 0, "", {8}));  // 9
  file.Add(PreviousTable(file, 9, 0, 0, {{1.0f}, {2.0f}}));                                // 10
  file.Add(PreviousButton("", 0, 0, file.ButtonBlock(3, 0, {{6, 4, 1, 0}, {7, 8, 0, 1}})));  // 11
  file.Add(PreviousMeasurement(file, 1, "", {1, 6}));                                 // 12
  file.Add(PreviousMeasurement(file, 12, "y", {12}, {65234, 65436, 65535, 65235, 65436}));  // 13
  file.Add(PreviousLineAtValue(file, false, 12, 3));  // the line y = PO
  return file.Bytes();
}

}  // namespace previous_format_documents
