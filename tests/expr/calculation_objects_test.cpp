// Calculation-class objects built through the construction graph with the program's tables: their
// parents evaluate for real, the compiled parents list replaces the given one, identical
// definitions are reused, and undoable edits swap definitions both ways.
#include "core/expr/calculation_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/expr/calculation_edits.h"
#include "core/expr/derivatives.h"
#include "core/expr/expression_compiler.h"
#include "core/expr/formula_text.h"
#include "core/expr/parameters.h"
#include "core/foundation/memory.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/points.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/object_values.h"
#include "core/model/graph/object_labels.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/measurement_text.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/failing_allocator.h"

namespace {

// Each test starts its own CalculationSketch and hands token lists to its Calculation helper,
// where kA and kB stand for the first and second entry of the parents list. Results are read back
// through the objects' values and categories and, where links matter, from both ends: the child's
// parents and the parent's children. When a parameter is set without updating its dependents,
// Recompute runs from it before they are read. Edits go through the compiler first, then are
// applied as one undoable step.
constexpr ExpressionToken kA = kClassParentValue | 0;
constexpr ExpressionToken kB = kClassParentValue | 1;

TEST(CalculationObjects, CalculationsOfParametersEvaluateAndFollowTheirChanges) {
  CalculationSketch sketch;
  ObjectRecord* a = sketch.Parameter(3);
  ObjectRecord* b = sketch.Parameter(4);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->category, kParameterCategory);
  EXPECT_EQ(a->constructionIndex, IndependentObjectConstruction);
  EXPECT_EQ(CalculationSketch::Value(a), 3);

  // a * 2 + b
  ObjectRecord* c = sketch.Calculation({kA, kTokenTimes, 2, kTokenPlus, kB}, {a, b});
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->constructionIndex, CalculationOfValuesConstruction);
  EXPECT_EQ(c->category, kPlainMeasurementCategory);
  // With a = 3 and b = 4 this is 3 * 2 + 4 = 10. Reading both parent tokens as the same parent
  // would give 9 or 12 instead.
  EXPECT_EQ(CalculationSketch::Value(c), 10);
  double read = 0;
  EXPECT_TRUE(GetObjectValue(c, &read));
  EXPECT_EQ(read, 10);

  // The false here is paired with an explicit Recompute from a, which must run before c is read:
  // -1.5 * 2 + 4 = 1. The distance parameter test below passes true and reads its circle without
  // that call.
  ASSERT_TRUE(SetParameterValue(a, -1.5, false));
  sketch.Recompute(a);
  EXPECT_EQ(CalculationSketch::Value(a), -1.5);
  EXPECT_EQ(CalculationSketch::Value(c), 1);

  // A calculation of a calculation, and one that is undefined.
  ObjectRecord* root = sketch.Calculation({kFunctionSqrt | kClassFunction, kA, kTokenCloseParenthesis}, {c});
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(CalculationSketch::Value(root), 1);
  // Now c = -3 * 2 + 4 = -2, so the square root has no real value. The change has to travel two
  // levels, from a through c to root, and root must report itself undefined instead of keeping its
  // old 1.
  ASSERT_TRUE(SetParameterValue(a, -3, false));
  sketch.Recompute(a);
  EXPECT_FALSE(CalculationSketch::Defined(root));
  EXPECT_FALSE(GetObjectValue(root, &read));
}

TEST(CalculationObjects, AParentNamedTwiceEndsUpOnceWithBothTokensPointingAtIt) {
  CalculationSketch sketch;
  ObjectRecord* a = sketch.Parameter(5);
  // Both entries of the given list are the same object, so compiling has to merge them and
  // renumber the tokens.
  ObjectRecord* c = sketch.Calculation({kA, kTokenPlus, kB}, {a, a});
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(PointerListLength(c->parents), 1);
  EXPECT_EQ(ObjectParent(c, 0), a);
  // The link back is single too. A second entry for the same child would leave one behind when the
  // calculation is later taken off this parent.
  EXPECT_EQ(PointerListLength(a->children), 1);
  const ExpressionDefinition& definition = Calculation(c)->definition;
  EXPECT_EQ(definition.tokens[0], kA);
  // This token was kB, index 1, when given. The merged list has only index 0, so leaving it as it
  // was would point past the end of the parents.
  EXPECT_EQ(definition.tokens[2], kA);
  EXPECT_EQ(CalculationSketch::Value(c), 10);
}

TEST(CalculationObjects, UnitsOfTheParentsGiveTheCategory) {
  CalculationSketch sketch;
  ObjectRecord* d = sketch.Parameter(2, kDistanceParameterCategory);
  ObjectRecord* e = sketch.Parameter(3, kDistanceParameterCategory);
  ObjectRecord* angle = sketch.Parameter(30, kAngleParameterCategory);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(angle, nullptr);
  EXPECT_EQ(d->category, kDistanceParameterCategory);
  EXPECT_EQ(angle->category, kAngleParameterCategory);
  struct Case {
    std::vector<ExpressionToken> tokens;
    std::vector<ObjectRecord*> parents;
    std::int32_t category;
  };
  // The category follows the units and not the values: distance times distance is an area, a
  // distance divided by a distance loses its unit, and a plain number as factor keeps the angle.
  // Adding a distance to an angle still builds an object, with the plain category.
  const Case cases[] = {
      {{kA, kTokenTimes, kB}, {d, e}, kAreaMeasurementCategory},
      {{kA, kTokenDivide, kB}, {d, e}, kPlainMeasurementCategory},
      {{kA, kTokenPlus, kB}, {d, e}, kDistanceMeasurementCategory},
      {{kA, kTokenPlus, kB}, {d, angle}, kPlainMeasurementCategory},  // inconsistent
      {{kA, kTokenTimes, 2}, {angle}, kAngleMeasurementCategory},
  };
  for (const Case& c : cases) {
    // The parents are written out as a list for each supported count. A case with any other count
    // than two would pass only its first parent, so a row with three needs another branch here.
    ObjectRecord* object = c.parents.size() == 2 ? sketch.Calculation(c.tokens, {c.parents[0], c.parents[1]})
                                                 : sketch.Calculation(c.tokens, {c.parents[0]});
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->category, c.category);
  }
}

// Helpers that a command builds and hides are shared when their definitions are the same.
ObjectRecord* HiddenCalculation(const std::vector<ExpressionToken>& tokens, ObjectRecord* parent) {
  CalculationSettings settings = CalculationSettingsOf(tokens);
  ObjectTemplate objectTemplate{};
  objectTemplate.constructionIndex = CalculationOfValuesConstruction;
  objectTemplate.hidden = 2;
  PointerList parents = 0;
  PointerListAppend(&parents, parent);
  ObjectRecord* object = CreateConstructedObject(&objectTemplate, &settings, parents, 0, nullptr, CreationOptions{}).object;
  // The settings remain this helper's own and are released whether or not an object came back. The
  // parents list goes into the creation call and is not released here.
  FreeCalculationSettings(&settings);
  return object;
}

TEST(CalculationObjects, AnIdenticalDefinitionOnTheSameParentsIsTheSameCalculation) {
  CalculationSketch sketch;
  ObjectRecord* a = sketch.Parameter(1);
  ObjectRecord* c = sketch.Calculation({kA, kTokenPlus, 1}, {a});
  ASSERT_NE(c, nullptr);
  struct Case {
    std::vector<ExpressionToken> tokens;
    ExpressionForm form;
    bool same;
  };
  // Each row after the first differs from c in one respect: a digit, an extra digit after the same
  // beginning (1 becomes 10), or the form alone. The third row catches a comparison that stops at
  // the end of the shorter token list.
  const Case cases[] = {
      {{kA, kTokenPlus, 1}, kFormCalculation, true},
      {{kA, kTokenPlus, 2}, kFormCalculation, false},
      {{kA, kTokenPlus, 1, 0}, kFormCalculation, false},
      {{kA, kTokenPlus, 1}, kFormYOfX, false},
  };
  for (const Case& each : cases) {
    CalculationSettings settings = CalculationSettingsOf(each.tokens, each.form);
    EXPECT_EQ(CalculationHasDefinition(&settings, c), each.same);
    FreeCalculationSettings(&settings);
  }
  // Having no settings counts as a different definition, not as a match.
  EXPECT_FALSE(CalculationHasDefinition(nullptr, c));

  // The second request must return the very object the first one made, compared by pointer.
  // Changing just the factor from 3 to 4 is enough to get a separate object.
  ObjectRecord* first = HiddenCalculation({kA, kTokenTimes, 3}, a);
  ObjectRecord* second = HiddenCalculation({kA, kTokenTimes, 3}, a);
  ObjectRecord* other = HiddenCalculation({kA, kTokenTimes, 4}, a);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first);
  EXPECT_NE(other, first);
}

TEST(CalculationObjects, ADefinitionThatDoesNotCompileBuildsNothing) {
  CalculationSketch sketch;
  ObjectRecord* a = sketch.Parameter(1);
  // The children are counted first because a failed build must also leave the would-be parent
  // unlinked. The formula "a +" has no right operand, so it cannot compile.
  const std::uint32_t before = PointerListLength(a->children);
  EXPECT_EQ(sketch.Calculation({kA, kTokenPlus}, {a}), nullptr);
  EXPECT_EQ(PointerListLength(a->children), before);
}

TEST(CalculationObjects, OutOfMemoryWhileBuildingLeavesNothingBehind) {
  CalculationSketch sketch;
  ObjectRecord* a = sketch.Parameter(1);
  int built = 0;
  // Each pass makes a single allocation fail, a later one each time, to reach different steps of
  // the build. A pass may give null, but an object that does come back must be complete, with 1 *
  // 3 = 3.
  for (int request = 1; request <= 12; ++request) {
    FailingAllocator allocator;
    allocator.FailOnlyRequest(request);
    ObjectRecord* c = sketch.Calculation({kA, kTokenTimes, 3}, {a});
    // Allocation works again before the value is read, so the checks do not depend on the failure
    // being tested.
    allocator.Heal();
    if (c != nullptr) {
      ++built;
      EXPECT_EQ(CalculationSketch::Value(c), 3);
    }
  }
  // Without this the test would also pass if every build returned null.
  EXPECT_GT(built, 0);
}

TEST(CalculationObjects, AnUndoableEditSwapsDefinitionsBothWays) {
  CalculationSketch sketch;
  ObjectRecord* a = sketch.Parameter(2);
  ObjectRecord* b = sketch.Parameter(7);
  // Number tokens are single digits, so 1 followed by 0 is read as 10 and the value is 2 * 10 =
  // 20.
  ObjectRecord* c = sketch.Calculation({kA, kTokenTimes, 1, 0}, {a});
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(CalculationSketch::Value(c), 20);
  ASSERT_EQ(SetLabelText(a, "a", true), kResultSuccess);
  ASSERT_EQ(SetLabelText(b, "b", true), kResultSuccess);
  SetValueCaptionMode(c, kCaptionTemplateName, nullptr);  // named by its formula
  // The markup is fetched anew at each call, because an edit or an undo can replace the text the
  // object holds.
  const auto shown = [c] { return PlainText(Measurement(c)->text.markup, kMarkupWriteChosenOnly); };
  EXPECT_EQ(shown(), "a*10 = 20.00");

  // The new definition b + 1 on parents [b].
  ExpressionDefinition definition{kFormCalculation, 3, AllocCoreRecords<ExpressionToken>(3, 0)};
  // kA counts in the list given to the compiler, so it means b here, although c still has a as its
  // first parent.
  definition.tokens[0] = kA;
  definition.tokens[1] = kTokenPlus;
  definition.tokens[2] = 1;
  PointerList given = 0;
  PointerListAppend(&given, b);
  CompiledExpression code{};
  PointerList parents = 0;
  ASSERT_EQ(CompileExpression(&definition, given, nullptr, &code, &parents, nullptr), kCompileSuccess);
  // The compiler fills a parents list of its own, so the given one can be released before the edit
  // is applied.
  PointerListFree(&given);
  ASSERT_EQ(ApplyCalculationEdit(c, &definition, &code, &parents, kPlainMeasurementCategory), kResultSuccess);
  // A successful edit takes the tokens over and clears the pointer, which is why nothing here
  // frees them.
  EXPECT_EQ(definition.tokens, nullptr);
  EXPECT_EQ(CalculationSketch::Value(c), 8);
  EXPECT_EQ(shown(), "b+1 = 8.00");
  EXPECT_EQ(ObjectParent(c, 0), b);
  // The edit must unlink the old parent as well as join the new one. Otherwise a would still list
  // a calculation that no longer uses it.
  EXPECT_EQ(PointerListLength(a->children), 0);

  // True undoes and false redoes. Value, caption and the links at both ends have to return
  // together, since the formula text names the parent's label.
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(CalculationSketch::Value(c), 20);
  EXPECT_EQ(shown(), "a*10 = 20.00");
  EXPECT_EQ(ObjectParent(c, 0), a);
  EXPECT_EQ(PointerListLength(b->children), 0);
  ASSERT_EQ(UndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(CalculationSketch::Value(c), 8);
}

// An edit of two calculations that finds room to join the first to its new parent but not the
// second: the first is swapped back, so nothing changed, and the edit made again with memory
// goes through and undoes.
TEST(CalculationObjects, AnEditOfSeveralThatRunsOutOfMemoryPartWayChangesNothing) {
  CalculationSketch sketch;
  ObjectRecord* a = sketch.Parameter(2);
  ObjectRecord* b = sketch.Parameter(7);
  ObjectRecord* d = sketch.Parameter(9);
  ObjectRecord* first = sketch.Calculation({kA, kTokenTimes, 1, 0}, {a});
  ObjectRecord* second = sketch.Calculation({kA, kTokenTimes, 3}, {a});
  // b's children list has a free slot; d has none yet.
  ASSERT_NE(sketch.Calculation({kA, kTokenTimes, 2}, {b}), nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // x + 1 on the given parent.
  const auto part = [](ObjectRecord* object, ObjectRecord* parent) {
    // The code and the parents start empty and are filled by the compile call below. The part then
    // carries them along with its tokens to the edit.
    CalculationEditPart made{object, {kFormCalculation, 3, AllocCoreRecords<ExpressionToken>(3, 0)}, {}, 0,
                             kPlainMeasurementCategory};
    made.definition.tokens[0] = kA;
    made.definition.tokens[1] = kTokenPlus;
    made.definition.tokens[2] = 1;
    PointerList given = 0;
    PointerListAppend(&given, parent);
    EXPECT_EQ(CompileExpression(&made.definition, given, nullptr, &made.code, &made.parents, nullptr),
              kCompileSuccess);
    PointerListFree(&given);
    return made;
  };
  const auto unchanged = [&] {
    EXPECT_EQ(CalculationSketch::Value(first), 20);
    EXPECT_EQ(CalculationSketch::Value(second), 6);
    EXPECT_EQ(ObjectParent(first, 0), a);
    EXPECT_EQ(ObjectParent(second, 0), a);
    // The one child is the calculation made above to give b its list, so a count of 2 would mean
    // that first was left joined to b.
    EXPECT_EQ(PointerListLength(b->children), 1);
    EXPECT_EQ(PointerListLength(d->children), 0);
  };
  // The head of the undo log is kept so that the failed edit can be shown to have added no record.
  UndoRecord* const head = CurrentSketch->undoHead;
  {
    // Both parts are compiled before the allocator starts failing, so the only thing that can run
    // short is the joining itself.
    CalculationEditPart parts[] = {part(first, b), part(second, d)};
    // The pool of lists is full and cannot grow; small requests still succeed.
    FailingAllocator allocator;
    allocator.FailRequestsOfAtLeast(kDefaultPoolWords * sizeof(PoolWord));
    std::vector<PointerList> filler;
    // Lists are taken until the pool refuses one. Joining first to b then uses the free slot,
    // while d needs a new list and cannot get it, which places the failure between the two parts.
    for (PointerList list = 0; PointerListNew(2, 0, &list);) filler.push_back(list);
    EXPECT_EQ(ApplyCalculationEdits(parts, 2), kResultOutOfMemory);
    // Giving the lists back makes room in the pool for the second attempt.
    for (PointerList& list : filler) PointerListFree(&list);
  }
  EXPECT_EQ(CurrentSketch->undoHead, head);
  unchanged();
  // The parts are compiled afresh instead of being used again after the failed call.
  CalculationEditPart parts[] = {part(first, b), part(second, d)};
  ASSERT_EQ(ApplyCalculationEdits(parts, 2), kResultSuccess);
  // 7 + 1 = 8 for first on b, and 9 + 1 = 10 for second on d.
  EXPECT_EQ(CalculationSketch::Value(first), 8);
  EXPECT_EQ(CalculationSketch::Value(second), 10);
  EXPECT_EQ(ObjectParent(second, 0), d);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  unchanged();
}

TEST(CalculationObjects, FormulaTextsNameRealParentsByTheirLabels) {
  CalculationSketch sketch;
  ObjectRecord* a = sketch.Parameter(2);
  ObjectRecord* c = sketch.Calculation({kA, kTokenTimes, 2}, {a});
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(SetObjectLabelText(a, "t 1", 3), kResultSuccess);
  char text[64];
  FormatCalculationFormula(c, sizeof text, text, true);
  // The label contains a space, and the parentheses keep it readable as one name in front of the
  // operator.
  EXPECT_STREQ(text, "(t 1)*2");
}

TEST(CalculationObjects, FunctionsAreCalledAndDifferentiatedAsRealObjects) {
  CalculationSketch sketch;
  // f(x) = x * x + 1, called by a calculation f(3).
  ObjectRecord* f = sketch.Calculation({kTokenVariable, kTokenTimes, kTokenVariable, kTokenPlus, 1}, {}, kFormYOfX);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->constructionIndex, IndependentObjectConstruction);
  // The call token names the function among the parents, and the tokens up to the closing
  // parenthesis are its argument: 3 * 3 + 1 = 10.
  ObjectRecord* call = sketch.Calculation({kClassFunctionCall, 3, kTokenCloseParenthesis}, {f});
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(CalculationSketch::Value(call), 10);

  // Its derivative, first approximate, then exact through the undoable edit.
  CalculationSettings settings{};
  // Only the form is set up here. The derivative's formula comes from CreateDerivativeFunction,
  // which needs g to be joined to f already.
  ASSERT_TRUE(InitCalculationDefinition(&settings, kFormYOfX));
  PointerList parents = 0;
  PointerListAppend(&parents, f);
  ObjectRecord* g = ConstructObject(DerivativeConstruction, &settings, parents, 0, CreationOptions{}).object;
  FreeCalculationSettings(&settings);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(ObjectParent(g, 0), f);
  ASSERT_EQ(CreateDerivativeFunction(g, false, nullptr), kResultSuccess);
  EXPECT_EQ(g->category, kApproximateDerivativeCategory);
  ObjectRecord* slope = sketch.Calculation({kClassFunctionCall, 3, kTokenCloseParenthesis}, {g});
  ASSERT_NE(slope, nullptr);
  // The derivative of x * x + 1 is 2x, so the slope at 3 is 6. The approximate form is compared
  // with a tolerance, the exact one below without.
  EXPECT_NEAR(CalculationSketch::Value(slope), 6, 1e-6);
  ASSERT_EQ(CreateDerivativeFunction(g, true, nullptr), kResultSuccess);
  EXPECT_EQ(g->category, kDerivativeCategory);
  EXPECT_EQ(g->constructionIndex, DerivativeConstruction);
  // The edit changed the definition of g, so slope is recomputed from it before its value is
  // compared exactly.
  sketch.Recompute(g);
  EXPECT_EQ(CalculationSketch::Value(slope), 6);
  ASSERT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(g->category, kApproximateDerivativeCategory);
}

TEST(CalculationObjects, GeometryReadsTheValueOfADistanceParameter) {
  CalculationSketch sketch;
  // With pixels as the length unit, the parameter's number and the circle's radius can be compared
  // directly, 30 with 30.
  sketch.sketch()->preferences.lengthUnit = kUnitPixels;
  ObjectTemplate point{};
  point.objectClass = kPointClass;
  point.category = kPointCategory;
  point.style = 1;
  ObjectRecord* centre = ConstructObjectFromTemplate(&point, nullptr, 0, 0, nullptr, false).object;
  ASSERT_NE(centre, nullptr);
  SetPointPosition(centre, RealPoint{10, 20}, 1, nullptr);
  ObjectRecord* radius = sketch.Parameter(30, kDistanceParameterCategory);
  PointerList parents = 0;
  // The order matters: the centre comes first and the radius second, as the construction's
  // parents.
  PointerListAppend(&parents, centre);
  PointerListAppend(&parents, radius);
  ObjectRecord* circle = ConstructObject(CircleByCentreAndRadiusConstruction, nullptr, parents, 0, CreationOptions{}).object;
  ASSERT_NE(circle, nullptr);
  UpdateObject(circle, nullptr, true);
  EXPECT_EQ(ObjectClassData<CircleData>(circle)->radius, 30);
  // Passing true brings the dependents up to date within the call, so the circle has its new
  // radius with no separate update.
  ASSERT_TRUE(SetParameterValue(radius, 12.5, true));
  EXPECT_EQ(ObjectClassData<CircleData>(circle)->radius, 12.5);
}

}  // namespace
