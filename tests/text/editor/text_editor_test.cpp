/*
 * Drives the text editor through its calls against a fixed text layer, a settable clock and
 * counted beeps, and compares the resulting tree, selection and callbacks. Open parses markup into
 * a tree, hands it to EditorNew and ties the callbacks to a Counts; a test then sends keys,
 * typing, clicks or pastes, and Close ends the editor and frees the tree. Positions run through
 * characters and structure boundaries such as line breaks, and a caret is a selection whose start
 * equals its end. Tests compare the tree as edited, a normalized copy of it, or its plain
 * characters.
 */
#include "core/text/editor/text_editor.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>

#include "core/foundation/memory.h"
#include "core/model/sketch/display_metrics.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/markup_positions.h"
#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/stack.h"
#include "core/text/markup/text_run.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/settable_clock.h"

namespace {

// Size 12 in the fixed layer: ascent 9, descent 3, 6 pixels a character. The box starts at
// (10, 20), so the text origin is (10, 29) and character i starts at 10 + 6 i.
constexpr ShortRect kBox{10, 20, 300, 40};

// The fixed height 26 lies inside the one text line, which runs from 20 to 32. Character 7 with dh
// 2 gives 10 + 42 + 2 = 54, nearer to position 7 at 52 than to position 8 at 58.
ShortPoint AtCharacter(std::int32_t index, std::int32_t dh = 0) {
  return ShortPoint{static_cast<std::int16_t>(10 + 6 * index + dh), 26};
}

// Filled by the callbacks that Open installs. finishValue starts at -1, so a close that reports 1
// can be told from no report.
struct Counts {
  int changed = 0;
  int styles = 0;
  int finished = 0;
  std::int32_t finishValue = -1;
  TextStyle lastStyle{};
};

class TextEditorTest : public ::testing::Test {
 protected:
  // The text layer's log, the beep count and the display metrics are shared by all tests, so each
  // one starts by setting them to known values.
  void SetUp() override {
    ResetFixedTextLayer();
    ResetBeepCount();
    DisplayMetrics.markupThinLine = 1;
    DisplayMetrics.markupSmallGap = 2;
    DisplayMetrics.markupGap = 3;
  }
  void TearDown() override {
    // Close clears editor_, so a test that has closed its own editor is not closed a second time
    // here.
    if (editor_ != nullptr) Close();
  }

  void Open(const char* markup, std::int32_t initial = kEditorCaretAtStart) {
    // The fixture takes the tree over from its owner and must free it itself, which Close does.
    tree_ = ParseNormalized(markup).release();
    const EditorCallbacks callbacks{nullptr,
                                    [](TextEditorRecord*, void* data) { ++static_cast<Counts*>(data)->changed; },
                                    &counts_,
                                    [](TextEditorRecord* editor, const TextStyle* style) {
                                      auto* counts = static_cast<Counts*>(editor->callbacks.userData);
                                      ++counts->styles;
                                      counts->lastStyle = *style;
                                    },
                                    [](TextEditorRecord* editor, std::int32_t value) {
                                      auto* counts = static_cast<Counts*>(editor->callbacks.userData);
                                      ++counts->finished;
                                      counts->finishValue = value;
                                    }};
    editor_ = EditorNew(tree_, &context_, &kBox, initial, &callbacks);
    ASSERT_NE(editor_, nullptr);
  }
  void Close() {
    // The root is fetched from the editor before it closes, not from tree_, because edits can put
    // a new root above or in place of the one opened. EditorClose leaves the tree to the caller.
    MarkupNode* tree = editor_->tree;
    EditorClose(editor_, 1);
    editor_ = nullptr;
    MarkupNodeFree(tree);
  }
  std::string Text() const { return SerializeMarkup(editor_->tree); }
  // The text as the commit stores it: normalized.
  std::string Normal() const {
    // Normalizing consumes the tree it is given and may return another root, so it works on a copy
    // and the editor's tree stays as edited.
    MarkupTree copy(MarkupCopyTree(editor_->tree));
    MarkupTree normal(MarkupNormalize(copy.release(), &context_.style));
    return SerializeMarkup(normal.get());
  }
  std::string Plain() const { return PlainText(editor_->tree); }
  void Caret(std::int32_t position) { EditorSetSelection(editor_, position, position); }
  void Type(const char* text) {
    // One call for each character, as keys would arrive; undo still has to take them back as one
    // run.
    for (const char* c = text; *c != '\0'; ++c) EditorInsertText(editor_, c, 1);
  }
  // heldFor is the time between press and release in milliseconds. It decides whether the press
  // counts as a click or as a held press, so the clock must move before the mouse goes up.
  void Click(ShortPoint point, std::uint32_t heldFor, bool extend = false) {
    EditorMouseDown(editor_, point, extend);
    clock_.Advance(heldFor);
    EditorMouseUp(editor_, point);
  }
  std::pair<std::int32_t, std::int32_t> Selection() const { return {editor_->start, editor_->end}; }

  SettableClock clock_{5000};
  TextDrawContext context_ = FixedContext(PlainStyle(12));
  MarkupNode* tree_ = nullptr;
  TextEditorRecord* editor_ = nullptr;
  Counts counts_;
};

TEST_F(TextEditorTest, OpensWithTheAskedSelectionAndACaretWhenEmpty) {
  Open("<T3xabc>", kEditorSelectAll);
  EXPECT_EQ(Selection(), std::make_pair(0, 3));
  EXPECT_EQ(editor_->caretShown, 0);
  EXPECT_EQ(editor_->context.penH, 10);
  // The box top at 20 plus the ascent of 9.
  EXPECT_EQ(editor_->context.baselineV, 29);
  EXPECT_EQ(counts_.styles, 1);
  Close();
  EXPECT_EQ(counts_.finished, 1);
  EXPECT_EQ(counts_.finishValue, 1);

  Open("<T3xabc>", kEditorCaretAtEnd);
  EXPECT_EQ(Selection(), std::make_pair(3, 3));
  EXPECT_EQ(editor_->caretShown, 1);
  // The log is cleared once per test, not by Open, so a single caret also shows that opening with
  // everything selected drew none.
  ASSERT_EQ(FixedTextLog().carets.size(), 1u);
  // Three characters of 6 pixels from 10 give 28; the caret's top is the box top.
  EXPECT_EQ(FixedTextLog().carets[0].first, (ShortPoint{28, 20}));
}

TEST_F(TextEditorTest, KeysMoveTheCaretAndDelete) {
  struct Case {
    const char* name;
    std::int32_t start, end;
    std::int32_t key;
    bool extend;
    std::int32_t wantStart, wantEnd;
    const char* text;
  };
  // Without shift, Left and Right collapse a selection to its near end instead of moving past it:
  // 2 to 5 becomes 2 or 5. Backspace and Delete remove one character at a caret, or exactly the
  // selection, and do nothing at the ends of the text.
  const Case cases[] = {
      {"left", 2, 2, kEditorKeyLeft, false, 1, 1, "abc def"},
      {"left at 0", 0, 0, kEditorKeyLeft, false, 0, 0, "abc def"},
      {"left of a selection", 2, 5, kEditorKeyLeft, false, 2, 2, "abc def"},
      {"right", 2, 2, kEditorKeyRight, false, 3, 3, "abc def"},
      {"right at the end", 7, 7, kEditorKeyRight, false, 7, 7, "abc def"},
      {"right of a selection", 2, 5, kEditorKeyRight, false, 5, 5, "abc def"},
      {"home", 4, 4, kEditorKeyHome, false, 0, 0, "abc def"},
      {"end", 1, 1, kEditorKeyEnd, false, 7, 7, "abc def"},
      {"shift home", 4, 4, kEditorKeyHome, true, 0, 4, "abc def"},
      {"select all", 3, 3, kEditorKeySelectAll, false, 0, 7, "abc def"},
      {"backspace", 3, 3, kEditorKeyBackspace, false, 2, 2, "ab def"},
      {"backspace at 0", 0, 0, kEditorKeyBackspace, false, 0, 0, "abc def"},
      {"backspace a selection", 1, 5, kEditorKeyBackspace, false, 1, 1, "aef"},
      {"delete", 3, 3, kEditorKeyDelete, false, 3, 3, "abcdef"},
      {"delete at the end", 7, 7, kEditorKeyDelete, false, 7, 7, "abc def"},
      {"delete a selection", 0, 4, kEditorKeyDelete, false, 0, 0, "def"},
  };
  for (const Case& c : cases) {
    // A fresh editor for each case keeps one case's deletion out of the next.
    Open("<T7xabc def>");
    EditorSetSelection(editor_, c.start, c.end);
    EditorKey(editor_, c.key, c.extend);
    EXPECT_EQ(Selection(), std::make_pair(c.wantStart, c.wantEnd)) << c.name;
    EXPECT_EQ(Plain(), c.text) << c.name;
    Close();
  }
}

TEST_F(TextEditorTest, ShiftMovesTheActiveEndAndSwapsPastTheAnchor) {
  Open("<T7xabc def>");
  // Position 3 is the anchor for the moves that follow; activeEnd tells which end moves, 0 for the
  // start and 1 for the end.
  Caret(3);
  EditorKey(editor_, kEditorKeyRight, true);
  EXPECT_EQ(Selection(), std::make_pair(3, 4));
  EditorKey(editor_, kEditorKeyLeft, true);
  EXPECT_EQ(Selection(), std::make_pair(3, 3));
  EXPECT_EQ(editor_->caretShown, 1);
  EditorKey(editor_, kEditorKeyLeft, true);
  EXPECT_EQ(Selection(), std::make_pair(2, 3));
  // Having crossed the anchor, the moving end is now the start, while 3 has become the end.
  EXPECT_EQ(editor_->activeEnd, 0);
  EditorKey(editor_, kEditorKeyLeft, true);
  EXPECT_EQ(Selection(), std::make_pair(1, 3));
  // The moving end jumps from 1 over the anchor at 3 to 7, so the ends trade places again.
  EditorKey(editor_, kEditorKeyEnd, true);
  EXPECT_EQ(Selection(), std::make_pair(3, 7));
  EXPECT_EQ(editor_->activeEnd, 1);
}

TEST_F(TextEditorTest, LineMovesKeepTheirColumnAndStopAtTheEnds) {
  Open("<VL<T4xabcd><T2xef><T4xghij>>");
  const std::int32_t last = EditorEndPosition(editor_);
  Caret(3);  // between c and d on the first line
  EditorKey(editor_, kEditorKeyDown, false);
  const std::int32_t second = editor_->start;
  // The first line takes positions 0 to 4, so the second, two characters long, covers 5 to 7.
  // Column 3 does not exist there, and any place on the line is accepted.
  EXPECT_GT(second, 4);
  EXPECT_LE(second, 7);
  EditorKey(editor_, kEditorKeyDown, false);
  EXPECT_GT(editor_->start, second);
  EXPECT_LT(editor_->start, last);
  // Down on the last line goes to the end of the text; there nothing more happens.
  EditorKey(editor_, kEditorKeyDown, false);
  EXPECT_EQ(editor_->start, last);
  // Taken before the repeated key, so that a move which goes nowhere can be seen to report neither
  // a style nor a change.
  const int changed = counts_.changed;
  const int styles = counts_.styles;
  EditorKey(editor_, kEditorKeyDown, false);
  EXPECT_EQ(editor_->start, last);
  EXPECT_EQ(counts_.styles, styles);
  EXPECT_EQ(counts_.changed, changed);
  EditorKey(editor_, kEditorKeyUp, true);
  EXPECT_LT(editor_->start, last);
  // Shift keeps the end of the text as the anchor, and only the start moves up.
  EXPECT_EQ(editor_->end, last);
  EditorKey(editor_, kEditorKeyHome, false);
  EditorKey(editor_, kEditorKeyRight, false);
  EditorKey(editor_, kEditorKeyUp, false);
  // Up mirrors Down: with no line above, the caret goes to the start of the text.
  EXPECT_EQ(editor_->start, 0);
}

TEST_F(TextEditorTest, DoubleClicksFollowTheClockAndTheDistance) {
  struct Case {
    const char* name;
    std::uint32_t firstHeld;
    std::uint32_t gap;
    std::int32_t dh;
    bool word;
  };
  // The time runs from press to press: 50 held plus a gap of 250 is 300 ms, while 50 plus 500 is
  // too long. A first press held 250 ms is no longer a click, so nothing can pair with it.
  const Case cases[] = {
      {"300 ms apart, 3 pixels away", 50, 250, 3, true},
      {"4 pixels away", 50, 250, 4, true},
      {"5 pixels away", 50, 250, 5, false},
      {"after the window", 50, 500, 0, false},
      {"first click held 250 ms", 250, 10, 0, false},
      {"first click held 249 ms", 249, 10, 0, true},
  };
  for (const Case& c : cases) {
    // Run lengths are written in hexadecimal: B is the 11 characters of the text.
    Open("<TBxhello world>");
    Click(AtCharacter(7, 2), c.firstHeld);
    EXPECT_EQ(Selection(), std::make_pair(7, 7)) << c.name;
    clock_.Advance(c.gap);
    Click(AtCharacter(7, 2 + c.dh), 10);
    if (c.word) {
      // The word under position 7 is world, from 6 up to 11.
      EXPECT_EQ(Selection(), std::make_pair(6, 11)) << c.name;
    } else {
      // Five pixels beyond 54 is 59, nearest to position 8, so the caret may have moved; only the
      // lack of a selection matters.
      EXPECT_EQ(editor_->start, editor_->end) << c.name;
    }
    Close();
  }
}

TEST_F(TextEditorTest, AHeldPressDragsTheSelectionFromWhereItStarted) {
  Open("<TBxhello world>");
  EditorMouseDown(editor_, AtCharacter(2), false);
  EditorMouseMove(editor_, AtCharacter(8));
  EXPECT_EQ(Selection(), std::make_pair(2, 2));  // still a click
  // Once the button has been down for kClickHoldTime, the press turns into a drag, and the same
  // move that did nothing before now selects.
  clock_.Advance(kClickHoldTime);
  EditorMouseMove(editor_, AtCharacter(8));
  EXPECT_EQ(Selection(), std::make_pair(2, 8));
  EditorMouseMove(editor_, AtCharacter(0));
  // Position 2, where the press began, stays fixed; dragging to its left makes it the end of the
  // selection.
  EXPECT_EQ(Selection(), std::make_pair(0, 2));
  EditorMouseUp(editor_, AtCharacter(1));
  // The release point counts as a last move, so the selection follows from 0 to 1.
  EXPECT_EQ(Selection(), std::make_pair(1, 2));
  EXPECT_EQ(editor_->tracking, kEditorNotTracking);
  // Shift-click extends from the end that stays.
  Click(AtCharacter(5), 10, true);
  // The drag left 2 as the fixed end and 1 as the moving one, so extending to 5 drops 1 and gives
  // 2 to 5.
  EXPECT_EQ(Selection(), std::make_pair(2, 5));
}

TEST_F(TextEditorTest, TheCaretBlinksOnTheClock) {
  Open("<T3xabc>");
  EXPECT_EQ(FixedTextLog().carets.size(), 1u);
  // One millisecond short of the interval nothing is drawn. The next millisecond completes it, so
  // the time counts from the last change of the caret and not from the last call.
  clock_.Advance(kCaretBlinkInterval - 1);
  EditorBlinkCaret(editor_);
  EXPECT_EQ(FixedTextLog().carets.size(), 1u);
  clock_.Advance(1);
  EditorBlinkCaret(editor_);
  // Hiding the caret is logged as a drawing too, so the log grows on each blink, shown or hidden.
  EXPECT_EQ(FixedTextLog().carets.size(), 2u);
  EXPECT_EQ(editor_->caretShown, 0);
  clock_.Advance(kCaretBlinkInterval);
  EditorBlinkCaret(editor_);
  EXPECT_EQ(editor_->caretShown, 1);
  // A selection has no caret to blink.
  EditorSelectAll(editor_);
  // Counted after selecting, since taking the old caret off the screen may itself add to the log.
  const std::size_t drawn = FixedTextLog().carets.size();
  clock_.Advance(kCaretBlinkInterval);
  EditorBlinkCaret(editor_);
  EXPECT_EQ(FixedTextLog().carets.size(), drawn);
}

TEST_F(TextEditorTest, PastesBreakLinesAndStopAtANulOrTheLength) {
  struct Lines {
    const char* pasted;
    const char* tree;
  };
  // A carriage return with its line feed is one break, not two; either alone breaks the line as
  // well.
  const Lines cases[] = {
      {"a\r\nb", "<VL<T1xa><T1xb>>"},
      {"a\nb", "<VL<T1xa><T1xb>>"},
      {"a\rb", "<VL<T1xa><T1xb>>"},
      {"a\nb\nc", "<VL<T1xa><T1xb><T1xc>>"},
  };
  for (const Lines& test : cases) {
    SCOPED_TRACE(test.pasted);
    Open("<0>");
    EditorPaste(editor_, test.pasted, static_cast<std::int32_t>(std::strlen(test.pasted)), false);
    EXPECT_EQ(Text(), test.tree);
    EXPECT_EQ(editor_->start, EditorEndPosition(editor_));
    Close();
  }

  Open("<0>");
  const char withNul[] = {'a', 'b', '\0', 'c', 'd'};
  // The length covers five bytes, but the NUL at index 2 ends the text, so c and d are not pasted.
  EditorPaste(editor_, withNul, 5, false);
  EXPECT_EQ(Plain(), "ab");
  Close();

  // Neither text ends in a NUL: only the pasted bytes are read.
  Open("<0>");
  const char plain[] = {'x', 'y', 'z'};
  EditorPaste(editor_, plain, 2, false);
  EXPECT_EQ(Plain(), "xy");
  const char markup[] = {'<', 'T', '2', 'x', 'q', 'r', '>', '<', 'T'};
  // Seven bytes are exactly one complete run; the two after them would start another that never
  // closes, so reading on would make the paste fail.
  EditorPaste(editor_, markup, 7, true);
  EXPECT_EQ(Plain(), "xyqr");
  EXPECT_EQ(BeepCount(), 0);
  const char markupWithNul[] = {'<', 'T', '1', 'x', 's', '>', '\0', '<'};
  EditorPaste(editor_, markupWithNul, 8, true);
  EXPECT_EQ(Plain(), "xyqrs");
  // Five bytes stop before the closing bracket. The paste beeps and the text stays as it was.
  EditorPaste(editor_, markup, 5, true);  // cut short: does not parse
  EXPECT_EQ(BeepCount(), 1);
  // A null text of length 0 is refused with a beep too.
  EditorPaste(editor_, nullptr, 0, false);
  EXPECT_EQ(BeepCount(), 2);
  EXPECT_EQ(Plain(), "xyqrs");
}

// Fractions pressed one into the other's selected part nest deeper each time (by two levels in
// the tree being edited, whose part keeps the empty element the selection left, until it is
// normalized near the limit), up to the deepest nesting allowed: the press past it beeps and
// changes nothing, and the text is still typed into, written, read back and copied.
TEST_F(TextEditorTest, StructuresNestToTheDeepestLevelAndThePressPastItIsRefused) {
  Open("<T1xx>", kEditorSelectAll);
  std::int32_t presses = 0;
  // The bound on presses ends the loop even if the beep never comes.
  while (BeepCount() == 0 && presses < 2 * kMarkupMaxDepth) {
    // Text and selection are taken before each press, because only afterwards is it known which
    // one was refused.
    const std::string before = Text();
    const auto selection = Selection();
    EditorKey(editor_, kEditorKeyFraction, false);
    ++presses;
    ASSERT_LE(MarkupTreeHeight(editor_->tree), kMarkupMaxDepth) << presses;
    if (BeepCount() > 0) {
      EXPECT_EQ(Text(), before) << "the refused press loses nothing";
      EXPECT_EQ(Selection(), selection);
    }
  }
  ASSERT_EQ(BeepCount(), 1);
  EXPECT_GE(MarkupTreeHeight(editor_->tree), kMarkupMaxDepth - 2) << "the fractions reach the limit";
  // A press adds at most two levels to the starting height of 1, so reaching kMarkupMaxDepth - 2
  // takes at least (kMarkupMaxDepth - 3) / 2 presses.
  EXPECT_GE(presses, (kMarkupMaxDepth - 3) / 2);
  EditorKey(editor_, kEditorKeySuperscript, false);
  EXPECT_EQ(BeepCount(), 2) << "so does any other structure";

  // The selected placeholder at the bottom is typed over.
  Type("7");
  EXPECT_EQ(BeepCount(), 2);
  EXPECT_EQ(Plain().find("?)"), std::string::npos) << Plain();
  // Plain text writes a fraction in parentheses with a slash. The placeholder was the innermost
  // denominator, so the 7 now stands between that slash and its closing parenthesis.
  EXPECT_NE(Plain().find("/7)"), std::string::npos) << Plain();
  const std::string stored = Normal();
  // Reading refuses a tree past the depth limit, so a text that parses and writes back identically
  // shows that what is stored can be opened again.
  MarkupTree reread = ParseMarkup(stored.c_str());
  ASSERT_NE(reread.get(), nullptr);
  EXPECT_EQ(SerializeMarkup(reread.get()), stored);
  MarkupTree copy(MarkupCopyTree(editor_->tree));
  EXPECT_EQ(SerializeMarkup(copy.get()), Text());
}

// A text at the deepest nesting allowed, its run at the bottom: typing into the run, deleting
// from it, breaking its line and styling it keep to the limit, a paste that would pass it is
// refused whole, and the text still writes, reads back and undoes.
TEST_F(TextEditorTest, ATextAtTheLimitIsEditedWithinIt) {
  std::string nested;
  // Counting from 1 adds one parenthesis fewer than the limit, which leaves the deepest level for
  // the run.
  for (std::int32_t i = 1; i < kMarkupMaxDepth; ++i) nested += "<(";
  nested += "<T3xabc>";
  for (std::int32_t i = 1; i < kMarkupMaxDepth; ++i) nested += ">";
  Open(nested.c_str());
  ASSERT_EQ(MarkupTreeHeight(editor_->tree), kMarkupMaxDepth);
  const std::int32_t bottom = kMarkupMaxDepth - 1;  // each parenthesis before the run is a position

  // Just after the a. Typing x moves the caret on to bottom + 2, where the pastes below go in.
  Caret(bottom + 1);
  Type("x");
  EXPECT_EQ(BeepCount(), 0);
  EXPECT_LE(MarkupTreeHeight(editor_->tree), kMarkupMaxDepth);
  EXPECT_NE(Plain().find("(axbc)"), std::string::npos);

  const std::string beforePaste = Text();
  // The run inside its own parentheses needs one level more than is left.
  const char deeper[] = "<(<T1xq>>";
  EditorPaste(editor_, deeper, static_cast<std::int32_t>(std::strlen(deeper)), true);
  EXPECT_EQ(BeepCount(), 1);
  EXPECT_EQ(Text(), beforePaste) << "the refused paste loses nothing";
  EXPECT_EQ(Selection(), std::make_pair(bottom + 2, bottom + 2));
  const char flat[] = "<T1xq>";
  EditorPaste(editor_, flat, static_cast<std::int32_t>(std::strlen(flat)), true);
  EXPECT_EQ(BeepCount(), 1);
  EXPECT_NE(Plain().find("(axqbc)"), std::string::npos) << "a paste that fits goes in";

  // Between x and q, so Delete takes out the q that was just pasted.
  Caret(bottom + 2);
  EditorKey(editor_, kEditorKeyDelete, false);
  EXPECT_LE(MarkupTreeHeight(editor_->tree), kMarkupMaxDepth);
  EXPECT_NE(Plain().find("(axbc)"), std::string::npos) << Plain();

  // Breaking a line or styling part of a run puts a further element round the text where there is
  // room. Here no level is left for one, so the height is checked after each step.
  EditorKey(editor_, kEditorKeyEnter, false);
  EXPECT_LE(MarkupTreeHeight(editor_->tree), kMarkupMaxDepth);
  EditorSetSelection(editor_, bottom, bottom + 1);
  TextStyle bold{};
  bold.fields[kStyleBold] = kStyleOn;
  EditorApplyStyle(editor_, &bold);
  EXPECT_LE(MarkupTreeHeight(editor_->tree), kMarkupMaxDepth);
  EXPECT_NE(Plain().find("x"), std::string::npos);

  const std::string stored = Normal();
  MarkupTree reread = ParseMarkup(stored.c_str());
  ASSERT_NE(reread.get(), nullptr);
  EXPECT_EQ(SerializeMarkup(reread.get()), stored);
  EditorUndoTyping(editor_, true);
  EXPECT_LE(MarkupTreeHeight(editor_->tree), kMarkupMaxDepth);
  EXPECT_NE(Plain().find("a"), std::string::npos);
}

TEST_F(TextEditorTest, BoldAtACaretAppliesToWhatIsTypedNext) {
  Open("<T2xab>", kEditorCaretAtEnd);
  TextStyle bold{};
  bold.fields[kStyleBold] = kStyleOn;
  EditorApplyStyle(editor_, &bold);
  // The style is reported as soon as it is set, so a caller can show bold as on before anything in
  // the tree has changed.
  EXPECT_EQ(counts_.lastStyle.fields[kStyleBold], kStyleOn);
  EXPECT_EQ(Text(), "<T2xab>");  // nothing typed yet, nothing changed
  Type("c");
  // The old run stays as it is; the c gets a run of its own inside a style element, and a new
  // sequence holds both.
  EXPECT_EQ(Text(), "<H<T2xab><SW2<T1xc>>>");
  Close();

  // Moving the caret forgets the typing style.
  Open("<T2xab>", kEditorCaretAtEnd);
  EditorApplyStyle(editor_, &bold);
  EditorKey(editor_, kEditorKeyLeft, false);
  Type("c");
  EXPECT_EQ(Text(), "<T3xacb>");
}

TEST_F(TextEditorTest, StylesApplyToTheSelection) {
  Open("<T4xabcd>");
  EditorSetSelection(editor_, 1, 3);
  TextStyle italic{};
  italic.fields[kStyleItalic] = kStyleOn;
  EditorApplyStyle(editor_, &italic);
  // The selection from 1 to 3 splits the run into three, and only the middle one gets the style
  // element.
  EXPECT_EQ(Text(), "<H<T1xa><SS2<T2xbc>><T1xd>>");
  EXPECT_EQ(counts_.lastStyle.fields[kStyleItalic], kStyleOn);
  EditorUndoTyping(editor_, true);
  // Undo brings back the single run, not merely the same characters.
  EXPECT_EQ(Text(), "<T4xabcd>");
}

TEST_F(TextEditorTest, UndoTakesBackOneRunOfTyping) {
  Open("<T2xab>", kEditorCaretAtEnd);
  EXPECT_FALSE(EditorCanUndo(editor_, false));
  Type(" word");
  // The two calls read their flag in opposite ways. EditorCanUndo takes false to ask about undo
  // and true about redo; EditorUndoTyping takes true to undo and false to redo.
  EXPECT_TRUE(EditorCanUndo(editor_, false));
  EXPECT_FALSE(EditorCanUndo(editor_, true));
  EditorUndoTyping(editor_, true);
  EXPECT_EQ(Plain(), "ab");
  EXPECT_EQ(Selection(), std::make_pair(2, 2));
  EXPECT_TRUE(EditorCanUndo(editor_, true));
  EditorUndoTyping(editor_, false);
  EXPECT_EQ(Plain(), "ab word");
  // Redo puts the caret back at the end of the retyped text: 2 plus the 5 characters of the word
  // and its space.
  EXPECT_EQ(Selection(), std::make_pair(7, 7));

  // A click elsewhere starts a new run.
  Caret(0);
  Type("X");
  // The X has pushed the end of the text from 7 to 8. Setting the selection between the two bursts
  // of typing separates them, so one undo removes YZ and leaves X.
  Caret(8);
  Type("YZ");
  EditorUndoTyping(editor_, true);
  EXPECT_EQ(Plain(), "Xab word");
}

TEST_F(TextEditorTest, EnterBreaksTheLineAndKeepsTheStyle) {
  Open("<T4xabcd>");
  EditorSetSelection(editor_, 1, 2);
  EditorKey(editor_, kEditorKeyEnter, false);
  // The break replaces the selected b.
  EXPECT_EQ(Text(), "<VL<T1xa><T2xcd>>");
  // The first line covers positions 0 and 1, before and after a, so the second line begins at 2.
  EXPECT_EQ(Selection(), std::make_pair(2, 2));
  Type("x");
  EXPECT_EQ(Text(), "<VL<T1xa><T3xxcd>>");
}

TEST_F(TextEditorTest, StructureKeysTakeTheSelectionIntoTheirFirstPart) {
  Open("<T1xx>", kEditorSelectAll);
  EditorKey(editor_, kEditorKeyFraction, false);
  // The normalized form is compared because the tree being edited can keep an empty element where
  // the selection was.
  EXPECT_EQ(Normal(), "</<T1xx><T1x?>>");
  // The empty denominator is selected.
  const std::int32_t last = EditorEndPosition(editor_);
  // The placeholder is one character long and selected, so the next key typed replaces it.
  EXPECT_EQ(editor_->end - editor_->start, 1);
  EXPECT_LT(editor_->end, last + 1);
  Type("2");
  EXPECT_EQ(Normal(), "</<T1xx><T1x2>>");
  Close();

  Open("<T2xab>", kEditorCaretAtEnd);
  EditorKey(editor_, kEditorKeyRadical, false);
  EXPECT_EQ(Normal(), "<H<T2xab><R<T1x?>>>");
  EXPECT_EQ(editor_->end - editor_->start, 1);
  // The number added to kEditorKeySymbol is the symbol's code, written in hexadecimal in the
  // markup: 112 is 70. Like typing, it replaces the selected placeholder.
  EditorKey(editor_, kEditorKeySymbol + 112, false);
  EXPECT_EQ(Normal(), "<H<T2xab><R<!70>>>");
}

// The position of the first "?" in the tree: its run's start and its place in the run.
std::int32_t QuestionMarkPosition(MarkupNode* node) {
  for (MarkupNode* child = node->firstChild; child != nullptr; child = child->next) {
    std::int32_t length = 0;
    const char* text = child->kind == kMarkupRun ? TextRunGetText(child, &length) : nullptr;
    // The search is bounded by the run's length and does not rely on a terminating NUL.
    const char* mark = text != nullptr ? static_cast<const char*>(std::memchr(text, '?', static_cast<std::size_t>(length))) : nullptr;
    if (mark != nullptr) return MarkupNodePosition(child) + static_cast<std::int32_t>(mark - text);
    const std::int32_t below = QuestionMarkPosition(child);
    if (below >= 0) return below;
  }
  return -1;
}

// A click in the middle of a "?": the "?" that fills a structure's empty slot is selected, so
// typing replaces it; a "?" among typed text takes a caret like any other character.
TEST_F(TextEditorTest, AClickOnAnEmptySlotsQuestionMarkSelectsIt) {
  struct Case {
    const char* markup;
    const char* typed;  // the text after a 5 is typed, or null where the click leaves a caret
  };
  const Case cases[] = {
      {"<H<T2xab></<T1x7><T1x?>>>", "<H<T2xab></<T1x7><T1x5>>>"},
      {"<+<T1xx><T1x?>>", "<+<T1xx><T1x5>>"},
      {"<R<T1x?>>", "<R<T1x5>>"},
      {"<H<T3xa?b></<T1x7><T1x8>>>", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    Open(c.markup);
    const std::int32_t position = QuestionMarkPosition(editor_->tree);
    ASSERT_GE(position, 0);
    ShortPoint top{};
    ShortPoint bottom{};
    CaretPointsAt(editor_->tree, &editor_->context, position, &top, &bottom);
    ShortPoint after{};
    CaretPointsAt(editor_->tree, &editor_->context, position + 1, &after, &bottom);
    // Halfway between the caret before the mark and the one after it, and halfway down the caret's
    // height, so the point falls on the character itself and not at its edge.
    Click(ShortPoint{static_cast<std::int16_t>((top.h + after.h) / 2), static_cast<std::int16_t>((top.v + bottom.v) / 2)}, 10);
    if (c.typed != nullptr) {
      // The click alone selects the whole placeholder, one position wide.
      EXPECT_EQ(Selection(), std::make_pair(position, position + 1));
      Type("5");
      EXPECT_EQ(Normal(), c.typed);
    } else {
      EXPECT_EQ(editor_->start, editor_->end);
    }
    Close();
  }
}

TEST_F(TextEditorTest, AlignmentKeysSetTheStacksOfTheSelection) {
  Open("<VL<T2xab><T2xcd>>", kEditorSelectAll);
  EditorKey(editor_, kEditorKeyAlignRight, false);
  // Only the letter after V changes, from L to R and then to C; the lines themselves are
  // untouched.
  EXPECT_EQ(Text(), "<VR<T2xab><T2xcd>>");
  EditorKey(editor_, kEditorKeyAlignCentreToo, false);
  EXPECT_EQ(Text(), "<VC<T2xab><T2xcd>>");
  EXPECT_EQ(BeepCount(), 0);
}

TEST_F(TextEditorTest, CutAndCopyGiveBothTextForms) {
  Open("<H<T2xab><SW2<T2xcd>>>");
  EditorSetSelection(editor_, 1, 3);
  ExtractedText copied{};
  EditorCopySelection(editor_, &copied);
  ASSERT_NE(copied.markup, nullptr);
  EXPECT_EQ(std::string(copied.markup), "<H<T1xb><SW2<T1xc>>>");
  // The length leaves out the terminator: 2 for the sequence's opening, 6 for the first run, 4 for
  // the style's opening, 6 for the second run and 2 closing brackets make 20.
  EXPECT_EQ(copied.markupLength, 20);
  EXPECT_EQ(std::string(copied.plain), "bc");
  EXPECT_EQ(Plain(), "abcd");
  // Both texts belong to the caller, who frees them, also when the cut is refused.
  FreeCoreMemory(copied.markup);
  FreeCoreMemory(copied.plain);

  // A cut the clipboard cannot take leaves the text as it was.
  ExtractedText refused{};
  // The function given to the cut receives the extracted texts first, and its answer decides
  // whether the selection is deleted. On false the selection stays as well.
  EditorCutSelection(editor_, &refused, [](const ExtractedText&) { return false; });
  ASSERT_NE(refused.plain, nullptr);
  EXPECT_EQ(std::string(refused.plain), "bc");
  EXPECT_EQ(Plain(), "abcd");
  EXPECT_EQ(Selection(), std::make_pair(1, 3));
  FreeCoreMemory(refused.markup);
  FreeCoreMemory(refused.plain);

  ExtractedText cut{};
  int taken = 0;
  EditorCutSelection(editor_, &cut, [&taken](const ExtractedText& text) {
    ++taken;
    return text.plain != nullptr && std::string(text.plain) == "bc";
  });
  EXPECT_EQ(taken, 1);
  ASSERT_NE(cut.plain, nullptr);
  EXPECT_EQ(std::string(cut.plain), "bc");
  EXPECT_EQ(Plain(), "ad");
  // After a cut the caret stands where the selection began.
  EXPECT_EQ(Selection(), std::make_pair(1, 1));
  FreeCoreMemory(cut.markup);
  FreeCoreMemory(cut.plain);

  ExtractedText nothing{};
  EditorCutSelection(editor_, &nothing, [&taken](const ExtractedText&) { return ++taken > 0; });
  // The count stays at 1 because with no selection the function is not called at all, and both
  // texts stay null.
  EXPECT_EQ(taken, 1) << "a caret has nothing to cut";
  EXPECT_EQ(nothing.markup, nullptr);
  EXPECT_EQ(nothing.plain, nullptr);
}

TEST_F(TextEditorTest, DraggingTheHandleSetsTheWrapWidth) {
  Open("<TBxhello world>");
  EditorDragWrapWidth(editor_, ShortPoint{300, 40});
  // The box runs from 10 to 300.
  EXPECT_EQ(editor_->wrapStartWidth, 290);  // no wrap width: the box's
  EditorMouseMove(editor_, ShortPoint{250, 40});
  // The width follows the pointer from where the drag began: 290 + (250 - 300) = 240.
  EXPECT_EQ(MarkupWrapWidth(editor_->tree, nullptr), 240);
  const int changed = counts_.changed;
  EditorMouseMove(editor_, ShortPoint{250, 45});
  EXPECT_EQ(counts_.changed, changed);  // the same width again changes nothing
  // 290 + (0 - 300) is -10, so the last valid width, 240, stays; the drag ends all the same.
  EditorMouseUp(editor_, ShortPoint{0, 40});  // would be negative: kept
  EXPECT_EQ(MarkupWrapWidth(editor_->tree, nullptr), 240);
  EXPECT_EQ(editor_->tracking, kEditorNotTracking);
}

TEST_F(TextEditorTest, RunningOutOfMemoryLeavesAValidText) {
  // Each round lets one later request fail, so the failure moves step by step through the paste
  // and the fraction.
  for (int failing = 1; failing < 40; ++failing) {
    Open("<H<T2xab><SW2<T2xcd>>>");
    EditorSetSelection(editor_, 1, 3);
    // Set up only after the editor is open, so that opening cannot be what fails.
    FailingAllocator allocator;
    allocator.FailOnlyRequest(failing);
    EditorPaste(editor_, "x\r\ny", 4, false);
    EditorKey(editor_, kEditorKeyFraction, false);
    // Must come before the checks, since reading the text back needs memory of its own.
    allocator.Heal();
    const std::string text = Text();
    EXPECT_NE(ParseMarkup(text.c_str()).get(), nullptr) << text;
    // A failed edit must not leave the selection reaching past the end of a text that came out
    // shorter.
    EXPECT_LE(editor_->end, EditorEndPosition(editor_));
    Close();
  }
}

TEST(MarkupDuplicateTest, CopiesLiveValuesWithTheirCachedText) {
  MarkupTree tree = ParseMarkup("<H<T1xa><?1x10002<T2x12>>>");
  MarkupNode* copy = nullptr;
  ASSERT_EQ(MarkupDuplicate(tree.get(), &copy), kResultSuccess);
  MarkupTree owned(copy);
  EXPECT_EQ(SerializeMarkup(copy), "<H<T1xa><?1x10002<T2x12>>>");
  FailingAllocator allocator;
  // Requests from the third on fail, which stops the copy partway; the caller must then get null
  // and not a partial tree.
  allocator.FailFromRequest(3);
  MarkupNode* failed = nullptr;
  EXPECT_EQ(MarkupDuplicate(tree.get(), &failed), kResultOutOfMemory);
  EXPECT_EQ(failed, nullptr);
}

}  // namespace

namespace {

// Captions with live values take line breaks: the break copies the sequence, live value and all.
TEST_F(TextEditorTest, LinesBreakBesideLiveValues) {
  Open("<H<T2xab><?1x10002<T2x12>><T2xcd>>");
  Caret(1);
  EditorKey(editor_, kEditorKeyEnter, false);
  EXPECT_EQ(BeepCount(), 0);
  EXPECT_EQ(Text(), "<VL<T1xa><H<T1xb><?1x10002<T2x12>><T2xcd>>>");
  // Two positions before the end is in front of cd, directly after the live value. The break
  // leaves cd alone on the last line, so it needs no sequence round it.
  Caret(EditorEndPosition(editor_) - 2);
  EditorKey(editor_, kEditorKeyEnter, false);
  EXPECT_EQ(BeepCount(), 0);
  EXPECT_EQ(Text(), "<VL<T1xa><H<T1xb><?1x10002<T2x12>>><T2xcd>>");
}

}  // namespace
