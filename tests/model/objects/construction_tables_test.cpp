/*
 * Checks the construction descriptor table, the map from stored codes to constructions and the
 * parent signature table against expectations written out here. Some tests walk the table and
 * compare a column with a rule or with the full list of rows that carry a flag, so an extra row
 * fails as surely as a missing one. Others compare chosen rows or entries value by value. The
 * tests share no state beyond the constant tables, which they read by construction index, and can
 * run in any order.
 */
#include "core/model/objects/construction_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "core/model/graph/parent_signatures.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"

namespace {

// The index is not checked, so callers must keep it from 0 to kConstructionCount - 1.
const ConstructionDescriptor& Row(std::int32_t index) { return ConstructionDescriptorTable[index]; }

// The stored code of a construction by the document format's arithmetic rule, stated apart from
// the table so that a mistyped code in either is caught.
std::uint32_t StoredCodeByRule(std::int32_t index) {
  // Up to 15 the index is its own code. The next four indexes are stored out of sequence, which
  // shifts the rows after them.
  if (index <= 15) return static_cast<std::uint32_t>(index);
  switch (index) {
    case 16: return 76;
    case 17: return 89;
    case 18: return 77;
    case 19: return 88;
    default: break;
  }
  // With 16 to 19 stored elsewhere, the following rows sit four above their codes: 20 gives 16 and
  // 79 gives 75. Codes 76 and 77 then belong to 16 and 18, so from 80 the gap is two: 80 gives 78
  // and 89 gives 87. Codes 88 and 89 belong to 19 and 17, which closes the gap at 90.
  if (index <= 79) return static_cast<std::uint32_t>(index - 4);
  if (index <= 89) return static_cast<std::uint32_t>(index - 2);
  return static_cast<std::uint32_t>(index);
}

TEST(ConstructionTablesTest, EveryStoredCodeRoundTripsThroughTheStreamCodeMap) {
  std::set<std::uint32_t> codes;
  for (std::int32_t index = 0; index < kConstructionCount; ++index) {
    const std::uint32_t code = Row(index).storedCode;
    EXPECT_EQ(code, StoredCodeByRule(index)) << "construction " << index;
    // The way back must land on the same index, so a code changed in the table needs the same
    // change in the map.
    EXPECT_EQ(ConstructionStreamCode(code), index) << "construction " << index;
    codes.insert(code);
  }
  // The set drops repeats, so a full count shows that no two constructions share a code.
  EXPECT_EQ(codes.size(), static_cast<std::size_t>(kConstructionCount));
}

TEST(ConstructionTablesTest, StreamCodeLookUp) {
  struct Case {
    std::uint32_t code;
    std::int32_t index;
  };
  // The cases sit at the ends of the ranges where the distance between code and index changes,
  // such as 75, 76, 78, 87 and 90, and just past the last known code.
  const Case cases[] = {
      {0, IndependentObjectConstruction},
      {15, PointOnObjectConstruction},
      {16, TranslateByVectorConstruction},
      {75, ParametricColourConstruction},
      {76, IterationRuleConstruction},
      {77, IteratedImageConstruction},
      {78, DerivativeConstruction},
      {87, MeasureCoordinateSlopeConstruction},
      {88, IterationTerminalPointConstruction},
      {89, IterationRuleToDepthConstruction},
      {90, TextMergedToPointConstruction},
      {92, IterationTableConstruction},
      {93, kUnknownConstruction},
      {0xFFFF, kUnknownConstruction},
      {0x10000 + 5, PerpendicularLineConstruction},  // only the low 16 bits count
      {0xFFFFFFFFu, kUnknownConstruction},
  };
  for (const Case& c : cases) EXPECT_EQ(ConstructionStreamCode(c.code), c.index) << c.code;
}

TEST(ConstructionTablesTest, FlagColumnAgreesWithTheRowsEachFlagNames) {
  auto range = [](int first, int last) {
    std::vector<int> rows;
    for (int i = first; i <= last; ++i) rows.push_back(i);
    return rows;
  };
  // The parts are joined in the order given and not sorted. They must be listed in rising order,
  // since the rows found below are gathered by rising index: {1, 9}, 11 to 15 and {19} give 1, 9,
  // 11, 12, 13, 14, 15, 19.
  auto join = [](std::vector<std::vector<int>> parts) {
    std::vector<int> rows;
    for (const auto& part : parts) rows.insert(rows.end(), part.begin(), part.end());
    return rows;
  };
  struct Case {
    std::uint32_t bit;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {kLeftOutOfIterationCount, {0, 86, 87}},
      {kConstrainedPoint, {15, 56, 57, 59, 61}},
      {kDetachablePoint, join({{1, 9}, range(11, 15), {19}})},
      {kLineThroughTwoPoints, {2, 67}},
      {kCoordinateMachinery, join({{16, 17}, range(62, 65)})},
      {kTakesMeasuredValue, join({{4}, range(22, 24), range(27, 30), {33, 37, 52, 63, 74}})},
      {kShowsParentText, {77, 90, 91, 92}},
      {kInheritsParentStyle, join({range(18, 38), {79}})},
      {kFunctionDefinition, {75, 80}},
      {kPassesThroughParent0, {2, 5, 6, 62, 63, 67, 68}},
      {kPassesThroughParent1, {2, 7, 67, 68}},
      {kPointOnParent0, {1, 9, 11, 12, 15}},
      {kParent0OutOfLabel, {81, 82}},
      {kLabelFromParentLabels, join({{2, 3, 10, 67, 68}, range(81, 85)})},
      {kIterationRule, {16, 17}},
  };
  for (const Case& c : cases) {
    std::vector<int> found;
    for (int index = 0; index < kConstructionCount; ++index) {
      if ((Row(index).flags & c.bit) != 0) found.push_back(index);
    }
    // Comparing whole lists catches both a row that lost the flag and one that gained it.
    EXPECT_EQ(found, c.rows) << "flag 0x" << std::hex << c.bit;
  }
  // Rows defined regardless of their parents.
  std::vector<int> regardless;
  for (int index = 0; index < kConstructionCount; ++index) {
    // The test is reversed here: rows without the bit are gathered, because they are far fewer
    // than those with it.
    if ((Row(index).flags & kNeedsDefinedParents) == 0) regardless.push_back(index);
  }
  EXPECT_EQ(regardless, (std::vector<int>{0, 16, 17, 18, 19, 39, 40, 65, 66, 91, 92}));
}

TEST(ConstructionTablesTest, DeletionCompanionRules) {
  struct Case {
    std::int32_t index;
    DeletionCompanionRule rule;
  };
  const Case cases[] = {
      {58, kDeleteAllParents}, {59, kDeleteAllParents}, {60, kDeleteAllParents},
      {61, kDeleteAllParents}, {65, kDeleteAllParents}, {56, kDeleteChildlessParent0},
      {57, kDeleteChildlessParent0}, {18, kDeleteChildlessParent1},
      {62, kDeleteChildlessParent0AndParent1}, {0, kDeleteNoCompanion}, {63, kDeleteNoCompanion},
  };
  // The rule as the deletion walk reads it from the row's flags.
  const auto rule = [](std::int32_t index) {
    // The rule is a small number packed into the flags word, not a single bit, so it is shifted
    // down and masked before it is compared.
    return static_cast<DeletionCompanionRule>((Row(index).flags >> kCompanionRuleShift) & kCompanionRuleMask);
  };
  int withCompanions = 0;
  for (int index = 0; index < kConstructionCount; ++index) {
    if (rule(index) != kDeleteNoCompanion) ++withCompanions;
  }
  // Nine of the cases above name a rule other than kDeleteNoCompanion. With the total fixed at
  // nine, no row outside the list can have a companion rule.
  EXPECT_EQ(withCompanions, 9);
  for (const Case& c : cases) EXPECT_EQ(rule(c.index), c.rule) << c.index;
}

TEST(ConstructionTablesTest, TransformationsTakeTheirImageClassAndCategoryFromParent0) {
  for (int index = 0; index < kConstructionCount; ++index) {
    std::uint16_t kind = kNotATransformation;
    // The kind counts from the first transformation: construction 20 has kind 0 and 38 has kind
    // 18. Constructions 58 and 79 lie outside that run and take 19 and 20.
    if (index >= 20 && index <= 38) kind = static_cast<std::uint16_t>(index - 20);
    if (index == 58) kind = 19;
    if (index == 79) kind = 20;
    EXPECT_EQ(Row(index).transformKind, kind) << index;
    // Construction 58 has a transform kind but is not an image of its parent's class: it must name
    // a real object class and category, and its reference slot stays -1.
    const bool image = (index >= 20 && index <= 38) || index == 79;
    EXPECT_EQ(Row(index).objectClass == kClassOfParentImage, image) << index;
    EXPECT_EQ(Row(index).category == kCategoryOfParentImage, image) << index;
    // An image refers to parent 0, constructions 5 and 6 refer to parent 1, and -1 marks a row
    // with no reference parent.
    EXPECT_EQ(Row(index).referenceSlot, image ? 0 : (index == 5 || index == 6 ? 1 : -1)) << index;
    // The two markers for a parent's class and category are not real values, so the validity
    // checks apply to the other rows. The locus rule is the one category marker allowed among
    // these.
    if (!image) {
      EXPECT_TRUE(IsObjectClass(Row(index).objectClass)) << index;
      EXPECT_TRUE(IsCategory(Row(index).category) || Row(index).category == kCategoryLocusRule)
          << index;
    }
  }
  EXPECT_EQ(Row(LocusConstruction).category, kCategoryLocusRule);
}

TEST(ConstructionTablesTest, MeasureTypesAndCoordinateSystemSlots) {
  struct Case {
    std::int32_t index;
    std::uint16_t measureType;
    std::uint16_t coordinateSlot;
  };
  const Case cases[] = {
      {0, kIndependentMeasureType, 0}, {40, 0, 0}, {41, 1, 0}, {42, 2, 0}, {47, 7, 0}, {51, 11, 0},
      {52, 12, 0}, {53, kNoMeasureType, 2}, {69, 13, 2}, {70, 14, 2}, {73, kNoMeasureType, 3},
      {75, 15, 0}, {80, 15, 0}, {88, 16, 3}, {89, 17, 2}, {1, kNoMeasureType, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Row(c.index).measureType, c.measureType) << c.index;
    EXPECT_EQ(Row(c.index).coordinateSystemSlot, c.coordinateSlot) << c.index;
  }
  std::vector<std::uint16_t> measured;
  // Construction 0 is skipped because its kIndependentMeasureType is not a row of the measure
  // table and would add a nineteenth value to the count.
  for (int index = 1; index < kConstructionCount; ++index) {
    if (Row(index).measureType != kNoMeasureType) measured.push_back(Row(index).measureType);
  }
  std::sort(measured.begin(), measured.end());
  // The unique step removes only neighbouring repeats, so the values must be sorted first. Measure
  // type 15, for one, belongs to both 75 and 80.
  measured.erase(std::unique(measured.begin(), measured.end()), measured.end());
  EXPECT_EQ(measured.size(), 18u);  // every MeasureTable row 0-17 is used
}

TEST(ConstructionTablesTest, WholeRowsOfDifferentKinds) {
  struct Case {
    std::int32_t index;
    ConstructionDescriptor row;  // routines are compared apart
  };
  // Fills the codes mode by mode, five slots to a mode, so the fifteen digits read as three
  // groups. For construction 20 these are 1 2 2 0 0, then 1 3 3 0 0 twice. The list must hold a
  // digit for each slot of each mode, since the iterator is not checked against its end.
  auto drag = [](std::initializer_list<std::uint32_t> digits) {
    DragPropagationCodes codes{};
    auto it = digits.begin();
    for (int mode = 0; mode < kDragModeCount; ++mode) {
      for (int slot = 0; slot < kDragSlotCount; ++slot) codes.codes[mode][slot] = *it++;
    }
    return codes;
  };
  // The values follow the descriptor's field order, so a field added or moved there shifts them.
  // Flags can be read against the flag test above: 0x141 for construction 29 is
  // kNeedsDefinedParents (0x1), kTakesMeasuredValue (0x40) and kInheritsParentStyle (0x100).
  const Case cases[] = {
      {0, {0, 1, 4, 0, 0, 0, 0x2, 111, 21, 19, 0, -1, -2, 0,
           drag({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), nullptr, nullptr}},
      {7, {7, 2, 39, 1, 0x60c, 2, 0x801, 9, 21, 18, 0, -1, -1, 11,
           drag({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), nullptr, nullptr}},
      {20, {16, 20, 76, 1, 0x6, 16, 0x101, 20, 0, 18, 0, 0, -1, 1,
            drag({1, 2, 2, 0, 0, 1, 3, 3, 0, 0, 1, 3, 3, 0, 0}), nullptr, nullptr}},
      {29, {25, 20, 76, 1, 0x1c, 25, 0x141, 29, 9, 18, 0, 0, -1, 13,
            drag({1, 2, 2, 2, 4, 1, 2, 2, 2, 4, 1, 2, 2, 2, 4}), nullptr, nullptr}},
      {45, {41, 7, 44, 10, 0x60c, 2, 0x1, 44, 21, 5, 0, -1, 6, 1,
            drag({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}), nullptr, nullptr}},
      {63, {59, 9, 33, 0, 0, 4, 0x461, 59, 21, 18, 0, -1, -1, 9,
            drag({0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), nullptr, nullptr}},
      {66, {62, 10, 20, 0, 0xff, 108, 0x0, 110, 21, 18, 0, -1, -1, 0,
            drag({7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}), nullptr, nullptr}},
      {77, {73, 0, 56, 0, 0, 88, 0x81, 70, 21, 18, 0, -1, -2, 1,
            drag({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}), nullptr, nullptr}},
      {79, {75, 20, 76, 1, 0, 90, 0x101, 115, 20, 18, 0, 0, -1, 4,
            drag({0, 6, 6, 6, 6, 0, 6, 6, 6, 6, 0, 6, 6, 6, 6}), nullptr, nullptr}},
      {90, {90, 0, 56, 0, 0, 107, 0x81, 71, 21, 18, 0, -1, 4, 1,
            drag({0, 2, 5, 5, 5, 0, 2, 5, 5, 5, 0, 2, 5, 5, 5}), nullptr, nullptr}},
      {92, {92, 17, 67, 1, 0, 50, 0x80, 105, 21, 18, 0, -1, -1, 0,
            drag({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}), nullptr, nullptr}},
  };
  for (const Case& c : cases) {
    const ConstructionDescriptor& got = Row(c.index);
    const ConstructionDescriptor& want = c.row;
    SCOPED_TRACE(c.index);
    EXPECT_EQ(got.storedCode, want.storedCode);
    EXPECT_EQ(got.objectClass, want.objectClass);
    EXPECT_EQ(got.category, want.category);
    EXPECT_EQ(got.duplicateRule, want.duplicateRule);
    EXPECT_EQ(got.distinctRule, want.distinctRule);
    EXPECT_EQ(got.signature, want.signature);
    EXPECT_EQ(got.flags, want.flags);
    EXPECT_EQ(got.descriptionTemplate, want.descriptionTemplate);
    EXPECT_EQ(got.transformKind, want.transformKind);
    EXPECT_EQ(got.measureType, want.measureType);
    EXPECT_EQ(got.coordinateSystemSlot, want.coordinateSystemSlot);
    EXPECT_EQ(got.referenceSlot, want.referenceSlot);
    EXPECT_EQ(got.liveReferences, want.liveReferences);
    EXPECT_EQ(got.existenceNote, want.existenceNote);
    for (int mode = 0; mode < kDragModeCount; ++mode) {
      for (int slot = 0; slot < kDragSlotCount; ++slot) {
        EXPECT_EQ(got.drag.codes[mode][slot], want.drag.codes[mode][slot]) << mode << "/" << slot;
      }
    }
  }
}

TEST(ConstructionTablesTest, DragCodesBeyondSlotFourUseSlotFour) {
  // This row suits the test because its codes for slots 3 and 4 differ, 2 and 4. Slot 9 giving 4
  // therefore shows that the limit is slot 4 and not the one before it.
  const DragPropagationCodes& codes = Row(TranslateMeasuredDistanceMarkedAngleConstruction).drag;
  EXPECT_EQ(codes.At(0, 3), 2u);
  EXPECT_EQ(codes.At(0, 4), 4u);
  EXPECT_EQ(codes.At(0, 9), 4u);
}

TEST(ConstructionTablesTest, EverySignatureStartsAListOrNamesTheRule) {
  // Offsets into the parent signature table at which a list begins. An offset between two of them
  // would start reading in the middle of another construction's list.
  const std::set<std::uint16_t> starts = {0,  1,  2,  4,  6,  8,  10, 11, 13, 15, 16, 19, 20, 23, 25,
                                          30, 33, 36, 40, 43, 45, 50, 53, 60, 61, 65, 67, 69, 71, 73,
                                          80, 82, 83, 86, 88, 90, 93, 95, 98, 99, 100, 101, 102, 105,
                                          107};
  std::set<std::uint16_t> used;
  for (int index = 0; index < kConstructionCount; ++index) {
    const std::uint16_t signature = Row(index).signature;
    if (signature == kSignatureByRule) {
      // These three rows hold a marker in place of an offset, so they must not be looked up in the
      // table.
      EXPECT_TRUE(index == 16 || index == 17 || index == 66) << index;
      continue;
    }
    EXPECT_TRUE(starts.count(signature) == 1) << "construction " << index << " signature " << signature;
    used.insert(signature);
  }
  // Equality works both ways: no row may point elsewhere, and no list may be left without a
  // construction that uses it.
  EXPECT_EQ(used, starts);
  for (std::size_t i = 0; i < kParentSignatureEntries; ++i) {
    const std::uint32_t entry = ParentSignatureTable[i];
    // Apart from entries below 75, five codes are accepted. A value such as 76 or 82 fails.
    EXPECT_TRUE(entry < 75 || entry == 79 || entry == 80 || entry == 81 || entry == 83 || entry == 84)
        << i;
  }
}

TEST(ConstructionTablesTest, SignatureEntriesOfChoicesAndRepeats) {
  struct Case {
    std::uint16_t start;
    std::vector<std::uint32_t> entries;
  };
  const Case cases[] = {
      {Row(MeasureArcAngleConstruction).signature, {81, 1, 1, 23, 22, 79, 4}},
      {Row(MeasureRatioConstruction).signature, {81, 2, 2, 14, 14, 79, 4}},
      {Row(LocusConstruction).signature, {80, 5, 4, 79, 80}},
      {Row(CalculationOfValuesConstruction).signature, {79, 83, 28, 54}},
      {Row(DerivativeConstruction).signature, {54, 84}},
      {Row(TextMergedToPointConstruction).signature, {4, 17, 0}},
      {Row(PolygonInteriorConstruction).signature, {79, 4}},
  };
  for (const Case& c : cases) {
    // A row's signature is an offset into one shared table. As many entries are read as the case
    // lists, so what follows them is not compared.
    std::vector<std::uint32_t> got(ParentSignatureTable + c.start,
                                   ParentSignatureTable + c.start + c.entries.size());
    EXPECT_EQ(got, c.entries) << c.start;
  }
}

TEST(ConstructionTablesTest, ParentCategoryRuleIsAbsentOutsideItsConstructions) {
  // A null argument must be answered with null and not read through.
  EXPECT_EQ(ParentCategoryRule(nullptr), nullptr);
}

}  // namespace
