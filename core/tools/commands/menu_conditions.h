// Menu conditions: the byte programs that decide, from the selection summary, the text, variant,
// enabling, action and parameter of a command row's item. A program is a list of clauses, each a
// length byte and tests; evaluation stops at the earliest clause that passes every test.
#pragma once

#include <cstdint>

#include "core/tools/commands/byte_programs.h"

// Condition ops.
inline constexpr std::uint8_t kOpResult = 0;       // text, variant, enable, action, parameter's high byte, its low byte
inline constexpr std::uint8_t kOpCounts = 1;       // n, n pairs (category, value; bit 7: at least)
inline constexpr std::uint8_t kOpCountDiff = 2;    // a, b, k: count(a) = count(b) + k
inline constexpr std::uint8_t kOpFlag = 3;
inline constexpr std::uint8_t kOpNotFlag = 4;
inline constexpr std::uint8_t kOpRelation = 5;     // intersections of the two newest objects
inline constexpr std::uint8_t kOpPredicate = 6;
inline constexpr std::uint8_t kOpCountSum = 7;     // a, n, n categories: count(a) = their sum
inline constexpr std::uint8_t kOpNotPredicate = 8;
inline constexpr std::uint8_t kOpLineStyle = 9;    // flag: the line style result, + 0x80 when the flag is set

inline constexpr std::uint8_t kAtLeast = 0x80;
// Context bits of a result param for rows whose contexts come from the param.
inline constexpr std::uint32_t kParamObjectContext = 0x4000;
inline constexpr std::uint32_t kParamEmptyContext = 0x8000;

// Builders of the tests, by their meaning.
constexpr ProgramBytes<4> Selected(int n) { return Bytes(kOpCounts, 1, 1, n); }
constexpr ProgramBytes<4> SelectedAtLeast(int n) { return Bytes(kOpCounts, 1, 1, kAtLeast | n); }
constexpr ProgramBytes<4> Has(int category, int n) { return Bytes(kOpCounts, 1, category, n); }
constexpr ProgramBytes<4> HasAtLeast(int category, int n) { return Bytes(kOpCounts, 1, category, kAtLeast | n); }
constexpr ProgramBytes<4> Only(int category) { return Bytes(kOpCountDiff, 1, category, 0); }
constexpr ProgramBytes<4> AllButOne(int category) { return Bytes(kOpCountDiff, 1, category, 1); }
template <typename... C>
constexpr ProgramBytes<3 + sizeof...(C)> OnlyOf(C... categories) {
  return Bytes(kOpCountSum, 1, sizeof...(C), categories...);
}
constexpr ProgramBytes<2> Flag(int flag) { return Bytes(kOpFlag, flag); }
constexpr ProgramBytes<2> NotFlag(int flag) { return Bytes(kOpNotFlag, flag); }
constexpr ProgramBytes<2> Predicate(int predicate) { return Bytes(kOpPredicate, predicate); }
constexpr ProgramBytes<2> NotPredicate(int predicate) { return Bytes(kOpNotPredicate, predicate); }
constexpr ProgramBytes<2> Relation(int value) { return Bytes(kOpRelation, value); }
constexpr ProgramBytes<7> Result(int text, int variant, int enable, int action, std::uint32_t param) {
  return Bytes(kOpResult, text, variant, enable, action, param >> 8 & 0xFF, param & 0xFF);
}
constexpr ProgramBytes<7> Give(int text, int variant, int action, std::uint32_t param) {
  return Result(text, variant, 1, action, param);
}
constexpr ProgramBytes<7> Disabled(int text, int variant = 0) { return Result(text, variant, 0, 0, 0); }
constexpr ProgramBytes<2> LineStyleResult(int flag) { return Bytes(kOpLineStyle, flag); }

template <std::size_t... N>
constexpr ProgramBytes<1 + (N + ... + 0)> Clause(const ProgramBytes<N>&... tests) {
  return JoinBytes(Bytes(1 + (N + ... + 0)), tests...);
}
// A program of a single clause that always decides.
constexpr ProgramBytes<8> Always(int text, int variant, int action, std::uint32_t param) {
  return Clause(Give(text, variant, action, param));
}
constexpr ProgramBytes<8> Default(int text) { return Clause(Disabled(text)); }

struct MenuConditionResult {
  std::uint16_t text;
  std::uint16_t variant;
  std::uint16_t action;
  std::uint32_t param;
  std::int32_t enable;
};

// Runs the program at the offset of the condition area for a binding of the row.
MenuConditionResult EvaluateMenuCondition(int binding, int row, std::uint16_t offset);
// The same over any program (the table test runs its own); ends at the program's end.
MenuConditionResult EvaluateConditionBytes(int binding, int row, const std::uint8_t* program, std::size_t length);
