/*
 * Turns a command row's condition program into the state of its menu item. The evaluator walks the
 * clauses in order, checking their tests against the current selection, and returns as soon as a
 * clause reaches a result op. Line style rows share one op that computes its result from the row
 * number and the selected styles. Without a current sketch the items come out disabled, except in
 * the motion controller row.
 */
#include "core/tools/commands/menu_conditions.h"

#include <algorithm>

#include "core/model/sketch/current_sketch.h"
#include "core/tools/commands/command_table.h"
#include "core/tools/commands/menu_predicates.h"
#include "core/tools/commands/selection_summary.h"

namespace {

constexpr int kLineStyleTextOffset = 58;

// Rows flagged for it carry contexts in the param's top two bits: 0x4005 keeps 5 and gains
// kResolvedObjectContext. Other rows, and rows outside the table, keep the param unchanged.
std::uint32_t ResolveContexts(int row, std::uint32_t param) {
  if (row < 0 || row >= kCommandRowCount || (kCommandTable[row].flags & kRowParamContexts) == 0) return param;
  return (param & 0x3FFF) | (param & 0x4000 ? kResolvedObjectContext : 0) | (param & 0x8000 ? kResolvedEmptyContext : 0);
}

MenuConditionResult LineStyleResultOf(int row, bool shiftFlag, bool sketchCurrent) {
  const SelectionSummary& summary = CurrentSelectionSummary();
  const int style = row - kDashedRow;
  MenuConditionResult result = {};
  result.text = static_cast<std::uint16_t>(row + kLineStyleTextOffset);
  if (style == 0 && SelectionFlagSet(summary, kFlagAllStyledAreSystems)) result.text = kTextDotted;
  if (style >= 0 && style < 3 && summary.lineStyles[style]) {
    bool others = false;
    // Variant 8 means this style is the only one of the three in the selection, 9 that it is mixed
    // with another; it stays 0 when the style is absent.
    for (int i = 0; i < 3; ++i) others = others || (i != style && summary.lineStyles[i]);
    result.variant = others ? 9 : 8;
  }
  result.action = kActionLineStyle;
  result.param = static_cast<std::uint32_t>(style) | (shiftFlag ? kLineStyleNotDefault : 0);
  result.enable = sketchCurrent && summary.someLineStyled ? 1 : 0;
  return result;
}

}  // namespace

MenuConditionResult EvaluateConditionBytes(int binding, int row, const std::uint8_t* program, std::size_t length) {
  const SelectionSummary& summary = CurrentSelectionSummary();
  const bool sketchCurrent = CurrentSketch != nullptr;
  const bool exempt = row == kMotionControllerRow;
  std::size_t at = 0;
  while (at < length && program[at] != 0) {
    // The length byte counts itself, so a clause holding just a seven-byte result has length 8. A
    // zero length ends the program.
    const std::size_t end = std::min<std::size_t>(at + program[at], length);
    std::size_t p = at + 1;
    at = end;
    // Without a sketch, clauses that begin with a test are skipped, so an unconditional one still
    // supplies the item's text.
    if (!sketchCurrent && !exempt && p < end && program[p] != kOpResult && program[p] != kOpLineStyle) continue;
    bool pass = true;
    // Tests run left to right and stop at the first failure. The order matters, since
    // kPredicateAlways also starts a locus search for the binding.
    while (pass && p < end) {
      const std::uint8_t op = program[p++];
      // Operands must fit inside the clause, not just the program; a cut-off test fails its
      // clause, while a cut-off result ends the evaluation with an all-zero one.
      auto operands = [&](std::size_t n) { return p + n <= end; };
      switch (op) {
        case kOpResult: {
          if (!operands(6)) return {};
          MenuConditionResult result = {};
          result.text = program[p];
          result.variant = program[p + 1];
          result.action = program[p + 3];
          result.param = ResolveContexts(row, static_cast<std::uint32_t>(program[p + 4]) << 8 | program[p + 5]);
          result.enable = program[p + 2] != 0 && (sketchCurrent || exempt) ? 1 : 0;
          return result;
        }
        case kOpLineStyle:
          if (!operands(1)) return {};
          return LineStyleResultOf(row, SelectionFlagSet(summary, program[p]), sketchCurrent);
        case kOpCounts: {
          if (!operands(1)) { pass = false; break; }
          const std::size_t n = program[p++];
          if (!operands(2 * n)) { pass = false; break; }
          for (std::size_t i = 0; i < n && pass; ++i) {
            const std::uint32_t count = SummaryCount(summary, program[p + 2 * i]);
            const std::uint8_t value = program[p + 2 * i + 1];
            // A value of 0x82 asks for at least 2, a plain 2 for exactly 2.
            pass = (value & kAtLeast) != 0 ? count >= (value & 0x7Fu) : count == value;
          }
          p += 2 * n;
          break;
        }
        case kOpCountDiff:
          if (!operands(3)) { pass = false; break; }
          // With operands 1, c, 1, three selected objects pass when two count under category c: 3
          // == 2 + 1.
          pass = SummaryCount(summary, program[p]) == SummaryCount(summary, program[p + 1]) + program[p + 2];
          p += 3;
          break;
        case kOpFlag:
        case kOpNotFlag:
          if (!operands(1)) { pass = false; break; }
          pass = SelectionFlagSet(summary, program[p++]) == (op == kOpFlag);
          break;
        case kOpRelation:
          if (!operands(1)) { pass = false; break; }
          pass = NewestPairRelation() == program[p++];
          break;
        case kOpPredicate:
        case kOpNotPredicate:
          if (!operands(1)) { pass = false; break; }
          pass = EvaluateMenuPredicate(program[p++], binding) == (op == kOpPredicate);
          break;
        case kOpCountSum: {
          if (!operands(2)) { pass = false; break; }
          const std::uint32_t total = SummaryCount(summary, program[p]);
          const std::size_t n = program[p + 1];
          p += 2;
          if (!operands(n)) { pass = false; break; }
          std::uint32_t sum = 0;
          for (std::size_t i = 0; i < n; ++i) sum += SummaryCount(summary, program[p + i]);
          p += n;
          pass = total == sum;
          break;
        }
        default:
          // An op this program does not know fails its clause.
          pass = false;
          break;
      }
    }
  }
  // No clause reached a result: the item is disabled, with zero text and action.
  return {};
}

MenuConditionResult EvaluateMenuCondition(int binding, int row, std::uint16_t offset) {
  if (offset >= kConditionArea.size()) return {};
  // The length passed is the rest of the whole area, so the program's own zero byte has to stop
  // the walk before the next program.
  return EvaluateConditionBytes(binding, row, kConditionArea.data() + offset, kConditionArea.size() - offset);
}
