// The sketch view over the real core: simulated mouse events reach the core's mouse entries at the
// sketch point the scroll origin gives, with the modifier bits of Shift, Alt and the right button,
// and the sketch that was current before comes back after each call. The wheel and Ctrl+Tab as
// the view guards them; keys, the wheel and the middle button reaching the core's key entry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "core/model/objects/points.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/shell_commands.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "shell/app/main_frame.h"
#include "shell/document/scribble_doc.h"
#include "shell/app/shell_rows.h"
#include "shell/view/fgt_view.h"
#include "shell/view/view_keys.h"
#include "tests/shell/context_menu_choice.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/markup_fixtures.h"

namespace {

using Objects = std::vector<ObjectRecord*>;

// The view has to add its scroll origin to the client point: 30 + 24 gives 54 across and 40 + 8
// gives 48 down. Both bars are moved by different amounts, so that mixing up the two directions
// would show.
TEST(SketchViewMouse, AClickReachesTheCoreAtTheScrolledSketchPointWithItsSketchCurrent) {
  ViewUnderTest t;
  // Scrolled by three lines right and one down: the client's top-left is sketch (24, 8).
  for (int i = 0; i < 3; ++i) t.view->ScrollAction(true, ScrollAction::kLineDown);
  t.view->ScrollAction(false, ScrollAction::kLineDown);
  // Three line steps come to 24, so one line is 8 sketch units.
  EXPECT_EQ(t.view->HorizontalBar().position, 24);
  EXPECT_EQ(t.view->VerticalBar().position, 8);

  t.ChooseTool(kToolPoint);
  SketchRecord* before = nullptr;
  // With no sketch current, the click can work only if the view makes its own sketch current for
  // the call, and the null must be back afterwards. The earlier sketch is kept in before and put
  // back for the calls that follow.
  SetCurrentSketch(nullptr, &before);
  t.Click(QPoint(30, 40));
  EXPECT_EQ(CurrentSketch, nullptr) << "the view's sketch stays current after the call";
  SetCurrentSketch(before, nullptr);

  const Objects objects = t.PageObjects();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_DOUBLE_EQ(PointPosition(objects[0]).h, 54);
  EXPECT_DOUBLE_EQ(PointPosition(objects[0]).v, 48);
}

TEST(SketchViewMouse, ShiftAndTheRightButtonReachTheCoreAsItsModifierBits) {
  ViewUnderTest t;
  t.ChooseTool(kToolPoint);
  t.Click(QPoint(100, 100));
  t.Click(QPoint(200, 100));
  const Objects points = t.PageObjects();
  ASSERT_EQ(points.size(), 2u);
  // The page lists the points in the order they were made, so a is the one at (100, 100) and b the
  // one at (200, 100). The steps below rely on it.
  ObjectRecord* a = points[0];
  ObjectRecord* b = points[1];
  t.ChooseTool(kToolTranslateArrow);

  struct Step {
    const char* what;
    QPoint at;
    Qt::KeyboardModifiers keys;
    Qt::MouseButton button;
    Objects selection;
  };
  // Each step starts from the selection the one before it left, so their order matters: the
  // Shift-clicks add b to a selection that must already hold a, and the click on nothing empties
  // it before b is selected alone.
  const Step steps[] = {
      {"click on a", {100, 100}, Qt::NoModifier, Qt::LeftButton, {a}},
      {"Shift-click on b adds it", {200, 100}, Qt::ShiftModifier, Qt::LeftButton, {a, b}},
      {"a click on nothing selects nothing", {400, 300}, Qt::NoModifier, Qt::LeftButton, {}},
      {"a click on b selects b alone", {200, 100}, Qt::NoModifier, Qt::LeftButton, {b}},
      {"a right click on a selects a alone (modifier 4)", {100, 100}, Qt::NoModifier, Qt::RightButton, {a}},
      {"a right Shift-click on b adds it (modifier 7)", {200, 100}, Qt::ShiftModifier, Qt::RightButton, {a, b}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // A right click opens the context menu, which is closed without a choice.
    ContextMenuChoice close("");
    t.Click(step.at, step.keys, step.button);
    Objects selection = t.Selection();
    // Both lists are sorted by address, so that just the members are compared and not the order in
    // which they were selected.
    std::sort(selection.begin(), selection.end());
    Objects expected = step.selection;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selection, expected);
  }
}

TEST(SketchViewMouse, APressWithAltScrollsUntilTheRelease) {
  ViewUnderTest t;
  t.ChooseTool(kToolTranslateArrow);
  // The scrolling state has to begin with the press itself, as no move is sent before it is
  // checked. The same press without Alt follows below, to show that the modifier makes the
  // difference.
  t.Send(QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::AltModifier);
  EXPECT_EQ(GetDragState(nullptr), kDragStateScrolling);
  EXPECT_EQ(CursorKind, kCursorScrollingHand);
  t.Send(QEvent::MouseButtonRelease, QPoint(50, 50), Qt::LeftButton, Qt::AltModifier);
  EXPECT_NE(GetDragState(nullptr), kDragStateScrolling);
  // Without Alt the same press does not scroll.
  t.Send(QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::NoModifier);
  EXPECT_NE(GetDragState(nullptr), kDragStateScrolling);
  // Ends the second press, so that the test leaves no button held down.
  t.Send(QEvent::MouseButtonRelease, QPoint(50, 50), Qt::LeftButton, Qt::NoModifier);
}

// A move that comes before the sketch tick is due leaves its step to idle time; the step must be
// made and drawn even when the event loop never has to wait for an event between moves.
TEST(SketchViewMouse, EveryDragStepIsDrawnWhileTheEventLoopNeverWaits) {
  ViewUnderTest t;
  t.ChooseTool(kToolPoint);
  t.Click(QPoint(100, 100));
  ASSERT_EQ(t.PageObjects().size(), 1u);
  ObjectRecord* point = t.PageObjects().front();
  t.ChooseTool(kToolTranslateArrow);
  PumpEvents(50);
  t.Send(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::NoModifier);
  // Moves 20 across and 10 down from the press, to get the drag under way before the steps that
  // are timed. Without the dragging state the loop below would be testing something else.
  t.Send(QEvent::MouseMove, QPoint(120, 110), Qt::LeftButton, Qt::NoModifier);
  ASSERT_EQ(GetDragState(nullptr), kDragStateDragging);
  // Small steps, the last a single pixel to the right, so that a step left undone shows as a wrong
  // position.
  for (const QPoint target : {QPoint(125, 112), QPoint(130, 115), QPoint(131, 115)}) {
    SCOPED_TRACE(target.x());
    t.Send(QEvent::MouseMove, target, Qt::LeftButton, Qt::NoModifier);
    // Read after the move has been handled, since sendEvent returns only then. The paint that is
    // waited for is therefore one that comes later, out of the event loop.
    const int painted = t.view->PaintCount();
    // The point was grabbed at its own position in an unscrolled view, so it must land exactly on
    // the mouse. Position and paint are both required: a step that is made but not drawn fails
    // after the time limit.
    EXPECT_TRUE(PumpUntil([&] {
      return PointPosition(point).h == target.x() && PointPosition(point).v == target.y() && t.view->PaintCount() > painted;
    }, 1000));
  }
  t.Send(QEvent::MouseButtonRelease, QPoint(131, 115), Qt::LeftButton, Qt::NoModifier);
}

// Kept outside the test so that the two functions handed to the view, which capture nothing, can
// reach them: one adds the codes it gets, the other answers whether the toolbox is shown.
std::vector<std::int32_t> SpecialKeys;
bool ToolboxShown = false;

TEST(SketchViewWheel, StepsGoToTheToolsOnlyWhileTheToolboxIsShown) {
  ViewUnderTest t;
  // Stands in for the core's key entry, so the wheel changes no tool here. Answering true tells
  // the view that the key was taken.
  CFGTView::SetSpecialKeyEntry([](std::int32_t code, bool) {
    SpecialKeys.push_back(code);
    return true;
  });
  CFGTView::SetToolboxVisibleQuery([] { return ToolboxShown; });
  struct Case {
    bool shown;
    int delta;
    std::vector<std::int32_t> keys;
  };
  // Each 120 of delta, or a begun part of it, is one step: 60 gives one, 240 two, and -130 two as
  // well. Turning up sends code 4 and turning down code 5, the codes of the Up and Down keys. With
  // the toolbox hidden nothing is sent.
  const Case cases[] = {
      {true, 60, {4}}, {true, 240, {4, 4}}, {true, -130, {5, 5}}, {false, 240, {}}, {false, -120, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shown << " " << c.delta);
    SpecialKeys.clear();
    ToolboxShown = c.shown;
    // The wheel must not scroll the sketch either, whether or not its steps go to the tools, so
    // both bars are compared with where they stood before the event.
    const ScrollBarState horizontal = t.view->HorizontalBar();
    const ScrollBarState vertical = t.view->VerticalBar();
    QWheelEvent event(QPointF(10, 10), t.view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, c.delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(t.view, &event);
    EXPECT_EQ(SpecialKeys, c.keys);
    EXPECT_EQ(t.view->HorizontalBar().position, horizontal.position);
    EXPECT_EQ(t.view->VerticalBar().position, vertical.position);
  }
  // Both settings belong to the class and outlast this view. Left in place, they would catch the
  // keys of later tests that need the real core.
  CFGTView::SetSpecialKeyEntry(nullptr);
  CFGTView::SetToolboxVisibleQuery(nullptr);
}

// Sees the keys that reach a widget past the application's filters.
class KeyWitness : public QObject {
 public:
  int seen = 0;

 protected:
  // Qt runs the application's filters before those of the receiving object, so a key eaten there
  // is not counted. Returning false lets the key go on to the widget.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) ++seen;
    return false;
  }
};

TEST(SketchViewKeys, CtrlTabIsEatenWhileTheMouseIsGrabbed) {
  ViewUnderTest t;
  // The keys go to a widget apart from the view, which shows that the guard works for the whole
  // application and not just in the view's own key handling.
  QWidget other;
  other.resize(50, 50);
  other.show();
  KeyWitness witness;
  other.installEventFilter(&witness);
  struct Case {
    bool grabbed;
    int key;
    Qt::KeyboardModifiers keys;
    int seen;
  };
  // Qt reports Shift+Tab as Key_Backtab, so the backward form needs a row of its own. Tab without
  // Ctrl and Ctrl with another key must pass even during a grab.
  const Case cases[] = {
      {false, Qt::Key_Tab, Qt::ControlModifier, 1},
      {true, Qt::Key_Tab, Qt::ControlModifier, 0},
      {true, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
      {true, Qt::Key_Tab, Qt::NoModifier, 1},
      {true, Qt::Key_A, Qt::ControlModifier, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.grabbed << " " << c.key);
    witness.seen = 0;
    if (c.grabbed) t.view->grabMouse();
    QKeyEvent press(QEvent::KeyPress, c.key, c.keys);
    QApplication::sendEvent(&other, &press);
    // Let go before the next case, which may expect an ungrabbed mouse.
    if (c.grabbed) t.view->releaseMouse();
    EXPECT_EQ(witness.seen, c.seen);
  }
}

TEST(SketchViewKeys, WindowKeysBecomeTheCoresSpecialKeyCodes) {
  struct Case {
    int key;
    bool control;
    bool alt;
    std::int32_t code;
  };
  // Code 0 means that the key is not a special one. Alt raises the four arrow codes by 10, from 2
  // to 5 up to 12 to 15, but gives Delete and Escape no code. The rows with Control give 0 as
  // well. Return and the keypad's Enter share code 8.
  const Case cases[] = {
      {Qt::Key_Escape, false, false, 1},   {Qt::Key_Left, false, false, 2},     {Qt::Key_Right, false, false, 3},
      {Qt::Key_Up, false, false, 4},       {Qt::Key_Down, false, false, 5},     {Qt::Key_Backspace, false, false, 6},
      {Qt::Key_Delete, false, false, 7},   {Qt::Key_Return, false, false, 8},   {Qt::Key_Enter, false, false, 8},
      {Qt::Key_Home, false, false, 10},    {Qt::Key_End, false, false, 11},     {Qt::Key_Left, false, true, 12},
      {Qt::Key_Right, false, true, 13},    {Qt::Key_Up, false, true, 14},       {Qt::Key_Down, false, true, 15},
      {Qt::Key_Delete, false, true, 0},    {Qt::Key_Escape, false, true, 0},    {Qt::Key_Left, true, false, 0},
      {Qt::Key_Delete, true, false, 0},    {Qt::Key_A, false, false, 0},        {Qt::Key_F1, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " control " << c.control << " alt " << c.alt);
    EXPECT_EQ(SpecialKeyCode(c.key, c.control, c.alt), c.code);
  }
  // A result of -1 means that there is no character to type: the second argument is true, the text
  // is a control character, or it has no single byte. The byte 0x80 must come back as 128 and not
  // as a negative number, which a signed char would make of it.
  EXPECT_EQ(TypedCharacterByte(QStringLiteral("+"), false), '+');
  EXPECT_EQ(TypedCharacterByte(QString(QChar(0x20AC)), false), 0x80);  // the euro sign's byte
  EXPECT_EQ(TypedCharacterByte(QStringLiteral("+"), true), -1);
  EXPECT_EQ(TypedCharacterByte(QStringLiteral("\t"), false), -1);
  EXPECT_EQ(TypedCharacterByte(QString(QChar(0x4E00)), false), -1);  // no byte for it
}

// Adds key strokes and a ready selected point to the view under test. The events are sent straight
// to the view, so it doesn't need the keyboard focus.
struct KeyedView : ViewUnderTest {
  // Pressed and let go.
  void Key(int key, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, keys);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, keys);
    QApplication::sendEvent(view, &release);
  }
  // The click 150 further right and down clears whatever selection making the point left, so the
  // spot must be empty: for (100, 100) it is (250, 250). Returns nullptr unless exactly one object
  // is selected at the end.
  ObjectRecord* SelectedPoint(QPoint at) {
    ChooseTool(kToolPoint);
    Click(at);
    ChooseTool(kToolTranslateArrow);
    Click(at + QPoint(150, 150));  // on nothing: nothing selected
    Click(at);
    return Selection().size() == 1 ? Selection().front() : nullptr;
  }
};

TEST(SketchViewKeys, ArrowsNudgeAndDeleteDeletesThroughTheRealCore) {
  KeyedView t;
  ObjectRecord* point = t.SelectedPoint(QPoint(100, 100));
  ASSERT_NE(point, nullptr);
  SketchRecord* before = nullptr;
  // As with the mouse, no sketch is current while the keys are sent, so the view has to set its
  // own and then bring the null back.
  SetCurrentSketch(nullptr, &before);
  t.Key(Qt::Key_Right);
  t.Key(Qt::Key_Down);
  EXPECT_EQ(CurrentSketch, nullptr) << "the view's sketch stays current after the key";
  SetCurrentSketch(before, nullptr);
  // One press of an arrow moves the point by one unit: Right takes h from 100 to 101, Down does
  // the same for v.
  EXPECT_DOUBLE_EQ(PointPosition(point).h, 101);
  EXPECT_DOUBLE_EQ(PointPosition(point).v, 101);
  // The record must not be used from here on, so the check looks at the page instead of the point.
  t.Key(Qt::Key_Delete);
  EXPECT_TRUE(t.PageObjects().empty());
}

TEST(SketchViewKeys, ShiftArrowsTheWheelAndTheMiddleButtonStepThroughTheTools) {
  KeyedView t;
  t.ChooseTool(kToolTranslateArrow);
  // Shift turns the arrows from nudging into choosing tools. Down goes from the arrow tool to the
  // point tool, and Up comes back.
  t.Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(ToolId, kToolPoint);
  t.Key(Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(ToolId, kToolTranslateArrow);
  t.Click(QPoint(50, 50), Qt::NoModifier, Qt::MiddleButton);
  EXPECT_EQ(ToolId, kToolRotateArrow) << "the middle button steps within the group";
  // The view passes wheel steps on only while the toolbox counts as shown, so the answer is fixed
  // to true for this one event. The key entry is left alone, and the step reaches the real core.
  CFGTView::SetToolboxVisibleQuery([] { return true; });
  QWheelEvent wheel(QPointF(10, 10), t.view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(t.view, &wheel);
  CFGTView::SetToolboxVisibleQuery(nullptr);
  // The wheel starts from the rotate arrow, a tool inside the arrows' group, and one notch leaves
  // the group for the point tool.
  EXPECT_EQ(ToolId, kToolPoint) << "the wheel down steps to the next top-level tool";
}

}  // namespace

// The text tool through the view: captions typed into the sketch with the real core and the
// program's own menus.
struct TextToolView : KeyedView {
  // The key code is 0, so the press can't be taken for a special key, and the character travels in
  // the event's text. Releases are not sent.
  void Type(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*c)));
      QApplication::sendEvent(view, &press);
    }
  }
  // The Edit menu's Undo, as a click on it runs it.
  void Undo() {
    // A failed ASSERT returns from this helper alone; the calling test records the failure and
    // runs on.
    QAction* action = program.app.MainFrame()->CoreItemOfRow(kUndoRow);
    ASSERT_NE(action, nullptr);
    // As when the menu opens: the command's state is brought up to date first.
    program.app.MainFrame()->OnInitMenu(nullptr);
    // Triggering a disabled QAction does nothing, so without this check an undo that never ran
    // could go unnoticed.
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
  }
  static std::string Plain(const ObjectRecord* caption) { return PlainText(TextData(caption)->markup); }
};

TEST(SketchViewTextTool, AClickTypedTextAndAClickOutsideMakeACaptionAsOneStep) {
  TextToolView t;
  t.ChooseTool(kToolText);
  t.Click(QPoint(100, 100));
  ASSERT_NE(t.sketch->editor, nullptr) << "a click with the text tool opens an editor";
  t.Type("abc");
  // The caption's record is on the page from the start of the editing, but hidden, as the editor
  // shows the text in its place.
  EXPECT_TRUE(t.PageObjects().size() == 1 && t.PageObjects()[0]->hidden != kShown) << "hidden while edited";
  t.Click(QPoint(400, 300));
  EXPECT_EQ(t.sketch->editor, nullptr) << "a click outside the editor commits it";
  const Objects objects = t.PageObjects();
  ASSERT_EQ(objects.size(), 1u);
  ObjectRecord* caption = objects[0];
  EXPECT_EQ(caption->hidden, kShown);
  EXPECT_EQ(TextToolView::Plain(caption), "abc");
  EXPECT_EQ(t.sketch->editor, nullptr) << "the outside click opened no second caption";

  // One Undo has to empty the history again: making the caption and typing its three letters count
  // as a single step.
  ASSERT_NE(t.sketch->undoHead, nullptr);
  t.Undo();
  EXPECT_EQ(t.sketch->undoHead, nullptr) << "the new caption is one undo step";
  // Either outcome is accepted: the undone caption may be gone from the page or stay on it as a
  // hidden record.
  EXPECT_TRUE(t.PageObjects().empty() || t.PageObjects()[0]->hidden != kShown);
}

TEST(SketchViewTextTool, AnEmptyNewCaptionLeavesNothingAndOpensNoStep) {
  TextToolView t;
  t.ChooseTool(kToolText);
  t.Click(QPoint(100, 100));
  ASSERT_NE(t.sketch->editor, nullptr);
  // Committing an editor with no text discards the caption begun by the first click. The history
  // stays empty too, so there is no step that would undo nothing.
  t.Click(QPoint(400, 300));
  EXPECT_EQ(t.sketch->editor, nullptr);
  EXPECT_TRUE(t.PageObjects().empty());
  EXPECT_EQ(t.sketch->undoHead, nullptr);
}

TEST(SketchViewTextTool, ClickingACaptionEditsItAndKeysAndUndoGoToTheEditor) {
  TextToolView t;
  t.ChooseTool(kToolText);
  t.Click(QPoint(100, 100));
  t.Type("abc");
  t.Click(QPoint(400, 300));
  ASSERT_EQ(t.PageObjects().size(), 1u);
  ObjectRecord* caption = t.PageObjects()[0];
  // A copy, because the click below needs the bounds the caption had before it was edited.
  const ShortRect bounds = caption->bounds;

  // A click at the caption's right end puts the caret after "c".
  t.Click(QPoint(bounds.right - 1, (bounds.top + bounds.bottom) / 2));
  ASSERT_NE(t.sketch->editor, nullptr) << "a click on a caption opens it for editing";
  EXPECT_EQ(t.PageObjects().size(), 1u) << "no new caption";
  // Puts the caret at the end of the text whatever place the click gave it, so that the Backspace
  // takes the "c".
  t.Key(Qt::Key_End);
  t.Key(Qt::Key_Backspace);
  EXPECT_EQ(t.PageObjects().size(), 1u) << "Backspace went to the editor, not to Delete";
  t.Type("xy");
  // Backspace makes "ab" of "abc" and the typing makes "abxy". This one Undo takes back both,
  // since the caption must read "abc" at the end.
  t.Undo();
  EXPECT_NE(t.sketch->editor, nullptr) << "Undo while editing stays in the editor";
  t.Click(QPoint(400, 300));
  ASSERT_EQ(t.sketch->editor, nullptr);
  ASSERT_EQ(t.PageObjects().size(), 1u);
  // The editor undid its own typing; the sketch's step that made the caption is still there.
  EXPECT_EQ(caption->hidden, kShown);
  EXPECT_EQ(TextToolView::Plain(caption), "abc") << "the typing was undone in the editor";
  // The step that made the caption must have survived, which shows that the Undo was not spent on
  // the sketch's own history.
  EXPECT_NE(t.sketch->undoHead, nullptr);
}

TEST(SketchViewTextTool, ADraggedBoxGivesTheNewCaptionItsWidth) {
  TextToolView t;
  t.ChooseTool(kToolText);
  t.Send(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::NoModifier);
  // Two moves with the button held stretch the box from (100, 100) to (200, 140), and the release
  // comes where the last move ended.
  t.Send(QEvent::MouseMove, QPoint(150, 120), Qt::LeftButton, Qt::NoModifier);
  t.Send(QEvent::MouseMove, QPoint(200, 140), Qt::LeftButton, Qt::NoModifier);
  t.Send(QEvent::MouseButtonRelease, QPoint(200, 140), Qt::LeftButton, Qt::NoModifier);
  ASSERT_NE(t.sketch->editor, nullptr);
  t.Type("w");
  t.Click(QPoint(400, 300));
  ASSERT_EQ(t.PageObjects().size(), 1u);
  EXPECT_EQ(TextToolView::Plain(t.PageObjects()[0]), "w");
  // The caption must not begin to the left of the column where the drag started.
  EXPECT_GE(t.PageObjects()[0]->bounds.left, 100);
}

// Cut, Copy and Paste from the Edit menu and by their keys while a caption is being typed: they
// work on the editor's text, and the clipboard gets it both plain and styled.
TEST(SketchViewTextTool, EditMenuCopyCutAndPasteWorkOnTheOpenCaptionsText) {
  TextToolView t;
  CMainFrame* frame = t.program.app.MainFrame();
  // The clipboard is shared with the tests before and the programs outside, so old content could
  // otherwise pass for a copy made here.
  QGuiApplication::clipboard()->clear();
  t.ChooseTool(kToolText);
  t.Click(QPoint(100, 100));
  ASSERT_NE(t.sketch->editor, nullptr);
  t.Type("abc def");
  QAction* copy = frame->CoreItemOfRow(kCopyRow);
  QAction* cut = frame->CoreItemOfRow(kCutRow);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(cut, nullptr);
  // Opens the menu that holds the item, because the commands' states are brought up to date at
  // that moment, then closes it again. A menu that doesn't open counts as disabled.
  auto enabledInMenu = [&](QAction* item) {
    QMenu* menu = OpenFromMenuBar(frame, item);
    const bool enabled = menu != nullptr && item->isEnabled();
    CloseMenus();
    return enabled;
  };
  EXPECT_FALSE(enabledInMenu(copy)) << "a caret has nothing to copy";
  // "def" selected with Shift and the arrows.
  for (int i = 0; i < 3; ++i) t.Key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_TRUE(enabledInMenu(copy));
  EXPECT_TRUE(enabledInMenu(cut));

  // Opened once more, as the helper closed it, and this time the item is clicked.
  QMenu* edit = OpenFromMenuBar(frame, copy);
  ASSERT_NE(edit, nullptr);
  ClickItem(edit, copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("def"));
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat(QStringLiteral("application/x-figurette-markup")))
      << "the styled text goes along with the plain";

  // Emptied again, so that the "def" found next can only come from Ctrl+C and not from the menu's
  // Copy.
  QGuiApplication::clipboard()->clear();
  t.Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("def")) << "Ctrl+C copies the editor's selection";
  t.Key(Qt::Key_X, Qt::ControlModifier);
  // The clipboard held "def" before the cut as well; that the text really left the caption is seen
  // in the final check.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("def"));
  t.Key(Qt::Key_Home);
  t.Key(Qt::Key_V, Qt::ControlModifier);
  ASSERT_NE(t.sketch->editor, nullptr) << "the keys stayed in the editor";
  t.Click(QPoint(400, 300));
  ASSERT_EQ(t.PageObjects().size(), 1u) << "the paste went into the caption, making no other object";
  // Cutting "def" from "abc def" leaves "abc " with its space. Home moves the caret to the front,
  // and the paste there gives "defabc ".
  EXPECT_EQ(TextToolView::Plain(t.PageObjects()[0]), "defabc ");
}

// Shift+Ctrl+T reaches the Text palette's command while the caption editor has the keyboard,
// with the control character the window system gives the key.
TEST(SketchViewTextTool, ShiftCtrlTShowsTheTextPaletteWhileACaptionIsTyped) {
  TextToolView t;
  t.ChooseTool(kToolText);
  t.Click(QPoint(100, 100));
  ASSERT_NE(t.sketch->editor, nullptr);
  t.Type("ab");
  // The palette may have been left open, so it is hidden first; that it is visible later must then
  // be the key's doing.
  if (IsTextPaletteVisible()) (void)ShowTextPalette(false);
  ASSERT_FALSE(IsTextPaletteVisible());
  // T is the 20th letter, so its control character is 20, or 0x14. The event carries it as text,
  // which the editor must not put into the caption.
  const auto shiftCtrlT = [&] {
    const Qt::KeyboardModifiers keys = Qt::ControlModifier | Qt::ShiftModifier;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_T, keys, QString(QChar(0x14)));
    QApplication::sendEvent(t.view, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_T, keys, QString(QChar(0x14)));
    QApplication::sendEvent(t.view, &release);
    // Gives the events that the command may have posted a chance to run before the palette is
    // looked at.
    PumpEvents(5);
  };
  shiftCtrlT();
  EXPECT_TRUE(IsTextPaletteVisible());
  ASSERT_NE(t.sketch->editor, nullptr) << "the editor stays open";
  t.Click(QPoint(400, 300));
  ASSERT_EQ(t.PageObjects().size(), 1u);
  EXPECT_EQ(TextToolView::Plain(t.PageObjects()[0]), "ab") << "the key typed nothing into the caption";
}
