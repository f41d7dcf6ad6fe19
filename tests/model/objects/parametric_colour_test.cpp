/*
 * Checks how values turn into colours. A value is first folded over a domain into a parameter from
 * 0 to 1, and that parameter then picks a spectrum colour or a grey, or serves as one of three RGB
 * or HSV components. Some tests call these functions directly, and one sends a colour record
 * through a stream and back. The fixture works a level higher: it lists value objects behind a
 * target as parents, installs its own value provider and lets UpdateParametricColor do the
 * reading. That provider outlives the fixture unless it is put back, and the pointer lists need a
 * ready pool before their first use.
 */
#include "core/model/objects/parametric_colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_data_transfer.h"
#include "core/model/objects/object_values.h"
#include "core/model/sketch/object_record.h"
#include "tests/support/transfer_sides.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct PeriodicCase {
  double value;
  std::int32_t mode;
  double t;
};

TEST(ParametricColour, ValueToParameterOverDomainZeroToTen) {
  // Whole multiples of the width are the delicate inputs. Under kColourRepeat 10 and 30 give 1
  // while 20 gives 0, so the top of the domain keeps its own colour instead of wrapping to the
  // bottom one. Back and forth runs down again on odd laps: 18 is 1.8 widths, which folds to 2 -
  // 1.8 = 0.2.
  const PeriodicCase cases[] = {
      {-5, kColourRepeatOnce, 0},      {15, kColourRepeatOnce, 1},      {10, kColourRepeatOnce, 1},
      {5, kColourRepeatOnce, 0.5},     {10, kColourRepeat, 1},          {20, kColourRepeat, 0},
      {25, kColourRepeat, 0.5},        {30, kColourRepeat, 1},          {-2.5, kColourRepeat, 0.75},
      {15, kColourBackAndForth, 0.5},  {18, kColourBackAndForth, 0.2},  {10, kColourBackAndForth, 1},
      {20, kColourBackAndForth, 0},    {0, kColourBackAndForth, 0},
  };
  for (const PeriodicCase& c : cases) {
    EXPECT_NEAR(ValueToPeriodicParameter(c.value, 0, 10, c.mode), c.t, 1e-12) << c.value << " mode " << c.mode;
  }
}

TEST(ParametricColour, DomainOfNoWidthAndValuesThatAreNoNumberGiveZero) {
  const double values[] = {3, kNaN, kInfinity, -kInfinity, 1e308};
  for (double value : values) {
    EXPECT_EQ(ValueToPeriodicParameter(value, 3, 3, kColourRepeat), 0) << value;
    EXPECT_EQ(ValueToPeriodicParameter(value, 3, 3, kColourRepeatOnce), 0) << value;
  }
  EXPECT_EQ(ValueToPeriodicParameter(kNaN, 0, 10, kColourBackAndForth), 0);
  EXPECT_EQ(ValueToPeriodicParameter(kInfinity, 0, 10, kColourRepeatOnce), 0);
  // A huge value far beyond the domain is still a place in it, without an integer conversion.
  const double huge = ValueToPeriodicParameter(1e300, 0, 10, kColourBackAndForth);
  // Only the range is checked, because neighbouring doubles near 1e300 lie much further apart than
  // the domain is wide, so no particular position in it would mean anything.
  EXPECT_GE(huge, 0);
  EXPECT_LE(huge, 1);
  // Both calls fall back to parameter 0, so the spectrum shows its violet end and the RGB rule
  // gives black.
  EXPECT_EQ(SpectrumColor(kNaN, 0, 0, kColourRepeat, true), (ColourBytes{233, 0, 255}));
  EXPECT_EQ(ThreeValueColor(kNaN, kNaN, kNaN, 1, 1, kColourRepeat, true), (ColourBytes{0, 0, 0}));
}

struct ColourCase {
  double t;
  ColourBytes colour;
};

TEST(ParametricColour, SpectrumAndGreyAcrossTheRange) {
  // The parameter runs linearly over 2900 units from 3850: 0.5 gives 3850 + 1450 = 5300, and 550 /
  // 2900 gives 4400.
  const ColourCase spectrum[] = {
      {0, {233, 0, 255}},        // violet end, wavelength 3850
      {0.5, {69, 249, 0}},       // 5300: past green towards yellow
      {550.0 / 2900, {0, 0, 255}},  // 4400: blue
      {1, {255, 0, 0}},          // red end
  };
  for (const ColourCase& c : spectrum) {
    EXPECT_EQ(SpectrumColor(c.t, 0, 1, kColourRepeatOnce, true), c.colour) << c.t;
  }
  // Components are cut, not rounded: 0.5 * 255 = 127.5 becomes 127.
  const ColourCase grey[] = {{0, {0, 0, 0}}, {0.5, {127, 127, 127}}, {1, {255, 255, 255}}};
  for (const ColourCase& c : grey) EXPECT_EQ(SpectrumColor(c.t, 0, 1, kColourRepeatOnce, false), c.colour) << c.t;
}

struct HsvCase {
  double hue;
  double saturation;
  double value;
  ColourBytes colour;
};

TEST(ParametricColour, HueSaturationAndValueAtTheirEdges) {
  // Hue runs round the circle in thirds from red through green to blue. In the last case hue 1/6
  // is yellow, and saturation 0.5 lifts the blue part to half of 255, cut to 127.
  const HsvCase cases[] = {
      {0, 1, 1, {255, 0, 0}},          {1, 1, 1, {255, 0, 0}},        // hue 1 is hue 0
      {1.0 / 3, 1, 1, {0, 255, 0}},    {2.0 / 3, 1, 1, {0, 0, 255}},
      {0.5, 1, 1, {0, 255, 255}},      {5.0 / 6, 1, 1, {255, 0, 255}},
      {0.25, 0, 0.5, {127, 127, 127}}, // no saturation: grey of the value
      {0.25, 1, 0, {0, 0, 0}},         // no value: black
      {1.0 / 6, 0.5, 1, {255, 255, 127}},
  };
  for (const HsvCase& c : cases) {
    EXPECT_EQ(HsvToColour(c.hue, c.saturation, c.value), c.colour) << c.hue << " " << c.saturation << " " << c.value;
  }
  // Through the three-value rule: hue from the third value, value from the first.
  EXPECT_EQ(ThreeValueColor(10, 10, 10, 0, 10, kColourRepeat, false), ThreeValueColor(0, 10, 10, 0, 10, kColourRepeat, false));
  // Over 0 to 10 the values become 1, 0.5 and 0, which are red, green and blue in argument order.
  EXPECT_EQ(ThreeValueColor(10, 5, 0, 0, 10, kColourRepeatOnce, true), (ColourBytes{255, 127, 0}));
}

TEST(ParametricColour, RecordMovesFieldByFieldThroughAStream) {
  ScopedPointerListPool pool;
  ASSERT_TRUE(pool.Ready());
  ObjectRecord object{};
  object.constructionIndex = ParametricColourConstruction;
  const std::uint32_t units = kColourRecordSize / 4;  // data blocks count 4-byte units
  ASSERT_TRUE(PointerListNew(units, units, &object.data));
  // One word carries both settings, the repeat mode plus 16 times the colour model, so a repeat
  // mode has to stay below 16 to be read back apart from the model.
  WriteColourRecord(ColourRecord{kColourBackAndForth + 16 * kColourHsv, -2.5, 7.25},
                    reinterpret_cast<std::uint8_t*>(PointerListData(object.data)));

  std::uint8_t stream[64] = {};
  TransferBlock size{kTransferSizeQuery, 0, ObjectTransferSide(&object), BufferTransferSide(kTransferSideStream, stream, -1)};
  EXPECT_EQ(TransferColorParameters(&size), kResultSuccess);
  // The query replaces the initial length of -1 by the byte count, the same 24 that the read below
  // gives as the length of its source.
  EXPECT_EQ(size.destination.length, 24);
  TransferBlock write{kTransferCopy, 0, ObjectTransferSide(&object), BufferTransferSide(kTransferSideStream, stream, -1)};
  ASSERT_EQ(TransferColorParameters(&write), kResultSuccess);
  // The mode word follows the first four bytes of the stream and is stored lowest byte first,
  // hence 0x42 and then three zeros.
  const std::uint8_t modeBytes[] = {0x42, 0, 0, 0};
  EXPECT_EQ(std::memcmp(stream + 4, modeBytes, 4), 0);

  ObjectRecord read{};
  TransferBlock back{kTransferCopy, 0, BufferTransferSide(kTransferSideStream, stream, 24), ObjectTransferSide(&read)};
  ASSERT_EQ(TransferColorParameters(&back), kResultSuccess);
  const ColourRecord record = ReadColourRecord(reinterpret_cast<std::uint8_t*>(PointerListData(back.destination.dataHandle)));
  EXPECT_EQ(ColourRepeatMode(record), kColourBackAndForth);
  EXPECT_EQ(ColourModel(record), kColourHsv);
  EXPECT_EQ(record.minimum, -2.5);
  EXPECT_EQ(record.maximum, 7.25);
  PointerListFree(&back.destination.dataHandle);

  // A stored record cut short reads as far as it goes.
  TransferBlock shortRead{kTransferCopy, 0, BufferTransferSide(kTransferSideStream, stream, 12), ObjectTransferSide(&read)};
  EXPECT_EQ(TransferColorParameters(&shortRead), kStoredRecordShorter);
  // Even the short read is followed by a free, since the transfer may have made a data block for
  // what it did read.
  PointerListFree(&shortRead.destination.dataHandle);
  PointerListFree(&object.data);
}

// Value objects for the update: each one's value is a double behind its header.
struct ValueObject {
  // The header must stay the first member: the tests put its address in the parent list, and
  // ReadTestValue casts that address back to the whole ValueObject.
  ObjectRecord header{};
  double value = 0;
  bool defined = true;
};

bool ReadTestValue(const ObjectRecord* object, double* value) {
  const auto* holder = reinterpret_cast<const ValueObject*>(object);
  *value = holder->value;
  // The value is written even when the object is undefined, so a caller has to look at the result
  // before using it.
  return holder->defined;
}

class ParametricColourUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pool_.Ready());
    previous_ = SetObjectValueProvider(ReadTestValue);
    target_.objectClass = 19;  // no class routines: only the colour is computed
  }
  void TearDown() override {
    SetObjectValueProvider(previous_);
    PointerListFree(&colouring_.parents);
    PointerListFree(&colouring_.data);
  }
  // Call this once per test, because it appends to the parents already listed. The target has to
  // go in first: the update takes the entries after it as values. The domain is fixed at 0 to 10.
  void Build(std::int32_t mode, std::vector<ValueObject*> values) {
    colouring_.constructionIndex = ParametricColourConstruction;
    colouring_.defined = 1;
    PointerListAppend(&colouring_.parents, &target_);
    for (ValueObject* value : values) PointerListAppend(&colouring_.parents, &value->header);
    const std::uint32_t units = kColourRecordSize / 4;  // data blocks count 4-byte units
    ASSERT_TRUE(PointerListNew(units, units, &colouring_.data));
    WriteColourRecord(ColourRecord{mode, 0, 10}, reinterpret_cast<std::uint8_t*>(PointerListData(colouring_.data)));
  }
  void Update() {
    UpdateParametricColor(&colouring_, reinterpret_cast<ObjectRecord**>(PointerListData(colouring_.parents)));
  }

  ScopedPointerListPool pool_;
  ObjectValueProvider previous_ = nullptr;
  ObjectRecord target_{};
  ObjectRecord colouring_{};
};

TEST_F(ParametricColourUpdate, ParentsAfterTheTargetGiveRedGreenAndBlueInReverseSelectionOrder) {
  // Selected a, b, c: the parents are [target, c, b, a] and red follows a.
  ValueObject a, b, c;
  a.value = 10;
  b.value = 5;
  c.value = 0;
  Build(kColourRepeatOnce + 16 * kColourRgb, {&c, &b, &a});
  Update();
  EXPECT_EQ(colouring_.defined, 1);
  EXPECT_EQ(colouring_.colour, PackColour(ColourBytes{255, 127, 0}));
}

TEST_F(ParametricColourUpdate, InfiniteOrUndefinedValuesLeaveTheImageUndefined) {
  ValueObject v;
  v.value = kInfinity;
  Build(kColourRepeat + 16 * kColourSpectrum, {&v});
  Update();
  EXPECT_EQ(colouring_.defined, 0);
  // The flag is set by hand before each further update, so that a 0 afterwards comes from that
  // update and not from an earlier one.
  colouring_.defined = 1;
  v.value = 5;
  v.defined = false;
  Update();
  EXPECT_EQ(colouring_.defined, 0);
  colouring_.defined = 1;
  v.defined = true;
  Update();
  EXPECT_EQ(colouring_.defined, 1);
  // The expected colour comes from SpectrumColor itself, so this checks that the update passes on
  // the value, domain and mode and packs the result, not the spectrum's own numbers.
  EXPECT_EQ(colouring_.colour, PackColour(SpectrumColor(5, 0, 10, kColourRepeat, true)));
}

TEST(ParametricColour, BaseOfAChainOfColourings) {
  ScopedPointerListPool pool;
  ASSERT_TRUE(pool.Ready());
  ObjectRecord target{};
  ObjectRecord first{};
  ObjectRecord second{};
  first.constructionIndex = ParametricColourConstruction;
  second.constructionIndex = ParametricColourConstruction;
  PointerListAppend(&first.parents, &target);
  PointerListAppend(&second.parents, &first);
  // The search goes through first parents, from second to first to target, and stops at the first
  // object that is not itself a parametric colouring. Asked about such an object directly, it
  // returns null.
  EXPECT_EQ(ParametricColorBase(&second), &target);
  EXPECT_EQ(ParametricColorBase(&first), &target);
  EXPECT_EQ(ParametricColorBase(&target), nullptr);
  PointerListFree(&first.parents);
  PointerListFree(&second.parents);
}

}  // namespace
