// Editing a markup tree in place, where the owner draws it: a caption typed into the sketch or
// the calculator's display. The editor holds the selection as two character positions, draws
// and blinks the caret, answers mouse presses and the core's key codes, inserts and removes
// text and structures, copies and cuts in both text forms, styles the selection and keeps one
// undo step for a run of typing. Objects are its owner's business: the owner supplies the tree,
// a drawing context, a box and the callbacks for redraws, style display and the end of editing.
//
// The mouse arrives as events: a press places the caret, moves while the button is held extend
// the selection once the press has lasted the hold time, and the release tells whether it was a
// short click that arms a double click. Every time is a deadline on the clock.
#pragma once

#include <cstdint>
#include <functional>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/foundation/text_style.h"
#include "core/services/deadlines.h"
#include "core/services/text_drawing.h"
#include "core/text/markup/markup_node.h"

struct TextEditorRecord;

using EditorIdleRoutine = void (*)(TextEditorRecord* editor);
using EditorChangedRoutine = void (*)(TextEditorRecord* editor, void* userData);
using EditorStyleRoutine = void (*)(TextEditorRecord* editor, const TextStyle* style);
using EditorFinishRoutine = void (*)(TextEditorRecord* editor, std::int32_t value);

// Timing, milliseconds, and the double click's reach in pixels on each axis.
inline constexpr std::uint32_t kCaretBlinkInterval = 500;
inline constexpr std::uint32_t kClickHoldTime = 250;
inline constexpr std::uint32_t kDoubleClickWindow = 500;
inline constexpr std::int32_t kDoubleClickReach = 4;

// Initial selections of EditorNew.
inline constexpr std::int32_t kEditorCaretAtStart = 0;
inline constexpr std::int32_t kEditorSelectAll = 1;
inline constexpr std::int32_t kEditorCaretAtEnd = 2;

// EditorKey codes; the symbol keys are kEditorKeySymbol + the symbol code.
enum EditorKeyCode : std::int32_t {
  kEditorKeyLeft = 2,
  kEditorKeyRight = 3,
  kEditorKeyUp = 4,
  kEditorKeyDown = 5,
  kEditorKeyBackspace = 6,
  kEditorKeyDelete = 7,
  kEditorKeyEnter = 8,
  kEditorKeySelectAll = 9,
  kEditorKeyHome = 10,
  kEditorKeyEnd = 11,
  kEditorKeyAlignLeft = 12,
  kEditorKeyAlignRight = 13,
  kEditorKeyAlignCentre = 14,
  kEditorKeyAlignCentreToo = 15,
  kEditorKeyFraction = 16,
  kEditorKeyBrackets = 17,
  kEditorKeyParentheses = 18,
  kEditorKeyBraces = 19,
  kEditorKeySuperscript = 20,
  kEditorKeyRadical = 21,
  kEditorKeyBars = 22,
  kEditorKeySubscript = 23,
  kEditorKeySymbol = 0x800,
};

// Mouse tracking between a press and its release.
enum EditorTracking : std::int32_t {
  kEditorNotTracking = 0,
  kEditorTrackingPress = 1,
  kEditorTrackingWrapWidth = 2,
};

struct EditorCallbacks {
  EditorIdleRoutine idle;        // while the mouse is followed
  EditorChangedRoutine changed;  // the text or the selection's look changed
  void* userData;
  EditorStyleRoutine style;      // the selection's style to show
  EditorFinishRoutine finish;    // from EditorClose
};

struct TextEditorRecord {
  TextDrawContext context;  // the pen is the text origin: box left, box top + the tree's ascent
  ShortRect box;
  MarkupNode* tree;         // the owner's root; edits may replace it
  std::int32_t typingRun;   // 1: whatever is edited next opens its own undo step
  std::int32_t start;
  std::int32_t end;
  TextStyle selectionStyle;
  std::int32_t activeEnd;   // 1: Shift moves the end, 0: the start
  Deadline doubleClick;
  ShortPoint lastClick;
  std::int32_t verticalRun;
  ShortPoint verticalPoint;
  std::int32_t verticalPosition;
  std::int32_t lookBefore;
  std::int32_t caretShown;
  ShortPoint caretTop;
  ShortPoint caretBottom;
  Deadline caretBlink;
  EditorCallbacks callbacks;
  MarkupNode* undoCopy;
  std::int32_t undoCopyIsOlder;
  std::int32_t undoStart;
  std::int32_t undoEnd;
  TextStyle typingStyle;    // style changes asked for at a caret, for what is typed next
  // The press being followed.
  std::int32_t tracking;
  Deadline holdDeadline;
  ShortPoint pressPoint;
  std::int32_t pressExtends;
  std::int32_t anchor;
  std::int32_t wrapStartWidth;
  std::int32_t wrapLastWidth;
};

// Null when memory is short. The tree stays the owner's.
TextEditorRecord* EditorNew(MarkupNode* tree, const TextDrawContext* context, const ShortRect* box,
                            std::int32_t initialSelection, const EditorCallbacks* callbacks);
void EditorClose(TextEditorRecord* editor, std::int32_t value);

void EditorDraw(TextEditorRecord* editor);
void EditorBlinkCaret(TextEditorRecord* editor);
void EditorShowCaret(TextEditorRecord* editor);
void EditorHideCaret(TextEditorRecord* editor);
void EditorDrawCaret(TextEditorRecord* editor, std::int32_t mode);
// The last position of the text.
std::int32_t EditorEndPosition(TextEditorRecord* editor);

void EditorMouseDown(TextEditorRecord* editor, ShortPoint point, bool extend);
void EditorMouseMove(TextEditorRecord* editor, ShortPoint point);
void EditorMouseUp(TextEditorRecord* editor, ShortPoint point);
// A press on the width handle: moves change the wrap width until the release.
void EditorDragWrapWidth(TextEditorRecord* editor, ShortPoint point);

void EditorKey(TextEditorRecord* editor, std::int32_t code, bool extend);
void EditorSetSelection(TextEditorRecord* editor, std::int32_t start, std::int32_t end);
void EditorSelectAll(TextEditorRecord* editor);

// Takes the subtree (freed on failure). targetAtCaret and targetForSelection name the node the
// selection becomes (null: a caret after the subtree); holder is replaced by what the selection
// held.
bool EditorInsertSubtree(TextEditorRecord* editor, MarkupNode* subtree, MarkupNode* targetAtCaret,
                         MarkupNode* targetForSelection, MarkupNode* holder);
void EditorInsertPlainText(TextEditorRecord* editor, const char* text, std::int32_t length);
bool EditorInsertText(TextEditorRecord* editor, const char* text, std::int32_t length);
void EditorPaste(TextEditorRecord* editor, const char* text, std::int32_t length, bool isMarkup);
// Enter: the selection is deleted and the line broken at the caret; false (after a beep) when it
// could not be broken.
bool EditorBreakLine(TextEditorRecord* editor, bool allowBeside);
bool EditorDeleteRange(TextEditorRecord* editor, std::int32_t* start, std::int32_t* end);
bool EditorDeleteSelection(TextEditorRecord* editor);

// The texts are new NUL-terminated buffers of the core's memory that the caller frees, or null.
struct ExtractedText {
  char* markup;
  std::int32_t markupLength;
  char* plain;
  std::int32_t plainLength;
};
// A cut copies the selection into out and hands it to take; only when take answers that it kept
// the text is the selection removed, so a text the clipboard could not take stays in the editor.
void EditorCutSelection(TextEditorRecord* editor, ExtractedText* out,
                        const std::function<bool(const ExtractedText&)>& take);
void EditorCopySelection(TextEditorRecord* editor, ExtractedText* out);
bool ExtractRangeAsText(MarkupNode** tree, TextDrawContext* context, std::int32_t start, std::int32_t end,
                        ExtractedText* out);

void EditorApplyStyle(TextEditorRecord* editor, const TextStyle* change);
void EditorSelectionStyle(TextEditorRecord* editor, TextStyle* style);
void EditorNotifyStyle(TextEditorRecord* editor);

void EditorSaveUndoState(TextEditorRecord* editor, bool selectionMoved);
void EditorUndoTyping(TextEditorRecord* editor, bool undo);
bool EditorCanUndo(const TextEditorRecord* editor, bool redo);

// 0, or 2 when memory is short (*copy is then null).
[[nodiscard]] ResultCode MarkupDuplicate(const MarkupNode* tree, MarkupNode** copy);
