// The editor's record, selection, caret, drawing, keys and mouse; the edits themselves are in
// text_editor_edits.cpp.
#include "core/text/editor/text_editor.h"

#include <algorithm>
#include <cstdlib>

#include "core/foundation/memory.h"
#include "core/model/sketch/core_messages.h"
#include "core/services/alerts.h"
#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_positions.h"
#include "core/text/markup/stack.h"
#include "core/text/markup/structures.h"
#include "core/text/markup/symbol.h"
#include "core/text/markup/text_run.h"

namespace {

bool IsCaret(const TextEditorRecord* editor) { return editor->start == editor->end; }

// The text origin: the box's left, and its top plus the tree's ascent.
void PlaceOrigin(TextEditorRecord* editor) {
  editor->context.penH = editor->box.left;
  const std::int32_t ascent = editor->tree != nullptr ? editor->tree->metrics.ascent : 0;
  editor->context.baselineV = static_cast<std::int16_t>(editor->box.top + ascent);
}

std::int32_t ActivePosition(const TextEditorRecord* editor) {
  return editor->activeEnd != 0 ? editor->end : editor->start;
}

std::int32_t AnchorPosition(const TextEditorRecord* editor) {
  return editor->activeEnd != 0 ? editor->start : editor->end;
}

// The active end moves to the position; passing the anchor swaps the ends.
void MoveActiveEnd(TextEditorRecord* editor, std::int32_t position) {
  // With 3..6 selected and the end active, a move to 1 takes 3 as the anchor, makes the start
  // active and selects 1..3. A move onto the anchor itself leaves a caret.
  const std::int32_t anchor = AnchorPosition(editor);
  if (position < anchor) {
    editor->activeEnd = 0;
    EditorSetSelection(editor, position, anchor);
  } else {
    editor->activeEnd = 1;
    EditorSetSelection(editor, anchor, position);
  }
}

void MoveCaret(TextEditorRecord* editor, std::int32_t position) {
  editor->activeEnd = 1;
  EditorSetSelection(editor, position, position);
}

void MoveTo(TextEditorRecord* editor, std::int32_t position, bool extend) {
  if (extend) {
    MoveActiveEnd(editor, position);
  } else {
    MoveCaret(editor, position);
  }
}

std::int32_t PositionAt(TextEditorRecord* editor, ShortPoint point) {
  std::int32_t position = 0;
  std::int32_t past = 0;
  PositionAtPoint(editor->tree, &editor->context, point, &position, &past);
  return position;
}

void RunIdle(TextEditorRecord* editor) {
  if (editor->callbacks.idle != nullptr) editor->callbacks.idle(editor);
}

// Finds the neighbouring line by probing: from the middle of the caret it goes up or down two
// pixels at a time until the position under the point changes. The point is kept for the next Up
// or Down, so a run of them holds its horizontal place even where lines are short.
void LineMove(TextEditorRecord* editor, bool down, bool extend) {
  const std::int32_t moving = ActivePosition(editor);
  ShortPoint point{};
  std::int32_t from = 0;
  if (editor->verticalRun != 0) {
    point = editor->verticalPoint;
    from = editor->verticalPosition;
  } else {
    ShortPoint top{};
    ShortPoint bottom{};
    CaretPointsAt(editor->tree, &editor->context, moving, &top, &bottom);
    point = ShortPoint{static_cast<std::int16_t>((top.h + bottom.h) / 2), static_cast<std::int16_t>((top.v + bottom.v) / 2)};
    // The comparison starts from what hit testing gives at the caret's middle, not from the
    // caret's own position, as the two may differ and the first probe would then end the search.
    from = PositionAt(editor, point);
  }
  const std::int32_t highest = editor->context.baselineV - (editor->tree != nullptr ? editor->tree->metrics.ascent : 0);
  const std::int32_t lowest = editor->context.baselineV + (editor->tree != nullptr ? editor->tree->metrics.descent : 0);
  std::int32_t found = -1;
  // With the baseline at 50, an ascent of 12 and a descent of 30, the probes stay within 38 to 80.
  for (std::int32_t v = point.v + (down ? 2 : -2); v >= highest && v <= lowest; v += down ? 2 : -2) {
    point.v = static_cast<std::int16_t>(v);
    const std::int32_t at = PositionAt(editor, point);
    if (at != from) {
      found = at;
      break;
    }
  }
  if (found < 0) {
    found = down ? EditorEndPosition(editor) : 0;
    if (found == moving) return;
  }
  editor->verticalPoint = point;
  editor->verticalPosition = found;
  MoveTo(editor, found, extend);
  editor->verticalRun = 1;
}

void AlignLines(TextEditorRecord* editor, std::int32_t alignment) {
  const std::uint64_t failures = CoreMemoryFailures();
  EditorSaveUndoState(editor, false);
  if (MarkupSetLineAlignment(editor->tree, &editor->context, editor->start, editor->end, alignment) == 0) {
    TellRefusal(failures, true);
  }
  // The caret is hidden at its stored points, which still match where it was drawn, and
  // EditorShowCaret then works out the new ones.
  EditorHideCaret(editor);
  if (editor->callbacks.changed != nullptr) editor->callbacks.changed(editor, editor->callbacks.userData);
  EditorShowCaret(editor);
}

// Structure keys and the element kind each makes.
struct StructureKey {
  std::int32_t code;
  std::int32_t kind;
};
constexpr StructureKey kStructureKeys[] = {
    {kEditorKeyFraction, kMarkupFraction},       {kEditorKeyBrackets, kMarkupBrackets},
    {kEditorKeyParentheses, kMarkupParentheses}, {kEditorKeyBraces, kMarkupBraces},
    {kEditorKeySuperscript, kMarkupSuperscript}, {kEditorKeyRadical, kMarkupRadical},
    {kEditorKeyBars, kMarkupBars},               {kEditorKeySubscript, kMarkupSubscript},
};

void InsertStructure(TextEditorRecord* editor, std::int32_t kind) {
  const std::uint64_t failures = CoreMemoryFailures();
  MarkupNode* first = nullptr;
  MarkupNode* second = nullptr;
  MarkupNode* select = nullptr;
  MarkupNode* structure = MarkupCreateDefault(kind, &first, &second, &select);
  if (structure == nullptr) {
    TellRefusal(failures, true);
    return;
  }
  // At a caret the first part is selected; a selection moves into the first part and the
  // second is selected (the same part for structures of one part).
  if (!EditorInsertSubtree(editor, structure, select, second, first)) TellRefusal(failures, true);
}

void InsertSymbol(TextEditorRecord* editor, std::int32_t code) {
  const std::uint64_t failures = CoreMemoryFailures();
  MarkupNode* symbol = MarkupNodeNew(kMarkupSymbol, nullptr, 0);
  if (symbol == nullptr) {
    TellRefusal(failures, true);
    return;
  }
  MarkupPrivate<SymbolNode>(symbol)->code = code;
  // With no target nodes the selection becomes a caret after the symbol.
  if (!EditorInsertSubtree(editor, symbol, nullptr, nullptr, nullptr)) TellRefusal(failures, true);
}

}  // namespace

TextEditorRecord* EditorNew(MarkupNode* tree, const TextDrawContext* context, const ShortRect* box,
                            std::int32_t initialSelection, const EditorCallbacks* callbacks) {
  // Zero fill gives the caret at position 0, no tracking, no undo copy and empty callbacks, so
  // kEditorCaretAtStart needs no branch below.
  auto* editor = AllocCoreRecords<TextEditorRecord>(1, kMemoryZeroFill);
  if (editor == nullptr) return nullptr;
  editor->context = *context;
  editor->box = *box;
  editor->tree = tree;
  editor->typingRun = 1;
  editor->activeEnd = 1;
  if (callbacks != nullptr) editor->callbacks = *callbacks;
  TextStyleInit(&editor->typingStyle, 0);
  if (tree != nullptr && tree->dirty != kMarkupClean) MarkupLayout(tree, &editor->context);
  PlaceOrigin(editor);
  const std::int32_t last = EditorEndPosition(editor);
  // The ends are set directly and not through EditorSetSelection, which would call the changed
  // callback and save an undo state.
  if (initialSelection == kEditorSelectAll) {
    editor->end = last;
  } else if (initialSelection == kEditorCaretAtEnd) {
    editor->start = last;
    editor->end = last;
  }
  EditorNotifyStyle(editor);
  EditorShowCaret(editor);
  return editor;
}

void EditorClose(TextEditorRecord* editor, std::int32_t value) {
  if (editor == nullptr) return;
  // The owner is told while the record is still whole; the undo copy and the record go afterwards,
  // and the tree is left to the owner.
  if (editor->callbacks.finish != nullptr) editor->callbacks.finish(editor, value);
  MarkupNodeFree(editor->undoCopy);
  FreeCoreMemory(editor);
}

// Lays out a dirty tree first, since the position count in its metrics is brought up to date by
// layout; the call may thus change the tree.
std::int32_t EditorEndPosition(TextEditorRecord* editor) {
  if (editor->tree == nullptr) return 0;
  if (editor->tree->dirty != kMarkupClean) MarkupLayout(editor->tree, &editor->context);
  return editor->tree->metrics.positions;
}

void EditorDraw(TextEditorRecord* editor) {
  EraseRectToWindowColor(&editor->context, &editor->box);
  if (editor->tree != nullptr && editor->tree->dirty != kMarkupClean) {
    MarkupLayout(editor->tree, &editor->context);
    PlaceOrigin(editor);
  }
  MarkupDraw(editor->tree, &editor->context);
  if (!IsCaret(editor)) {
    DrawSelectionHighlight(editor->tree, &editor->context, editor->start, editor->end);
  } else if (editor->caretShown != 0) {
    EditorDrawCaret(editor, 1);
  }
}

// Does nothing until the blink deadline has passed, so it can be called as often as wanted; each
// pass then inverts the caret line and flips caretShown, 500 ms on and 500 ms off.
void EditorBlinkCaret(TextEditorRecord* editor) {
  if (editor == nullptr || !IsCaret(editor) || !DeadlinePassed(editor->caretBlink)) return;
  EditorDrawCaret(editor, 0);
  DeadlineStart(&editor->caretBlink, kCaretBlinkInterval);
  editor->caretShown = editor->caretShown != 0 ? 0 : 1;
}

// Expects the caret to be down: drawing in mode 0 both puts the line up and takes it away, so a
// second call without EditorHideCaret would erase it while caretShown says 1. It also starts
// typingStyle afresh, which drops style changes asked for at the previous caret.
void EditorShowCaret(TextEditorRecord* editor) {
  if (!IsCaret(editor)) return;
  editor->caretShown = 1;
  TextStyleInit(&editor->typingStyle, 0);
  CaretPointsAt(editor->tree, &editor->context, editor->start, &editor->caretTop, &editor->caretBottom);
  EditorDrawCaret(editor, 0);
  DeadlineStart(&editor->caretBlink, kCaretBlinkInterval);
}

void EditorHideCaret(TextEditorRecord* editor) {
  if (!IsCaret(editor)) return;
  editor->caretBlink = kNoDeadline;
  // In the dark half of a blink the line is already gone, and drawing would bring it back.
  if (editor->caretShown != 0) EditorDrawCaret(editor, 0);
  editor->caretShown = 0;
}

void EditorDrawCaret(TextEditorRecord* editor, std::int32_t mode) {
  DrawCaretLine(&editor->context, editor->caretTop, editor->caretBottom, mode);
}

// Takes the ends in either order and limits them to the text: with a last position of 6, a call
// with 9 and 4 selects 4..6. An unchanged selection returns early, with no redraw, callback or
// undo save.
void EditorSetSelection(TextEditorRecord* editor, std::int32_t start, std::int32_t end) {
  if (start > end) std::swap(start, end);
  const std::int32_t last = EditorEndPosition(editor);
  start = std::clamp(start, 0, last);
  end = std::clamp(end, 0, last);
  if (start == editor->start && end == editor->end) return;
  const bool wasCaret = IsCaret(editor);
  // Hiding has to come before the new ends are stored, because EditorHideCaret judges by the
  // current ends whether there is a caret to remove.
  EditorHideCaret(editor);
  editor->start = start;
  editor->end = end;
  EditorShowCaret(editor);
  // From caret to caret just the caret line changes; when a range appears, changes or goes, the
  // owner has to redraw.
  if (!(wasCaret && start == end) && editor->callbacks.changed != nullptr) {
    editor->callbacks.changed(editor, editor->callbacks.userData);
  }
  EditorNotifyStyle(editor);
  EditorSaveUndoState(editor, true);
}

void EditorSelectAll(TextEditorRecord* editor) {
  editor->activeEnd = 1;
  EditorSetSelection(editor, 0, EditorEndPosition(editor));
}

void EditorKey(TextEditorRecord* editor, std::int32_t code, bool extend) {
  if (editor == nullptr) return;
  // Other keys end the run of vertical moves, so the next Up or Down starts from the caret again.
  if (code != kEditorKeyUp && code != kEditorKeyDown) editor->verticalRun = 0;
  const std::int32_t last = EditorEndPosition(editor);
  switch (code) {
    case kEditorKeyLeft:
      if (extend) {
        MoveActiveEnd(editor, std::max(0, ActivePosition(editor) - 1));
      } else {
        // Without Shift a selected range collapses to its start on Left and to its end on Right,
        // with no further step.
        MoveCaret(editor, IsCaret(editor) ? std::max(0, editor->start - 1) : editor->start);
      }
      return;
    case kEditorKeyRight:
      if (extend) {
        MoveActiveEnd(editor, std::min(last, ActivePosition(editor) + 1));
      } else {
        MoveCaret(editor, IsCaret(editor) ? std::min(last, editor->end + 1) : editor->end);
      }
      return;
    case kEditorKeyUp: LineMove(editor, false, extend); return;
    case kEditorKeyDown: LineMove(editor, true, extend); return;
    case kEditorKeyBackspace:
    case kEditorKeyDelete: {
      // A deletion refused for want of memory is told; the text stays as it was.
      const std::uint64_t failures = CoreMemoryFailures();
      bool deleted = true;
      if (!IsCaret(editor)) {
        deleted = EditorDeleteSelection(editor);
      } else if (code == kEditorKeyBackspace ? editor->start > 0 : editor->start < last) {
        std::int32_t start = code == kEditorKeyBackspace ? editor->start - 1 : editor->start;
        std::int32_t end = start + 1;
        deleted = EditorDeleteRange(editor, &start, &end);
      }
      if (!deleted) TellRefusal(failures, false);
      return;
    }
    case kEditorKeyEnter: EditorBreakLine(editor, extend); return;
    case kEditorKeySelectAll: EditorSelectAll(editor); return;
    case kEditorKeyHome: MoveTo(editor, 0, extend); return;
    case kEditorKeyEnd: MoveTo(editor, last, extend); return;
    case kEditorKeyAlignLeft: AlignLines(editor, 0); return;
    case kEditorKeyAlignRight: AlignLines(editor, 2); return;
    case kEditorKeyAlignCentre:
    case kEditorKeyAlignCentreToo: AlignLines(editor, 1); return;
    default: break;
  }
  for (const StructureKey& key : kStructureKeys) {
    if (key.code == code) {
      InsertStructure(editor, key.kind);
      return;
    }
  }
  // The symbol bit is taken off to get the code: 0x803 inserts symbol 3. Other unknown codes are
  // ignored.
  if ((code & kEditorKeySymbol) != 0) InsertSymbol(editor, code & ~kEditorKeySymbol);
}

void EditorMouseDown(TextEditorRecord* editor, ShortPoint point, bool extend) {
  if (editor == nullptr) return;
  editor->verticalRun = 0;
  // A second press counts as a double click when it comes before the deadline armed by a short
  // click, within 4 pixels on both axes, and a caret is still there. It selects the word and
  // switches tracking off, so the moves and release that follow leave the word selected.
  if (!DeadlinePassed(editor->doubleClick) && std::abs(point.h - editor->lastClick.h) <= kDoubleClickReach &&
      std::abs(point.v - editor->lastClick.v) <= kDoubleClickReach && IsCaret(editor)) {
    editor->doubleClick = kNoDeadline;
    std::int32_t start = 0;
    std::int32_t end = 0;
    FindWordAt(editor->tree, &editor->context, editor->start, &start, &end, editor->lookBefore != 0);
    editor->activeEnd = 1;
    EditorSetSelection(editor, start, end);
    editor->tracking = kEditorNotTracking;
    return;
  }
  std::int32_t pastMiddle = 0;
  std::int32_t position = 0;
  MarkupNode* leaf = nullptr;
  PositionAtPoint(editor->tree, &editor->context, point, &position, &pastMiddle, &leaf);
  editor->lookBefore = pastMiddle;
  if (extend) {
    // The anchor stays fixed for the whole drag, while the ends of the selection change with the
    // mouse.
    editor->anchor = AnchorPosition(editor);
    MoveActiveEnd(editor, position);
  } else if (IsRunPlaceholder(leaf)) {
    // A click on the "?" a new structure shows in an empty slot selects it, so what is typed
    // next fills the slot.
    const std::int32_t start = MarkupNodePosition(leaf);
    editor->anchor = start;
    editor->activeEnd = 1;
    EditorSetSelection(editor, start, start + leaf->metrics.positions);
  } else {
    editor->anchor = position;
    MoveCaret(editor, position);
  }
  editor->tracking = kEditorTrackingPress;
  editor->pressPoint = point;
  editor->pressExtends = extend ? 1 : 0;
  DeadlineStart(&editor->holdDeadline, kClickHoldTime);
  RunIdle(editor);
}

void EditorMouseMove(TextEditorRecord* editor, ShortPoint point) {
  if (editor == nullptr) return;
  if (editor->tracking == kEditorTrackingPress) {
    // Until the press has been held for the hold time it may still be a click.
    if (!DeadlinePassed(editor->holdDeadline)) {
      RunIdle(editor);
      return;
    }
    const std::int32_t position = PositionAt(editor, point);
    // Dragging back over the anchor swaps the active end: with the anchor at 5, position 2 selects
    // 2..5 and position 8 selects 5..8.
    if (position < editor->anchor) {
      editor->activeEnd = 0;
      EditorSetSelection(editor, position, editor->anchor);
    } else {
      editor->activeEnd = 1;
      EditorSetSelection(editor, editor->anchor, position);
    }
  } else if (editor->tracking == kEditorTrackingWrapWidth) {
    // Measured from the press point, not the last move: with 200 at the start, a press at 150 and
    // the mouse at 130, the width is 180. Zero, negative and unchanged widths are skipped.
    const std::int32_t width = editor->wrapStartWidth + point.h - editor->pressPoint.h;
    if (width > 0 && width != editor->wrapLastWidth) {
      MarkupSetWrapWidth(&editor->tree, width, 1);
      editor->wrapLastWidth = width;
      if (editor->callbacks.changed != nullptr) editor->callbacks.changed(editor, editor->callbacks.userData);
    }
  }
  RunIdle(editor);
}

void EditorMouseUp(TextEditorRecord* editor, ShortPoint point) {
  if (editor == nullptr) return;
  if (editor->tracking == kEditorTrackingPress) {
    // A release within the hold time is a click and arms the double click at the press point; a
    // later one is handled as a last move, so the selection reaches the release point.
    if (!DeadlinePassed(editor->holdDeadline)) {
      DeadlineStart(&editor->doubleClick, kDoubleClickWindow);
      editor->lastClick = editor->pressPoint;
    } else {
      EditorMouseMove(editor, point);
    }
  } else if (editor->tracking == kEditorTrackingWrapWidth) {
    EditorMouseMove(editor, point);
    // Brings back the caret that EditorDragWrapWidth hid.
    EditorShowCaret(editor);
  }
  editor->tracking = kEditorNotTracking;
  editor->holdDeadline = kNoDeadline;
}

void EditorDragWrapWidth(TextEditorRecord* editor, ShortPoint point) {
  if (editor == nullptr) return;
  const std::int32_t width = MarkupWrapWidth(editor->tree, nullptr);
  // With no wrap width set, the drag starts from the width of the box.
  editor->wrapStartWidth = width > 0 ? width : editor->box.right - editor->box.left;
  editor->wrapLastWidth = editor->wrapStartWidth;
  editor->pressPoint = point;
  editor->tracking = kEditorTrackingWrapWidth;
  EditorHideCaret(editor);
  RunIdle(editor);
}
