// The editor's edits: inserting subtrees, text and pastes, deleting, breaking lines, cutting
// and copying, styling the selection, and the one-step undo of a run of typing.
#include <cstring>

#include "core/foundation/memory.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/core_messages.h"
#include "core/services/alerts.h"
#include "core/text/markup/markup_element_class.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/markup_positions.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/stack.h"
#include "core/text/markup/style_span.h"
#include "core/text/editor/text_editor.h"
#include "core/text/markup/text_run.h"

namespace {

constexpr std::int32_t kEditCommandGroup = 6;
constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;

bool IsCaret(const TextEditorRecord* editor) { return editor->start == editor->end; }

void Changed(TextEditorRecord* editor) {
  if (editor->callbacks.changed != nullptr) editor->callbacks.changed(editor, editor->callbacks.userData);
}

bool StyleSetsAnything(const TextStyle* style) {
  for (std::int16_t field : style->fields) {
    if (field != 0) return true;
  }
  return false;
}

// An edit can take the top stack, and with it the wrap width, out of the tree; this puts the
// width back and lays out what the edit left dirty.
void RestoreWrapWidth(TextEditorRecord* editor, std::int32_t width) {
  if (width > 0 && MarkupWrapWidth(editor->tree, nullptr) <= 0) MarkupSetWrapWidth(&editor->tree, width, 1);
  if (editor->tree != nullptr && editor->tree->dirty != kMarkupClean) MarkupLayout(editor->tree, &editor->context);
}

void SetRange(TextEditorRecord* editor, std::int32_t start, std::int32_t end) {
  editor->start = start < end ? start : end;
  editor->end = start < end ? end : start;
}

// Stacks in a piece that goes where only one line may stand become sequences.
void FlattenStacks(MarkupNode** piece) {
  if (*piece == nullptr) return;
  if ((*piece)->kind == kMarkupStack) {
    MarkupFlattenStack(piece);
    return;
  }
  for (MarkupNode* child = (*piece)->firstChild; child != nullptr;) {
    MarkupNode* next = child->next;
    if (child->kind == kMarkupStack) {
      MarkupNode* flat = child;
      MarkupFlattenStack(&flat);
    }
    child = next;
  }
}

bool InsideGuardedElement(const MarkupNode* node) {
  for (const MarkupNode* up = node->parent; up != nullptr; up = up->parent) {
    const GuardChildOp guard = MarkupClassOf(up)->guardChild;
    if (guard != nullptr && guard(const_cast<MarkupNode*>(up)) != 0) return true;
  }
  return false;
}

char* SerializedCopy(const MarkupNode* piece, std::uint16_t flags, std::int32_t* length) {
  const MarkupWriteOptions options{nullptr, nullptr, flags};
  const std::int32_t count = MarkupSerialize(piece, nullptr, &options);
  if (count < 0) return nullptr;
  auto* text = static_cast<char*>(AllocCoreMemory(static_cast<std::size_t>(count) + 1, 0));
  if (text == nullptr) return nullptr;
  MarkupSerialize(piece, text, &options);
  text[count] = '\0';
  *length = count;
  return text;
}

void ClearExtracted(ExtractedText* out) { *out = ExtractedText{nullptr, 0, nullptr, 0}; }

// Lines end in CR LF, CR or LF alone (the last is how text from other programs on this platform
// comes): each ending becomes a line break.
bool InsertPlainLines(TextEditorRecord* editor, const char* text, std::int32_t length) {
  const auto endsLine = [](char c) { return c == kCarriageReturn || c == kLineFeed; };
  std::int32_t at = 0;
  while (at < length && text[at] != '\0') {
    std::int32_t stop = at;
    while (stop < length && text[stop] != '\0' && !endsLine(text[stop])) ++stop;
    if (stop > at && !EditorInsertText(editor, text + at, stop - at)) return false;
    if (stop >= length || !endsLine(text[stop])) return true;
    if (!EditorBreakLine(editor, false) && !EditorInsertText(editor, " ", 1)) return false;
    at = stop + 1;
    if (text[stop] == kCarriageReturn && at < length && text[at] == kLineFeed) ++at;
  }
  return true;
}

// How many levels, beyond the parts an edit links, it can add to the tree's height before it is
// normalized: a sequence that takes the parts beside a leaf, the sequences of two runs split
// around them, a span or a stack of lines around them, and the stack of a wrap width put back.
constexpr std::int32_t kEditGrowth = 3;

// Edits leave sequences they need no more: one that took a part beside a leaf, those that split
// a run to cut it. Normalizing, which a tree past the limit gets, takes them out again.
void KeepWithinDepth(MarkupNode** tree, TextDrawContext* context) {
  if (*tree == nullptr || MarkupTreeHeight(*tree) <= kMarkupMaxDepth) return;
  *tree = MarkupNormalize(*tree, &context->style);
  if ((*tree)->dirty != kMarkupClean) MarkupLayout(*tree, context);
}

// Whether an edit keeps the tree within kMarkupMaxDepth. A tree that stays within it even after
// `growth` levels more is edited at once; closer to the limit the edit is first made on a copy
// (normalized when past the limit and with the wrap width put back, as the editor does), which is
// measured and freed: an edit whose outcome would be deeper is refused and changes nothing.
template <typename Edit>
bool EditKeepsDepth(const TextEditorRecord* editor, std::int32_t growth, const Edit& edit) {
  if (editor->tree == nullptr) return true;
  if (MarkupTreeHeight(editor->tree, kMarkupMaxDepth) + growth <= kMarkupMaxDepth) return true;
  MarkupNode* copy = nullptr;
  if (MarkupDuplicate(editor->tree, &copy) != kResultSuccess) return false;
  TextDrawContext context = editor->context;
  const std::int32_t width = MarkupWrapWidth(copy, nullptr);
  const bool made = edit(&copy, &context);
  KeepWithinDepth(&copy, &context);
  bool fits = MarkupTreeHeight(copy) <= kMarkupMaxDepth;
  // The wrap width's stack goes back above the root: that needs one level more.
  if (made && width > 0 && MarkupWrapWidth(copy, nullptr) <= 0) fits = MarkupTreeHeight(copy) < kMarkupMaxDepth;
  MarkupNodeFree(copy);
  return fits;
}

// The node of copy that stands where node stands in original, a tree of the same shape.
MarkupNode* SamePlace(const MarkupNode* original, const MarkupNode* node, MarkupNode* copy) {
  if (node == nullptr || copy == nullptr) return nullptr;
  std::int32_t levels = 0;
  for (const MarkupNode* up = node; up != original; up = up->parent) {
    if (up == nullptr) return nullptr;
    ++levels;
  }
  MarkupNode* place = copy;
  for (std::int32_t level = levels; level > 0 && place != nullptr; --level) {
    const MarkupNode* step = node;
    for (std::int32_t i = 1; i < level; ++i) step = step->parent;
    std::int32_t index = 0;
    for (const MarkupNode* child = step->parent->firstChild; child != step; child = child->next) ++index;
    place = MarkupChildAt(place, index);
  }
  return place;
}

// The markup side of an insert: the subtree at the caret, or in place of the selection with what
// the selection held put where holder stands. Moves *target when it is the holder.
bool InsertIntoTree(MarkupNode** tree, TextDrawContext* context, bool caret, std::int32_t* start, std::int32_t* end,
                    MarkupNode* subtree, MarkupNode* holder, MarkupNode** target) {
  if (caret) return MarkupInsertSubtreeLaidOut(tree, *start, context, subtree) != 0;
  MarkupNode* removed = nullptr;
  const bool done = MarkupRemoveRange(tree, start, end, context, subtree, holder != nullptr ? &removed : nullptr) != 0;
  if (done && holder != nullptr && removed != nullptr && holder->parent != nullptr) {
    MarkupNode* piece = MarkupNormalize(removed, &context->style);
    if (InsideGuardedElement(holder)) FlattenStacks(&piece);
    MarkupReplaceChild(holder->parent, holder, piece);
    if (target != nullptr && *target == holder) *target = piece;
    MarkupNodeFree(holder);
  } else {
    MarkupNodeFree(removed);
  }
  return done;
}

// Whether a subtree holds a stack of lines anywhere (choices' alternatives aside), walked by links.
bool HoldsStack(const MarkupNode* root) {
  for (const MarkupNode* node = root; node != nullptr;) {
    if (node->kind == kMarkupStack) return true;
    if (node->firstChild != nullptr) {
      node = node->firstChild;
      continue;
    }
    while (node != root && node->next == nullptr) node = node->parent;
    if (node == root) return false;
    node = node->next;
  }
  return false;
}

bool RemoveKeepingDepth(MarkupNode** tree, std::int32_t* start, std::int32_t* end, TextDrawContext* context) {
  if (MarkupRemoveRange(tree, start, end, context, nullptr, nullptr) == 0) return false;
  KeepWithinDepth(tree, context);
  return true;
}

}  // namespace

[[nodiscard]] ResultCode MarkupDuplicate(const MarkupNode* tree, MarkupNode** copy) {
  *copy = tree != nullptr ? MarkupCopyTree(tree) : nullptr;
  return tree != nullptr && *copy == nullptr ? kResultOutOfMemory : kResultSuccess;
}

bool EditorInsertSubtree(TextEditorRecord* editor, MarkupNode* subtree, MarkupNode* targetAtCaret,
                         MarkupNode* targetForSelection, MarkupNode* holder) {
  if (subtree == nullptr) return false;
  const bool caret = IsCaret(editor);
  if (caret && StyleSetsAnything(&editor->typingStyle)) {
    MarkupNode* span = WrapInStyleSpan(subtree, &editor->typingStyle);
    if (span == nullptr) {
      MarkupNodeFree(subtree);
      return false;
    }
    subtree = span;
  }
  MarkupNode* target = caret ? targetAtCaret : targetForSelection;
  MarkupCountPositions(subtree);
  const std::int32_t inserted = subtree->metrics.positions;
  // The selection's deepest part can go where holder stands, as deep as the tree is.
  const std::int32_t moved = !caret && holder != nullptr ? MarkupTreeHeight(editor->tree, kMarkupMaxDepth) : 0;
  const auto trial = [&](MarkupNode** tree, TextDrawContext* context) {
    MarkupNode* part = MarkupCopyTree(subtree);
    if (part == nullptr) return false;
    std::int32_t from = editor->start;
    std::int32_t to = editor->end;
    return InsertIntoTree(tree, context, caret, &from, &to, part, SamePlace(subtree, holder, part), nullptr);
  };
  if (!EditKeepsDepth(editor, MarkupTreeHeight(subtree, kMarkupMaxDepth) + moved + kEditGrowth, trial)) {
    MarkupNodeFree(subtree);
    return false;
  }
  // Lines that come in are taken into the stack they land in when the tree is normalized, which
  // needs memory of its own (their break values, the spans they keep): such an insertion is made
  // on a copy that takes the tree's place only once it is whole, so that one refused for memory
  // leaves the text as it was.
  MarkupNode* edited = editor->tree;
  const bool onCopy = HoldsStack(subtree);
  if (onCopy && MarkupDuplicate(editor->tree, &edited) != kResultSuccess) {
    MarkupNodeFree(subtree);
    return false;
  }
  const std::int32_t width = MarkupWrapWidth(editor->tree, nullptr);
  EditorHideCaret(editor);
  EditorSaveUndoState(editor, false);
  std::int32_t start = editor->start;
  std::int32_t end = editor->end;
  bool done = InsertIntoTree(&edited, &editor->context, caret, &start, &end, subtree, holder, &target);
  if (onCopy) {
    if (done) {
      edited = MarkupNormalize(edited, &editor->context.style);
      done = edited->needsNormalize == 0;
    }
    if (done) {
      MarkupNodeFree(editor->tree);
      editor->tree = edited;
    } else {
      MarkupNodeFree(edited);
    }
  } else {
    editor->tree = edited;
  }
  if (done) {
    RestoreWrapWidth(editor, width);
    if (target != nullptr) {
      const std::int32_t first = MarkupNodePosition(target);
      SetRange(editor, first, first + target->metrics.positions);
    } else {
      SetRange(editor, start + inserted, start + inserted);
    }
    // Normalizing keeps every position, so the selection just set stays.
    KeepWithinDepth(&editor->tree, &editor->context);
    Changed(editor);
  }
  EditorShowCaret(editor);
  return done;
}

bool EditorInsertText(TextEditorRecord* editor, const char* text, std::int32_t length) {
  MarkupNode* run = NewTextRun(text, length, nullptr);
  return run != nullptr && EditorInsertSubtree(editor, run, nullptr, nullptr, nullptr);
}

void EditorInsertPlainText(TextEditorRecord* editor, const char* text, std::int32_t length) {
  const std::uint64_t failures = CoreMemoryFailures();
  if (text != nullptr && !InsertPlainLines(editor, text, length)) TellRefusal(failures, true);
}

void EditorPaste(TextEditorRecord* editor, const char* text, std::int32_t length, bool isMarkup) {
  const std::uint64_t failures = CoreMemoryFailures();
  if (text == nullptr || length <= 0) {
    SystemBeep();
    return;
  }
  if (!isMarkup) {
    if (!InsertPlainLines(editor, text, length)) TellRefusal(failures, true);
    return;
  }
  // The parser reads to a NUL: it gets a copy that ends where the pasted bytes do.
  const void* nul = std::memchr(text, '\0', static_cast<std::size_t>(length));
  const std::size_t bytes = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text)
                                           : static_cast<std::size_t>(length);
  auto* bounded = static_cast<char*>(AllocCoreMemory(bytes + 1, 0));
  if (bounded == nullptr) {
    TellRefusal(failures, true);
    return;
  }
  std::memcpy(bounded, text, bytes);
  bounded[bytes] = '\0';
  MarkupNode* root = nullptr;
  const ResultCode parsed = MarkupParse(&root, bounded, nullptr);
  FreeCoreMemory(bounded);
  if (parsed != kResultSuccess) {
    MarkupNodeFree(root);
    TellRefusal(failures, true);
    return;
  }
  MarkupLayout(root, &editor->context);
  root = MarkupNormalize(root, &editor->context.style);
  if (!EditorInsertSubtree(editor, root, nullptr, nullptr, nullptr)) TellRefusal(failures, true);
}

bool EditorBreakLine(TextEditorRecord* editor, bool allowBeside) {
  const std::uint64_t failures = CoreMemoryFailures();
  if (!IsCaret(editor) && !EditorDeleteSelection(editor)) return false;
  const std::int32_t at = editor->start;
  const auto trial = [at, allowBeside](MarkupNode** tree, TextDrawContext* context) {
    return MarkupInsertLineBreak(tree, at, context, allowBeside) != 0;
  };
  if (!EditKeepsDepth(editor, kEditGrowth, trial)) {
    TellRefusal(failures, true);
    return false;
  }
  TextStyle kept{};
  EditorSelectionStyle(editor, &kept);
  EditorSaveUndoState(editor, false);
  EditorHideCaret(editor);
  const std::int32_t width = MarkupWrapWidth(editor->tree, nullptr);
  const bool done = MarkupInsertLineBreak(&editor->tree, editor->start, &editor->context, allowBeside) != 0;
  if (done) {
    RestoreWrapWidth(editor, width);
    SetRange(editor, editor->start + 1, editor->start + 1);
    Changed(editor);
  } else {
    TellRefusal(failures, true);
  }
  EditorShowCaret(editor);
  editor->typingStyle = kept;
  return done;
}

bool EditorDeleteRange(TextEditorRecord* editor, std::int32_t* start, std::int32_t* end) {
  EditorHideCaret(editor);
  EditorSaveUndoState(editor, false);
  TextStyleInit(&editor->typingStyle, 0);
  const std::int32_t width = MarkupWrapWidth(editor->tree, nullptr);
  const bool done = RemoveKeepingDepth(&editor->tree, start, end, &editor->context);
  if (done) {
    SetRange(editor, *start, *end);
    RestoreWrapWidth(editor, width);
    EditorNotifyStyle(editor);
    Changed(editor);
  }
  EditorShowCaret(editor);
  return done;
}

bool EditorDeleteSelection(TextEditorRecord* editor) {
  std::int32_t start = editor->start;
  std::int32_t end = editor->end;
  return EditorDeleteRange(editor, &start, &end);
}

bool ExtractRangeAsText(MarkupNode** tree, TextDrawContext* context, std::int32_t start, std::int32_t end,
                        ExtractedText* out) {
  ClearExtracted(out);
  if (*tree == nullptr) return false;
  if ((*tree)->dirty != kMarkupClean) MarkupLayout(*tree, context);
  *tree = MarkupNormalize(*tree, &context->style);
  if ((*tree)->dirty != kMarkupClean) MarkupLayout(*tree, context);
  MarkupNode* piece = nullptr;
  if (MarkupRemoveRange(tree, &start, &end, context, nullptr, &piece) == 0 || piece == nullptr) return false;
  KeepWithinDepth(tree, context);
  piece = MarkupNormalize(piece, &context->style);
  out->markup = SerializedCopy(piece, 0, &out->markupLength);
  out->plain = SerializedCopy(piece, kMarkupWritePlainText, &out->plainLength);
  MarkupNodeFree(piece);
  if (out->markup == nullptr || out->plain == nullptr) {
    FreeCoreMemory(out->markup);
    FreeCoreMemory(out->plain);
    ClearExtracted(out);
    return false;
  }
  return true;
}

void EditorCutSelection(TextEditorRecord* editor, ExtractedText* out,
                        const std::function<bool(const ExtractedText&)>& take) {
  EditorCopySelection(editor, out);
  if (out->markup == nullptr || !take(*out)) return;
  // The text is kept elsewhere now; a removal refused for memory leaves it in place as well.
  const std::uint64_t failures = CoreMemoryFailures();
  if (!EditorDeleteSelection(editor)) TellRefusal(failures, true);
}

void EditorCopySelection(TextEditorRecord* editor, ExtractedText* out) {
  const std::uint64_t failures = CoreMemoryFailures();
  ClearExtracted(out);
  if (IsCaret(editor)) return;
  MarkupNode* copy = nullptr;
  if (MarkupDuplicate(editor->tree, &copy) != kResultSuccess) {
    TellRefusal(failures, true);
    return;
  }
  if (!ExtractRangeAsText(&copy, &editor->context, editor->start, editor->end, out)) TellRefusal(failures, true);
  MarkupNodeFree(copy);
}

void EditorApplyStyle(TextEditorRecord* editor, const TextStyle* change) {
  const std::uint64_t failures = CoreMemoryFailures();
  if (IsCaret(editor)) {
    TextStyleApply(&editor->typingStyle, change);
  } else {
    const std::int32_t start = editor->start;
    const std::int32_t end = editor->end;
    const auto trial = [start, end, change](MarkupNode** tree, TextDrawContext* context) {
      MarkupApplyStyleToRange(tree, context, start, end, change);
      return true;
    };
    if (!EditKeepsDepth(editor, kEditGrowth, trial)) {
      TellRefusal(failures, true);
      return;
    }
    EditorSaveUndoState(editor, false);
    const std::int32_t width = MarkupWrapWidth(editor->tree, nullptr);
    MarkupApplyStyleToRange(&editor->tree, &editor->context, editor->start, editor->end, change);
    RestoreWrapWidth(editor, width);
    Changed(editor);
  }
  EditorNotifyStyle(editor);
}

void EditorSelectionStyle(TextEditorRecord* editor, TextStyle* style) {
  if (!IsCaret(editor)) {
    MarkupCommonStyle(editor->tree, &editor->context, editor->start, editor->end, style);
    return;
  }
  if (editor->start > 0) {
    MarkupCommonStyle(editor->tree, &editor->context, editor->start - 1, editor->start, style);
  } else {
    *style = editor->context.style;
  }
  TextStyleApply(style, &editor->typingStyle);
}

void EditorNotifyStyle(TextEditorRecord* editor) {
  EditorSelectionStyle(editor, &editor->selectionStyle);
  if (editor->callbacks.style != nullptr) editor->callbacks.style(editor, &editor->selectionStyle);
}

void EditorSaveUndoState(TextEditorRecord* editor, bool selectionMoved) {
  if (editor->undoCopy != nullptr && (editor->typingRun == 0 || selectionMoved)) {
    editor->typingRun = selectionMoved ? 1 : 0;
    return;
  }
  MarkupNodeFree(editor->undoCopy);
  editor->undoCopy = nullptr;
  // Without memory for the copy there is nothing to undo; editing goes on.
  if (MarkupDuplicate(editor->tree, &editor->undoCopy) == kResultSuccess && editor->undoCopy != nullptr) {
    MarkupLayout(editor->undoCopy, &editor->context);
    editor->undoStart = editor->start;
    editor->undoEnd = editor->end;
    editor->undoCopyIsOlder = 1;
    MarkCommandGroupDirty(kEditCommandGroup);
  }
  editor->typingRun = selectionMoved ? 1 : 0;
}

void EditorUndoTyping(TextEditorRecord* editor, bool undo) {
  if (!EditorCanUndo(editor, !undo)) return;
  EditorHideCaret(editor);
  MarkupNode* tree = editor->tree;
  editor->tree = editor->undoCopy;
  editor->undoCopy = tree;
  const std::int32_t start = editor->start;
  const std::int32_t end = editor->end;
  editor->start = editor->undoStart;
  editor->end = editor->undoEnd;
  editor->undoStart = start;
  editor->undoEnd = end;
  editor->undoCopyIsOlder = undo ? 0 : 1;
  // The next edit keeps the state it changes.
  editor->typingRun = 1;
  if (editor->tree != nullptr && editor->tree->dirty != kMarkupClean) MarkupLayout(editor->tree, &editor->context);
  Changed(editor);
  EditorShowCaret(editor);
  MarkCommandGroupDirty(kEditCommandGroup);
  EditorNotifyStyle(editor);
}

bool EditorCanUndo(const TextEditorRecord* editor, bool redo) {
  if (editor == nullptr || editor->undoCopy == nullptr) return false;
  return redo ? editor->undoCopyIsOlder == 0 : editor->undoCopyIsOlder != 0;
}
