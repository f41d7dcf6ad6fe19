// The operations of every markup kind, as the element class table names them, and the pieces of
// walks and break searches that several kinds share. Only the kinds' files and the engine use it.
#pragma once

#include <cstdint>

#include "core/text/markup/markup_element_class.h"
#include "core/text/markup/markup_text.h"

// Sequences (H).
std::int32_t SequenceEdgeSpacing(MarkupNode* node, std::int32_t side, std::int32_t* offset, std::int32_t* textAscent);
std::int32_t SequenceMeasure(MarkupNode* node, TextDrawContext* context);
// A child of a laid-out sequence grew by width and positions and kept its heights and overhang:
// the children after it move and the sequence's extent follows, as measuring again would give.
void SequenceFollowChildWidth(MarkupNode* node, MarkupNode* child, std::int32_t width, std::int32_t positions);
void SequenceDraw(MarkupNode* node, TextDrawContext* context);
void SequenceWalkRange(MarkupNode* node, MarkupWalker* walker);
std::int32_t SequenceHitPosition(MarkupNode** node, TextDrawContext* context, std::int32_t h, std::int32_t v,
                                 std::int32_t* pastMiddle);
std::int32_t SequenceChildPosition(MarkupNode* node, MarkupNode* child);
MarkupNode* SequenceNormalize(MarkupNode* node, const TextStyle* inherited);
[[nodiscard]] ResultCode ContainerParse(std::int32_t kind, MarkupNode** node, MarkupParser* parser, MarkupNode* parent);
std::int32_t AnyChildNeedsGrouping(MarkupNode* node);
std::int32_t SequenceFindBreak(MarkupNode* node, MarkupBreakFinder* finder);
std::int32_t SumOfChildPositions(MarkupNode* node);
// When every child is a span of one style or an empty element (one span at least), the style
// moves to a new span around node; the new span, or node unchanged.
MarkupNode* HoistStyleSpans(MarkupNode* node);
// The kWalkLineBreak step of a sequence: halves from a child become halves of the sequence.
void SequenceGatherHalves(MarkupNode* node, MarkupWalker* walker, MarkupNode* holder);

// Style spans (S).
std::int32_t SpanMeasure(MarkupNode* node, TextDrawContext* context);
void SpanDraw(MarkupNode* node, TextDrawContext* context);
void SpanWalkRange(MarkupNode* node, MarkupWalker* walker);
std::int32_t SpanHitPosition(MarkupNode** node, TextDrawContext* context, std::int32_t h, std::int32_t v,
                             std::int32_t* pastMiddle);
void SpanChildStyle(MarkupNode* node, MarkupNode* child, const TextStyle* contextStyle, TextStyle* change);
MarkupNode* SpanNormalize(MarkupNode* node, const TextStyle* inherited);
[[nodiscard]] ResultCode SpanParse(std::int32_t kind, MarkupNode** node, MarkupParser* parser, MarkupNode* parent);
void SpanWriteAttributes(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t index);
std::int32_t SpanCopy(MarkupNode* copy, const MarkupNode* source);
std::int32_t SpanFindBreak(MarkupNode* node, MarkupBreakFinder* finder);

// Text runs (T), empty elements (0) and line-break records (F).
std::int32_t RunEdgeSpacing(MarkupNode* node, std::int32_t side, std::int32_t* offset, std::int32_t* textAscent);
std::int32_t RunMeasure(MarkupNode* node, TextDrawContext* context);
void RunDraw(MarkupNode* node, TextDrawContext* context);
void RunFree(MarkupNode* node);
void RunWalkRange(MarkupNode* node, MarkupWalker* walker);
std::int32_t RunHitPosition(MarkupNode** node, TextDrawContext* context, std::int32_t h, std::int32_t v,
                            std::int32_t* pastMiddle);
[[nodiscard]] ResultCode RunParse(std::int32_t kind, MarkupNode** node, MarkupParser* parser, MarkupNode* parent);
[[nodiscard]] ResultCode EmptyParse(std::int32_t kind, MarkupNode** node, MarkupParser* parser, MarkupNode* parent);
[[nodiscard]] ResultCode LineBreakRecordParse(std::int32_t kind, MarkupNode** node, MarkupParser* parser,
                                              MarkupNode* parent);
void RunWriteAttributes(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t index);
void RunWritePlainText(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t index);
std::int32_t RunCopy(MarkupNode* copy, const MarkupNode* source);
std::int32_t RunNeedsGrouping(MarkupNode* node);
std::int32_t RunFindBreak(MarkupNode* node, MarkupBreakFinder* finder);
std::int32_t RunCountPositions(MarkupNode* node);

// textAscent, ascent and descent of a leaf from the font selected on the context's device.
void MeasureFontLine(TextDrawContext* context, MarkupMetrics* metrics);

// Shared trivial operations of the table.
std::int32_t OwnEdgeNotText(MarkupNode* node, std::int32_t side, std::int32_t* offset, std::int32_t* textAscent);
std::int32_t NoBreak(MarkupNode* node, MarkupBreakFinder* finder);
std::int32_t MarkupAnswerOneSetting(MarkupNode* node);
std::int32_t AtomHitPosition(MarkupNode** node, TextDrawContext* context, std::int32_t h, std::int32_t v,
                             std::int32_t* pastMiddle);
MarkupNode* HoistNormalize(MarkupNode* node, const TextStyle* inherited);

// Vertical stacks (V).
std::int32_t StackInit(MarkupNode* node);
void StackFree(MarkupNode* node);
std::int32_t StackMeasure(MarkupNode* node, TextDrawContext* context);
void StackWalkRange(MarkupNode* node, MarkupWalker* walker);
std::int32_t StackHitPosition(MarkupNode** node, TextDrawContext* context, std::int32_t h, std::int32_t v,
                              std::int32_t* pastMiddle);
std::int32_t StackChildPosition(MarkupNode* node, MarkupNode* child);
MarkupNode* StackNormalize(MarkupNode* node, const TextStyle* inherited);
[[nodiscard]] ResultCode StackParse(std::int32_t kind, MarkupNode** node, MarkupParser* parser, MarkupNode* parent);
[[nodiscard]] ResultCode ParseLineBreakRecords(MarkupNode* stack, MarkupParser* parser, bool* tableMade);
void StackWriteAttributes(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t index);
void StackWritePlainText(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t index);
std::int32_t StackCopy(MarkupNode* copy, const MarkupNode* source);
std::int32_t StackCountPositions(MarkupNode* node);
// Wraps the lines at the stack's wrap width (laying out what is dirty).
void WrapStackLines(MarkupNode* stack, TextDrawContext* context);
// A new break table of max(32, lines) entries, all hard; false when memory is short.
bool CreateBreakTable(MarkupNode* stack, std::int32_t lines);

// Enclosures ( [ { | and the radical R.
std::int32_t EnclosureMeasure(MarkupNode* node, TextDrawContext* context);
void EnclosureDraw(MarkupNode* node, TextDrawContext* context);
void EnclosureWalkRange(MarkupNode* node, MarkupWalker* walker);
std::int32_t EnclosureHitPosition(MarkupNode** node, TextDrawContext* context, std::int32_t h, std::int32_t v,
                                  std::int32_t* pastMiddle);
std::int32_t EnclosureChildPosition(MarkupNode* node, MarkupNode* child);
MarkupNode* EnclosureCreateDefault(std::int32_t kind, MarkupNode** first, MarkupNode** second, MarkupNode** select);
void EnclosureWritePlainText(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t index);
std::int32_t EnclosureCopy(MarkupNode* copy, const MarkupNode* source);
std::int32_t EnclosureCountPositions(MarkupNode* node);

// Fractions (/).
std::int32_t FractionMeasure(MarkupNode* node, TextDrawContext* context);
void FractionDraw(MarkupNode* node, TextDrawContext* context);
void FractionWalkRange(MarkupNode* node, MarkupWalker* walker);
std::int32_t FractionHitPosition(MarkupNode** node, TextDrawContext* context, std::int32_t h, std::int32_t v,
                                 std::int32_t* pastMiddle);
std::int32_t FractionChildPosition(MarkupNode* node, MarkupNode* child);
MarkupNode* FractionCreateDefault(std::int32_t kind, MarkupNode** first, MarkupNode** second, MarkupNode** select);
void FractionWritePlainText(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t index);
std::int32_t FractionCountPositions(MarkupNode* node);

// Superscripts (+) and subscripts (-).
std::int32_t ScriptEdgeSpacing(MarkupNode* node, std::int32_t side, std::int32_t* offset, std::int32_t* textAscent);
std::int32_t ScriptMeasure(MarkupNode* node, TextDrawContext* context);
void ScriptDraw(MarkupNode* node, TextDrawContext* context);
void ScriptWalkRange(MarkupNode* node, MarkupWalker* walker);
std::int32_t ScriptHitPosition(MarkupNode** node, TextDrawContext* context, std::int32_t h, std::int32_t v,
                               std::int32_t* pastMiddle);
std::int32_t ScriptChildPosition(MarkupNode* node, MarkupNode* child);
void ScriptChildStyle(MarkupNode* node, MarkupNode* child, const TextStyle* contextStyle, TextStyle* change);
MarkupNode* ScriptNormalize(MarkupNode* node, const TextStyle* inherited);
MarkupNode* ScriptCreateDefault(std::int32_t kind, MarkupNode** first, MarkupNode** second, MarkupNode** select);
void ScriptWritePlainText(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t index);
std::int32_t ScriptNeedsGrouping(MarkupNode* node);
std::int32_t ScriptCountPositions(MarkupNode* node);

// Symbols (!).
std::int32_t SymbolMeasure(MarkupNode* node, TextDrawContext* context);
void SymbolDraw(MarkupNode* node, TextDrawContext* context);
[[nodiscard]] ResultCode SymbolParse(std::int32_t kind, MarkupNode** node, MarkupParser* parser, MarkupNode* parent);
void SymbolWriteAttributes(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t index);
void SymbolWritePlainText(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t index);
std::int32_t SymbolCopy(MarkupNode* copy, const MarkupNode* source);
std::int32_t SymbolNeedsGrouping(MarkupNode* node);

// Choices (?).
std::int32_t ChoiceEdgeSpacing(MarkupNode* node, std::int32_t side, std::int32_t* offset, std::int32_t* textAscent);
std::int32_t ChoiceMeasure(MarkupNode* node, TextDrawContext* context);
void ChoiceDraw(MarkupNode* node, TextDrawContext* context);
std::int32_t ChoiceInit(MarkupNode* node);
void ChoiceFree(MarkupNode* node);
[[nodiscard]] ResultCode ChoiceParse(std::int32_t kind, MarkupNode** node, MarkupParser* parser, MarkupNode* parent);
void ChoiceWriteAttributes(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t index);
std::int32_t ChoiceCopy(MarkupNode* copy, const MarkupNode* source);
std::int32_t ChoiceNeedsGrouping(MarkupNode* node);

// Walk pieces of the two-dimensional elements: a part of a structure walked with its own
// collector under kWalkRemove, and a part that becomes a stack of the halves under kWalkLineBreak.
MarkupNode* WalkPartCollecting(MarkupWalker* walker, MarkupNode* part, std::int32_t partStart);
void WalkPartForLineBreak(MarkupNode* node, MarkupWalker* walker, MarkupNode* part, std::int32_t partStart,
                          std::int32_t alignment);
// kWalkWord, kWalkCaret, kWalkSplit, kWalkInsert and kWalkLineBreak at the position just after a
// part of a structure (its inner end); false for the modes that have nothing to do there.
// kWalkLineBreak there makes the part a stack of itself and an empty line, when allowed.
bool WalkAtPartEnd(MarkupNode* node, MarkupWalker* walker, MarkupNode* part, std::int32_t alignment);
// The modes at the position before a structure: the caret at its left edge with the given
// height, the element as a word, a split point, an insertion before it, a break before it.
void WalkAtStructureStart(MarkupNode* node, MarkupWalker* walker, std::int32_t ascent, std::int32_t descent);

// References (%): expanded while parsing, never a node.
[[nodiscard]] ResultCode ReferenceParse(std::int32_t kind, MarkupNode** node, MarkupParser* parser, MarkupNode* parent);

// Shared pieces of walks.
// Inverts the box [left, right) from baseline - ascent to baseline + descent at the walker's pen.
void InvertWalkerBox(MarkupWalker* walker, std::int32_t left, std::int32_t right, std::int32_t ascent,
                     std::int32_t descent);
// The caret at h from baseline - ascent to baseline + descent, slanted for italic when asked;
// ends the walk.
void SetWalkerCaret(MarkupWalker* walker, std::int32_t h, std::int32_t ascent, std::int32_t descent, bool slant);
// kWalkInsert: puts the walker's subtree before or after element and ends the walk.
void PlaceBesideElement(MarkupNode* element, MarkupWalker* walker, bool before);
// Frees the halves a kWalkLineBreak walk holds and ends it with failure.
void FailWalkWithHalves(MarkupWalker* walker);
void FailBreakFinder(MarkupBreakFinder* finder);
// A new sequence of copies of the children of node from `first` up to (not including) `last`,
// with `middle` appended (at the end when atEnd, else at the start); null when memory is short
// (middle is then still the caller's).
MarkupNode* SequenceOfCopies(MarkupNode* first, MarkupNode* last, MarkupNode* middle, bool atEnd);
