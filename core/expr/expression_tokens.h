// The calculator language's vocabulary: 16-bit tokens (top four bits the class, low twelve the
// index), the infix definition the calculator editor builds, the postfix code the compiler makes
// of it, and the operator precedence that both the compiler and the formula writer follow.
#pragma once

#include <cstdint>

using ExpressionToken = std::uint16_t;

// Infix tokens below 16: digits 0-9 are their own values.
inline constexpr ExpressionToken kTokenDecimalPoint = 10;
inline constexpr ExpressionToken kTokenOpenParenthesis = 11;
inline constexpr ExpressionToken kTokenCloseParenthesis = 12;
inline constexpr ExpressionToken kTokenPi = 13;
inline constexpr ExpressionToken kTokenE = 14;
inline constexpr ExpressionToken kTokenVariable = 15;
// Unit tokens after a number: 0x100 + angle unit, 0x200 + length unit (units 0 to 2).
inline constexpr ExpressionToken kTokenAngleUnit = 0x100;
inline constexpr ExpressionToken kTokenLengthUnit = 0x200;

// Token classes (the top four bits).
inline constexpr ExpressionToken kClassOperator = 0x1000;
inline constexpr ExpressionToken kClassFunction = 0x2000;
inline constexpr ExpressionToken kClassLiteral = 0x3000;        // plain number
inline constexpr ExpressionToken kClassAngleLiteral = 0x4000;   // stored in radians
inline constexpr ExpressionToken kClassLengthLiteral = 0x5000;  // stored in pixels
inline constexpr ExpressionToken kClassParentValue = 0x6000;
inline constexpr ExpressionToken kClassFunctionCall = 0x7000;
inline constexpr ExpressionToken kClassMask = 0xF000;
inline constexpr ExpressionToken kIndexMask = 0x0FFF;
// The objects a calculation's tokens can name: its parents from the first up to this many.
inline constexpr std::uint32_t kNamedParentCount = kIndexMask + 1;

// Operators. 0x1001 is binary minus, never unary (that is negate). The end marker closes the
// compiler's input and sits under its operator stack; compiled code never holds it.
inline constexpr ExpressionToken kTokenPlus = 0x1000;
inline constexpr ExpressionToken kTokenMinus = 0x1001;
inline constexpr ExpressionToken kTokenTimes = 0x1002;
inline constexpr ExpressionToken kTokenDivide = 0x1003;
inline constexpr ExpressionToken kTokenPower = 0x1004;
inline constexpr ExpressionToken kTokenNegate = 0x1005;
inline constexpr ExpressionToken kTokenEnd = 0x1006;

// Functions (0x2000 + index), placed after their argument in code.
enum ExpressionFunction : ExpressionToken {
  kFunctionSin = 0,
  kFunctionCos = 1,
  kFunctionTan = 2,
  kFunctionArcsin = 3,
  kFunctionArccos = 4,
  kFunctionArctan = 5,
  kFunctionAbs = 6,
  kFunctionSqrt = 7,
  kFunctionLn = 8,
  kFunctionLog = 9,
  kFunctionSgn = 10,
  kFunctionRound = 11,
  kFunctionTrunc = 12,
  // The derivative of the subexpression before it: made and consumed by the rewrite engine only.
  kFunctionDerivative = 13,
};

inline constexpr ExpressionToken ClassOf(ExpressionToken token) { return token & kClassMask; }
inline constexpr ExpressionToken IndexOf(ExpressionToken token) { return token & kIndexMask; }

// Forms 0-3 are functions of one variable; 4 is a calculation.
using ExpressionForm = std::int32_t;
inline constexpr ExpressionForm kFormYOfX = 0;
inline constexpr ExpressionForm kFormXOfY = 1;
inline constexpr ExpressionForm kFormROfTheta = 2;
inline constexpr ExpressionForm kFormThetaOfR = 3;
inline constexpr ExpressionForm kFormCalculation = 4;

inline constexpr bool IsFunctionForm(ExpressionForm form) { return form >= 0 && form < kFormCalculation; }

// Infix tokens as the calculator editor builds them; a parent reference is an
// index into the parents of the object that owns them. The tokens are owned (core memory).
struct ExpressionDefinition {
  ExpressionForm form;
  std::int32_t tokenCount;
  ExpressionToken* tokens;
};

// Powers of angle and length of a value, and whether its units were added inconsistently.
struct UnitPowers {
  std::int32_t anglePower;
  std::int32_t lengthPower;
  std::int32_t inconsistent;
  friend bool operator==(const UnitPowers&, const UnitPowers&) = default;
};

struct DecodedExpression;

// Postfix code over a literal table. A function's code keeps its variable in literal 0, which
// each call overwrites with the argument. Angles are kept in radians and lengths in pixels, so
// the code needs no change when the sketch's units do.
struct CompiledExpression {
  ExpressionToken* code;
  double* literals;  // null when literalCount is 0
  std::int32_t codeLength;
  std::int32_t literalCount;
  UnitPowers units;  // of the result: for calculations after compiling, else after unit analysis
  // The code decoded for the evaluator when it was compiled (owned, in memory only; freed with
  // the code). A copy of the record must not share it: a copy with arrays of its own leaves it
  // null or decodes again (DecodeCompiledExpression). Code put together or changed elsewhere is
  // decoded as it is evaluated.
  DecodedExpression* decoded = nullptr;
};

using CompileResult = std::int32_t;
inline constexpr CompileResult kCompileSuccess = 0;
inline constexpr CompileResult kCompileOpenParenthesis = 1;    // "(" or a function left open
inline constexpr CompileResult kCompileUnmatchedClose = 2;     // ")" without its "("
inline constexpr CompileResult kCompileMissingOperand = 3;     // input ended where an operand was due
inline constexpr CompileResult kCompileUnexpectedToken = 4;
inline constexpr CompileResult kCompileOutOfMemory = 5;
inline constexpr CompileResult kCompileEmpty = 6;
inline constexpr CompileResult kCompileTooDeep = 7;
// A parent value or function call names an entry beyond the parents list it was given.
inline constexpr CompileResult kCompileParentOutOfRange = 8;
// More tokens than a stored calculation record can count (its count is 16 bits).
inline constexpr CompileResult kCompileTooLong = 9;
inline constexpr std::int32_t kMaxDefinitionTokens = 0xFFFF;

// Operator stack limit: 25 entries, end marker included; it keeps evaluation and unit analysis
// within their stacks of 25.
inline constexpr int kExpressionStackSize = 25;

// Precedence classes: operators 0-6 by their low bits, "(" and every function or function call
// 7, ")" 8; -1 for tokens that take no part in precedence.
int PrecedenceClass(ExpressionToken token);

// PrecedenceMatrix relations.
inline constexpr int kRelationReduce = 0;  // pop and emit the top
inline constexpr int kRelationEqual = 1;   // pop; a top of class 7 matches the ")"
inline constexpr int kRelationShift = 2;   // push the incoming token
// Relation of an incoming token of class 0-8 to a stack top of class 0-7.
int PrecedenceRelation(int incomingClass, int topClass);

bool IsOperatorToken(ExpressionToken token);
// True for the tokens an operand can begin with: constants, "(", the variable, functions,
// parent values and function calls.
bool StartsOperand(ExpressionToken token);

// Appends one token at the end of the code (room for it is the caller's); the end marker is
// never stored.
void AppendCodeToken(CompiledExpression* code, ExpressionToken token);
// Frees the code, literal table and decoded form and empties the record.
void FreeCompiledExpression(CompiledExpression* code);
