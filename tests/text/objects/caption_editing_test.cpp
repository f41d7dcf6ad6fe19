// Captions typed into a sketch: a new caption at a click, the editor opened on a caption and
// closed again (the text installed as one step, an emptied caption deleted), the style commands
// at the editor, scrolling to the caret, and the width handle.
#include "core/text/objects/caption_editing.h"

#include <gtest/gtest.h>

#include <string>

#include "core/model/drawing/change_listener.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/motion_state.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/objects/captions.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/stack.h"
#include "core/text/editor/text_editor.h"
#include "core/text/objects/text_object_markup.h"
#include "tests/support/fixed_text_layer.h"
#include "tests/support/caption_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/recording_drawing_port.h"

namespace {

// Drives the caption editor against a page from the base fixture and checks what is left on the
// caption, in the undo log and in the active modes. Most tests begin an edit, change the text in
// the open editor, then either commit with EndMode(kModeTextEditing) or drop the edit with
// EditorClose and 0. Comparing page->undoHead with its earlier value tells whether a step was
// recorded. The front sketch, the front document and the default caption style are globals, so
// SetUp points them at known values and TearDown puts them back or clears them.
class CaptionEditing : public CaptionSketchTest {
 protected:
  void SetUp() override {
    CaptionSketchTest::SetUp();
    // The style test writes through to this global default, so the old value is kept for TearDown
    // and a plain size 12 style stands in during the test.
    savedDefault_ = Preferences.defaultTextStyles[kTextKindTextObject];
    Preferences.defaultTextStyles[kTextKindTextObject] = PlainStyle(12);
    // BeginNewCaption takes no sketch, yet the tests look for the new caption in page, so page has
    // to be the front sketch.
    FrontSketch = page;
    FrontDocument = document;
  }
  void TearDown() override {
    // A failed ASSERT leaves the test body with the editor still open. The mode has to end while
    // the front sketch and the page still exist, hence before the lines below.
    if (OpenCaptionEditor() != nullptr) EndMode(kModeTextEditing);
    FrontSketch = nullptr;
    FrontDocument = nullptr;
    Preferences.defaultTextStyles[kTextKindTextObject] = savedDefault_;
    CaptionSketchTest::TearDown();
  }
  static std::string PlainOf(const ObjectRecord* caption) { return PlainText(TextData(caption)->markup); }
  // Inserts one byte at a time, as separate keystrokes would, into whichever editor is open. An
  // editor must therefore be open already, and the text should be plain ASCII.
  static void Type(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) EditorInsertText(OpenCaptionEditor(), c, 1);
  }
  static int ObjectsInSketch(const SketchRecord* sketch) {
    int count = 0;
    for (const ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) ++count;
    return count;
  }

  RecordingDrawingPort port_;
  TextStyle savedDefault_{};
};

TEST_F(CaptionEditing, ANewCaptionGetsAWidthFromTheVisibleArea) {
  const ShortRect visible{0, 0, 600, 400};
  struct Case {
    std::int32_t h, width, expected;
  };
  // A width of 0 asks for a derived one: the smaller of 600 / 3 = 200 and the room up to 580, but
  // at least 20. At 450 the room is 580 - 450 = 130; at 570 it is 10, raised to 20. A given width
  // of 150 is kept, while 5 is raised to 20.
  const Case cases[] = {
      {100, 0, 200},  // a third of the visible width
      {450, 0, 130},  // kept 20 pixels inside the right edge
      {570, 0, 20},   // 30 pixels from the edge: the narrowest
      {100, 5, 20},
      {100, 150, 150},
  };
  for (const Case& c : cases) EXPECT_EQ(NewCaptionWidth(c.h, c.width, &visible), c.expected) << c.h;

  // The same click at 570 with width 0, now through the whole path: the computed width must arrive
  // in the new caption's markup as its wrap width.
  ASSERT_EQ(BeginNewCaption(570, 50, 0, 0), kResultSuccess);
  ObjectRecord* caption = CaptionBeingEdited();
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(MarkupWrapWidth(TextData(caption)->markup, nullptr), 20);
  EXPECT_EQ(caption->category, kCaptionCategory);
}

TEST_F(CaptionEditing, TypingIntoANewCaptionMakesOneStep) {
  UndoRecord* before = page->undoHead;
  ASSERT_EQ(BeginNewCaption(100, 50, 0, 0), kResultSuccess);
  ObjectRecord* caption = CaptionBeingEdited();
  // The caption is hidden for as long as its editor is open. Each way of closing has to set it
  // back to kShown, or it would stay invisible.
  EXPECT_EQ(caption->hidden, kHiddenReplacedByImage);
  EXPECT_NE(ActiveModes & kModeTextEditing, 0);
  EXPECT_EQ(page->editor, OpenCaptionEditor());
  // Counts the ports held by open editors; it must return to 0 after the close, or a port has
  // leaked.
  EXPECT_EQ(FixedTextLog().editorPorts, 1);
  Type("hello");
  EndMode(kModeTextEditing);
  EXPECT_EQ(ActiveModes & kModeTextEditing, 0);
  EXPECT_EQ(page->editor, nullptr);
  EXPECT_EQ(FixedTextLog().editorPorts, 0);
  EXPECT_EQ(caption->hidden, kShown);
  EXPECT_TRUE(IsSelected(caption));
  EXPECT_EQ(PlainOf(caption), "hello");
  ASSERT_NE(page->undoHead, before);
  // Creating the caption and typing into it share one step, so a single undo takes the whole
  // caption away and a redo brings back the same record.
  EXPECT_EQ(UndoRecordNameId(page->undoHead), kUndoNameConstruct);
  EXPECT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_FALSE(IsInSketch(caption));
  EXPECT_EQ(UndoOrRedo(false), kResultSuccess);
  EXPECT_TRUE(IsInSketch(caption));
}

TEST_F(CaptionEditing, AnEmptyNewCaptionIsDeletedWithoutAStep) {
  UndoRecord* before = page->undoHead;
  const int objects = ObjectsInSketch(page);
  ASSERT_EQ(BeginNewCaption(100, 50, 0, 0), kResultSuccess);
  // The caption joins the sketch's object list as soon as the editor opens, before there is any
  // text, so closing it empty has to take it out again.
  EXPECT_EQ(ObjectsInSketch(page), objects + 1);
  EndMode(kModeTextEditing);
  EXPECT_EQ(ObjectsInSketch(page), objects);
  EXPECT_EQ(page->undoHead, before);
}

TEST_F(CaptionEditing, ADroppedEditKeepsTheTextAndLeavesNoNewCaption) {
  ObjectRecord* caption = Caption("<T2xab>");
  UndoRecord* before = page->undoHead;
  ASSERT_EQ(BeginCaptionEdit(caption, false, 0), kResultSuccess);
  Type("xy");
  // Closing with 0 discards the edited copy, unlike EndMode, which installs it.
  EditorClose(OpenCaptionEditor(), 0);
  EXPECT_EQ(PlainOf(caption), "ab");
  EXPECT_EQ(caption->hidden, kShown);
  EXPECT_EQ(page->undoHead, before);
  // Second half: a new caption has no earlier text to fall back on, so dropping its edit removes
  // the object even though something was typed.
  const int objects = ObjectsInSketch(page);
  ASSERT_EQ(BeginNewCaption(100, 50, 0, 0), kResultSuccess);
  Type("typed");
  EditorClose(OpenCaptionEditor(), 0);
  EXPECT_EQ(ObjectsInSketch(page), objects);
  EXPECT_EQ(page->undoHead, before);
}

TEST_F(CaptionEditing, AnEmptiedCaptionIsDeletedAsOneStep) {
  ObjectRecord* caption = Caption("<T2xab>");
  UndoRecord* before = page->undoHead;
  ASSERT_EQ(BeginCaptionEdit(caption, false, 0), kResultSuccess);
  EditorSelectAll(OpenCaptionEditor());
  EditorKey(OpenCaptionEditor(), kEditorKeyDelete, false);
  EndMode(kModeTextEditing);
  EXPECT_FALSE(IsInSketch(caption));
  ASSERT_NE(page->undoHead, before);
  EXPECT_EQ(UndoRecordNameId(page->undoHead), kUndoNameDelete);
  // The old head must lie directly below the new one. This rules out a separate edit step for the
  // emptied text underneath the deletion.
  EXPECT_EQ(UndoRecordOlder(page->undoHead), before);
  EXPECT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_TRUE(IsInSketch(caption));
  // Undo must restore the caption as it was before the editor opened: visible and with its old
  // text, not hidden or empty as it was while being edited.
  EXPECT_EQ(caption->hidden, kShown);
  EXPECT_EQ(PlainOf(caption), "ab");
}

TEST_F(CaptionEditing, AnEditIsOneStepThatUndoAndRedoSwap) {
  ObjectRecord* caption = Caption("<T2xab>");
  ASSERT_EQ(BeginCaptionEdit(caption, false, 0), kResultSuccess);
  TextEditorRecord* editor = OpenCaptionEditor();
  // Opening again on the same caption changes nothing.
  EXPECT_EQ(BeginCaptionEdit(caption, false, 0), kResultSuccess);
  EXPECT_EQ(OpenCaptionEditor(), editor);
  // Puts the caret after "ab", so that the typed "cd" gives "abcd" wherever the caret stood on
  // opening.
  EditorKey(editor, kEditorKeyEnd, false);
  Type("cd");
  EXPECT_EQ(PlainOf(caption), "ab");  // the caption keeps its text while the copy is edited
  EndMode(kModeTextEditing);
  EXPECT_EQ(PlainOf(caption), "abcd");
  EXPECT_EQ(UndoRecordNameId(page->undoHead), kUndoNameEditCaption);
  EXPECT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(PlainOf(caption), "ab");
  EXPECT_EQ(UndoOrRedo(false), kResultSuccess);
  EXPECT_EQ(PlainOf(caption), "abcd");
}

TEST_F(CaptionEditing, TheFrameAndItsHandleAreHitEdgesIncluded) {
  ObjectRecord* caption = Caption("<T2xab>");
  ASSERT_EQ(BeginCaptionEdit(caption, false, 0), kResultSuccess);
  ShortRect frame{};
  ASSERT_TRUE(TextEditorFrame(OpenCaptionEditor(), &frame));
  const ShortRect box = OpenCaptionEditor()->box;
  // The frame is the text box widened by kEditorFrameH at the sides and kEditorFrameV above and
  // below, so hits are tested outside the text itself.
  EXPECT_EQ(frame.left, box.left - kEditorFrameH);
  EXPECT_EQ(frame.bottom, box.bottom + kEditorFrameV);
  bool handle = false;
  // The top left corner belongs to the frame but not to the handle, the bottom right corner
  // belongs to both, and one pixel further right misses.
  EXPECT_TRUE(HitTextEditorFrame(ShortPoint{frame.left, frame.top}, &handle));
  EXPECT_FALSE(handle);
  EXPECT_TRUE(HitTextEditorFrame(ShortPoint{frame.right, frame.bottom}, &handle));
  EXPECT_TRUE(handle);
  EXPECT_FALSE(HitTextEditorFrame(ShortPoint{static_cast<std::int16_t>(frame.right + 1), frame.bottom}, &handle));
  // A redraw of the sketch draws the frame with its handle.
  ShortRect area{0, 0, 600, 400};
  EXPECT_EQ(NotifyChangeListeners(area, port_.get()), 1);
  EXPECT_EQ(RecordingDrawingPort::Count(DrawCallKind::kTextBoxFrame), 1);
}

TEST_F(CaptionEditing, StylesGoToTheEditorAndAtACaretToTheDefault) {
  ObjectRecord* caption = Caption("<T4xabcd>");
  ASSERT_EQ(BeginCaptionEdit(caption, false, 0), kResultSuccess);
  TextEditorRecord* editor = OpenCaptionEditor();
  TextStyle bold{};
  bold.fields[kStyleBold] = kStyleOn;
  ApplyTextStyle(&bold, 0, false);
  // With no text selected, the style has nothing to change in the caption, so it goes to the
  // default for later captions and to the style of the next typed characters.
  EXPECT_EQ(Preferences.defaultTextStyles[kTextKindTextObject].fields[kStyleBold], kStyleOn);
  EXPECT_EQ(editor->typingStyle.fields[kStyleBold], kStyleOn);

  // Back to a plain default, so that the check below would notice if styling a selection leaked
  // into it.
  Preferences.defaultTextStyles[kTextKindTextObject] = PlainStyle(12);
  EditorSetSelection(editor, 1, 3);
  TextStyle italic{};
  italic.fields[kStyleItalic] = kStyleOn;
  ApplyTextStyle(&italic, 0, false);
  EXPECT_EQ(Preferences.defaultTextStyles[kTextKindTextObject].fields[kStyleItalic], kStyleOff);
  // Positions 1 to 3 of "abcd" cover "bc", so the run is split and just its middle part is wrapped
  // in the style. The 2 in T2 is the length of that run, as the 4 was for "abcd".
  EXPECT_NE(MarkupTextOf(editor->tree).find("<SS2<T2xbc>>"), std::string::npos) << MarkupTextOf(editor->tree);

  // Italic again on italic text turns it off.
  ASSERT_TRUE(ToggleTextStyleField(kStyleItalic, kStyleOn, true));
  TextStyle now{};
  ASSERT_TRUE(CurrentTextStyle(&now));
  EXPECT_EQ(now.fields[kStyleItalic], kStyleOff);
}

TEST_F(CaptionEditing, TheCaretIsScrolledIntoView) {
  ObjectRecord* caption = Caption("<T2xab>");
  ASSERT_EQ(BeginCaptionEdit(caption, false, 0), kResultSuccess);
  TextEditorRecord* editor = OpenCaptionEditor();
  // A caret well inside: nothing moves.
  EXPECT_EQ(ScrollCaretIntoView(), 0);
  // The caret's bottom 5 pixels above the window's: 10 of margin less 5.
  page->visibleArea = ShortRect{0, 0, 600, static_cast<std::int16_t>(editor->caretBottom.v + 5)};
  EXPECT_EQ(ScrollCaretIntoView(), 1);
  const std::vector<DrawCall>& log = DrawingLog();
  ASSERT_FALSE(log.empty());
  // The scroll is the last call logged. The caret is already inside horizontally, so left stays 0,
  // while top goes from 0 to 10 - 5 = 5.
  EXPECT_EQ(log.back().kind, DrawCallKind::kScrolledTo);
  EXPECT_EQ(log.back().rect.left, 0);
  EXPECT_EQ(log.back().rect.top, 5);
}

TEST_F(CaptionEditing, TheWidthHandleKeepsTenPixelsAtLeast) {
  // Words one character wide, so that no word holds the width above the narrowest.
  ObjectRecord* caption = Caption("<T5xa b c>");
  SelectObject(caption);
  ASSERT_TRUE(CaptionHasResizeHandle(caption));
  const ShortPoint handle{caption->bounds.right, caption->bounds.bottom};
  EXPECT_TRUE(HitCaptionResizeHandle(caption, handle));
  EXPECT_FALSE(HitCaptionResizeHandle(caption, ShortPoint{static_cast<std::int16_t>(handle.h - 7), handle.v}));
  // The wrap width excludes the margins, so both are taken off the bounds to get a value
  // comparable with MarkupWrapWidth after the undo.
  const std::int32_t before = caption->bounds.right - caption->bounds.left - 2 * DisplayMetrics.captionMargins[0];
  ASSERT_EQ(BeginCaptionResize(caption, handle), kResultSuccess);
  // The step is recorded when the drag begins, while the old width is still in place; that is what
  // lets the undo below restore it.
  EXPECT_EQ(UndoRecordNameId(page->undoHead), kUndoNameResizeCaption);
  // Dragging the handle to the caption's own left edge asks for no width at all, so the result has
  // to be held at kNarrowestCaption.
  DragCaptionResize(ShortPoint{caption->bounds.left, handle.v});
  EXPECT_EQ(MarkupWrapWidth(TextData(caption)->markup, nullptr), kNarrowestCaption);
  EndCaptionResize();
  EXPECT_EQ(CaptionBeingResized(), nullptr);
  EXPECT_EQ(UndoOrRedo(true), kResultSuccess);
  EXPECT_EQ(MarkupWrapWidth(TextData(caption)->markup, nullptr), before);
}

TEST_F(CaptionEditing, OpeningFailsWithoutAnEditorPortAndLeavesNothingOpen) {
  ObjectRecord* caption = Caption("<T2xab>");
  FixedTextLog().editorPortFails = true;
  EXPECT_EQ(BeginCaptionEdit(caption, false, 0), 101);
  // A failed opening has to undo whatever it had already set up: no editor, no editing mode and a
  // visible caption.
  EXPECT_EQ(OpenCaptionEditor(), nullptr);
  EXPECT_EQ(ActiveModes & kModeTextEditing, 0);
  EXPECT_EQ(caption->hidden, kShown);
}

}  // namespace

namespace {

// Closing the editor when memory runs out at any allocation leaves the caption with its old text
// or with the new one and its step, never half of either.
TEST_F(CaptionEditing, RunningOutOfMemoryWhileCommittingKeepsOneTextOrTheOther) {
  bool completed = false;
  // Each round fails a later allocation. If closing made six requests, rounds 1 to 6 would each
  // fail one and round 7 would meet no failure and end the loop. The limit of 80 stops a runaway,
  // which the check after the loop reports.
  for (int failing = 1; failing < 80 && !completed; ++failing) {
    ObjectRecord* caption = Caption("<T2xab>");
    UndoRecord* before = page->undoHead;
    ASSERT_EQ(BeginCaptionEdit(caption, false, 0), kResultSuccess);
    EditorKey(OpenCaptionEditor(), kEditorKeyEnd, false);
    Type("cd");
    // Set up after the typing, so that the failure falls on the close. One request fails and the
    // later ones succeed, which also exercises recovery once memory is back.
    FailingAllocator allocator;
    allocator.FailOnlyRequest(failing);
    EndMode(kModeTextEditing);
    allocator.Heal();
    completed = allocator.Failures() == 0;
    EXPECT_EQ(OpenCaptionEditor(), nullptr);
    EXPECT_EQ(caption->hidden, kShown);
    // The undo head decides which text is right: no new step means the old text, a new step means
    // the edited one. A mismatch would be a half-done commit.
    if (page->undoHead == before) {
      EXPECT_EQ(PlainOf(caption), "ab") << failing;
    } else {
      EXPECT_EQ(PlainOf(caption), "abcd") << failing;
    }
  }
  EXPECT_TRUE(completed);
}

// An emptied caption whose deletion cannot be recorded stays with the text it had, and the
// person is told why it is still there; once the deletion meets no failure it is one step.
TEST_F(CaptionEditing, AnEmptiedCaptionWithoutMemoryForItsDeletionKeepsItsTextAndSaysSo) {
  bool completed = false;
  int refused = 0;
  for (int failing = 1; failing < 80 && !completed; ++failing) {
    SCOPED_TRACE(failing);
    ObjectRecord* caption = Caption("<T2xab>");
    UndoRecord* before = page->undoHead;
    ASSERT_EQ(BeginCaptionEdit(caption, false, 0), kResultSuccess);
    EditorSelectAll(OpenCaptionEditor());
    EditorKey(OpenCaptionEditor(), kEditorKeyDelete, false);
    RecordingAlerts alerts;
    {
      FailingAllocator allocator;
      // Here all requests from this one on fail, so a retry or a fallback that allocates cannot
      // succeed either.
      allocator.FailFromRequest(failing);
      EndMode(kModeTextEditing);
      completed = allocator.Failures() == 0;
    }
    EXPECT_EQ(OpenCaptionEditor(), nullptr);
    if (page->undoHead == before) {
      EXPECT_TRUE(IsInSketch(caption));
      EXPECT_EQ(caption->hidden, kShown);
      EXPECT_EQ(PlainOf(caption), "ab");
      // No step and no alert is accepted too, but the person must not be told twice. Rounds that
      // do raise the alert are counted.
      ASSERT_LE(alerts.Calls().size(), 1u);
      if (!alerts.Calls().empty()) {
        EXPECT_EQ(alerts.Calls()[0].code, kResultOutOfMemory);
        ++refused;
      }
    } else {
      EXPECT_FALSE(IsInSketch(caption));
      EXPECT_EQ(UndoRecordNameId(page->undoHead), kUndoNameDelete);
      EXPECT_TRUE(alerts.Calls().empty());
    }
  }
  EXPECT_TRUE(completed);
  // Without this count the test could pass with no round ever reaching the refusal it is about.
  EXPECT_GT(refused, 0) << "the deletion's step is among what closing asks for";
}

}  // namespace
