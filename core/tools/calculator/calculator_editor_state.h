// The calculator editor's one record and the pieces its files share: the editing in
// calculator_editor.cpp, the layout, drawing and preview in calculator_display.cpp and the
// popup menus in calculator_menus.cpp.
#pragma once

#include <cstdint>

#include "core/expr/expression_tokens.h"
#include "core/foundation/deadline_arithmetic.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/short_geometry.h"
#include "core/tools/calculator/calculator_editor.h"

struct MarkupNode;
struct ObjectRecord;

struct CalculatorCell {
  MarkupNode* node;  // made when first laid out, owned
  ExpressionToken token;
  std::int16_t line;
  std::int16_t x;
  std::int16_t y;
};

struct CalculatorMenuItem {
  ExpressionToken token;
  MarkupNode* node;  // owned
};

struct CalculatorEditorState {
  bool open = false;
  ExpressionForm form = kFormCalculation;
  PointerList* parents = nullptr;
  char label[64] = {};
  CalcEditorScrollCallback scroll = nullptr;
  CalculatorCell* cells = nullptr;
  ExpressionToken* scratch = nullptr;  // room for the row and a probe token
  std::int32_t capacity = 0;
  std::int32_t count = 0;
  std::int32_t selectionStart = 0;
  std::int32_t selectionEnd = 0;
  bool activeEnd = true;
  ShortRect rect{};
  std::int32_t lineHeight = 12;
  std::int32_t ascent = 0;
  std::int32_t firstLine = 0;
  std::int32_t visibleLines = 1;
  std::int32_t errorPosition = -1;
  bool caretVisible = false;
  Deadline caretDeadline = kNoDeadline;
  bool verticalMemory = false;
  ShortPoint verticalPoint{};
  Deadline doubleClickDeadline = kNoDeadline;
  ShortPoint lastClick{};
  std::int32_t lastClickIndex = 0;
  bool lastClickNearLeft = false;
  bool keys[kCalculatorKeyGroupCount] = {};
  bool keysChanged = false;
  bool objectsAllowed = false;
  CompileResult status = kCompileEmpty;
  bool redraw = false;
  PointerList previewParents = 0;
  std::uint32_t stampSum = 0;
  Deadline referenceDeadline = kNoDeadline;
  char typeAhead[21] = {};
  std::int32_t typeAheadPosition = 0;
  CalculatorMenuItem* menuItems = nullptr;
  std::int32_t menuItemCount = 0;
  std::int32_t menuKind = 0;
};

extern CalculatorEditorState CalculatorEditor;

bool GrowCells(std::int32_t capacity);
void FreeCellNodes(std::int32_t from, std::int32_t to);
void CalcEditorPutToken(ExpressionToken token);
void CalcEditorUpdateKeyStates(bool update);
std::int32_t CalcEditorParenBalance();
std::int32_t CalcEditorHitTest(ShortPoint point);
void CalcEditorSelectNumber(std::int32_t index);
// The node a cell is drawn with (made when missing); null when memory is short.
MarkupNode* CalcEditorCellNode(std::int32_t index);
