// Figures of the previous format opened through the document reader, in both byte orders: points,
// segments, circles and interiors, the window, objects on skipped ones, classes not built here,
// points on paths and arcs, loci, coordinate systems with their axes, the reader's progress, and
// objects with nothing to place them by.
#include <gtest/gtest.h>

#include "core/model/sketch/object_label_block.h"
#include "tests/files/previous_format_documents.h"

namespace {

using namespace previous_format_documents;

TEST_P(PreviousFormatDocuments, AFigureOpensWithItsObjects) {
  const bool bigEndian = GetParam();
  SampleDocument sample;
  InstalledCalculationClass calculations;
  const LoadedDocument loaded(Figure(bigEndian).Bytes());
  ASSERT_EQ(loaded.result, kPreviousFormatDocument);
  EXPECT_TRUE(loaded.openAsCopy);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  ASSERT_EQ(objects.size(), 8u);
  ObjectRecord* a = objects[0];
  ObjectRecord* b = objects[1];
  ObjectRecord* c = objects[2];
  // Parent lists live in their page's pool.
  SetCurrentSketch(DocumentPages(loaded.document)[0], nullptr);

  struct Expected {
    std::int32_t objectClass;
    std::int32_t construction;
    std::vector<ObjectRecord*> parents;
    std::uint32_t colour;
    std::int16_t hidden;
  };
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
  EXPECT_EQ(MarkupWrapWidth(TextData(text)->markup, nullptr), 160);
  EXPECT_EQ(text->bounds.left, 40);
  EXPECT_EQ(text->bounds.top, 300);
  // Laid out in its font once the fonts are known, so that its box holds the text.
  EXPECT_EQ(TextData(text)->markup->dirty, kMarkupClean);
  EXPECT_GT(text->bounds.right, text->bounds.left);
  EXPECT_GT(text->bounds.bottom, text->bounds.top);
  EXPECT_EQ(ObjectTextStyle(text)->style.fields[kStyleSize], bigEndian ? 14 : 12);
  EXPECT_EQ(ObjectTextStyle(text)->style.fields[kStyleBold], kStyleOn);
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
  const std::int16_t height = GetParam() ? 430 - 30 - 16 : 430;
  EXPECT_EQ(window.right - window.left, width);
  EXPECT_EQ(window.bottom - window.top, height);
  EXPECT_EQ(loaded.document->settings.windowWidth, width);
  EXPECT_EQ(loaded.document->settings.windowHeight, height);
}

TEST_P(PreviousFormatDocuments, AnObjectOnASkippedObjectIsSkippedToo) {
  SampleDocument sample;
  PreviousFile file(GetParam());
  PreviousObject old;
  old.oldClass = 6;  // an old class with no counterpart, read through its length
  old.skippedSize = GetParam() ? 0 : 116 + 8;
  if (GetParam()) {
    old.block = {0, 8, 0, 0};
  }
  old.block.resize(old.block.size() + 8, 0x55);
  file.Add(old);
  PreviousObject onIt = PreviousPoint(file, 5, 5);
  onIt.construction = 9;  // a point on object 1
  onIt.parents = {1};
  file.Add(onIt);
  file.Add(PreviousPoint(file, 7, 7, "K"));
  const LoadedDocument loaded(file.Bytes());
  EXPECT_EQ(loaded.result, kObjectsNotRecognised);
  EXPECT_TRUE(loaded.openAsCopy);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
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
  button.block = file.ButtonBlock(5);  // a kind of button this program has not
  file.Add(button);
  PreviousObject system;
  system.oldClass = 12;  // a coordinate system of a construction that builds none
  system.block = file.SystemBlock();
  file.Add(system);
  // The abscissa of something in that coordinate system.
  file.Add(PreviousMeasurement(file, 12, "x", {}, {65234, 65436}));
  file.Add(PreviousPoint(file, 3, 4, "P"));
  const LoadedDocument loaded(file.Bytes());
  EXPECT_EQ(loaded.result, kObjectsNotRecognised);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(PointPosition(objects[0]).h, 3);
}

TEST_P(PreviousFormatDocuments, PointsOnPathsAndArcsFindTheirPlaces) {
  SampleDocument sample;
  PreviousFile file(GetParam());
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
  EXPECT_NEAR(PointPosition(objects[4]).h, 30, 1e-9);
  EXPECT_NEAR(PointPosition(objects[4]).v, 0, 1e-9);
  EXPECT_EQ(objects[5]->objectClass, kArcClass);
  EXPECT_EQ(objects[5]->constructionIndex, ArcByCentreAndTwoPointsConstruction);
  EXPECT_EQ(objects[5]->defined, 1);
  SetCurrentSketch(sample.page, nullptr);
}

TEST_P(PreviousFormatDocuments, LociAreBuiltOnTheirDriverAndPath) {
  SampleDocument sample;
  InstalledCurves curves;
  PreviousFile file(GetParam());
  AddPointOnASegment(&file, 50, 80, 20, 0);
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
    locus.parents = {4, 5, 6, 7};
    locus.block = file.CurveBlock(50, connected);
    file.Add(locus);  // 8, 9
  }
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
  EXPECT_EQ(CurveData(objects[7])->domain.sampleCount, 300);
  EXPECT_EQ(CurveData(objects[7])->domain.discrete, 0u);
  EXPECT_EQ(CurveData(objects[8])->domain.sampleCount, 50);
  EXPECT_EQ(CurveData(objects[8])->domain.discrete, 1u);

  // A locus needs its path, its driver and what it traces.
  PreviousFile damaged = file;
  damaged.Add(short_);
  const LoadedDocument refused(damaged.Bytes());
  EXPECT_EQ(refused.result, kDocumentDamaged);
  EXPECT_EQ(refused.document, nullptr);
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
  file.Add(PreviousMeasurement(file, 12, "2x", {7}, {65235, 65436, 65535, 65235, 65436}));
  file.Add(PreviousLineAtValue(file, true, 7, 3));  // 10: the line x = PO
  const OpenedPage opened(file.Bytes());
  ASSERT_EQ(opened.loaded.result, kPreviousFormatDocument);
  // O, U, the horizontal axis, the vertical unit point, the vertical axis, the grid, P, the
  // distance, P's x coordinate (made for the calculations), the two calculations, and the line
  // at the value with the marker parameter and the two points it runs through.
  const std::vector<ObjectRecord*>& objects = opened.objects;
  ASSERT_EQ(objects.size(), 15u);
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
  EXPECT_DOUBLE_EQ(ObjectLabel(horizontal)->anchor, 1.0);
  EXPECT_DOUBLE_EQ(ObjectLabel(vertical)->anchor, 1.0);
  EXPECT_EQ(grid->colour, PreviousFormatPalette[2]);
  EXPECT_EQ(opened.loaded.document != nullptr ? DocumentPages(opened.loaded.document)[0]->snapPoints : -1, 1);
  const std::vector<ObjectRecord*> drawn = DrawnObjects(DocumentPages(opened.loaded.document)[0]);
  for (ObjectRecord* shown : {origin, horizontal, grid, onAxis, objects[14]}) EXPECT_TRUE(Drawn(drawn, shown));
  EXPECT_FALSE(Drawn(drawn, vertical));
  // Each calculation keeps the coordinate alone as its parent, once.
  ObjectRecord* abscissa = objects[8];
  EXPECT_EQ(abscissa->constructionIndex, MeasureAbscissaConstruction);
  EXPECT_EQ(ParentsOf(abscissa), (std::vector<ObjectRecord*>{onAxis, grid}));
  EXPECT_EQ(abscissa->hidden, kHiddenReplacedByImage);
  for (ObjectRecord* calculation : {objects[9], objects[10]}) {
    EXPECT_EQ(calculation->objectClass, kCalculationClass);
    EXPECT_EQ(ParentsOf(calculation), std::vector<ObjectRecord*>{abscissa});
    EXPECT_EQ(calculation->defined, 1);
  }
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
  EXPECT_EQ(ParentsOf(plotted), (std::vector<ObjectRecord*>{objects[7], marker, grid}));
  EXPECT_EQ(moved->constructionIndex, TranslateFixedRectangularConstruction);
  EXPECT_EQ(line->constructionIndex, LineThroughTwoPointsConstruction);
  EXPECT_EQ(ParentsOf(line), (std::vector<ObjectRecord*>{plotted, moved}));
  for (ObjectRecord* helper : {marker, plotted, moved}) EXPECT_EQ(helper->hidden, kHiddenReplacedByImage);
  EXPECT_EQ(line->defined, 1);
  // The line stands where x is the distance PO: through P, upright.
  EXPECT_NEAR(PointPosition(plotted).h, 260, 1e-6);
  EXPECT_NEAR(PointPosition(moved).h, 260, 1e-6);
  EXPECT_NEAR(std::fabs(PointPosition(moved).v - PointPosition(plotted).v), 100, 1e-6);
  ExpectKeptBySaving(opened.loaded.document, "a coordinate system");
}

TEST_P(PreviousFormatDocuments, ReadingReportsItsProgressObjectByObject) {
  SampleDocument sample;
  PreviousFile file(GetParam());
  for (int i = 0; i < 40; ++i) file.Add(PreviousPoint(file, static_cast<float>(i), 0));
  ProgressFeedback.Reset();
  std::vector<int> objectsAtStep;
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
  ProgressFeedback.onStep = nullptr;
  EXPECT_EQ(ProgressFeedback.begun, 1);
  EXPECT_EQ(ProgressFeedback.ended, 1);
  // Steps come while the page fills, not only before or after it.
  ASSERT_FALSE(objectsAtStep.empty());
  EXPECT_GT(objectsAtStep.back(), objectsAtStep.front());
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
  first.labelShown = 1;
  file.Add(first);                                // 4
  file.Add(PreviousAxis(file, 3, false));         // 5: its label hidden
  const OpenedPage opened(file.Bytes());
  ASSERT_EQ(opened.loaded.result, kPreviousFormatDocument);
  std::vector<ObjectRecord*> axes;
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
  circle.block = file.CircleBlock();
  file.Add(circle);  // 2: free
  PreviousObject midpoint = PreviousPoint(file, 0, 0);
  midpoint.construction = 1;
  midpoint.parents = {0xFFFF};
  file.Add(midpoint);  // 3: on no segment
  const LoadedDocument loaded(file.Bytes());
  EXPECT_EQ(loaded.result, kObjectsNotRecognised);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(std::string(ObjectLabelText(objects[0])), "P");
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, PreviousFormatDocuments, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("BigEndian") : std::string("LittleEndian");
                         });

}  // namespace
