/*
 * Binds every markup kind to the functions that carry it out, so that shared code can select an
 * operation by kind number instead of branching on it. A node's kind goes through MarkupClass to
 * its row, and the caller then calls the slot it needs, after checking for null where a kind may
 * lack that operation. Text input goes the other way: MarkupKindOfTag turns a character into a
 * kind, whose row holds the parse function. Kinds that behave alike share functions, as the five
 * enclosure rows do, differing only in their tag. The table is constant, so it needs no setup and
 * holds no state.
 */
#include <iterator>

#include "core/text/markup/choice.h"
#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/stack.h"
#include "core/text/markup/structures.h"
#include "core/text/markup/style_span.h"
#include "core/text/markup/symbol.h"
#include "core/text/markup/text_run.h"

namespace {

// The plain node size serves the sequence and both script kinds, which keep no data of their own
// beyond the node.
constexpr std::int32_t kNode = sizeof(MarkupNode);
// Shared by the rows T, 0 and F, so a change to TextRunNode affects all three, and all three
// release through RunFree.
constexpr std::int32_t kRun = sizeof(TextRunNode);
constexpr std::int32_t kSpan = sizeof(StyleSpanNode);
// Stacks and choices are the two kinds with an init operation; each pairs it with its own free
// operation, so a change to what one sets up has to be matched in the other.
constexpr std::int32_t kStack = sizeof(StackNode);
constexpr std::int32_t kChoice = sizeof(ChoiceNode);
constexpr std::int32_t kSymbol = sizeof(SymbolNode);
// One size for all five enclosure kinds; the shared functions have to tell them apart by the
// node's kind.
constexpr std::int32_t kEnclosure = sizeof(EnclosureNode);
// The fraction row has no copy operation. The rule thickness kept in this record is worked out by
// FractionMeasure, which must run before drawing or hit testing reads it.
constexpr std::int32_t kFraction = sizeof(FractionNode);

// MarkupElementClassTable, one row per MarkupKind.
// size, flags, then the slots: edge, measure, draw, init, free, walk, hit, child position,
// child style, normalize, create default, parse, write attributes, plain text, copy, grouping,
// guard child, find break, count positions; lays out children; tag.
constexpr MarkupElementClass kMarkupElementClasses[] = {
    /*  0 H */ {kNode, 7, SequenceEdgeSpacing, SequenceMeasure, SequenceDraw, nullptr, nullptr, SequenceWalkRange, SequenceHitPosition, SequenceChildPosition, nullptr, SequenceNormalize, nullptr, ContainerParse, nullptr, nullptr, nullptr, AnyChildNeedsGrouping, nullptr, SequenceFindBreak, SumOfChildPositions, 0, 'H'},
    /*  1 V */ {kStack, 1, OwnEdgeNotText, StackMeasure, SequenceDraw, StackInit, StackFree, StackWalkRange, StackHitPosition, StackChildPosition, nullptr, StackNormalize, nullptr, StackParse, StackWriteAttributes, StackWritePlainText, StackCopy, MarkupAnswerOne, nullptr, NoBreak, StackCountPositions, 1, 'V'},
    /*  2 ( */ {kEnclosure, 0, SequenceEdgeSpacing, EnclosureMeasure, EnclosureDraw, nullptr, nullptr, EnclosureWalkRange, EnclosureHitPosition, EnclosureChildPosition, nullptr, HoistNormalize, EnclosureCreateDefault, ContainerParse, nullptr, EnclosureWritePlainText, EnclosureCopy, MarkupAnswerZero, MarkupAnswerOne, NoBreak, EnclosureCountPositions, 0, '('},
    /*  3 [ */ {kEnclosure, 0, SequenceEdgeSpacing, EnclosureMeasure, EnclosureDraw, nullptr, nullptr, EnclosureWalkRange, EnclosureHitPosition, EnclosureChildPosition, nullptr, HoistNormalize, EnclosureCreateDefault, ContainerParse, nullptr, EnclosureWritePlainText, EnclosureCopy, MarkupAnswerZero, MarkupAnswerOne, NoBreak, EnclosureCountPositions, 0, '['},
    /*  4 { */ {kEnclosure, 0, SequenceEdgeSpacing, EnclosureMeasure, EnclosureDraw, nullptr, nullptr, EnclosureWalkRange, EnclosureHitPosition, EnclosureChildPosition, nullptr, HoistNormalize, EnclosureCreateDefault, ContainerParse, nullptr, EnclosureWritePlainText, EnclosureCopy, MarkupAnswerZero, MarkupAnswerOne, NoBreak, EnclosureCountPositions, 0, '{'},
    /*  5 | */ {kEnclosure, 0, SequenceEdgeSpacing, EnclosureMeasure, EnclosureDraw, nullptr, nullptr, EnclosureWalkRange, EnclosureHitPosition, EnclosureChildPosition, nullptr, HoistNormalize, EnclosureCreateDefault, ContainerParse, nullptr, EnclosureWritePlainText, EnclosureCopy, MarkupAnswerZero, MarkupAnswerOne, NoBreak, EnclosureCountPositions, 0, '|'},
    /*  6 R */ {kEnclosure, 0, SequenceEdgeSpacing, EnclosureMeasure, EnclosureDraw, nullptr, nullptr, EnclosureWalkRange, EnclosureHitPosition, EnclosureChildPosition, nullptr, HoistNormalize, EnclosureCreateDefault, ContainerParse, nullptr, EnclosureWritePlainText, EnclosureCopy, MarkupAnswerZero, MarkupAnswerOne, NoBreak, EnclosureCountPositions, 0, 'R'},
    /*  7 T */ {kRun, 2, RunEdgeSpacing, RunMeasure, RunDraw, nullptr, RunFree, RunWalkRange, RunHitPosition, nullptr, nullptr, nullptr, nullptr, RunParse, RunWriteAttributes, RunWritePlainText, RunCopy, RunNeedsGrouping, nullptr, RunFindBreak, RunCountPositions, 0, 'T'},
    /*  8 / */ {kFraction, 0, OwnEdgeNotText, FractionMeasure, FractionDraw, nullptr, nullptr, FractionWalkRange, FractionHitPosition, FractionChildPosition, nullptr, HoistNormalize, FractionCreateDefault, ContainerParse, nullptr, FractionWritePlainText, nullptr, MarkupAnswerZero, MarkupAnswerOne, NoBreak, FractionCountPositions, 0, '/'},
    /*  9 S */ {kSpan, 7, SequenceEdgeSpacing, SpanMeasure, SpanDraw, nullptr, nullptr, SpanWalkRange, SpanHitPosition, SequenceChildPosition, SpanChildStyle, SpanNormalize, nullptr, SpanParse, SpanWriteAttributes, nullptr, SpanCopy, AnyChildNeedsGrouping, nullptr, SpanFindBreak, SumOfChildPositions, 0, 'S'},
    /* 10 + */ {kNode, 0, ScriptEdgeSpacing, ScriptMeasure, ScriptDraw, nullptr, nullptr, ScriptWalkRange, ScriptHitPosition, ScriptChildPosition, ScriptChildStyle, ScriptNormalize, ScriptCreateDefault, ContainerParse, nullptr, ScriptWritePlainText, nullptr, ScriptNeedsGrouping, MarkupAnswerOne, NoBreak, ScriptCountPositions, 0, '+'},
    /* 11 ! */ {kSymbol, 2, RunEdgeSpacing, SymbolMeasure, SymbolDraw, nullptr, nullptr, WalkAtomicLeaf, AtomHitPosition, nullptr, nullptr, nullptr, nullptr, SymbolParse, SymbolWriteAttributes, SymbolWritePlainText, SymbolCopy, SymbolNeedsGrouping, nullptr, NoBreak, MarkupAnswerOneSetting, 0, '!'},
    /* 12 - */ {kNode, 0, ScriptEdgeSpacing, ScriptMeasure, ScriptDraw, nullptr, nullptr, ScriptWalkRange, ScriptHitPosition, ScriptChildPosition, ScriptChildStyle, ScriptNormalize, ScriptCreateDefault, ContainerParse, nullptr, ScriptWritePlainText, nullptr, ScriptNeedsGrouping, MarkupAnswerOne, NoBreak, ScriptCountPositions, 0, '-'},
    /* 13 0 */ {kRun, 0, RunEdgeSpacing, RunMeasure, RunDraw, nullptr, RunFree, RunWalkRange, RunHitPosition, nullptr, nullptr, nullptr, nullptr, EmptyParse, nullptr, nullptr, nullptr, MarkupAnswerZero, nullptr, NoBreak, RunCountPositions, 0, '0'},
    /* 14 % */ {0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ReferenceParse, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, '%'},
    /* 15 ? */ {kChoice, 0, ChoiceEdgeSpacing, ChoiceMeasure, ChoiceDraw, ChoiceInit, ChoiceFree, WalkAtomicLeaf, AtomHitPosition, nullptr, nullptr, nullptr, nullptr, ChoiceParse, ChoiceWriteAttributes, nullptr, ChoiceCopy, ChoiceNeedsGrouping, nullptr, NoBreak, MarkupAnswerOneSetting, 0, '?'},
    /* 16 F */ {kRun, 0, RunEdgeSpacing, RunMeasure, RunDraw, nullptr, RunFree, RunWalkRange, RunHitPosition, nullptr, nullptr, nullptr, nullptr, LineBreakRecordParse, nullptr, nullptr, nullptr, MarkupAnswerZero, nullptr, NoBreak, RunCountPositions, 0, 'F'},
};
// Stops the build when a kind is added without a row or a row without a kind. It compares counts
// only: two swapped rows would still compile and give each kind the other's operations, so a new
// row must stand at the index equal to its kind number.
static_assert(std::size(kMarkupElementClasses) == kMarkupKindCount);

}  // namespace

// The kind is used as an index without a check and must lie from 0 to 16. A -1 from
// MarkupKindOfTag has to be caught before it gets here. The answer points into the constant table,
// so callers never free it, and two nodes of one kind get the same pointer.
const MarkupElementClass* MarkupClass(std::int32_t kind) { return &kMarkupElementClasses[kind]; }

// Searches the rows in order; since no two share a tag, at most one can match. The match is exact,
// so '/' gives 8, while a lower-case 'h' or a closing ')' gives -1.
std::int32_t MarkupKindOfTag(char tag) {
  for (std::int32_t kind = 0; kind < kMarkupKindCount; ++kind) {
    if (kMarkupElementClasses[kind].tag == tag) return kind;
  }
  return -1;
}
