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

// In the notes X is the part left of the match, which stays in place; "chain" marks a rule whose
// optional operator also takes the last two operands of a left-associated chain.

// Rules at "+": the operator is implied, so patterns read the right operand first.
constexpr RuleWord kSumRules[] = {
    /* a + b folds, chain       */ BU, kPlainA, kOptionalPlus, kPlainB, R, kSumAB, kCarriedOperator, E,
    /* 0 + A -> A               */ BU, kBindA, kZero, R, kSameA, E,
    /* A + 0 -> A               */ BU, kZero, kBindA, R, kSameA, E,
    /* A + A -> A*2, chain      */ BU, kBindA, kOptionalPlus, kSameA, R, kSameA, kTwo, kMul, kCarriedOperator, E,
    /* A*a + A -> A*(a+1)       */ BU, kBindA, kOptionalPlus, kMul, kPlainA, kSameA, R, kSameA, kRegisterAPlusOne, kMul, kCarriedOperator, E,
    /* A + A*a -> A*(a+1)       */ BU, kMul, kPlainA, kBindA, kOptionalPlus, kSameA, R, kSameA, kRegisterAPlusOne, kMul, kCarriedOperator, E,
    /* A*b + A*a -> A*(a+b)     */ BU, kMul, kPlainA, kBindA, kOptionalPlus, kMul, kPlainB, kSameA, R, kSameA, kSumAB, kMul, kCarriedOperator, E,
    /* c/b + a -> (a*b + c)/b   */ BU, kIntegerHere, kPlainA, kOptionalPlus, kDiv, kIntegerHere, kPlainB, kIntegerHere, kPlainC, R, kProductAB, kPlainC, kAdd, kPlainB, kDiv, kCarriedOperator, E,
    /* X/b + c/a -> (X*a + c*b)/(a*b) */ BU, kDiv, kIntegerHere, kPlainA, kIntegerHere, kPlainC, kOptionalPlus, kDiv, kIntegerHere, kPlainB, R, kPlainA, kMul, kPlainC, kPlainB, kMul, kAdd, kProductAB, kDiv, kCarriedOperator, E,
    /* X + (B + A) -> (X + B) + A */ BU, kAdd, kBindA, kBindB, R, kSameB, kAdd, kSameA, kAdd, E,
    /* C/A + B/A -> (C + B)/A   */ BU, kDiv, kBindA, kBindB, kOptionalPlus, kDiv, kSameA, kBindC, R, kSameC, kSameB, kAdd, kSameA, kDiv, kCarriedOperator, E,
    /* terms in order, chain    */ BU, kTermA, kOptionalPlus, kTermB, kSumOrderSwaps, R, kSameA, kCarriedOperator, kSameB, kAdd, E,
    0, E,
};

constexpr RuleWord kProductRules[] = {
    /* a * b folds, chain       */ BU, kPlainA, kOptionalTimes, kPlainB, R, kProductAB, kCarriedOperator, E,
    /* A * 0 -> 0               */ EV, kZero, kAny, R, kZero, E,
    /* 0 * A -> 0               */ EV, kAny, kZero, R, kZero, E,
    /* A * 1 -> A               */ BU, kOne, kBindA, R, kSameA, E,
    /* X*(B*A) -> (X*B)*A       */ BU, kMul, kBindA, kBindB, R, kSameB, kMul, kSameA, kMul, E,
    /* A * A -> A^2, chain      */ BU, kBindA, kOptionalTimes, kSameA, R, kSameA, kTwo, kPow, kCarriedOperator, E,
    /* A^a * A -> A^(a+1)       */ BU, kBindA, kOptionalTimes, kPow, kPlainA, kSameA, R, kSameA, kRegisterAPlusOne, kPow, kCarriedOperator, E,
    /* A^C * A^B -> A^(B+C)     */ BU, kPow, kBindB, kBindA, kOptionalTimes, kPow, kBindC, kSameA, R, kSameA, kSameB, kSameC, kAdd, kPow, kCarriedOperator, E,
    /* A * A^a -> A^(a+1)       */ BU, kPow, kPlainA, kBindA, kOptionalTimes, kSameA, R, kSameA, kRegisterAPlusOne, kPow, kCarriedOperator, E,
    /* A*(C + B) -> B*A + C*A   */ BU, kAdd, kBindB, kBindC, kBindA, R, kSameB, kSameA, kMul, kSameC, kSameA, kMul, kAdd, E,
    /* (C + B)*A -> B*A + C*A   */ BU, kBindA, kAdd, kBindB, kBindC, R, kSameB, kSameA, kMul, kSameC, kSameA, kMul, kAdd, E,
    /* (X/B)*A -> (X*A)/B       */ BU, kBindA, kDiv, kBindB, R, kSameA, kMul, kSameB, kDiv, E,
    /* X*(A/B) -> (X*A)/B       */ BU, kDiv, kBindB, kBindA, R, kSameA, kMul, kSameB, kDiv, E,
    /* factors in order, chain  */ BU, kFactorA, kOptionalTimes, kFactorB, kProductOrderSwaps, R, kSameA, kCarriedOperator, kSameB, kMul, E,
    0, E,
};

constexpr RuleWord kDifferenceRules[] = {
    /* b - a folds              */ BU, kPlainA, kPlainB, R, kDifferenceBA, E,
    /* A - 0 -> A               */ BU, kZero, kBindA, R, kSameA, E,
    /* A - A -> 0               */ EV, kBindA, kSameA, R, kZero, E,
    /* 0 - A -> -A              */ BU, kBindA, kZero, R, kSameA, kNeg, E,
    /* X - A -> X + (-A)        */ BU, kBindA, R, kSameA, kNeg, kAdd, E,
    0, E,
};

constexpr RuleWord kQuotientRules[] = {
    /* b / a: exact fractions stay, so this never applies */ kMaskNever, kPlainA, kPlainB, R, kQuotientBA, E,
    /* A / 1 -> A               */ BU, kOne, kBindA, R, kSameA, E,
    /* 0 / A -> 0, A settled    */ BU, kSettledNonZero, kAny, kZero, R, kZero, E,
    /* (X/B)/C -> X/(B*C)       */ BU, kBindC, kDiv, kBindB, R, kSameB, kSameC, kMul, kDiv, E,
    /* X/(B/C) -> (X*C)/B       */ BU, kDiv, kBindC, kBindB, R, kSameC, kMul, kSameB, kDiv, E,
    /* X/a, a < 0 -> (-X)/(-a)  */ BU, kNegativeA, R, kNeg, kRegisterANegated, kDiv, E,
    /* X/(A*a), a < 0           */ BU, kMul, kNegativeA, kBindA, R, kNeg, kSameA, kRegisterANegated, kMul, kDiv, E,
    /* b/a by their divisor     */ BU, kPlainA, kPlainB, kReduceByDivisor, R, kPlainB, kPlainA, kDiv, E,
    /* b/(A*a) by the divisor   */ BU, kMul, kPlainA, kBindA, kPlainB, kReduceByDivisor, R, kPlainB, kSameA, kPlainA, kMul, kDiv, E,
    /* (X*b)/(A*a) by it        */ BU, kMul, kPlainA, kBindA, kMul, kPlainB, kReduceByDivisor, R, kPlainB, kMul, kSameA, kPlainA, kMul, kDiv, E,
    /* (X*b)/a by it            */ BU, kPlainA, kMul, kPlainB, kReduceByDivisor, R, kPlainB, kMul, kPlainA, kDiv, E,
    /* B/A, a common factor     */ BU, kBindA, kBindB, kCommonFactor, R, kCancel, E,
    0, E,
};

constexpr RuleWord kPowerRules[] = {
    /* A^a, a < 0 -> 1/A^(-a)   */ EV, kNegativeA, kBindA, R, kOne, kSameA, kRegisterANegated, kPow, kDiv, E,
    /* b ^ a folds              */ BU, kPlainA, kPlainB, R, kPowerBA, E,
    /* A^1 -> A                 */ BU, kOne, kBindA, R, kSameA, E,
    /* A^0 -> 1                 */ EV, kZero, kAny, R, kOne, E,
    /* 1^A -> 1                 */ EV, kAny, kOne, R, kOne, E,
    /* (C*B)^A -> C^A * B^A     */ BU, kBindA, kMul, kBindB, kBindC, R, kSameC, kSameA, kPow, kSameB, kSameA, kPow, kMul, E,
    /* (C^B)^A -> C^(B*A)       */ BU, kBindA, kPow, kBindB, kBindC, R, kSameC, kSameB, kSameA, kMul, kPow, E,
    /* B^(A*a), a < 0           */ BU, kMul, kNegativeA, kBindA, kBindB, R, kOne, kSameB, kSameA, kRegisterANegated, kMul, kPow, kDiv, E,
    /* (B + A)^n, 2 <= n <= 14  */ BU, kPlainA, kAdd, kBindA, kBindB, kExponentBelow15, R, kBinomial, E,
    0, E,
};

constexpr RuleWord kNegateRules[] = {
    /* -(-A) -> A               */ BU, kNeg, kBindA, R, kSameA, E,
    /* -a folds                 */ BU, kPlainA, R, kRegisterANegated, E,
    /* -(X + A) -> (-X) + (-A)  */ BU, kAdd, kBindA, R, kNeg, kSameA, kNeg, kAdd, E,
    /* -A -> A*(-1)             */ BU, kBindA, R, kSameA, kMinusOne, kMul, E,
    0, E,
};

// D(E) is the derivative of E by the variable; angles are in radians.
constexpr RuleWord kDerivativeRules[] = {
    /* D(B + A)                 */ BU, kAdd, kBindA, kBindB, R, kSameB, kD, kSameA, kD, kAdd, E,
    /* D(B*A) = A*D(B) + B*D(A) */ BU, kMul, kBindA, kBindB, R, kSameA, kSameB, kD, kMul, kSameB, kSameA, kD, kMul, kAdd, E,
    /* D(x^a) = a*x^(a-1)       */ BU, kPow, kPlainA, kX, R, kX, kRegisterA, kMinusOne, kAdd, kPow, kRegisterA, kMul, E,
    /* D(B^A) = (D(B)/B*A + ln(B)*D(A))*B^A */ BU, kPow, kBindA, kBindB, R, kSameB, kD, kSameB, kDiv, kSameA, kMul, kSameB, kLn, kSameA, kD, kMul, kAdd, kSameB, kSameA, kPow, kMul, E,
    /* D(X/a) = D(X)/a          */ BU, kDiv, kNumberA, R, kD, kPlainA, kDiv, E,
    /* D(A/B) = (B*D(A) + -(D(B)*A))/B^2 */ BU, kDiv, kBindB, kBindA, R, kSameB, kSameA, kD, kMul, kSameB, kD, kSameA, kMul, kNeg, kAdd, kSameB, kTwo, kPow, kDiv, E,
    /* D(x) = 1                 */ BU, kX, R, kOne, E,
    /* D(a) = 0, any number     */ BU, kNumberA, R, kZero, E,
    /* D(length literal) = 0    */ BU, kLengthLiteral, R, kZero, E,
    /* D(angle literal) = 0     */ BU, kAngleLiteral, R, kZero, E,
    /* D(parent value) = 0      */ BU, kParentHere, kAny, R, kZero, E,
    /* D(cos A) = D(A)*-sin A   */ BU, kCos, kBindA, R, kSameA, kD, kSameA, kSin, kNeg, kMul, E,
    /* D(sin A) = D(A)*cos A    */ BU, kSin, kBindA, R, kSameA, kD, kSameA, kCos, kMul, E,
    /* D(tan A) = D(A)/cos(A)^2 */ BU, kTan, kBindA, R, kSameA, kD, kSameA, kCos, kTwo, kPow, kDiv, E,
    /* D(abs A) = D(A)*sgn A    */ BU, kAbs, kBindA, R, kSameA, kD, kSameA, kSgn, kMul, E,
    /* D(ln A) = D(A)/A         */ BU, kLn, kBindA, R, kSameA, kD, kSameA, kDiv, E,
    /* D(log A) = D(A)/(A*ln 10) */ BU, kLog, kBindA, R, kSameA, kD, kSameA, kTen, kLn, kMul, kDiv, E,
    /* D(-A) = -D(A)            */ BU, kNeg, kBindA, R, kSameA, kD, kNeg, E,
    /* D(Arcsin A)              */ BU, kArcsin, kBindA, R, kSameA, kD, kOne, kSameA, kTwo, kPow, kSub, kSqrt, kDiv, E,
    /* D(Arccos A)              */ BU, kArccos, kBindA, R, kSameA, kD, kOne, kSameA, kTwo, kPow, kSub, kSqrt, kDiv, kNeg, E,
    /* D(Arctan A)              */ BU, kArctan, kBindA, R, kSameA, kD, kOne, kSameA, kTwo, kPow, kAdd, kDiv, E,
    /* D(sqrt A)                */ BU, kSqrt, kBindA, R, kSameA, kD, kSameA, kSqrt, kTwo, kMul, kDiv, E,
    /* D(round A) = 0           */ EV, kRound, kAny, R, kZero, E,
    /* D(sgn A) = 0             */ EV, kSgn, kAny, R, kZero, E,
    /* D(trunc A) = 0           */ EV, kTrunc, kAny, R, kZero, E,
    0, E,
};

// Functions, calls and literals: patterns start at the node itself.
constexpr RuleWord kDefaultRules[] = {
    /* f(A) -> f's code on A    */ BU, kCall, R, kInline, E,
    /* ln(B^A) -> ln(B)*A       */ BU, kLn, kPow, kBindA, kBindB, R, kSameB, kLn, kSameA, kMul, E,
    /* log 10 -> 1              */ BU, kLog, kTen, R, kOne, E,
    /* ln e -> 1                */ BU, kLn, kEulerNumber, R, kOne, E,
    /* abs a, a < 0 -> -a       */ BU, kAbs, kNegativeA, R, kRegisterANegated, E,
    /* abs a -> a               */ BU, kAbs, kNumberA, R, kRegisterA, E,
    /* sqrt A -> A^(1/2)        */ BU, kSqrt, kBindA, R, kSameA, kOne, kTwo, kDiv, kPow, E,
    /* a -> 1/n, leaf visits    */ kMaskLeafOnly, kPlainA, kReciprocalInteger, R, kOne, kRegisterA, kDiv, E,
    0, E,
};

struct RuleListEntry {
  ExpressionToken node;
  const RuleWord* rules;  // null ends the index
};
// Searched in this order.
constexpr RuleListEntry kRuleListIndex[] = {
    {kTokenPlus, kSumRules},         {kTokenTimes, kProductRules},    {kTokenPower, kPowerRules},
    {kTokenDerivative, kDerivativeRules}, {kTokenDivide, kQuotientRules}, {kTokenMinus, kDifferenceRules},
    {kTokenNegate, kNegateRules},    {0, nullptr},
};
static_assert(std::size(kRuleListIndex) == 8);

}  // namespace

const RuleWord* RuleListForOperator(ExpressionToken node, bool* operatorImplied) {
  for (const RuleListEntry& entry : kRuleListIndex) {
    if (entry.rules == nullptr) break;
    if (entry.node == node) {
      *operatorImplied = true;
      return entry.rules;
    }
  }
  *operatorImplied = false;
  return kDefaultRules;
}
