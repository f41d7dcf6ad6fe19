// Working on postfix code as a tree: the span of the subexpression that ends at a position, and
// a growable token buffer in core memory that the rewriting engine and the infix writer build
// code and token sequences in.
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"

// The number of tokens of the subexpression whose last token is at position: walking backwards,
// a binary operator needs two more operands, negate, a function or a call one. 0 when the walk
// runs off the start of the code (the code is damaged).
std::int32_t PostfixOperandSpan(const ExpressionToken* code, std::int32_t position);

// Binary operators + - * / ^; unary nodes are negate, functions and calls.
bool IsBinaryOperatorToken(ExpressionToken token);
bool IsUnaryNodeToken(ExpressionToken token);

// Tokens in a block of core memory that grows as they are appended. Every append can fail for
// memory; a failed one leaves the buffer as it was and makes ok() false from then on.
class TokenBuffer {
 public:
  TokenBuffer() = default;
  ~TokenBuffer();
  TokenBuffer(const TokenBuffer&) = delete;
  TokenBuffer& operator=(const TokenBuffer&) = delete;

  bool Append(ExpressionToken token);
  bool AppendRange(const ExpressionToken* tokens, std::int32_t count);
  bool Reserve(std::int32_t count);
  void Clear() { length_ = 0; }
  // Hands the block over (null when empty) and empties the buffer.
  ExpressionToken* Release();

  const ExpressionToken* data() const { return tokens_; }
  std::int32_t length() const { return length_; }
  bool ok() const { return ok_; }

 private:
  ExpressionToken* tokens_ = nullptr;
  std::int32_t length_ = 0;
  std::int32_t capacity_ = 0;
  bool ok_ = true;
};
