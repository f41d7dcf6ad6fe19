// Values of the previous format opened through the document reader: free calculations, typed
// transformations, measurement captions, calculations on measurements, tables and their entries,
// and the old calculation codes turned into the editor's tokens.
#include <gtest/gtest.h>

#include "core/model/sketch/object_label_block.h"
#include "tests/files/previous_format_documents.h"

namespace {

using namespace previous_format_documents;

// Runs once for each byte order: GetParam() is true for big-endian, and the suite is instantiated
// in previous_format_figures_test.cpp, so these TEST_P cases need that file linked in. The
// calculation has no parents, so its value comes from its codes alone.
TEST_P(PreviousFormatDocuments, AFreeCalculationComputesItsValue) {
  SampleDocument sample;
  InstalledCalculationClass calculations;
  PreviousFile file(GetParam());
  // 2 + 0.5 (a plain constant, high half first)
  float half = 0.5f;
  std::uint32_t bits = 0;
  // Copies the bit pattern, as a cast of the value would give 0. For 0.5f the bits are 0x3F000000,
  // stored as the two codes 0x3F00 and 0 after 65512.
  std::memcpy(&bits, &half, sizeof bits);
  PreviousObject calculation = PreviousMeasurement(
      file, 12, "Sum", {}, {2, 65535, 65512, static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits)});
  file.Add(calculation);
  const LoadedDocument loaded(file.Bytes());
  ASSERT_EQ(loaded.result, kPreviousFormatDocument);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->objectClass, kCalculationClass);
  EXPECT_DOUBLE_EQ(Calculation(objects[0])->measurement.value, 2.5);
  EXPECT_EQ(std::string(ObjectLabelText(objects[0])), "Sum");
}

// Each image is a point whose own stored position is (0, 0), so a right result can come only from
// its parents and the two typed values. Lengths are written in pixels of the old screen and must
// come out in those of the current one, while ratios and angles pass unscaled.
TEST_P(PreviousFormatDocuments, TypedTransformationsKeepTheirValues) {
  const bool bigEndian = GetParam();
  SampleDocument sample;
  PreviousFile file(bigEndian);
  file.Add(PreviousPoint(file, 100, 100));  // 1, the centre
  file.Add(PreviousPoint(file, 140, 100));  // 2
  const float pixels = bigEndian ? 72 : 96;  // an inch of the old screen
  struct Case {
    std::uint8_t oldConstruction;
    std::vector<std::uint16_t> parents;
    float first;
    float second;
  };
  // Parents are the file's object numbers, counted from 1: the point to move first, then the
  // centre where there is one. The images follow in this order as objects[2] to objects[5]. The
  // polar case takes its angle first and its distance second, the reverse of what a length in the
  // first place would suggest.
  const Case cases[] = {
      {13, {2}, pixels, pixels / 2},    // translation by an inch right and half an inch down
      {5, {2, 1}, 0.5f, 0},             // dilation by a half about the centre
      {14, {2, 1}, 1.5707964f, 0},      // rotation by a quarter turn about the centre
      {47, {2}, 0, pixels},             // polar translation: an inch straight down
  };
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
  const double inch = PixelsPerUnit[kUnitInches] > 0 ? PixelsPerUnit[kUnitInches] : 96;
  const RealPoint translated = PointPosition(objects[2]);
  EXPECT_NEAR(translated.h, 140 + inch, 1e-6);
  EXPECT_NEAR(translated.v, 100 + inch / 2, 1e-6);
  // The point lies 40 to the right of the centre, so half of that puts the image at 100 + 20 =
  // 120.
  EXPECT_NEAR(PointPosition(objects[3]).h, 120, 1e-9);
  EXPECT_NEAR(PointPosition(objects[3]).v, 100, 1e-9);
  const RealPoint turned = PointPosition(objects[4]);
  // The stored angle is a float, about 4e-8 away from a true quarter turn; over a radius of 40
  // that shifts the point by nearly 2e-6, hence the wider tolerance. The sense of the turn is left
  // open by comparing the distance alone.
  EXPECT_NEAR(turned.h, 100, 1e-4);
  EXPECT_NEAR(std::fabs(turned.v - 100), 40, 1e-4);
  const RealPoint down = PointPosition(objects[5]);
  EXPECT_NEAR(down.h, 140, 1e-6);
  EXPECT_NEAR(down.v, 100 + inch, 1e-6);
  for (ObjectRecord* object : objects) EXPECT_EQ(object->defined, 1);
  // Makes the sample's page current again before loaded goes out of scope at the end of the test.
  SetCurrentSketch(sample.page, nullptr);
}

// The points are 30 and 40 apart, so the distance is 50, and it stays 50 because the header's unit
// is pixels. The stored caption loses its equals sign and trailing spaces to become the label.
TEST_P(PreviousFormatDocuments, MeasurementCaptionsBecomeLabels) {
  SampleDocument sample;
  InstalledCalculationClass calculations;
  PreviousFile file(GetParam());
  file.lengthUnit = 2;  // old pixels
  file.Add(PreviousPoint(file, 0, 0));
  file.Add(PreviousPoint(file, 30, 40));
  PreviousObject distance = PreviousMeasurement(file, 1, "Span =  ", {1, 2});
  distance.box[0] = 70;
  distance.box[1] = 90;
  file.Add(distance);
  // The copy keeps the parents and the left edge of 70; its new block has an empty caption and a
  // third text, which changes the result code but does not keep the object from opening.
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
  EXPECT_EQ(std::string(ObjectLabelText(objects[2])), "Span");
  EXPECT_EQ(Measurement(objects[2])->captionMode, kCaptionLabel);
  EXPECT_NEAR(Measurement(objects[2])->value, 50, 1e-9);
  EXPECT_EQ(objects[2]->bounds.left, 70);
  EXPECT_EQ(objects[2]->bounds.top, 90);
  EXPECT_EQ(objects[3]->bounds.left, 70);
  EXPECT_EQ(objects[3]->bounds.top, 20);
}

// The segment is 100 pixels long, so twice its length is 200. This checks the reference both ways:
// as a parent link and through the computed value.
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
  // The code 65436 names the first entry of the calculation's own parent list, not object 1 of the
  // file. That entry is 4, the length, which opens as objects[3].
  PreviousObject twice = PreviousMeasurement(file, 12, "Twice", {4}, {65436, 65533, 2});  // parent 1 times 2
  file.Add(twice);
  const LoadedDocument loaded(file.Bytes());
  ASSERT_EQ(loaded.result, kPreviousFormatDocument);
  const std::vector<ObjectRecord*> objects = Objects(loaded);
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(objects[4]->objectClass, kCalculationClass);
  EXPECT_EQ(objects[4]->constructionIndex, CalculationOfValuesConstruction);
  SetCurrentSketch(DocumentPages(loaded.document)[0], nullptr);
  EXPECT_EQ(ObjectParent(objects[4], 0), objects[3]);
  SetCurrentSketch(sample.page, nullptr);
  EXPECT_DOUBLE_EQ(Calculation(objects[4])->measurement.value, 200);
}

TEST_P(PreviousFormatDocuments, TablesOpenWithTheirEntries) {
  SampleDocument sample;
  InstalledCalculationClass calculations;
  IterationClasses tables;
  PreviousFile file(GetParam());
  const PreviousObject table = AddTablesOfALength(&file);
  // Reuses the last table's record with a single row of 21 values, which is refused. The point
  // added after it shows that reading goes on at the right place: it is number 8 in the file but
  // objects[6] once 7 is dropped.
  PreviousObject tooWide = table;
  tooWide.block = file.TableBlock({std::vector<float>(21, 1.0f)});
  file.Add(tooWide);  // 7, left out
  file.Add(PreviousPoint(file, 5, 5, "After"));
  const OpenedPage opened(file.Bytes());
  EXPECT_EQ(opened.loaded.result, kObjectsNotRecognised);
  const std::vector<ObjectRecord*>& objects = opened.objects;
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
  // The table with stored entries keeps them as they were, so its last row does not follow the
  // measurement; the other one below does.
  EXPECT_EQ(TableData(entries)->tracksLastRow, 0u);
  EXPECT_EQ(CellText(entries, 2, 1), "1.5");
  EXPECT_EQ(CellText(entries, 3, 1), "-2.25");
  // Values named out of their order were not kept: the table follows its values from now.
  EXPECT_EQ(TableData(empty)->tracksLastRow, 1u);
  EXPECT_EQ(TableData(empty)->rows, 3);
  EXPECT_GT(entries->bounds.right, entries->bounds.left);
  const std::vector<ObjectRecord*> drawn = DrawnObjects(DocumentPages(opened.loaded.document)[0]);
  EXPECT_TRUE(Drawn(drawn, entries));
  EXPECT_TRUE(Drawn(drawn, empty));
  ExpectReopensAlike(opened.loaded.document);
}

// Calls the converter directly with codes that are already 16-bit words, so no byte order is
// involved and the fixture without a parameter is enough.
TEST_F(PreviousFormatFiles, CalculationCodesBecomeEditorTokens) {
  auto tokens = [](const std::vector<std::uint16_t>& codes, PreviousCalculationUnits units, ResultCode* result) {
    ExpressionToken* made = nullptr;
    std::int32_t count = 0;
    *result = ConvertPreviousCalculation(codes.data(), static_cast<std::int32_t>(codes.size()), units, &made, &count);
    // The tokens are copied before their memory is released. Starting from null and 0 gives an
    // empty list when a refused conversion leaves both untouched.
    std::vector<ExpressionToken> list(made, made + count);
    FreeCoreMemory(made);
    return list;
  };
  // Splits a float into two codes, high half first, as the constants need: 96 has the bits
  // 0x42C00000 and gives 0x42C0, 0.
  auto real = [](float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return std::vector<std::uint16_t>{static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits)};
  };
  // Puts the code that tells the kind of constant in front of its two halves; rest is taken by
  // value, so inserting changes just the copy.
  auto with = [](std::uint16_t code, std::vector<std::uint16_t> rest) {
    rest.insert(rest.begin(), code);
    return rest;
  };
  // Angle unit, length unit, then whether the codes come from the other platform. The length unit
  // is not numbered as in the file header: 2 means inches here, but pixels in PreviousFile's
  // lengthUnit.
  const PreviousCalculationUnits degreesCm{1, 1, false};
  struct Case {
    const char* name;
    std::vector<std::uint16_t> codes;
    PreviousCalculationUnits units;
    ResultCode result;
    std::vector<ExpressionToken> tokens;
  };
  // An inch is 96 pixels or 72 depending on the platform flag, so both lengths give the digit 1
  // and the same unit token. Refusals come in two kinds: well-formed codes with no counterpart are
  // not recognised, while a sequence that cannot be right, such as a constant with one half of its
  // two, is damage. The fourth unit member moves a coordinate from the second kind to the first,
  // since its system existed but was left out.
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
    // Tokens are compared for successful conversions alone; what a refused one leaves in the list
    // is not part of the check.
    if (c.result == kResultSuccess) {
      EXPECT_EQ(list, c.tokens) << c.name;
    }
  }
}

}  // namespace
