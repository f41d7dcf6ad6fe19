#include "core/expr/rewrite_rules.h"

#include <iterator>

namespace {

// Short names for the rows below: the visit masks, the separator and end word, the variable,
// operators and functions as tokens.
constexpr RuleWord BU = kMaskBottomUp;
constexpr RuleWord EV = kMaskEveryVisit;
constexpr RuleWord R = kReplaceWith;
constexpr RuleWord E = kRuleEnd;
constexpr RuleWord kX = kClassLiteral;  // literal 0, the variable
constexpr RuleWord kAdd = kTokenPlus;
constexpr RuleWord kSub = kTokenMinus;
constexpr RuleWord kMul = kTokenTimes;
constexpr RuleWord kDiv = kTokenDivide;
constexpr RuleWord kPow = kTokenPower;
constexpr RuleWord kNeg = kTokenNegate;
constexpr RuleWord kD = kTokenDerivative;
constexpr RuleWord Fn(ExpressionFunction function) { return kClassFunction | function; }
constexpr RuleWord kSin = Fn(kFunctionSin);
constexpr RuleWord kCos = Fn(kFunctionCos);
constexpr RuleWord kTan = Fn(kFunctionTan);
constexpr RuleWord kArcsin = Fn(kFunctionArcsin);
constexpr RuleWord kArccos = Fn(kFunctionArccos);
constexpr RuleWord kArctan = Fn(kFunctionArctan);
constexpr RuleWord kAbs = Fn(kFunctionAbs);
constexpr RuleWord kSqrt = Fn(kFunctionSqrt);
constexpr RuleWord kLn = Fn(kFunctionLn);
constexpr RuleWord kLog = Fn(kFunctionLog);
constexpr RuleWord kSgn = Fn(kFunctionSgn);
constexpr RuleWord kRound = Fn(kFunctionRound);
constexpr RuleWord kTrunc = Fn(kFunctionTrunc);

// "chain" marks a rule whose optional operator lets it also take the last two operands of a chain
// of that operator grouped to the left. Parts left of a match stay where they are.

// Rules at "+": the operator is implied, so patterns read the right operand first.
constexpr RuleWord kSumRules[] = {
    /* two numbers added, chain               */ BU, kPlainA, kOptionalPlus, kPlainB, R, kSumAB, kCarriedOperator, E,
    /* zero on the left dropped               */ BU, kBindA, kZero, R, kSameA, E,
    /* zero on the right dropped              */ BU, kZero, kBindA, R, kSameA, E,
    /* one term twice, chain                  */ BU, kBindA, kOptionalPlus, kSameA, R, kSameA, kTwo, kMul, kCarriedOperator, E,
    /* left has a coefficient                 */ BU, kBindA, kOptionalPlus, kMul, kPlainA, kSameA, R, kSameA, kRegisterAPlusOne, kMul, kCarriedOperator, E,
    /* right has a coefficient                */ BU, kMul, kPlainA, kBindA, kOptionalPlus, kSameA, R, kSameA, kRegisterAPlusOne, kMul, kCarriedOperator, E,
    /* both have coefficients                 */ BU, kMul, kPlainA, kBindA, kOptionalPlus, kMul, kPlainB, kSameA, R, kSameA, kSumAB, kMul, kCarriedOperator, E,
    /* integer fraction and integer           */ BU, kIntegerHere, kPlainA, kOptionalPlus, kDiv, kIntegerHere, kPlainB, kIntegerHere, kPlainC, R, kProductAB, kPlainC, kAdd, kPlainB, kDiv, kCarriedOperator, E,
    /* over a common integer denominator      */ BU, kDiv, kIntegerHere, kPlainA, kIntegerHere, kPlainC, kOptionalPlus, kDiv, kIntegerHere, kPlainB, R, kPlainA, kMul, kPlainC, kPlainB, kMul, kAdd, kProductAB, kDiv, kCarriedOperator, E,
    /* regrouped to the left                  */ BU, kAdd, kBindA, kBindB, R, kSameB, kAdd, kSameA, kAdd, E,
    /* one denominator for both               */ BU, kDiv, kBindA, kBindB, kOptionalPlus, kDiv, kSameA, kBindC, R, kSameC, kSameB, kAdd, kSameA, kDiv, kCarriedOperator, E,
    /* terms by the sum order, chain          */ BU, kTermA, kOptionalPlus, kTermB, kSumOrderSwaps, R, kSameA, kCarriedOperator, kSameB, kAdd, E,
    0, E,
};

constexpr RuleWord kProductRules[] = {
    /* two numbers multiplied, chain          */ BU, kPlainA, kOptionalTimes, kPlainB, R, kProductAB, kCarriedOperator, E,
    /* times zero on the right                */ EV, kZero, kAny, R, kZero, E,
    /* times zero on the left                 */ EV, kAny, kZero, R, kZero, E,
    /* times one dropped                      */ BU, kOne, kBindA, R, kSameA, E,
    /* regrouped to the left                  */ BU, kMul, kBindA, kBindB, R, kSameB, kMul, kSameA, kMul, E,
    /* one factor twice, chain                */ BU, kBindA, kOptionalTimes, kSameA, R, kSameA, kTwo, kPow, kCarriedOperator, E,
    /* power then its base                    */ BU, kBindA, kOptionalTimes, kPow, kPlainA, kSameA, R, kSameA, kRegisterAPlusOne, kPow, kCarriedOperator, E,
    /* two powers of one base                 */ BU, kPow, kBindB, kBindA, kOptionalTimes, kPow, kBindC, kSameA, R, kSameA, kSameB, kSameC, kAdd, kPow, kCarriedOperator, E,
    /* base then its power                    */ BU, kPow, kPlainA, kBindA, kOptionalTimes, kSameA, R, kSameA, kRegisterAPlusOne, kPow, kCarriedOperator, E,
    /* spread over a right sum                */ BU, kAdd, kBindB, kBindC, kBindA, R, kSameB, kSameA, kMul, kSameC, kSameA, kMul, kAdd, E,
    /* spread over a left sum                 */ BU, kBindA, kAdd, kBindB, kBindC, R, kSameB, kSameA, kMul, kSameC, kSameA, kMul, kAdd, E,
    /* quotient on the left                   */ BU, kBindA, kDiv, kBindB, R, kSameA, kMul, kSameB, kDiv, E,
    /* quotient on the right                  */ BU, kDiv, kBindB, kBindA, R, kSameA, kMul, kSameB, kDiv, E,
    /* factors by the product order, chain    */ BU, kFactorA, kOptionalTimes, kFactorB, kProductOrderSwaps, R, kSameA, kCarriedOperator, kSameB, kMul, E,
    0, E,
};

constexpr RuleWord kDifferenceRules[] = {
    /* two numbers subtracted                 */ BU, kPlainA, kPlainB, R, kDifferenceBA, E,
    /* minus zero dropped                     */ BU, kZero, kBindA, R, kSameA, E,
    /* one thing less itself                  */ EV, kBindA, kSameA, R, kZero, E,
    /* from zero: negated                     */ BU, kBindA, kZero, R, kSameA, kNeg, E,
    /* into a sum with a negation             */ BU, kBindA, R, kSameA, kNeg, kAdd, E,
    0, E,
};

constexpr RuleWord kQuotientRules[] = {
    /* never: fractions of numbers stay exact */ kMaskNever, kPlainA, kPlainB, R, kQuotientBA, E,
    /* over one dropped                       */ BU, kOne, kBindA, R, kSameA, E,
    /* zero over a settled nonzero            */ BU, kSettledNonZero, kAny, kZero, R, kZero, E,
    /* quotient over something                */ BU, kBindC, kDiv, kBindB, R, kSameB, kSameC, kMul, kDiv, E,
    /* something over a quotient              */ BU, kDiv, kBindC, kBindB, R, kSameC, kMul, kSameB, kDiv, E,
    /* negative denominator                   */ BU, kNegativeA, R, kNeg, kRegisterANegated, kDiv, E,
    /* negative factor below                  */ BU, kMul, kNegativeA, kBindA, R, kNeg, kSameA, kRegisterANegated, kMul, kDiv, E,
    /* integers reduced                       */ BU, kPlainA, kPlainB, kReduceByDivisor, R, kPlainB, kPlainA, kDiv, E,
    /* integer over a multiple, reduced       */ BU, kMul, kPlainA, kBindA, kPlainB, kReduceByDivisor, R, kPlainB, kSameA, kPlainA, kMul, kDiv, E,
    /* both sides multiples, reduced          */ BU, kMul, kPlainA, kBindA, kMul, kPlainB, kReduceByDivisor, R, kPlainB, kMul, kSameA, kPlainA, kMul, kDiv, E,
    /* multiple over an integer, reduced      */ BU, kPlainA, kMul, kPlainB, kReduceByDivisor, R, kPlainB, kMul, kPlainA, kDiv, E,
    /* a factor on both sides cancelled       */ BU, kBindA, kBindB, kCommonFactor, R, kCancel, E,
    0, E,
};

constexpr RuleWord kPowerRules[] = {
    /* negative exponent                      */ EV, kNegativeA, kBindA, R, kOne, kSameA, kRegisterANegated, kPow, kDiv, E,
    /* a number raised to a number            */ BU, kPlainA, kPlainB, R, kPowerBA, E,
    /* exponent one dropped                   */ BU, kOne, kBindA, R, kSameA, E,
    /* exponent zero                          */ EV, kZero, kAny, R, kOne, E,
    /* base one                               */ EV, kAny, kOne, R, kOne, E,
    // A product or a power is raised factor by factor, or exponent times exponent, only where
    // that keeps the value for bases of either sign: sqrt(x^2) is abs(x), sqrt(a*x) stays.
    /* a product raised to an integer         */ BU, kIntegerHere, kBindA, kMul, kBindB, kBindC, R, kSameC, kSameA, kPow, kSameB, kSameA, kPow, kMul, E,
    /* a product with a positive number       */ BU, kBindA, kMul, kPositiveNumberHere, kBindB, kBindC, R, kSameC, kSameA, kPow, kSameB, kSameA, kPow, kMul, E,
    /* a positive number times something      */ BU, kBindA, kMul, kBindB, kPositiveNumberHere, kBindC, R, kSameC, kSameA, kPow, kSameB, kSameA, kPow, kMul, E,
    /* a power raised to an integer           */ BU, kIntegerHere, kBindA, kPow, kBindB, kBindC, R, kSameC, kSameB, kSameA, kMul, kPow, E,
    /* an odd power raised                    */ BU, kBindA, kPow, kOddIntegerHere, kBindB, kBindC, R, kSameC, kSameB, kSameA, kMul, kPow, E,
    /* a power of a positive number raised    */ BU, kBindA, kPow, kBindB, kPositiveNumberHere, kBindC, R, kSameC, kSameB, kSameA, kMul, kPow, E,
    /* an even power raised: the base's size  */ BU, kBindA, kPow, kEvenIntegerHere, kBindB, kBindC, R, kSameC, kAbs, kSameB, kSameA, kMul, kPow, E,
    /* exponent with a negative factor        */ BU, kMul, kNegativeA, kBindA, kBindB, R, kOne, kSameB, kSameA, kRegisterANegated, kMul, kPow, kDiv, E,
    /* sum to an integer power from 2 to 14   */ BU, kPlainA, kAdd, kBindA, kBindB, kExponentBelow15, R, kBinomial, E,
    0, E,
};

constexpr RuleWord kNegateRules[] = {
    /* double negation                        */ BU, kNeg, kBindA, R, kSameA, E,
    /* a number negated                       */ BU, kPlainA, R, kRegisterANegated, E,
    /* negation of a sum                      */ BU, kAdd, kBindA, R, kNeg, kSameA, kNeg, kAdd, E,
    /* into a product with -1                 */ BU, kBindA, R, kSameA, kMinusOne, kMul, E,
    0, E,
};

// Derivatives by the variable, one rule per kind of node; trigonometry in radians.
constexpr RuleWord kDerivativeRules[] = {
    /* sum                                    */ BU, kAdd, kBindA, kBindB, R, kSameB, kD, kSameA, kD, kAdd, E,
    /* product                                */ BU, kMul, kBindA, kBindB, R, kSameA, kSameB, kD, kMul, kSameB, kSameA, kD, kMul, kAdd, E,
    /* the variable to a number               */ BU, kPow, kPlainA, kX, R, kX, kRegisterA, kMinusOne, kAdd, kPow, kRegisterA, kMul, E,
    /* any power                              */ BU, kPow, kBindA, kBindB, R, kSameB, kD, kSameB, kDiv, kSameA, kMul, kSameB, kLn, kSameA, kD, kMul, kAdd, kSameB, kSameA, kPow, kMul, E,
    /* over a number                          */ BU, kDiv, kNumberA, R, kD, kPlainA, kDiv, E,
    /* quotient                               */ BU, kDiv, kBindB, kBindA, R, kSameB, kSameA, kD, kMul, kSameB, kD, kSameA, kMul, kNeg, kAdd, kSameB, kTwo, kPow, kDiv, E,
    /* the variable                           */ BU, kX, R, kOne, E,
    /* a number, pi and e too                 */ BU, kNumberA, R, kZero, E,
    /* a length                               */ BU, kLengthLiteral, R, kZero, E,
    /* an angle                               */ BU, kAngleLiteral, R, kZero, E,
    /* a parent's value                       */ BU, kParentHere, kAny, R, kZero, E,
    /* cos                                    */ BU, kCos, kBindA, R, kSameA, kD, kSameA, kSin, kNeg, kMul, E,
    /* sin                                    */ BU, kSin, kBindA, R, kSameA, kD, kSameA, kCos, kMul, E,
    /* tan                                    */ BU, kTan, kBindA, R, kSameA, kD, kSameA, kCos, kTwo, kPow, kDiv, E,
    /* abs                                    */ BU, kAbs, kBindA, R, kSameA, kD, kSameA, kSgn, kMul, E,
    /* ln                                     */ BU, kLn, kBindA, R, kSameA, kD, kSameA, kDiv, E,
    /* log                                    */ BU, kLog, kBindA, R, kSameA, kD, kSameA, kTen, kLn, kMul, kDiv, E,
    /* negation                               */ BU, kNeg, kBindA, R, kSameA, kD, kNeg, E,
    /* Arcsin                                 */ BU, kArcsin, kBindA, R, kSameA, kD, kOne, kSameA, kTwo, kPow, kSub, kSqrt, kDiv, E,
    /* Arccos                                 */ BU, kArccos, kBindA, R, kSameA, kD, kOne, kSameA, kTwo, kPow, kSub, kSqrt, kDiv, kNeg, E,
    /* Arctan                                 */ BU, kArctan, kBindA, R, kSameA, kD, kOne, kSameA, kTwo, kPow, kAdd, kDiv, E,
    /* sqrt                                   */ BU, kSqrt, kBindA, R, kSameA, kD, kSameA, kSqrt, kTwo, kMul, kDiv, E,
    /* round is flat                          */ EV, kRound, kAny, R, kZero, E,
    /* sgn is flat                            */ EV, kSgn, kAny, R, kZero, E,
    /* trunc is flat                          */ EV, kTrunc, kAny, R, kZero, E,
    0, E,
};

// Functions, calls and literals: patterns start at the node itself.
constexpr RuleWord kDefaultRules[] = {
    /* a call inlined                         */ BU, kCall, R, kInline, E,
    // ln(B^A) is ln(B)*A only where both have a value for the same B.
    /* ln of an odd power                     */ BU, kLn, kPow, kOddIntegerHere, kBindA, kBindB, R, kSameB, kLn, kSameA, kMul, E,
    /* ln of an even power: the base's size   */ BU, kLn, kPow, kEvenIntegerHere, kBindA, kBindB, R, kSameB, kAbs, kLn, kSameA, kMul, E,
    /* ln of a power of a positive number     */ BU, kLn, kPow, kBindA, kPositiveNumberHere, kBindB, R, kSameB, kLn, kSameA, kMul, E,
    /* abs of abs                             */ BU, kAbs, kAbs, kBindA, R, kSameA, kAbs, E,
    /* log of ten                             */ BU, kLog, kTen, R, kOne, E,
    /* ln of e                                */ BU, kLn, kEulerNumber, R, kOne, E,
    /* abs of a negative number               */ BU, kAbs, kNegativeA, R, kRegisterANegated, E,
    /* abs of another number                  */ BU, kAbs, kNumberA, R, kRegisterA, E,
    /* sqrt as a power                        */ BU, kSqrt, kBindA, R, kSameA, kOne, kTwo, kDiv, kPow, E,
    /* reciprocal of an integer as a fraction */ kMaskLeafOnly, kPlainA, kReciprocalInteger, R, kOne, kRegisterA, kDiv, E,
    0, E,
};

template <std::size_t Length>
constexpr RuleList MakeRuleList(const RuleWord (&words)[Length], bool operatorImplied) {
  RuleList list{words, {}, 0, operatorImplied};
  std::size_t at = 0;
  while (!(words[at] == 0 && words[at + 1] == kRuleEnd)) {
    list.starts[list.count++] = static_cast<std::uint16_t>(at);
    while (words[at] != kRuleEnd) ++at;
    ++at;
  }
  return list;
}

constexpr RuleList kSumList = MakeRuleList(kSumRules, true);
constexpr RuleList kProductList = MakeRuleList(kProductRules, true);
constexpr RuleList kPowerList = MakeRuleList(kPowerRules, true);
constexpr RuleList kDerivativeList = MakeRuleList(kDerivativeRules, true);
constexpr RuleList kQuotientList = MakeRuleList(kQuotientRules, true);
constexpr RuleList kDifferenceList = MakeRuleList(kDifferenceRules, true);
constexpr RuleList kNegateList = MakeRuleList(kNegateRules, true);
constexpr RuleList kDefaultList = MakeRuleList(kDefaultRules, false);

struct RuleListEntry {
  ExpressionToken node;
  const RuleList* rules;  // null ends the index
};
// Searched in this order.
constexpr RuleListEntry kRuleListIndex[] = {
    {kTokenPlus, &kSumList},         {kTokenTimes, &kProductList},    {kTokenPower, &kPowerList},
    {kTokenDerivative, &kDerivativeList}, {kTokenDivide, &kQuotientList}, {kTokenMinus, &kDifferenceList},
    {kTokenNegate, &kNegateList},    {0, nullptr},
};
static_assert(std::size(kRuleListIndex) == 8);

}  // namespace

const RuleList& RuleListForOperator(ExpressionToken node) {
  for (const RuleListEntry& entry : kRuleListIndex) {
    if (entry.rules == nullptr) break;
    if (entry.node == node) return *entry.rules;
  }
  return kDefaultList;
}
