// The element class table: for each of the 17 markup kinds its instance size, flags, tag and the
// twenty operation slots through which the shared engine (layout, drawing, walks, normalizing,
// the text form) reaches the kinds. A null slot is an operation the kind does not have.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/foundation/text_style.h"
#include "core/services/text_drawing.h"
#include "core/text/markup/markup_node.h"

struct MarkupWalker;
struct MarkupBreakFinder;
struct MarkupParser;
struct MarkupWriter;

// Sides for EdgeSpacingOp.
inline constexpr std::int32_t kMarkupLeftEdge = 1;
inline constexpr std::int32_t kMarkupRightEdge = 0;

// Phases of the writers.
enum MarkupWritePhase : std::int32_t {
  kMarkupWriteOpen = 0,     // before the children
  kMarkupWriteBetween = 1,  // after child `index`, before the next
  kMarkupWriteClose = 2,    // after the last child
};

using EdgeSpacingOp = std::int32_t (*)(MarkupNode* node, std::int32_t side, std::int32_t* baselineOffset,
                                       std::int32_t* textAscent);
using MeasureOp = std::int32_t (*)(MarkupNode* node, TextDrawContext* context);
using DrawOp = void (*)(MarkupNode* node, TextDrawContext* context);
using InitOp = std::int32_t (*)(MarkupNode* node);
using FreeOp = void (*)(MarkupNode* node);
using WalkRangeOp = void (*)(MarkupNode* node, MarkupWalker* walker);
// Point relative to *node's left edge and baseline; may replace *node by the leaf hit.
using HitPositionOp = std::int32_t (*)(MarkupNode** node, TextDrawContext* context, std::int32_t h,
                                       std::int32_t v, std::int32_t* pastMiddle);
// Where child starts, counted from the start of node.
using ChildPositionOp = std::int32_t (*)(MarkupNode* node, MarkupNode* child);
using ChildStyleOp = void (*)(MarkupNode* node, MarkupNode* child, const TextStyle* contextStyle,
                              TextStyle* change);
// The node that stands in the node's place after one change; null when the change needs memory
// that could not be had, the node then as it was.
using NormalizeOp = MarkupNode* (*)(MarkupNode* node, const TextStyle* inherited);
using CreateDefaultOp = MarkupNode* (*)(std::int32_t kind, MarkupNode** firstPlaceholder,
                                        MarkupNode** secondPlaceholder, MarkupNode** selectFirst);
using ParseOp = ResultCode (*)(std::int32_t kind, MarkupNode** node, MarkupParser* parser, MarkupNode* parent);
using WriteAttributesOp = void (*)(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase,
                                   std::int32_t index);
using WritePlainTextOp = void (*)(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase,
                                  std::int32_t index);
using CopyOp = std::int32_t (*)(MarkupNode* copy, const MarkupNode* source);
using NeedsGroupingOp = std::int32_t (*)(MarkupNode* node);
using GuardChildOp = std::int32_t (*)(MarkupNode* node);
using FindBreakOp = std::int32_t (*)(MarkupNode* node, MarkupBreakFinder* finder);
using CountPositionsOp = std::int32_t (*)(MarkupNode* node);

struct MarkupElementClass {
  std::int32_t instanceSize;
  std::int32_t flags;
  EdgeSpacingOp edgeSpacing;            // 0
  MeasureOp measure;                    // 1
  DrawOp draw;                          // 2
  InitOp init;                          // 3
  FreeOp release;                       // 4
  WalkRangeOp walkRange;                // 5
  HitPositionOp hitPosition;            // 6
  ChildPositionOp childPosition;        // 7
  ChildStyleOp childStyle;              // 8
  NormalizeOp normalize;                // 9
  CreateDefaultOp createDefault;        // 10
  ParseOp parse;                        // 11
  WriteAttributesOp writeAttributes;    // 12
  WritePlainTextOp writePlainText;      // 13
  CopyOp copy;                          // 14
  NeedsGroupingOp needsGrouping;        // 15
  GuardChildOp guardChild;              // 16
  FindBreakOp findBreak;                // 17
  CountPositionsOp countPositions;      // 18
  std::int32_t laysOutChildren;         // 19
  char tag;
};

const MarkupElementClass* MarkupClass(std::int32_t kind);
inline const MarkupElementClass* MarkupClassOf(const MarkupNode* node) { return MarkupClass(node->kind); }
// The kind whose tag is the character, or -1.
std::int32_t MarkupKindOfTag(char tag);

// WalkMode.
enum WalkMode : std::int32_t {
  kWalkHighlight = 0,
  kWalkWord = 1,
  kWalkCaret = 2,
  kWalkSplit = 3,
  kWalkLeaves = 4,
  kWalkAlignment = 5,
  kWalkRemove = 6,
  kWalkInsert = 7,
  kWalkLineBreak = 8,
};

using MarkupLeafCallback = void (*)(MarkupWalker* walker, MarkupNode* leaf);

// The record of one range walk. Every container returns as soon as `stop` is set, so a walk
// ends at once from any depth; the operation that started it then frees what the walker holds.
struct MarkupWalker {
  TextDrawContext context;  // the pen follows the walk
  std::int32_t position;    // start of the node being walked
  std::int32_t start;
  std::int32_t end;
  std::int32_t mode;
  MarkupLeafCallback callback;  // kWalkLeaves and kWalkAlignment
  void* callerData;
  bool stop;
  bool failed;
  // kWalkWord
  std::int32_t wordStart;
  std::int32_t wordEnd;
  bool lookBefore;
  // kWalkCaret
  ShortPoint caretTop;
  ShortPoint caretBottom;
  // kWalkWord, kWalkSplit and kWalkInsert
  MarkupNode* leaf;
  bool atStart;
  // kWalkInsert
  MarkupNode* subtree;
  // kWalkRemove
  MarkupNode* removed;
  std::int32_t removedBoundaries;
  // kWalkAlignment
  MarkupNode* stack;
  bool inStack;
  // kWalkLineBreak
  MarkupNode* firstHalf;
  MarkupNode* secondHalf;
  bool allowBeside;
};

// The line-break search of wrapping: the wanted width and the mode (1 the last break that
// fits, 0 the first break); the two halves and the removed character come back.
struct MarkupBreakFinder {
  TextDrawContext context;
  std::int32_t width;
  std::int32_t mode;
  MarkupNode* firstHalf;
  MarkupNode* secondHalf;
  std::int32_t breakValue;
  bool failed;
};

// Shared pieces of the kinds' walks.
// Whether a child whose span starts at childStart is in the walker's range.
bool WalkEntersChild(const MarkupWalker* walker, std::int32_t childStart, std::int32_t childPositions);
// Walks one child with the pen moved by its offsets; pen and position are restored afterwards.
void WalkChild(MarkupWalker* walker, MarkupNode* child, std::int32_t childStart);
// Walks the children in range of a container whose children follow each other from `first`;
// answers the last child entered.
MarkupNode* WalkChildrenInSequence(MarkupNode* node, MarkupWalker* walker, std::int32_t first);
// kWalkSplit and kWalkInsert at an element's boundary, and kWalkLineBreak around a whole element.
void WalkAtomicLeaf(MarkupNode* node, MarkupWalker* walker);
// Shared trivial operations.
std::int32_t MarkupAnswerZero(MarkupNode* node);
std::int32_t MarkupAnswerOne(MarkupNode* node);
