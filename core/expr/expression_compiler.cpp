/*
 * Parses infix tokens in two alternating states, one that expects an operand and one that expects
 * an operator or a closing parenthesis. Operands go straight to the postfix code, while operators
 * and open brackets wait on a stack until the precedence relation releases them. Prepare must run
 * first, as it allocates the buffers Parse writes to; Finish then trims them, adds the decoded
 * form and units and hands them over. Until that last step the Compilation object owns what was
 * allocated, so an error at any stage can simply return.
 */
#include "core/expr/expression_compiler.h"

#include "core/expr/decoded_expression.h"
#include "core/expr/expression_units.h"
#include "core/expr/number_tokens.h"
#include "core/foundation/memory.h"

namespace {

// Literal and parent indices must fit the twelve index bits of a token.
constexpr std::int32_t kMaxIndexedEntries = kIndexMask + 1;

// The state of one compilation. The definition and the parent list are borrowed; the code and the
// scratch parent array are owned. With emit_ false neither is allocated, and the parse still walks
// the same states to find syntax errors.
class Compilation {
 public:
  Compilation(ExpressionDefinition* definition, PointerList parents, bool emit)
      : definition_(definition), tokens_(definition->tokens), count_(definition->tokenCount),
        parents_(parents), emit_(emit) {}
  // After a successful Finish code_ is blank, so this frees just the scratch array; after a
  // failure it frees the partial code too.
  ~Compilation() {
    FreeCompiledExpression(&code_);
    FreeCoreMemory(newParents_);
  }

  CompileResult Prepare(ObjectRecord* pinnedParent);
  CompileResult Parse();
  CompileResult Finish(CompiledExpression* codeOut, PointerList* compiledParentsOut);
  // The first token not yet consumed, which equals the token count when the input ended early.
  std::int32_t Position() const { return position_; }

 private:
  CompileResult MapParent(ExpressionToken token, ExpressionToken* mapped);
  CompileResult AppendLiteral(ExpressionToken literalClass, double value);
  CompileResult OperandStep(bool* expectOperand);
  CompileResult OperatorStep(bool* expectOperand, bool* done);
  void Emit(ExpressionToken token) {
    if (emit_) AppendCodeToken(&code_, token);
  }
  // No bounds check here: Parse makes sure of a free entry before each step, and a step pushes at
  // most one token.
  void Push(ExpressionToken token) { stack_[depth_++] = token; }
  ExpressionToken Top() const { return stack_[depth_ - 1]; }
  bool AtEnd() const { return position_ >= count_; }
  std::int32_t IndexInNewParents(const ObjectRecord* parent) const;

  ExpressionDefinition* definition_;
  const ExpressionToken* tokens_;
  std::int32_t count_;
  PointerList parents_;
  bool emit_;

  CompiledExpression code_{};
  std::int32_t literalCapacity_ = 0;
  // 1 for a function, whose literal 0 is the variable, so that a number equal to its initial 0
  // never shares that slot.
  std::int32_t firstSharedLiteral_ = 0;
  // Indexed by new parent number; Finish copies it into a real list.
  ObjectRecord** newParents_ = nullptr;
  std::int32_t newParentCount_ = 0;

  ExpressionToken stack_[kExpressionStackSize] = {};
  std::int32_t depth_ = 0;
  std::int32_t position_ = 0;
  // A number was just read and an operand follows directly, as in 2x, so the next operator step
  // acts as if it had read a "*".
  bool timesPending_ = false;
};

// Counts unbroken stretches of digits and decimal points: the tokens 1 2 + 3 hold two.
std::int32_t CountDigitRuns(const ExpressionToken* tokens, std::int32_t count) {
  std::int32_t runs = 0;
  bool inRun = false;
  for (std::int32_t i = 0; i < count; ++i) {
    const bool numberToken = tokens[i] <= kTokenDecimalPoint;
    if (numberToken && !inRun) ++runs;
    inRun = numberToken;
  }
  return runs;
}

CompileResult Compilation::Prepare(ObjectRecord* pinnedParent) {
  // The error position is the first token beyond the limit.
  if (count_ > kMaxDefinitionTokens) {
    position_ = kMaxDefinitionTokens;
    return kCompileTooLong;
  }
  // An empty definition passes here and is reported by Parse.
  if (!emit_ || count_ <= 0) return kCompileSuccess;
  const bool isFunction = IsFunctionForm(definition_->form);
  // Every number takes at least one token and may be followed by one implied "*".
  const std::int32_t codeCapacity = count_ + CountDigitRuns(tokens_, count_);
  // A number takes at least one token, so there are at most count_ literals besides the variable's
  // slot.
  literalCapacity_ = count_ + 1;
  code_.code = AllocCoreRecords<ExpressionToken>(codeCapacity, 0);
  code_.literals = AllocCoreRecords<double>(literalCapacity_, 0);
  // The extra entry is for the pinned parent, which need not be in the list.
  newParents_ = AllocCoreRecords<ObjectRecord*>(PointerListLength(parents_) + 1u, 0);
  if (code_.code == nullptr || code_.literals == nullptr || newParents_ == nullptr) return kCompileOutOfMemory;
  if (isFunction) {
    code_.literals[0] = 0;
    code_.literalCount = 1;
    firstSharedLiteral_ = 1;
  }
  // Entered before any token is read, which is what gives it index 0.
  if (pinnedParent != nullptr) newParents_[newParentCount_++] = pinnedParent;
  return kCompileSuccess;
}

// Compares objects, not old indices, so an object listed twice in the old parents gets one new
// index.
std::int32_t Compilation::IndexInNewParents(const ObjectRecord* parent) const {
  for (std::int32_t k = 0; k < newParentCount_; ++k) {
    if (newParents_[k] == parent) return k;
  }
  return -1;
}

// Gives a parent its new index at first sight. With parents A, B and a formula that names B before
// A, B becomes 0 and A becomes 1; with A pinned, A stays 0 and B becomes 1. A syntax check leaves
// the index unexamined.
CompileResult Compilation::MapParent(ExpressionToken token, ExpressionToken* mapped) {
  *mapped = token;
  if (!emit_) return kCompileSuccess;
  const std::uint32_t index = IndexOf(token);
  if (index >= PointerListLength(parents_)) return kCompileParentOutOfRange;
  auto* parent = static_cast<ObjectRecord*>(PointerListAt(parents_, index));
  std::int32_t k = IndexInNewParents(parent);
  if (k < 0) {
    if (newParentCount_ >= kMaxIndexedEntries) return kCompileParentOutOfRange;
    k = newParentCount_;
    newParents_[newParentCount_++] = parent;
  }
  *mapped = static_cast<ExpressionToken>(ClassOf(token) | k);
  return kCompileSuccess;
}

// Equal values share one entry whatever their class, because the class is kept in the token and
// not in the table. In a function, 2 * x + 2 stores 2 once, at index 1.
CompileResult Compilation::AppendLiteral(ExpressionToken literalClass, double value) {
  if (!emit_) return kCompileSuccess;
  std::int32_t index = firstSharedLiteral_;
  while (index < code_.literalCount && code_.literals[index] != value) ++index;
  if (index == code_.literalCount) {
    if (index >= kMaxIndexedEntries || index >= literalCapacity_) return kCompileUnexpectedToken;
    code_.literals[code_.literalCount++] = value;
  }
  Emit(static_cast<ExpressionToken>(literalClass | index));
  return kCompileSuccess;
}

// Reads one operand or one prefix. A negation or an opening bracket leaves *expectOperand true,
// because its operand is still to come; a value clears it.
CompileResult Compilation::OperandStep(bool* expectOperand) {
  // "(" alone ends with an open parenthesis, "2 +" with a missing operand.
  if (AtEnd()) return PrecedenceClass(Top()) == 7 ? kCompileOpenParenthesis : kCompileMissingOperand;
  const ExpressionToken token = tokens_[position_];

  if (ClassOf(token) == kClassParentValue) {
    ExpressionToken mapped = 0;
    if (CompileResult result = MapParent(token, &mapped); result != kCompileSuccess) return result;
    Emit(mapped);
    ++position_;
    *expectOperand = false;
    return kCompileSuccess;
  }
  if (token == kTokenVariable) {
    // A calculation has no variable: its literal 0 is an ordinary number.
    if (!IsFunctionForm(definition_->form)) return kCompileUnexpectedToken;
    // Index 0 of the literals, which the evaluator fills with the argument of the call.
    Emit(kClassLiteral);
    ++position_;
    *expectOperand = false;
    return kCompileSuccess;
  }
  // A minus typed where an operand is due is negation, also before a number: - 2 ^ 2 is -(2^2).
  if (token == kTokenMinus) {
    Push(kTokenNegate);
    ++position_;
    return kCompileSuccess;
  }
  std::int32_t consumed = 0;
  ExpressionToken literalClass = 0;
  double value = 0;
  bool isConstant = false;
  if (ParseNumberToken(tokens_ + position_, count_ - position_, &consumed, &literalClass, &value, &isConstant)) {
    // The position moves on after the literal is stored, so an error points at the start of the
    // number.
    if (CompileResult result = AppendLiteral(literalClass, value); result != kCompileSuccess) return result;
    position_ += consumed;
    // Named constants do not multiply implicitly, so an operand right after one is rejected by the
    // operator step.
    timesPending_ = !isConstant && !AtEnd() && StartsOperand(tokens_[position_]);
    *expectOperand = false;
    return kCompileSuccess;
  }
  if (token == kTokenNegate) {
    Push(kTokenNegate);
    ++position_;
    return kCompileSuccess;
  }
  // A function token is its own opening bracket: a single ")" closes it, and it waits on the stack
  // until then.
  if (PrecedenceClass(token) == 7) {
    ExpressionToken mapped = token;
    if (ClassOf(token) == kClassFunctionCall) {
      // Renumbered when read, not when emitted, so in f(g(x)) f gets its index before g although g
      // comes first in the code.
      if (CompileResult result = MapParent(token, &mapped); result != kCompileSuccess) return result;
    }
    Push(mapped);
    ++position_;
    return kCompileSuccess;
  }
  // A decimal point as the very last token counts as unfinished input, not as a wrong token.
  if (token == kTokenDecimalPoint && position_ + 1 == count_) return kCompileMissingOperand;
  return kCompileUnexpectedToken;
}

// Takes one incoming operator, real or implied, and pops waiting ones until it can be pushed,
// closes a bracket or meets the end. For - 2 ^ 2 the "^" is pushed above the negation; at the end
// "^" is popped first and the negation after it, giving 2 2 ^ negate.
CompileResult Compilation::OperatorStep(bool* expectOperand, bool* done) {
  ExpressionToken incoming = kTokenEnd;
  bool consumesInput = false;
  if (timesPending_) {
    incoming = kTokenTimes;
    timesPending_ = false;
  } else if (!AtEnd()) {
    incoming = tokens_[position_];
    consumesInput = true;
    // Negate and the end marker are never binary operators; a stored definition holding them here is damaged.
    const bool binaryOperator = IsOperatorToken(incoming) && incoming != kTokenNegate && incoming != kTokenEnd;
    if (!binaryOperator && incoming != kTokenCloseParenthesis) return kCompileUnexpectedToken;
  }
  const int incomingClass = PrecedenceClass(incoming);
  for (;;) {
    const ExpressionToken top = Top();
    const int topClass = PrecedenceClass(top);
    switch (PrecedenceRelation(incomingClass, topClass)) {
      case kRelationReduce:
        // A bracket cannot be reduced like an operator: its close never came.
        if (topClass == 7) return kCompileOpenParenthesis;
        --depth_;
        Emit(top);
        break;
      case kRelationEqual:
        --depth_;
        if (topClass == 7) {
          // Plain parentheses leave no code; a function or call is emitted here, after its
          // argument. *expectOperand stays false, since the closed bracket is itself a finished
          // operand.
          if (top != kTokenOpenParenthesis) Emit(top);
          if (consumesInput) ++position_;
          return kCompileSuccess;
        }
        Emit(top);
        // The end marker that Parse pushed first has met the end of the input, so nothing is left
        // waiting.
        if (depth_ == 0) {
          *done = true;
          return kCompileSuccess;
        }
        break;
      default:
        if (incoming == kTokenCloseParenthesis) return kCompileUnmatchedClose;
        Push(incoming);
        // An implied "*" has no token of its own to step over.
        if (consumesInput) ++position_;
        *expectOperand = true;
        return kCompileSuccess;
    }
  }
}

CompileResult Compilation::Parse() {
  if (count_ <= 0) return kCompileEmpty;
  // The marker at the bottom gives the first operator something to be compared with and keeps Top
  // valid throughout.
  Push(kTokenEnd);
  bool expectOperand = true;
  bool done = false;
  while (!done) {
    if (depth_ >= kExpressionStackSize) return kCompileTooDeep;
    const CompileResult result = expectOperand ? OperandStep(&expectOperand) : OperatorStep(&expectOperand, &done);
    if (result != kCompileSuccess) return result;
  }
  return kCompileSuccess;
}

// Does whatever can fail first, on its own copies, and changes the caller's data last.
CompileResult Compilation::Finish(CompiledExpression* codeOut, PointerList* compiledParentsOut) {
  if (!emit_) return kCompileSuccess;
  PointerList compiledParents = 0;
  if (newParentCount_ > 0) {
    if (!PointerListNew(static_cast<std::uint32_t>(newParentCount_), static_cast<std::uint32_t>(newParentCount_),
                        &compiledParents)) {
      return kCompileOutOfMemory;
    }
    void** entries = PointerListData(compiledParents);
    for (std::int32_t k = 0; k < newParentCount_; ++k) entries[k] = newParents_[k];
  }
  bool shrunk = true;
  // A calculation made of parent values alone has no literals; its buffer is freed, not resized to
  // nothing.
  if (code_.literalCount == 0) {
    FreeCoreMemory(code_.literals);
    code_.literals = nullptr;
  } else {
    shrunk = ReallocCoreRecords(&code_.literals, static_cast<std::size_t>(code_.literalCount), true);
  }
  // Both arrays get their final address and length before decoding, because the decoded steps
  // record them and are ignored by the evaluator when they no longer match.
  shrunk = shrunk && ReallocCoreRecords(&code_.code, static_cast<std::size_t>(code_.codeLength), true);
  // A calculation's units are part of what it compiles to: without memory to work them out, the
  // compilation fails as a whole.
  if (!shrunk || !DecodeCompiledExpression(&code_) ||
      (definition_->form == kFormCalculation &&
       AnalyzeExpressionUnits(&code_, compiledParents, nullptr) != kResultSuccess)) {
    PointerListFree(&compiledParents);
    return kCompileOutOfMemory;
  }

  // Nothing can fail from here on, so the definition changes only on success.
  for (std::int32_t i = 0; i < count_; ++i) {
    // Tokens still carry old indices here, so each is looked up through the old list; Parse has
    // entered all of these parents, so the search finds them.
    const ExpressionToken token = definition_->tokens[i];
    if (ClassOf(token) != kClassParentValue && ClassOf(token) != kClassFunctionCall) continue;
    const auto* parent = static_cast<const ObjectRecord*>(PointerListAt(parents_, IndexOf(token)));
    definition_->tokens[i] = static_cast<ExpressionToken>(ClassOf(token) | IndexInNewParents(parent));
  }
  *codeOut = code_;
  // The caller owns the buffers now; blanking the member keeps the destructor from freeing them.
  code_ = CompiledExpression{};
  *compiledParentsOut = compiledParents;
  return kCompileSuccess;
}

}  // namespace

CompileResult CompileExpression(ExpressionDefinition* definition, PointerList parents, ObjectRecord* pinnedParent,
                                CompiledExpression* code, PointerList* compiledParents, std::int32_t* errorPosition) {
  // Emitting needs both outputs; with one missing, the other is left untouched.
  const bool emit = code != nullptr && compiledParents != nullptr;
  Compilation compilation(definition, parents, emit);
  CompileResult result = compilation.Prepare(pinnedParent);
  if (result == kCompileSuccess) result = compilation.Parse();
  if (result == kCompileSuccess) result = compilation.Finish(code, compiledParents);
  if (result != kCompileSuccess && errorPosition != nullptr) *errorPosition = compilation.Position();
  return result;
}
