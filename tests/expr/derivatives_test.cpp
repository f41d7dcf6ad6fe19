#include "core/expr/derivatives.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "core/expr/rewrite_engine.h"
#include "core/services/feedback.h"
#include "tests/expr/code_text.h"
#include "tests/expr/derivative_fixture.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/full_cushion.h"
#include "tests/support/progress_feedback_double.h"
#include "tests/support/recording_alerts.h"

namespace {

class DerivativeTest : public ::testing::Test {
 protected:
  void SetUp() override { ProgressFeedback.Reset(); }
  void TearDown() override { ProgressFeedback.Reset(); }

  // The exact derivative of a function of x given as token words, as a derivative object.
  ObjectRecord* Exact(const std::string& words, ResultCode* result = nullptr) {
    ObjectRecord* f = w.Function(words);
    EXPECT_NE(f, nullptr) << words;
    ObjectRecord* g = w.DerivativeOf(f);
    const ResultCode code = CreateDerivativeFunction(g, true, nullptr);
    if (result != nullptr) *result = code;
    return g;
  }

  DerivativeWorld w;
};

// The texts of exact derivatives: numbers first in products, the highest degree first in sums,
// exact fractions kept as fractions.
TEST_F(DerivativeTest, ExactDerivativeTexts) {
  struct Case {
    const char* function;
    const char* derivative;
  };
  const Case cases[] = {
      {"x ^ 3", "3*x^2"},
      {"( x + 1 ) ^ 3", "3*x^2+6*x+3"},
      {"1 / x", "-1/x^2"},
      {"sin( x )", "cos(x)"},
      {"cos( x )", "-1*sin(x)"},
      {"tan( x )", "1/cos(x)^2"},
      {"ln( x )", "1/x"},
      {"log( x )", "1/(x*ln(10))"},
      {"Arctan( x )", "1/(x^2+1)"},
      {"abs( x )", "sgn(x)"},
      {"e ^ x", "e^x"},
      {"2 ^ x", "2^x*ln(2)"},
      {"round( x )", "0"},
      {"sgn( x )", "0"},
      {"trunc( x )", "0"},
      {"1 / 2 * x", "1/2"},
      {"x / 4 + x / 6", "5/12"},
      {"pi * x ^ 2", "2*Pi*x"},
      {"5", "0"},
      {"sqrt( x * x )", "abs(x)/x"},  // -1 left of 0
  };
  for (const Case& c : cases) {
    ResultCode result = -1;
    ObjectRecord* g = Exact(c.function, &result);
    EXPECT_EQ(result, kResultSuccess) << c.function;
    EXPECT_EQ(DerivativeWorld::Body(g), c.derivative) << c.function;
    EXPECT_EQ(FakeExpressionWorld::Of(g).category, kCategoryDerivative) << c.function;
  }
}

// Derivatives whose text is not the textbook form still have the textbook value.
TEST_F(DerivativeTest, ExactDerivativeValues) {
  ObjectRecord* reciprocal = Exact("1 / x");
  ObjectRecord* root = Exact("sqrt( x )");
  for (double x : {0.25, 0.7, 1.0, 3.5, 12.0}) {
    EXPECT_DOUBLE_EQ(DerivativeWorld::At(reciprocal, x), -1 / (x * x)) << x;
    EXPECT_NEAR(DerivativeWorld::At(root, x), 1 / (2 * std::sqrt(x)), 1e-12) << x;
  }
}

// The binomial rule expands powers of sums up to the 14th; the 15th stays a power.
TEST_F(DerivativeTest, BinomialExpansionStopsAtFourteen) {
  EXPECT_EQ(w.Rewritten(w.Function("( x + 1 ) ^ 14")),
            "x^14+14*x^13+91*x^12+364*x^11+1001*x^10+2002*x^9+3003*x^8+3432*x^7+3003*x^6+2002*x^5+1001*x^4+"
            "364*x^3+91*x^2+14*x+1");
  EXPECT_EQ(w.Rewritten(w.Function("( x + 1 ) ^ 15")), "(x+1)^15");
  EXPECT_EQ(w.Rewritten(w.Function("( x + 1 ) ^ 2")), "x^2+2*x+1");
  ObjectRecord* g = Exact("( x + 1 ) ^ 14");
  EXPECT_EQ(DerivativeWorld::Body(g).rfind("14*x^13+182*x^12+", 0), 0u) << DerivativeWorld::Body(g);
}

// A called function is differentiated through its inlined code; the derivative keeps its source
// as parent 0 and refers to the callee's parents, not to the callee.
TEST_F(DerivativeTest, CalledFunctionsAreInlined) {
  ObjectRecord* a = w.Value(1.5, "a");
  ObjectRecord* g = w.Function("p0 * x ^ 2", {a}, "g");
  ObjectRecord* f = w.Function("f0( x ) + 1", {g}, "f");
  ObjectRecord* derivative = w.DerivativeOf(f, "h");
  ASSERT_EQ(CreateDerivativeFunction(derivative, true, nullptr), kResultSuccess);
  EXPECT_EQ(DerivativeWorld::Body(derivative), "2*a*x");
  EXPECT_EQ(DerivativeWorld::Parents(derivative), (std::vector<ObjectRecord*>{f, a}));
  EXPECT_DOUBLE_EQ(DerivativeWorld::At(derivative, 2.0), 6.0);
}

// The approximate derivative: the central difference of its source, with its own literals.
TEST_F(DerivativeTest, ApproximateDerivativeIsCentralDifference) {
  ObjectRecord* f = w.Function("x ^ 3");
  ObjectRecord* g = w.DerivativeOf(f);
  EXPECT_EQ(DerivativeWorld::Body(g), "(f(x+0.005)-f(x-0.005))/0.01");
  EXPECT_EQ(DerivativeWorld::Formula(g, false), "g(x)= d/dx f(x)");
  ASSERT_EQ(CreateDerivativeFunction(g, false, nullptr), kResultSuccess);
  const FakeExpressionObject& derivative = FakeExpressionWorld::Of(g);
  EXPECT_EQ(derivative.category, kCategoryApproximateDerivative);
  ASSERT_EQ(derivative.code.literalCount, 3);
  EXPECT_DOUBLE_EQ(derivative.code.literals[1], 0.005);
  EXPECT_DOUBLE_EQ(derivative.code.literals[2], 0.01);
  EXPECT_EQ(CodeWords(derivative.code, true), "x 0.005 + f0 x 0.005 - f0 - 0.01 /");
  EXPECT_EQ(DerivativeWorld::Parents(g), (std::vector<ObjectRecord*>{f}));
  const double x = 1.3;
  EXPECT_DOUBLE_EQ(DerivativeWorld::At(g, x), (std::pow(x + 0.005, 3) - std::pow(x - 0.005, 3)) / 0.01);
}

// Exact derivatives agree with the numeric derivative of their source, for functions built from
// every operator and function of the language.
TEST_F(DerivativeTest, ExactDerivativesMatchNumericDerivatives) {
  ObjectRecord* a = w.Value(2.5, "a");
  ObjectRecord* q = w.Function("p0 * x ^ 2 - x", {a}, "q");
  const std::vector<std::pair<const char*, std::vector<ObjectRecord*>>> functions = {
      {"x ^ 3 - 2 * x", {}},
      {"( x + 1 ) ^ 3", {}},
      {"1 / x", {}},
      {"sqrt( x )", {}},
      {"sin( x )", {}},
      {"cos( x )", {}},
      {"tan( x )", {}},
      {"Arcsin( x / 3 )", {}},
      {"Arccos( x / 3 )", {}},
      {"Arctan( x )", {}},
      {"abs( x - 1 )", {}},
      {"ln( x )", {}},
      {"log( x )", {}},
      {"sgn( x - 1 ) + x", {}},
      {"round( x ) + x ^ 2", {}},
      {"trunc( x ) * 3", {}},
      {"e ^ x", {}},
      {"2 ^ x", {}},
      {"x ^ x", {}},
      {"x * sin( x )", {}},
      {"sin( x ) / x", {}},
      {"- x ^ 2 + 3 * x - 7", {}},
      {"sqrt( 1 + x ^ 2 )", {}},
      {"ln( x ^ 2 + 1 )", {}},
      {"pi * x ^ 2", {}},
      {"p0 * x ^ 2 + p0", {a}},
      {"f0( x ) + 1", {q}},
      {"f0( sin( x ) ) * x", {q}},
      {"sin( x ) ^ 2 + cos( x ) ^ 2", {}},
      {"( x - 1 ) / ( x + 1 )", {}},
      {"x ^ 0 . 5", {}},
      {"3 cm * x", {}},
      {"2 0 0 0 0 0 0 0 cm * x ^ 2 + 0 . 0 0 0 0 1 5 cm * x", {}},  // literals written with an exponent
      {"x * 2 rad + 1 rad", {}},
      {"cos( 2 * x ) * e ^ ( - x )", {}},
      {"tan( x ) ^ 2 / 2", {}},
      {"( x + 2 ) ^ 5 * x", {}},
      {"Arctan( 1 / x )", {}},
      {"abs( sin( x ) )", {}},
      {"log( 10 * x ) - ln( 3 * x )", {}},
      {"1 / ( x ^ 2 + 1 ) ^ 2", {}},
      {"- ( x + 2 ) * 3 / x ^ 3", {}},
      {"( x + 1 ) ^ 15", {}},
      {"x ^ neg 2 + 8 ^ ( 1 / 3 ) * x", {}},
  };
  ASSERT_GE(functions.size(), 30u);
  w.world.lengthUnit = 1;
  for (const auto& [words, parents] : functions) {
    ObjectRecord* f = w.world.Calculation(kFormYOfX, TokenWords(words), parents);
    ASSERT_NE(f, nullptr) << words;
    FakeExpressionWorld::Of(f).label = "f";
    ObjectRecord* g = w.DerivativeOf(f);
    ASSERT_EQ(CreateDerivativeFunction(g, true, nullptr), kResultSuccess) << words;
    for (double x : {0.3, 0.7, 1.3, 2.1}) {
      const double numeric = DerivativeWorld::NumericDerivative(f, x);
      const double exact = DerivativeWorld::At(g, x);
      EXPECT_NEAR(exact, numeric, 1e-6 * std::max(1.0, std::fabs(numeric)))
          << words << " at " << x << ": " << DerivativeWorld::Body(g);
    }
  }
}

// Rewriting keeps the value wherever the function has one, on both sides of 0, and the exact
// derivative agrees there with the numeric one: an even power under a root or a logarithm keeps
// its base's sign out (sqrt(x^2) is abs(x), not x).
TEST_F(DerivativeTest, RewritingKeepsValuesOnBothSidesOfZero) {
  ObjectRecord* a = w.Value(-1.5, "a");
  const char* const functions[] = {
      "sqrt( x * x )",
      "sqrt( x ^ 2 )",
      "( x * x ) ^ 0 . 5",
      "sqrt( ( x - 1 ) ^ 2 )",
      "sqrt( 4 * x ^ 2 )",
      "sqrt( x ^ 6 )",
      "sqrt( x ^ 4 )",
      "sqrt( x ^ 2 ) * x",
      "( x ^ 2 ) ^ ( 3 / 2 )",
      "( x ^ 2 ) ^ ( 1 / 3 )",
      "( x ^ 3 ) ^ ( 1 / 3 )",
      "( x ^ ( 2 / 3 ) ) ^ ( 3 / 2 )",
      "( x ^ 2 ) ^ x",
      "( x ^ 2 ) ^ 3",
      "( 2 ^ x ) ^ ( 1 / 2 )",
      "ln( x ^ 2 )",
      "x * ln( x ^ 2 )",
      "log( x ^ 4 )",
      "ln( x ^ 3 )",
      "ln( e ^ x )",
      "sqrt( x * sin( x ) )",
      "sqrt( p0 * x )",
      "( p0 * x ) ^ ( 1 / 4 )",
      "( x * ( x - 3 ) ) ^ ( 1 / 2 )",
      "abs( x ) ^ 2",
  };
  const double points[] = {-2.3, -1.1, -0.4, 0.6, 1.7, 3.2};
  for (const char* words : functions) {
    ObjectRecord* f = w.Function(words, {a});
    ASSERT_NE(f, nullptr) << words;
    ResultCode result = -1;
    ObjectRecord* rewritten = w.RewrittenFunction(f, &result);
    ASSERT_EQ(result, kResultSuccess) << words;
    ASSERT_NE(rewritten, nullptr) << words;
    ObjectRecord* g = w.DerivativeOf(f);
    ASSERT_EQ(CreateDerivativeFunction(g, true, nullptr), kResultSuccess) << words;
    for (const double x : points) {
      const double value = DerivativeWorld::At(f, x);
      if (std::isnan(value)) continue;
      EXPECT_NEAR(DerivativeWorld::At(rewritten, x), value, 1e-9 * std::max(1.0, std::fabs(value)))
          << words << " at " << x << ": " << DerivativeWorld::Body(rewritten);
      const double numeric = DerivativeWorld::NumericDerivative(f, x);
      if (std::isnan(numeric)) continue;
      EXPECT_NEAR(DerivativeWorld::At(g, x), numeric, 1e-6 * std::max(1.0, std::fabs(numeric)))
          << words << " at " << x << ": " << DerivativeWorld::Body(g);
    }
  }
}

// A call of something that is not a function cannot be inlined, so its derivative cannot be
// built: the engine gives up rather than leave a derivative marker in code.
TEST_F(DerivativeTest, UnbuildableDerivativeGivesUp) {
  ObjectRecord* value = w.Value(3, "v");
  ObjectRecord* f = w.Function("f0( x )", {value});
  ObjectRecord* g = w.DerivativeOf(f);
  const std::string before = DerivativeWorld::Body(g);
  EXPECT_EQ(CreateDerivativeFunction(g, true, nullptr), kResultTooComplexToDifferentiate);
  EXPECT_EQ(DerivativeWorld::Body(g), before);
  EXPECT_EQ(FakeExpressionWorld::Of(g).category, kCategoryApproximateDerivative);
  EXPECT_EQ(FakeExpressionWorld::Of(g).edits, 0);
}

// An exact derivative nested too deeply for the calculator to read back is no exact derivative:
// the run says so instead of leaving the approximate one in place without a word.
TEST_F(DerivativeTest, ExactResultTooDeepToCompileGivesUp) {
  std::string words;
  for (int i = 0; i < 20; ++i) words += "Arcsin( ";
  words += "x";
  for (int i = 0; i < 20; ++i) words += " )";
  ObjectRecord* f = w.Function(words);
  ASSERT_NE(f, nullptr);
  ObjectRecord* g = w.DerivativeOf(f);
  EXPECT_EQ(CreateDerivativeFunction(g, true, nullptr), kResultTooComplexToDifferentiate);
  EXPECT_EQ(DerivativeWorld::Body(g), "(f(x+0.005)-f(x-0.005))/0.01");
  EXPECT_EQ(FakeExpressionWorld::Of(g).edits, 0);
}

// Powers of sums of powers expand without measure: the run gives up on a bound of work, not of
// time, so it ends in moments where it once ran for a quarter of an hour (the time allowed here
// leaves room for a loaded machine), and the derivative keeps its approximate definition.
TEST_F(DerivativeTest, ExpansionsWithoutMeasureGiveUpQuickly) {
  const char* const functions[] = {
      "( 1 ( x + 3 ) ^ 1 4 x + 3 ) ^ 1 4",
      "( ( x + 1 ) ^ 3 + 1 ) ^ 1 4",
      "( x + 1 ) ^ 1 4 * ( x + 2 ) ^ 1 4 * ( x + 3 ) ^ 1 4",
      "( sin( x ) + cos( x ) + x ) ^ 1 4 / ( x + 1 ) ^ 5",
  };
  for (const char* words : functions) {
    ObjectRecord* f = w.Function(words);
    ASSERT_NE(f, nullptr) << words;
    ObjectRecord* g = w.DerivativeOf(f);
    const std::string approximate = DerivativeWorld::Body(g);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CreateDerivativeFunction(g, true, nullptr), kResultTooComplexToDifferentiate) << words;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30.0) << words;
    EXPECT_EQ(DerivativeWorld::Body(g), approximate) << words;
    EXPECT_EQ(FakeExpressionWorld::Of(g).category, kCategoryApproximateDerivative) << words;
    EXPECT_EQ(FakeExpressionWorld::Of(g).edits, 0) << words;
    EXPECT_EQ(DerivativeWorld::Parents(g), (std::vector<ObjectRecord*>{f})) << words;
  }
  // Large expansions that do come to an end still do.
  ObjectRecord* g = Exact("( x + 1 ) ^ 1 4 * ( x + 2 ) ^ 1 4");
  EXPECT_EQ(FakeExpressionWorld::Of(g).category, kCategoryDerivative);
  EXPECT_NEAR(DerivativeWorld::At(g, 0.5), DerivativeWorld::NumericDerivative(DerivativeWorld::Parents(g)[0], 0.5),
              1e-6 * std::fabs(DerivativeWorld::At(g, 0.5)));
}

// The progress of such a run steps all along, so that Cancel stops it at once; nothing of it is
// left behind and the person is told.
TEST_F(DerivativeTest, CancellingAnExpansionWithoutMeasureStopsIt) {
  ObjectRecord* f = w.Function("( 1 ( x + 3 ) ^ 1 4 x + 3 ) ^ 1 4");
  ASSERT_NE(f, nullptr);
  ObjectRecord* g = w.DerivativeOf(f);
  const std::string approximate = DerivativeWorld::Body(g);
  ProgressFeedback.cancelAtStep = 2000;
  RecordingAlerts alerts;
  PointerList list = FakeExpressionWorld::ListOf({g});
  EXPECT_EQ(DifferentiateFunctionList(&list, true), kResultDifferentiationStopped);
  EXPECT_EQ(ProgressFeedback.steps, 2000);
  EXPECT_EQ(ProgressFeedback.ended, 1);
  EXPECT_EQ(PointerListLength(list), 1);
  EXPECT_EQ(DerivativeWorld::Body(g), approximate);
  EXPECT_EQ(FakeExpressionWorld::Of(g).category, kCategoryApproximateDerivative);
  EXPECT_EQ(FakeExpressionWorld::Of(g).edits, 0);
  ASSERT_EQ(alerts.Calls().size(), 1u);
  EXPECT_EQ(alerts.Calls()[0].code, kResultDifferentiationStopped);
  PointerListFree(&list);
}

TEST_F(DerivativeTest, DifferentiatingAListMakesEveryDerivativeExact) {
  ObjectRecord* g1 = w.DerivativeOf(w.Function("x ^ 3"), "g1");
  ObjectRecord* g2 = w.DerivativeOf(w.Function("sin( x )", {}, "s"), "g2");
  RecordingAlerts alerts;
  PointerList list = FakeExpressionWorld::ListOf({g1, g2});
  EXPECT_EQ(DifferentiateFunctionList(&list, true), kResultSuccess);
  EXPECT_EQ(PointerListLength(list), 0);
  EXPECT_EQ(DerivativeWorld::Body(g1), "3*x^2");
  EXPECT_EQ(DerivativeWorld::Body(g2), "cos(x)");
  EXPECT_EQ(ProgressFeedback.begun, 1);
  EXPECT_EQ(ProgressFeedback.ended, 1);
  EXPECT_EQ(ProgressFeedback.message, 0);
  EXPECT_EQ(ProgressFeedback.range, 0);
  EXPECT_TRUE(ProgressFeedback.cancelButton);
  EXPECT_GT(ProgressFeedback.steps, 0);
  EXPECT_TRUE(alerts.Calls().empty());
  PointerListFree(&list);
}

// Approximate differentiation shows no progress and no alert.
TEST_F(DerivativeTest, ApproximateListRunsQuietly) {
  ObjectRecord* g = w.DerivativeOf(w.Function("x ^ 3"));
  RecordingAlerts alerts;
  PointerList list = FakeExpressionWorld::ListOf({g});
  EXPECT_EQ(DifferentiateFunctionList(&list, false), kResultSuccess);
  EXPECT_EQ(PointerListLength(list), 0);
  EXPECT_EQ(FakeExpressionWorld::Of(g).edits, 1);
  EXPECT_EQ(FakeExpressionWorld::Of(g).category, kCategoryApproximateDerivative);
  EXPECT_EQ(DerivativeWorld::Body(g), "(f(x+0.005)-f(x-0.005))/0.01");
  EXPECT_EQ(ProgressFeedback.begun, 0);
  EXPECT_TRUE(alerts.Calls().empty());
  PointerListFree(&list);
}

// After a cancel in the progress window, all derivatives of the run stay approximate and are reported so.
TEST_F(DerivativeTest, StoppingLeavesEveryDerivativeApproximate) {
  ObjectRecord* g1 = w.DerivativeOf(w.Function("x ^ 3"), "g1");
  ObjectRecord* g2 = w.DerivativeOf(w.Function("sin( x )", {}, "s"), "g2");
  const std::string before1 = DerivativeWorld::Body(g1);
  const std::string before2 = DerivativeWorld::Body(g2);
  ProgressFeedback.cancelAtStep = 2;
  RecordingAlerts alerts;
  PointerList list = FakeExpressionWorld::ListOf({g1, g2});
  EXPECT_EQ(DifferentiateFunctionList(&list, true), kResultDifferentiationStopped);
  EXPECT_EQ(PointerListLength(list), 2);
  for (ObjectRecord* g : {g1, g2}) {
    EXPECT_EQ(FakeExpressionWorld::Of(g).category, kCategoryApproximateDerivative);
    EXPECT_EQ(FakeExpressionWorld::Of(g).edits, 0);
  }
  EXPECT_EQ(DerivativeWorld::Body(g1), before1);
  EXPECT_EQ(DerivativeWorld::Body(g2), before2);
  EXPECT_EQ(ProgressFeedback.ended, 1);
  ASSERT_EQ(alerts.Calls().size(), 1u);
  EXPECT_EQ(alerts.Calls()[0].code, kResultDifferentiationStopped);
  EXPECT_EQ(alerts.Calls()[0].caption, "Derivatives");
  EXPECT_EQ(alerts.Calls()[0].text,
            "Differentiation was interrupted. One or more of your derivatives will be defined as approximate "
            "derivatives, instead.");
  PointerListFree(&list);
}

class DerivativeMemoryTest : public FullCushionTest {
 protected:
  DerivativeWorld w;
};

// Out of memory anywhere in exact differentiation gives 100, and the derivative keeps its
// approximate definition; the list run shows it as "too complex".
TEST_F(DerivativeMemoryTest, OutOfMemoryLosesNothing) {
  ObjectRecord* f = w.Function("( x + 1 ) ^ 3 * sin( x )");
  ObjectRecord* reference = w.DerivativeOf(f);
  const std::string approximate = DerivativeWorld::Body(reference);
  ASSERT_EQ(CreateDerivativeFunction(reference, true, nullptr), kResultSuccess);
  const std::string exact = DerivativeWorld::Body(reference);
  bool reachedEnd = false;
  int outOfMemory = 0;
  for (int request = 1; request < 2000 && !reachedEnd; ++request) {
    ObjectRecord* g = w.DerivativeOf(f);
    FailingAllocator allocator;
    allocator.FailOnlyRequest(request);
    const ResultCode result = CreateDerivativeFunction(g, true, nullptr);
    reachedEnd = allocator.Failures() == 0;
    // A failure the memory cushion absorbs is no failure.
    if (result == kResultSuccess) {
      EXPECT_EQ(DerivativeWorld::Body(g), exact) << "request " << request;
      continue;
    }
    ++outOfMemory;
    EXPECT_EQ(result, kResultOutOfMemory) << "request " << request;
    EXPECT_EQ(DerivativeWorld::Body(g), approximate) << "request " << request;
    EXPECT_EQ(FakeExpressionWorld::Of(g).category, kCategoryApproximateDerivative);
    EXPECT_EQ(FakeExpressionWorld::Of(g).edits, 0);
  }
  EXPECT_TRUE(reachedEnd);
  EXPECT_GT(outOfMemory, 0);

  ObjectRecord* h = w.DerivativeOf(w.Function("x ^ 2"), "h");
  RecordingAlerts alerts;
  PointerList list = FakeExpressionWorld::ListOf({h});
  {
    FailingAllocator allocator;
    allocator.FailFromRequest(1);
    EXPECT_EQ(DifferentiateFunctionList(&list, true), kResultOutOfMemory);
  }
  ASSERT_EQ(alerts.Calls().size(), 1u);
  EXPECT_EQ(alerts.Calls()[0].code, kResultTooComplexToDifferentiate);
  EXPECT_EQ(FakeExpressionWorld::Of(h).category, kCategoryApproximateDerivative);
  PointerListFree(&list);
}

// One engine run waits on its progress while another sketch differentiates: the runs keep
// their own state, and each sketch gets its own exact derivative.
TEST(DerivativeSketchesTest, RunsInTwoSketchesDoNotMeet) {
  ProgressFeedback.Reset();
  DerivativeWorld first;
  ObjectRecord* g1 = first.DerivativeOf(first.Function("( x + 1 ) ^ 3"));
  DerivativeWorld second;
  second.world.lengthUnit = 2;
  ObjectRecord* g2 = second.DerivativeOf(second.Function("x ^ 4 * sin( x )"));
  ResultCode nestedResult = -1;
  ProgressFeedback.onStep = [&] {
    if (ProgressFeedback.steps != 5) return;
    second.world.MakeCurrent();
    nestedResult = CreateDerivativeFunction(g2, true, nullptr);
    first.world.MakeCurrent();
  };
  first.world.MakeCurrent();
  ProgressRecord* progress = nullptr;
  ASSERT_TRUE(BeginProgressFeedback(0, 0, true, &progress));
  EXPECT_EQ(CreateDerivativeFunction(g1, true, progress), kResultSuccess);
  EndProgressFeedback(progress);
  EXPECT_EQ(nestedResult, kResultSuccess);
  EXPECT_EQ(DerivativeWorld::Body(g1), "3*x^2+6*x+3");
  second.world.MakeCurrent();
  EXPECT_EQ(DerivativeWorld::Body(g2), "x^4*cos(x)+4*x^3*sin(x)");
  EXPECT_NEAR(DerivativeWorld::At(g2, 1.2), 4 * std::pow(1.2, 3) * std::sin(1.2) + std::pow(1.2, 4) * std::cos(1.2),
              1e-12);
  ProgressFeedback.Reset();
}

}  // namespace
