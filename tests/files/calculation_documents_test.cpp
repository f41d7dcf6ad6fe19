// Calculation-class objects and colouring objects written into documents and read back:
// definitions, parameter settings and colour records come back, and the values they compute.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/expr/parameters.h"
#include "core/foundation/memory.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/parametric_colour.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/measurement_text.h"
#include "core/text/objects/object_label_markup.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/sample_documents.h"
#include "tests/support/small_stack.h"

namespace {

// Hands back the number stored in the object and computes nothing, so an object just read from a
// document goes through UpdateObject before its value is compared. The leading :: names the global
// accessor, which the fixture's own Calculation method hides inside the tests.
double CalculationSketchValue(const ObjectRecord* object) { return ::Calculation(object)->measurement.value; }

std::string Shown(const ObjectRecord* object) {
  return PlainText(Measurement(object)->text.markup, kMarkupWriteChosenOnly);
}

class CalculationDocuments : public ::testing::Test {
 protected:
  // Makes an object from a token list; the order of the parents matters, because kClassParentValue
  // | N in the tokens names parent N, counted from 0. The default form gives a calculation of
  // values, any other a function definition. The result can be null, so callers check it before
  // use.
  ObjectRecord* Calculation(const std::vector<ExpressionToken>& tokens, std::initializer_list<ObjectRecord*> parents,
                            ExpressionForm form = kFormCalculation) {
    CalculationSettings settings = CalculationSettingsOf(tokens, form);
    ObjectRecord* object = sample_.Make(form == kFormCalculation ? CalculationOfValuesConstruction
                                                                 : FunctionDefinitionConstruction,
                                        parents, 0, &settings);
    // The settings belong to this method and are freed whether or not Make gave an object.
    FreeCalculationSettings(&settings);
    return object;
  }

  // Follows the page's own list, so an index here is an object's place on the page, and the tests
  // find a read-back object by the order in which it was made. The pointers are borrowed from the
  // page and last no longer than its document.
  static std::vector<ObjectRecord*> Objects(SketchRecord* page) {
    std::vector<ObjectRecord*> objects;
    for (ObjectRecord* each = page->firstObject; each != nullptr; each = each->next) objects.push_back(each);
    return objects;
  }

  // Declared before the sample, so it is constructed first and destroyed last: the calculation
  // class is installed for as long as the sample document exists.
  InstalledCalculationClass installed_;
  SampleDocument sample_;
};

TEST_F(CalculationDocuments, DefinitionsSettingsAndColourRecordsComeBack) {
  sample_.page->preferences.angleUnit = 1;
  ObjectRecord* p = CreateParameter(0x102030, kParameterCategory, 2.5);
  ASSERT_NE(p, nullptr);
  UpdateObject(p, nullptr, true);
  SetParameterSettings(p, ParameterSettingsView{-3, 7, 2, 4, 0.5, false, 1});
  ObjectRecord* angle = CreateParameter(0, kAngleParameterCategory, 30);
  UpdateObject(angle, nullptr, true);
  // Parent 0 is p and parent 1 the angle: 2.5 * 4 + 30 = 40.
  ObjectRecord* sum = Calculation({kClassParentValue, kTokenTimes, 4, kTokenPlus, kClassParentValue | 1}, {p, angle});
  ASSERT_NE(sum, nullptr);
  ObjectRecord* f = Calculation({kTokenVariable, kTokenPower, 2}, {}, kFormYOfX);
  ASSERT_NE(f, nullptr);
  // The function is parent 0 and its argument p is parent 1, so the call squares 2.5 and gives
  // 6.25.
  ObjectRecord* call = Calculation({kClassFunctionCall, kClassParentValue | 1, kTokenCloseParenthesis}, {f, p});
  ASSERT_NE(call, nullptr);
  ObjectRecord* point = sample_.Point(10, 10);
  ObjectRecord* coloured = sample_.Make(ParametricColourConstruction, {point, p}, kColourRecordSize / 4);
  ASSERT_NE(coloured, nullptr);
  // The mode holds the repeat kind plus 16 times the colour kind. With a range from 0 to 10, p's
  // 2.5 lies a quarter of the way along; a quarter of 255 is 63.75, which comes out as 63 in each
  // channel.
  WriteColourRecord(ColourRecord{kColourRepeat + 16 * kColourGrey, 0, 10},
                    reinterpret_cast<std::uint8_t*>(PointerListData(coloured->data)));
  // The update has to follow the writing of the record, since the colour checked next is worked
  // out from it.
  UpdateObject(coloured, nullptr, true);
  EXPECT_EQ(coloured->colour, PackColour(ColourBytes{63, 63, 63}));
  EXPECT_EQ(CalculationSketchValue(sum), 40);
  // One value text named by a caption of its own, one without a name.
  SetValueCaptionMode(sum, kCaptionCustom, MarkupFromPlainText("Total", 5, false));
  SetValueCaptionMode(angle, kCaptionNoName, nullptr);
  EXPECT_EQ(Shown(sum), "Total = 40.00");
  EXPECT_EQ(Shown(angle), "30.00deg");

  const ReadBackPage back(sample_.document, false);
  ASSERT_EQ(back.written, kResultSuccess);
  ASSERT_EQ(back.loaded.result, kResultSuccess);
  const std::vector<std::uint8_t>& bytes = back.bytes;
  SketchRecord* page = back.page;
  const auto before = Objects(sample_.page);
  const auto after = Objects(page);
  // Fatal on a mismatch, because the loops below use one index for both lists.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i]->constructionIndex, before[i]->constructionIndex) << i;
    EXPECT_EQ(after[i]->category, before[i]->category) << i;
    // The point and the coloured object have no calculation data to compare, so they stop here
    // after the construction and category checks.
    if (after[i]->objectClass != kCalculationClass) continue;
    const CalculationData& a = *::Calculation(before[i]);
    const CalculationData& b = *::Calculation(after[i]);
    EXPECT_EQ(b.definition.form, a.definition.form) << i;
    // Equal counts are required before the tokens are compared, or the loop could run past the
    // shorter definition.
    ASSERT_EQ(b.definition.tokenCount, a.definition.tokenCount) << i;
    for (std::int32_t t = 0; t < a.definition.tokenCount; ++t) EXPECT_EQ(b.definition.tokens[t], a.definition.tokens[t]);
    EXPECT_EQ(b.parameter.motionFlags, a.parameter.motionFlags) << i;
    EXPECT_EQ(b.parameter.minimum, a.parameter.minimum) << i;
    EXPECT_EQ(b.parameter.keyboardStep, a.parameter.keyboardStep) << i;
  }
  // Parents come before the objects made from them in this list, so a single pass in order
  // computes each value from parents already updated.
  for (ObjectRecord* each : after) UpdateObject(each, nullptr, true);
  // The same texts, and the same bytes when written again.
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i]->objectClass != kCalculationClass) continue;
    EXPECT_EQ(Shown(after[i]), Shown(before[i])) << i;
    EXPECT_EQ(after[i]->bounds.right, before[i]->bounds.right) << i;
    EXPECT_EQ(Measurement(after[i])->captionMode, Measurement(before[i])->captionMode) << i;
  }
  ResultCode again = -1;
  EXPECT_EQ(DocumentBytes(back.loaded.document, false, &again), bytes);
  EXPECT_EQ(again, kResultSuccess);
  // Places follow the order of making: 0 is p, 1 the angle, 2 the sum, 3 the function, 4 the call,
  // 5 the point and 6 the coloured object.
  EXPECT_EQ(CalculationSketchValue(after[2]), 40);
  EXPECT_EQ(CalculationSketchValue(after[4]), 6.25);
  EXPECT_EQ(after[0]->colour, 0x102030u);
  EXPECT_EQ(after[6]->colour, PackColour(ColourBytes{63, 63, 63}));
  const ColourRecord record = ReadColourRecord(reinterpret_cast<std::uint8_t*>(PointerListData(after[6]->data)));
  EXPECT_EQ(record.mode, kColourRepeat + 16 * kColourGrey);
  EXPECT_EQ(record.maximum, 10);
}

// Calculations and a function as long as a definition can be, each a chain that nests one
// operator in the next, are saved, read back, computed and shown on a small stack.
TEST_F(CalculationDocuments, TheDeepestDefinitionsComeBackComputedAndShown) {
  // Starts with one item and adds an operator and an item while both still fit, so the count stays
  // odd. A limit of 65,535 tokens gives 32,768 items joined by 32,767 operators.
  const auto chain = [](ExpressionToken item, ExpressionToken op) {
    std::vector<ExpressionToken> tokens{item};
    while (tokens.size() + 2 <= kMaxDefinitionTokens) tokens.insert(tokens.end(), {op, item});
    return tokens;
  };
  // A failed ASSERT inside the lambda leaves only the lambda, so everything that depends on these
  // objects stays within it.
  OnSmallStack([&] {
    ObjectRecord* sum = Calculation(chain(1, kTokenPlus), {});
    ObjectRecord* quotient = Calculation(chain(1, kTokenDivide), {});
    ObjectRecord* f = Calculation(chain(kTokenVariable, kTokenMinus), {}, kFormYOfX);
    ASSERT_NE(sum, nullptr);
    ASSERT_NE(quotient, nullptr);
    ASSERT_NE(f, nullptr);
    ObjectRecord* call = Calculation({kClassFunctionCall, 3, kTokenCloseParenthesis}, {f});
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(CalculationSketchValue(sum), 32768);
    EXPECT_EQ(CalculationSketchValue(quotient), 1);
    // The chain x-x-...-x takes x away 32,767 times from the first one; for x = 3 that is 3 -
    // 98,301 = -98,298.
    EXPECT_EQ(CalculationSketchValue(call), 3 - 32767.0 * 3);
    const std::string shown = Shown(sum);
    EXPECT_EQ(shown, "m[1] = 32768.00");
    const ReadBackPage back(sample_.document, false);
    ASSERT_EQ(back.written, kResultSuccess);
    ASSERT_EQ(back.loaded.result, kResultSuccess);
    const auto after = Objects(back.page);
    ASSERT_EQ(after.size(), 4u);
    for (ObjectRecord* each : after) UpdateObject(each, nullptr, true);
    EXPECT_EQ(CalculationSketchValue(after[0]), 32768);
    EXPECT_EQ(CalculationSketchValue(after[1]), 1);
    // Place 2 is the function itself, which is checked through the value of its call at place 3.
    EXPECT_EQ(CalculationSketchValue(after[3]), 3 - 32767.0 * 3);
    EXPECT_EQ(Shown(after[0]), shown);
    // Named by its template, the sum's name is its formula, all 65,535 characters of it.
    ::Calculation(after[0])->measurement.captionMode = kCaptionTemplateName;
    MarkupNode* name = ObjectLabelMarkup(after[0], nullptr, kLabelAlone, false);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(PlainText(name).substr(0, 6), "1+1+1+");
    // Each token of this formula, a digit or a plus sign, is written as one character, so the
    // length equals the token count.
    EXPECT_EQ(PlainText(name).size(), std::size_t{kMaxDefinitionTokens});
    // The label markup was built for this caller, which has to free it.
    MarkupNodeFree(name);
  });
}

// A document whose calculation has a damaged value part does not load, and nothing of it is kept.
TEST_F(CalculationDocuments, ADamagedValuePartRefusesTheDocument) {
  ObjectRecord* sum = Calculation({2, kTokenPlus, 3}, {});
  ASSERT_NE(sum, nullptr);
  ResultCode result = -1;
  const std::vector<std::uint8_t> bytes = DocumentBytes(sample_.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);
  // The empty text, its padding and the part's length field.
  const std::vector<std::uint8_t> part = {'<', '0', '>', 0, 0, 0, 6, 0};
  const auto at = std::search(bytes.begin(), bytes.end(), part.begin(), part.end());
  ASSERT_NE(at, bytes.end());
  // Six bytes on, past the three characters and three zero bytes, lies the low byte of the length,
  // which reads 6 for just those bytes.
  const std::size_t lengthField = static_cast<std::size_t>(at - bytes.begin()) + 6;
  // One length is too short for the six bytes of the part and the other far too long; each must be
  // refused.
  for (std::uint8_t length : {std::uint8_t{2}, std::uint8_t{200}}) {
    std::vector<std::uint8_t> damaged = bytes;
    damaged[lengthField] = length;
    LoadedDocument loaded(damaged);
    EXPECT_TRUE(IsFatalResult(loaded.result)) << int{length};
    EXPECT_EQ(loaded.document, nullptr) << int{length};
  }
  // The unchanged bytes still load, so the refusals above come from the one altered byte.
  LoadedDocument whole(bytes);
  EXPECT_EQ(whole.result, kResultSuccess);
}

// A calculation of values stored with a parent its definition never names (twice the sum,
// made to read 7 times 2): the object would keep no parent, and a document holding it could not
// be read again. It is left out with the notice of objects not recognised; what is read saves
// and reopens.
TEST_F(CalculationDocuments, ACalculationNamingNoneOfItsStoredParentsIsLeftOut) {
  ObjectRecord* sum = Calculation({2, kTokenPlus, 3}, {});
  ASSERT_NE(sum, nullptr);
  ASSERT_NE(Calculation({kClassParentValue, kTokenTimes, 2}, {sum}), nullptr);
  ResultCode result = -1;
  std::vector<std::uint8_t> bytes = DocumentBytes(sample_.document, false, &result);
  ASSERT_EQ(result, kResultSuccess);
  // The definition as stored, each token in 16 bits with the low byte first: 0x6000 for parent 0,
  // 0x1002 for times and 0x0002 for the digit 2.
  const std::vector<std::uint8_t> tokens = {0x00, 0x60, 0x02, 0x10, 0x02, 0x00};
  const auto at = std::search(bytes.begin(), bytes.end(), tokens.begin(), tokens.end());
  ASSERT_NE(at, bytes.end());
  // The first token becomes 0x0007, the digit 7, while the sum stays stored as a parent that no
  // token names any more.
  at[0] = 7;
  at[1] = 0;
  LoadedDocument loaded(bytes);
  EXPECT_EQ(loaded.result, kObjectsNotRecognised);
  ASSERT_NE(loaded.document, nullptr);
  EXPECT_EQ(Objects(DocumentPages(loaded.document)[0]).size(), 1u) << "the sum alone";
  ResultCode written = -1;
  const std::vector<std::uint8_t> saved = DocumentBytes(loaded.document, false, &written);
  ASSERT_EQ(written, kResultSuccess);
  // Plain success here shows that the notice does not come back once the document has been saved
  // without the object.
  LoadedDocument reopened(saved);
  EXPECT_EQ(reopened.result, kResultSuccess);
}

TEST_F(CalculationDocuments, TheHandheldFormKeepsDefinitions) {
  // Parameters have no place in the handheld form; calculations do.
  ObjectRecord* sum = Calculation({2, kTokenPlus, 3}, {});
  ASSERT_NE(sum, nullptr);
  ObjectRecord* twice = Calculation({kClassParentValue, kTokenTimes, 2}, {sum});
  ASSERT_NE(twice, nullptr);
  ObjectRecord* p = CreateParameter(0, kParameterCategory, 1.5);
  ASSERT_NE(p, nullptr);
  const ReadBackPage back(sample_.document, true);
  // Only a fatal code fails the test, as the page also holds a parameter that this form cannot
  // carry.
  ASSERT_FALSE(IsFatalResult(back.written));
  ASSERT_FALSE(IsFatalResult(back.loaded.result));
  const auto after = Objects(back.page);
  // The sum and its double are left of the three objects made; they give 2 + 3 = 5 and 5 * 2 = 10.
  ASSERT_EQ(after.size(), 2u);
  for (ObjectRecord* each : after) UpdateObject(each, nullptr, true);
  EXPECT_EQ(CalculationSketchValue(after[0]), 5);
  EXPECT_EQ(CalculationSketchValue(after[1]), 10);
  EXPECT_EQ(::Calculation(after[1])->definition.tokenCount, 3);
}

}  // namespace
