/*
 * Runs the in-place editing of one caption at a time and routes text styling to whatever is being
 * worked on. BeginCaptionEdit gives an editor a copy of the caption's markup, hides the caption
 * and fills the shared Editing state. The editor's callbacks then resize and redraw its box, and
 * EndCaptionEdit, the closing callback, commits the edited tree or drops it. Style and colour
 * changes go to the editor when its sketch is in front, otherwise to the registered selection
 * routines. InstallCaptionEditing has to run first, so that ending the mode closes the editor.
 */
#include "core/text/objects/caption_editing.h"

#include <algorithm>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/idle_task.h"
#include "core/model/documents/documents.h"
#include "core/model/drawing/change_listener.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/motion_state.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/sketch_tick.h"
#include "core/services/drawing.h"
#include "core/services/shell_commands.h"
#include "core/services/text_drawing.h"
#include "core/services/views.h"
#include "core/text/objects/captions.h"
#include "core/text/objects/live_references.h"
#include "core/text/objects/merged_texts.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/markup_positions.h"
#include "core/text/markup/stack.h"
#include "core/text/editor/text_editor.h"

namespace {

constexpr int kEditingModeGroup = 5;
constexpr int kEditCommandGroup = 6;
constexpr std::int32_t kWrapWidthSlack = 5;

// The single edit in progress. A null editor means there is none, and the other fields count only
// while it is set.
struct EditingState {
  TextEditorRecord* editor;
  ObjectRecord* object;
  SketchRecord* sketch;
  bool isNew;
  std::int32_t minimumHeight;
  ChangeListener listener;
  bool listening;
  // Whether the editor's selection was last seen holding text: Cut, Copy and Clear follow it.
  bool holdsRange;
};
EditingState Editing{};
CORE_STATE(Editing);

const SelectionTextStyleRoutines* SelectionStyles = nullptr;
CORE_STATE(SelectionStyles);

bool EditorInFront() { return Editing.editor != nullptr && Editing.sketch == FrontSketch; }

// Runs a routine with a sketch current, putting the previous one back.
template <typename Routine>
void WithSketchCurrent(SketchRecord* sketch, Routine routine) {
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  routine();
  SetCurrentSketch(previous, nullptr);
}

void InvalidateFrame(const TextEditorRecord* editor) {
  ShortRect frame{};
  if (TextEditorFrame(editor, &frame)) InvalidateSketchRect(&frame);
}

// BeginCaptionEdit also calls this directly, after filling Editing, to give the new box its first
// size; the sketch and the minimum height are read from there.
void EditorChangedCallback(TextEditorRecord* editor, void*) {
  // The selection rows (Cut, Copy, Clear) are enabled by a range in the editor; they are brought
  // up to date only when a caret becomes a range or a range a caret, not at every typed key.
  const bool holdsRange = editor->start != editor->end;
  if (holdsRange != Editing.holdsRange) {
    Editing.holdsRange = holdsRange;
    MarkCommandGroupDirty(kGroupSelection);
  }
  WithSketchCurrent(Editing.sketch != nullptr ? Editing.sketch : CurrentSketch, [editor] {
    // The frame is invalidated at its old size here and at its new size below. Without the first,
    // a shrinking box would leave its old edge on screen.
    InvalidateFrame(editor);
    MarkupNode* tree = editor->tree;
    if (tree != nullptr && tree->dirty != kMarkupClean) MarkupLayout(tree, &editor->context);
    const std::int32_t ascent = tree != nullptr ? tree->metrics.ascent : 0;
    std::int32_t height = tree != nullptr ? tree->metrics.ascent + tree->metrics.descent : 0;
    // The box of a caption drawn by dragging keeps its height until the text outgrows it.
    if (Editing.minimumHeight > height) {
      height = Editing.minimumHeight;
    } else {
      // From here on the box follows the text, even when it gets shorter. With a minimum of 40, a
      // text 14 high keeps 40; at 42 the limit is dropped, and a return to 28 gives 28.
      Editing.minimumHeight = 0;
    }
    const std::int32_t width = tree != nullptr ? tree->metrics.width + tree->metrics.overhang : 0;
    editor->box.bottom = static_cast<std::int16_t>(editor->box.top + height);
    editor->box.right = static_cast<std::int16_t>(editor->box.left + width + 1);
    // The pen starts at the box's left edge and the baseline lies the ascent below its top: top
    // 100, ascent 11 and descent 3 give baseline 111 and bottom 114.
    editor->context.penH = editor->box.left;
    editor->context.baselineV = static_cast<std::int16_t>(editor->box.top + ascent);
    InvalidateFrame(editor);
    UpdateSketchViews(false);
  });
}

void EditorDrawListener(ChangeListener*, ShortRect area, DrawingPort* port) {
  TextEditorRecord* editor = Editing.editor;
  if (editor == nullptr) return;
  ShortRect frame{};
  TextEditorFrame(editor, &frame);
  DrawTextBoxFrame(&frame, &area, port, true);
  // The port given is used for this drawing only; the editor's own port goes back into the
  // context, which later layouts use.
  DrawingPort* own = editor->context.port;
  editor->context.port = port;
  EditorDraw(editor);
  editor->context.port = own;
}

void EditorStyleCallback(TextEditorRecord*, const TextStyle* style) {
  MarkCommandGroupDirty(kGroupTextStyle);
  PackedColor colour = kNoColor;
  RgbTripletToColor(style, &colour);
  SetColorMenuCurrentColor(colour != kNoColor ? &colour : nullptr);
}

void EditorIdleCallback(TextEditorRecord*) {
  if (RunIdleTasks()) UpdateSketchViews(false);
}

// The Delete command's step for one object: it and what depends on it leave the sketch.
void DeleteAsOneStep(ObjectRecord* object) {
  // The chain starting at first is what the undo step records and, on failure, what is restored.
  ObjectRecord* first = nullptr;
  ObjectRecord* last = nullptr;
  const UndoNameSpec name{kUndoNameDelete, kUndoVariantDerived, false, nullptr};
  // Without a step nothing is deleted: the objects come back, the caption with the text it had,
  // and the person is told.
  if (!CollectObjectsToDelete(object, &first, &last) ||
      RecordObjectsUndo(&name, first, kUndoDeleted, false) != kResultSuccess) {
    RestoreDeletionChain(first);
    (void)AlertByCode(kResultOutOfMemory, false);  // the alert only tells
  }
}

// A new caption becomes one step of its own when its text is installed.
bool RecordNewCaption(ObjectRecord* object) {
  const UndoNameSpec name{kUndoNameConstruct, static_cast<std::int16_t>(2 * kCaptionCategory - 2), false, nullptr};
  std::uint8_t* cursor = nullptr;
  // The record has room for one object pointer, written at cursor. It is committed only once
  // filled, so a false result leaves no step behind.
  UndoRecord* record = NewUndoRecord(&name, 1, sizeof(ObjectRecord*), &cursor);
  if (record == nullptr) return false;
  object->chainLink = nullptr;
  PutUndoObjectList(cursor, 1, object, kUndoCreated);
  CommitUndoRecord(record);
  return true;
}

// Brings the object's own style and colour in line with its text after an edit. The new markup
// must already be installed and laid out, as the style is taken over its range from 0 to
// positions. The colour changes only if the resulting style holds one.
void AdoptCommonStyle(ObjectRecord* object, TextDrawContext* context) {
  TextObjectPart* text = TextData(object);
  TextStyle common{};
  MarkupCommonStyle(text->markup, context, 0, text->markup != nullptr ? text->markup->metrics.positions : 0, &common);
  TextStyle style = text->style;
  TextStyleApply(&style, &common);
  SetTextObjectStyle(object, &style, text->styleExtra);
  PackedColor colour = kNoColor;
  RgbTripletToColor(&style, &colour);
  if (colour != kNoColor) object->colour = colour;
}

// Installs the edited tree (taken) in the caption, or deletes a caption left empty; false when
// the caption was freed.
bool CommitCaptionText(ObjectRecord* object, bool isNew, MarkupNode* tree, TextDrawContext* context) {
  tree = MarkupNormalize(tree, &context->style);
  MarkupLayout(tree, context);
  const std::int32_t shift = MarkupFitWrapWidth(tree, context);
  const bool empty = tree == nullptr || tree->metrics.positions == 0;
  // Comes before either outcome, so the steps below work on a visible caption and not on one
  // hidden for the edit.
  SetObjectHidden(object, kShown);
  if (empty) {
    MarkupNodeFree(tree);
    if (isNew) {
      // A new caption has no undo step yet, so it is removed directly.
      DeleteSketchObject(object, true, true);
      MarkCommandGroupDirty(kEditCommandGroup);
      return false;
    }
    // An existing caption that was emptied goes the way of the Delete command, with an undo step.
    // True tells the caller that it may still look at the object.
    DeselectAll();
    SelectObject(object);
    DeleteAsOneStep(object);
    return true;
  }
  if (isNew) {
    if (!RecordNewCaption(object)) {
      // A caption undo could not take away is not made, and the person is told why.
      MarkupNodeFree(tree);
      DeleteSketchObject(object, true, true);
      (void)AlertByCode(kResultOutOfMemory, false);  // the alert only tells
      return false;
    }
    TextObjectPart* text = TextData(object);
    MarkupNodeFree(text->markup);
    text->markup = tree;
    // Both edges move by the shift, so the width is kept: with a shift of 12, 100 to 180 becomes
    // 112 to 192.
    object->bounds.left = static_cast<std::int16_t>(object->bounds.left + shift);
    object->bounds.right = static_cast<std::int16_t>(object->bounds.right + shift);
  } else if (RecordCaptionTextUndo(object, tree, shift) != kResultSuccess) {
    // Without a step the edit is dropped, the caption keeps its text, and the person is told.
    (void)AlertByCode(kResultOutOfMemory, false);  // the alert only tells
    // Returns before layout and styling, and with true because the caption still exists.
    return true;
  }
  LayoutTextObject(object);
  AdoptCommonStyle(object, context);
  InvalidateObject(object);
  SelectObject(object);
  return true;
}

void EndTextEditingMode() {
  if (Editing.editor != nullptr) EditorClose(Editing.editor, 1);
}

void BlinkCaret(TextEditorRecord* editor) { EditorBlinkCaret(editor); }

bool EditorArea(const TextEditorRecord* editor, ShortRect* rect) { return TextEditorFrame(editor, rect); }

}  // namespace

void TextObjectPosition(const ObjectRecord* object, ShortRect* rect) { *rect = object->bounds; }

TextEditorRecord* OpenCaptionEditor() { return Editing.editor; }
ObjectRecord* CaptionBeingEdited() { return Editing.object; }

// The negative insets grow the box outward. Without an editor the result is false and frame is
// left untouched.
bool TextEditorFrame(const TextEditorRecord* editor, ShortRect* frame) {
  if (editor == nullptr) return false;
  *frame = editor->box;
  ShortRectInset(frame, -kEditorFrameH, -kEditorFrameV);
  return true;
}

// Asking for the caption that is already open succeeds without effect, while an edit of another
// object is first closed with its text committed.
[[nodiscard]] ResultCode BeginCaptionEdit(ObjectRecord* object, bool isNew, std::int32_t minimumHeight) {
  if (Editing.editor != nullptr && Editing.object == object) return kResultSuccess;
  if (Editing.editor != nullptr) EditorClose(Editing.editor, 1);
  SketchRecord* sketch = CurrentSketch;
  MarkupNode* copy = nullptr;
  // The editor works on a copy, so a dropped edit leaves the caption's markup alone. Until the
  // editor takes the copy, the failure paths below must free it.
  if (MarkupDuplicate(TextData(object)->markup, &copy) != kResultSuccess || copy == nullptr) {
    return kResultOutOfMemory;
  }
  ShortRect box{};
  TextObjectPosition(object, &box);
  DrawingPort* port = nullptr;
  // Must be paired with EndEditorPort: below if EditorNew fails, otherwise at the end of
  // EndCaptionEdit.
  const ResultCode opened = BeginEditorPort(&port);
  if (opened != kResultSuccess) {
    MarkupNodeFree(copy);
    return opened;
  }
  TextDrawContext context{port, TextData(object)->style, 0, 0};
  MarkupLayout(copy, &context);
  if (MarkupWrapWidth(copy, nullptr) <= 0) {
    // A natural width of 60 with an overhang of 2 gives 67, unless kNarrowestNewCaption is larger.
    // The new wrap width makes a second layout necessary before the metrics are used.
    const std::int32_t width = std::max(kNarrowestNewCaption, copy->metrics.width + copy->metrics.overhang + kWrapWidthSlack);
    MarkupSetWrapWidth(&copy, width, 1);
    MarkupLayout(copy, &context);
  }
  const std::int32_t* margins =
      object->objectClass == kTextObjectClass ? DisplayMetrics.captionMargins : DisplayMetrics.valueTextMargins;
  box.left = static_cast<std::int16_t>(box.left + margins[0]);
  box.top = static_cast<std::int16_t>(box.top + margins[1]);
  box.right = static_cast<std::int16_t>(box.left + copy->metrics.width + copy->metrics.overhang);
  box.bottom = static_cast<std::int16_t>(box.top + copy->metrics.ascent + copy->metrics.descent);
  const EditorCallbacks callbacks{EditorIdleCallback, EditorChangedCallback, nullptr, EditorStyleCallback,
                                  EndCaptionEdit};
  TextEditorRecord* editor = EditorNew(copy, &context, &box, kEditorCaretAtStart, &callbacks);
  if (editor == nullptr) {
    EndEditorPort();
    MarkupNodeFree(copy);
    return 101;
  }
  DeselectAll();
  ActiveModes = static_cast<std::uint16_t>(ActiveModes | kModeTextEditing);
  sketch->editor = editor;
  if (sketch->document != nullptr) SetDocumentModified(sketch->document, 1);
  // Filled before the listener is added and the callback runs, because the assignment replaces the
  // listener record and both callbacks read this state. The editor opens on a caret, so no range
  // is held yet.
  Editing = EditingState{editor, object, sketch, isNew, minimumHeight, ChangeListener{}, true, false};
  AddChangeListener(&Editing.listener, EditorDrawListener, sketch);
  EditorChangedCallback(editor, nullptr);
  // Hides the stored caption while the editor draws its copy. EndCaptionEdit looks for this same
  // value before showing it again.
  SetObjectHidden(object, kHiddenReplacedByImage);
  StartSketchTick(sketch);
  MarkCommandGroupDirty(kEditCommandGroup);
  MarkCommandGroupDirty(kEditingModeGroup);
  // The page's preference brings the Text palette up for the styling of what is typed.
  if (sketch->preferences.showTextPalette != 0) {
    (void)ShowTextPalette(true);  // whether it was up already does not matter
    MarkCommandGroupDirty(kGroupTextPalette);
  }
  return kResultSuccess;
}

void EndCaptionEdit(TextEditorRecord* editor, std::int32_t commit) {
  if (editor != Editing.editor || editor == nullptr) return;
  if (Editing.listening) RemoveChangeListener(&Editing.listener);
  // The work goes on from a copy with Editing already empty, so calls made meanwhile find no open
  // editor and a nested close returns at once. The listener is removed first, since its record is
  // wiped along with the rest.
  const EditingState ending = Editing;
  Editing = EditingState{};
  WithSketchCurrent(ending.sketch, [&] {
    MarkCommandGroupDirty(kEditingModeGroup);
    // The editor's range no longer enables the selection rows.
    if (ending.holdsRange) MarkCommandGroupDirty(kGroupSelection);
    ActiveModes = static_cast<std::uint16_t>(ActiveModes & ~kModeTextEditing);
    InvalidateFrame(editor);
    InvalidateSketchRect(&ending.object->bounds);
    MarkupNode* tree = editor->tree;
    editor->tree = nullptr;
    bool exists = true;
    // Only the text object class takes the edited text back; for other objects the tree is dropped
    // even when commit is set.
    if (commit != 0 && ending.object->objectClass == kTextObjectClass) {
      exists = CommitCaptionText(ending.object, ending.isNew, tree, &editor->context);
      MarkCommandGroupDirty(kGroupTextStyle);
    } else {
      MarkupNodeFree(tree);
      // A new caption whose edit is dropped never held a text: nothing of it stays behind.
      if (ending.isNew && IsInSketch(ending.object)) {
        DeleteSketchObject(ending.object, true, true);
        exists = false;
      }
    }
    ending.sketch->editor = nullptr;
    // The exists flag is tested first, because false means the object is gone and must not be
    // read. The hidden value is compared so that only the hiding done by the edit is undone.
    if (exists && IsInSketch(ending.object) && ending.object->hidden == kHiddenReplacedByImage) {
      SetObjectHidden(ending.object, kShown);
    }
    // Comes last, because committing still lays out text through the editor's context and its
    // port.
    EndEditorPort();
  });
}

// Points on the frame's edges count as inside. The handle is the square in the bottom right
// corner: with a size of 8, a frame ending at 200, 120 would have it from 192, 112. A null
// onHandle is allowed.
bool HitTextEditorFrame(ShortPoint point, bool* onHandle) {
  if (onHandle != nullptr) *onHandle = false;
  if (Editing.editor == nullptr || Editing.sketch != CurrentSketch) return false;
  ShortRect frame{};
  TextEditorFrame(Editing.editor, &frame);
  if (point.h < frame.left || point.h > frame.right || point.v < frame.top || point.v > frame.bottom) return false;
  if (onHandle != nullptr) {
    *onHandle = point.h >= frame.right - kEditorFrameHandle && point.v >= frame.bottom - kEditorFrameHandle;
  }
  return true;
}

const SelectionTextStyleRoutines* SetSelectionTextStyleRoutines(const SelectionTextStyleRoutines* routines) {
  const SelectionTextStyleRoutines* previous = SelectionStyles;
  SelectionStyles = routines;
  return previous;
}

bool CurrentTextStyle(TextStyle* style) {
  if (EditorInFront()) {
    EditorSelectionStyle(Editing.editor, style);
    return true;
  }
  return SelectionStyles != nullptr && FrontSketch != nullptr && SelectionStyles->selectionStyle(style);
}

void ApplyTextStyle(const TextStyle* change, std::int32_t sizeStep, bool objectsOnly) {
  if (EditorInFront()) {
    TextEditorRecord* editor = Editing.editor;
    EditorApplyStyle(editor, change);
    // A change at a caret or over the whole text also becomes the default for text objects, unless
    // objectsOnly is set. In a text ending at 12, a selection of 0 to 12 counts as whole, 3 to 7
    // does not.
    const bool whole = editor->start == editor->end || (editor->start == 0 && editor->end == EditorEndPosition(editor));
    if (!objectsOnly && whole) {
      TextStyle& defaults = Preferences.defaultTextStyles[kTextKindTextObject];
      TextStyleMerge(&defaults, change, &defaults);
    }
  } else if (SelectionStyles != nullptr && FrontSketch != nullptr) {
    WithSketchCurrent(FrontSketch, [&] { SelectionStyles->applyToSelection(change, sizeStep, objectsOnly); });
  }
  if (FrontDocument != nullptr) SetDocumentModified(FrontDocument, 1);
}

void ApplyTextColor(PackedColor colour, bool remember) {
  if (EditorInFront()) {
    TextStyle change{};
    TextStyleInit(&change, 0);
    ColorToRgbTriplet(colour, &change);
    EditorApplyStyle(Editing.editor, &change);
  } else if (SelectionStyles != nullptr && FrontSketch != nullptr) {
    WithSketchCurrent(FrontSketch, [&] { SelectionStyles->setSelectionColor(colour, remember); });
  }
  if (FrontDocument != nullptr) SetDocumentModified(FrontDocument, 1);
}

bool ToggleTextStyleField(std::int32_t index, std::int16_t value, bool objectsOnly) {
  TextStyle current{};
  if (index < 0 || index >= kTextStyleFieldCount || !CurrentTextStyle(&current)) return false;
  TextStyle change{};
  TextStyleInit(&change, 0);
  // The present value is read from current and the result goes into change, which starts out
  // freshly initialized, so only this field is meant to change.
  TextStyleSetField(&current, &change, index, value);
  ApplyTextStyle(&change, 0, objectsOnly);
  return true;
}

// Returns 1 when it scrolled and 0 otherwise. Only a caret is followed, not a range, and
// EditorInFront is tested before the editor is read, as it may be null.
std::int32_t ScrollCaretIntoView() {
  TextEditorRecord* editor = Editing.editor;
  if (!EditorInFront() || editor->start != editor->end) return 0;
  ShortRect caret{std::min(editor->caretTop.h, editor->caretBottom.h), editor->caretTop.v,
                  std::max(editor->caretTop.h, editor->caretBottom.h), editor->caretBottom.v};
  ShortRectInset(&caret, -kCaretScrollMargin, -kCaretScrollMargin);
  const ShortRect visible = Editing.sketch->visibleArea;
  auto move = [](std::int32_t low, std::int32_t high, std::int32_t visibleLow, std::int32_t visibleHigh) {
    if (low < visibleLow) return low - visibleLow;
    // The smaller distance wins, so the low edge is never pushed out of view. With 0 to 300
    // visible, 310 to 320 moves by 20; with 0 to 100 visible, 10 to 150 moves by 10 instead of 50.
    if (high > visibleHigh) return std::min(high - visibleHigh, low - visibleLow);
    return 0;
  };
  const std::int32_t dh = move(caret.left, caret.right, visible.left, visible.right);
  const std::int32_t dv = move(caret.top, caret.bottom, visible.top, visible.bottom);
  if (dh == 0 && dv == 0) return 0;
  WithSketchCurrent(Editing.sketch, [&] {
    ScrollCurrentSketchTo(ShortPoint{static_cast<std::int16_t>(visible.left + dh),
                                     static_cast<std::int16_t>(visible.top + dv)});
  });
  return 1;
}

// BlinkCaret and EditorArea are reached only through the hooks set here, and the undo kinds for
// caption texts are installed before any edit can record one.
void InstallCaptionEditing() {
  InstallCaptionUndo();
  InstallMergedTextUndo();
  InstallLiveReferences();
  SetModeEnder(kModeTextEditing, EndTextEditingMode);
  ActivityHooks.blinkEditorCaret = BlinkCaret;
  ActivityHooks.editorRect = EditorArea;
}
