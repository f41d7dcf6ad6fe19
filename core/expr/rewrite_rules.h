// Constant rules of the rewriting engine. Each rule is one row of 16-bit words: its visit mask,
// its pattern, kReplaceWith, what replaces the match, kRuleEnd. A pattern is matched word by
// word against the code taken backwards from the node; the replacement is postfix, in code
// order. Words from 0x8000 bind, test or emit (below); any other word is a token that has to be
// there (pattern) or is copied (replacement). Each list is closed by a row with no pattern.
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"

using RuleWord = std::uint16_t;

// Pass flags of a visit; a rule may be tried when its mask holds every flag of the visit.
inline constexpr RuleWord kPassAlways = 0x01;
inline constexpr RuleWord kPassTopDown = 0x04;   // applied to a node ahead of its operands
inline constexpr RuleWord kPassBottomUp = 0x08;  // at a node after its operands
// Masks: bottom-up and leaf visits, every visit, leaf visits only, never.
inline constexpr RuleWord kMaskBottomUp = 0x0B;
inline constexpr RuleWord kMaskEveryVisit = 0x0F;
inline constexpr RuleWord kMaskLeafOnly = 0x01;
inline constexpr RuleWord kMaskNever = 0x0A;

// Pattern words. "Number" is a plain literal, never a function's variable; a magnitude above
// 9999999 is no integer wherever one is required.
inline constexpr RuleWord kBindA = 0x8000;  // B, C follow: bind the subexpression here, consume it
inline constexpr RuleWord kBindB = 0x8001;
inline constexpr RuleWord kBindC = 0x8002;
inline constexpr RuleWord kSameA = 0x8003;  // the subexpression here equals A (B, C); also: emit a copy
inline constexpr RuleWord kSameB = 0x8004;
inline constexpr RuleWord kSameC = 0x8005;
inline constexpr RuleWord kOddIntegerHere = 0x8006;     // test: an odd integral number is here
inline constexpr RuleWord kEvenIntegerHere = 0x8007;    // test: an even integral number is here
inline constexpr RuleWord kPositiveNumberHere = 0x8008;  // test: a number above 0 (pi, e too) is here
inline constexpr RuleWord kNumberA = 0x8009;  // any number, pi and e too, into register a (b, c)
inline constexpr RuleWord kNumberB = 0x800A;
inline constexpr RuleWord kNumberC = 0x800B;
inline constexpr RuleWord kPlainA = 0x800C;  // a number other than pi and e into a (b, c); also: emit it
inline constexpr RuleWord kPlainB = 0x800D;
inline constexpr RuleWord kPlainC = 0x800E;
inline constexpr RuleWord kAny = 0x8014;          // any subexpression
inline constexpr RuleWord kZero = 0x8016;         // the number 0; also: emit 0
inline constexpr RuleWord kOne = 0x8017;          // 1
inline constexpr RuleWord kTwo = 0x8018;          // 2
inline constexpr RuleWord kTen = 0x8019;          // 10
inline constexpr RuleWord kEulerNumber = 0x801A;  // e
inline constexpr RuleWord kNegativeA = 0x801E;    // a (below zero, neither pi nor e) into a
inline constexpr RuleWord kExponentBelow15 = 0x8020;  // test: a is an integer, 1 < a < 15
inline constexpr RuleWord kIntegerHere = 0x8021;      // test: an integral number is here
inline constexpr RuleWord kNotSumHere = 0x8023;       // test: no "+" here
inline constexpr RuleWord kSettledNonZero = 0x8024;   // test: non-zero, and none of its own list's rules applies
inline constexpr RuleWord kNotProductHere = 0x8025;   // test: no "*" here
inline constexpr RuleWord kParentHere = 0x8026;       // test: a parent value is here
inline constexpr RuleWord kOptionalPlus = 0x8027;     // a "+" here is consumed and carried
inline constexpr RuleWord kOptionalTimes = 0x8028;    // a "*" here is consumed and carried
inline constexpr RuleWord kCall = 0x8029;             // a call: A its argument; consumes both
inline constexpr RuleWord kSumOrderSwaps = 0x802B;      // test on the two analysed terms
inline constexpr RuleWord kProductOrderSwaps = 0x802C;  // test on the two analysed factors
inline constexpr RuleWord kCommonFactor = 0x802D;       // test: numerator B and denominator A share a factor
inline constexpr RuleWord kReduceByDivisor = 0x802F;    // a and b integers with a divisor other than 0, +-1: divide
inline constexpr RuleWord kReciprocalInteger = 0x8030;  // 0 < |a| < 1 and 1/a integral: a becomes 1/a
inline constexpr RuleWord kFactorA = 0x8031;  // analyse the factor here as key 0 (B: key 1), bind it
inline constexpr RuleWord kFactorB = 0x8032;
inline constexpr RuleWord kTermA = 0x8033;  // analyse the term here: degree into a (B: into b), bind it
inline constexpr RuleWord kTermB = 0x8034;
inline constexpr RuleWord kLengthLiteral = 0x8038;
inline constexpr RuleWord kAngleLiteral = 0x8039;
inline constexpr RuleWord kRuleEnd = 0x803A;
inline constexpr RuleWord kReplaceWith = 0x803B;

// Replacement words beside kSameA-C (copies), kPlainA-C (registers) and kZero-kEulerNumber.
inline constexpr RuleWord kSumAB = 0x800F;         // a + b
inline constexpr RuleWord kProductAB = 0x8010;     // a * b
inline constexpr RuleWord kDifferenceBA = 0x8011;  // b - a
inline constexpr RuleWord kQuotientBA = 0x8012;    // b / a
inline constexpr RuleWord kPowerBA = 0x8013;       // b ^ a
inline constexpr RuleWord kMinusOne = 0x8015;
inline constexpr RuleWord kRegisterA = 0x801B;
inline constexpr RuleWord kRegisterAPlusOne = 0x801C;
inline constexpr RuleWord kRegisterANegated = 0x801D;
inline constexpr RuleWord kInline = 0x802A;           // the called function's code on A
inline constexpr RuleWord kCarriedOperator = 0x8035;  // the operator an optional word consumed, if any
inline constexpr RuleWord kBinomial = 0x8036;         // (B + A)^a expanded
inline constexpr RuleWord kCancel = 0x8037;           // B / A with the common factor cancelled

// The derivative of the subexpression before it.
inline constexpr ExpressionToken kTokenDerivative = kClassFunction | kFunctionDerivative;

// A list of rules with where each rule starts, so that a failed rule is passed over at once.
inline constexpr int kMaxRulesInList = 32;
struct RuleList {
  const RuleWord* words;
  std::uint16_t starts[kMaxRulesInList];  // offset of each rule's mask word
  int count;                              // rules before the closing row
  bool operatorImplied;  // found through the node's operator: patterns start before the node
};

// The list of rules for a node token; the default list (functions, calls and literals) has its
// patterns start at the node itself.
const RuleList& RuleListForOperator(ExpressionToken node);
