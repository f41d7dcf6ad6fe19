/*
 * Finds the extent of subexpressions in postfix code by walking backwards, and collects tokens in
 * a growing block. Appending goes through Reserve, whose failure is remembered, so a caller can
 * append many times and check once.
 */
#include "core/expr/postfix_code.h"

#include <cstring>

#include "core/foundation/memory.h"

// Relies on the five operators having consecutive token values.
bool IsBinaryOperatorToken(ExpressionToken token) { return token >= kTokenPlus && token <= kTokenPower; }

bool IsUnaryNodeToken(ExpressionToken token) {
  return token == kTokenNegate || ClassOf(token) == kClassFunction || ClassOf(token) == kClassFunctionCall;
}

// In 2 3 4 * + with position 3, the times raises needed to 2, then 4 and 3 bring it to 0, and the
// span is 3.
std::int32_t PostfixOperandSpan(const ExpressionToken* code, std::int32_t position) {
  std::int32_t needed = 1;
  std::int32_t at = position;
  while (needed > 0) {
    if (at < 0) return 0;
    const ExpressionToken token = code[at--];
    if (IsBinaryOperatorToken(token)) {
      needed += 1;
    } else if (!IsUnaryNodeToken(token)) {
      needed -= 1;
    }
  }
  // The walk stops one token before the span's first.
  return position - at;
}

TokenBuffer::~TokenBuffer() { FreeCoreMemory(tokens_); }

bool TokenBuffer::Reserve(std::int32_t count) {
  if (!ok_) return false;
  if (count <= capacity_) return true;
  std::int32_t capacity = capacity_ < 16 ? 16 : capacity_;
  while (capacity < count) capacity *= 2;
  // Growth works on a copy of the pointer, so after a failure tokens_ still holds the old block
  // for the destructor.
  ExpressionToken* grown = tokens_;
  const bool done = grown == nullptr ? (grown = AllocCoreRecords<ExpressionToken>(capacity, 0)) != nullptr
                                     : ReallocCoreRecords(&grown, static_cast<std::size_t>(capacity), false);
  if (!done) {
    ok_ = false;
    return false;
  }
  tokens_ = grown;
  capacity_ = capacity;
  return true;
}

bool TokenBuffer::Append(ExpressionToken token) {
  if (!Reserve(length_ + 1)) return false;
  tokens_[length_++] = token;
  return true;
}

// The tokens must not lie in this buffer, as Reserve may move its block.
bool TokenBuffer::AppendRange(const ExpressionToken* tokens, std::int32_t count) {
  if (count <= 0) return ok_;
  if (!Reserve(length_ + count)) return false;
  std::memmove(tokens_ + length_, tokens, static_cast<std::size_t>(count) * sizeof(ExpressionToken));
  length_ += count;
  return true;
}

// The caller frees the block. An empty buffer frees its reserved block itself, and an earlier
// failure stays recorded.
ExpressionToken* TokenBuffer::Release() {
  ExpressionToken* tokens = length_ > 0 ? tokens_ : nullptr;
  if (tokens == nullptr) FreeCoreMemory(tokens_);
  tokens_ = nullptr;
  length_ = 0;
  capacity_ = 0;
  return tokens;
}
