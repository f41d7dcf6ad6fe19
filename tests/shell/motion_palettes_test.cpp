// Motion and the palettes in the running program: Alt+` animates the selected point on a circle
// at the speed its ticks give, the Motion Controller pauses, reverses and re-speeds it, Move and
// Animate buttons of a document run when their faces are clicked, the Text palette styles a
// selected caption as one undoable step, and the Symbolic Notation palette puts a fraction into
// the caption being edited.
#include <gtest/gtest.h>

// Before Qt, whose keyword macros would clash with the path slots.
#include "core/model/objects/path_interface.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <iostream>
#include <string>

#include "core/foundation/text_style.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_draw_flags.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/shell_commands.h"
#include "core/text/editor/text_editor.h"
#include "core/text/markup/markup_node.h"
#include "core/text/objects/caption_editing.h"
#include "core/tools/commands/command_actions.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/commands/motion_controller.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "core/tools/motion/motion_drivers.h"
#include "core/tools/motion/point_drivers.h"
#include "core/tools/undo/undo_command.h"
#include "platform/menus/menu_manager.h"
#include "platform/services/shell_command_hooks.h"
#include "shell/app/main_frame.h"
#include "shell/dialogs/properties_sheet.h"
#include "shell/document/scribble_doc.h"
#include "shell/app/shell_rows.h"
#include "shell/palettes/floating_palettes.h"
#include "shell/palettes/motion_controller_bar.h"
#include "shell/palettes/symbol_palette_bar.h"
#include "shell/palettes/text_palette_bar.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/sample_files.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/platform/shown_window_work.h"
#include "tests/support/program_constructions.h"
#include "tests/support/sample_documents.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

const MarkupNode* FindKind(const MarkupNode* node, std::int32_t kind) {
  if (node == nullptr) return nullptr;
  if (node->kind == kind) return node;
  for (const MarkupNode* child = node->firstChild; child != nullptr; child = child->next) {
    if (const MarkupNode* found = FindKind(child, kind)) return found;
  }
  return nullptr;
}

QPoint At(RealPoint p) { return QPoint(static_cast<int>(std::lround(p.h)), static_cast<int>(std::lround(p.v))); }
QPoint Middle(const ShortRect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The angle of p about the centre, unwrapped against the previous one.
double Unwrapped(double previous, RealPoint p, RealPoint centre) {
  double angle = std::atan2(p.v - centre.v, p.h - centre.h);
  while (angle - previous > kPi) angle -= 2 * kPi;
  while (angle - previous < -kPi) angle += 2 * kPi;
  return angle;
}

struct MotionProgram : ViewUnderTest {
  void Key(int key, Qt::KeyboardModifiers keys, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, keys, text);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, keys, text);
    QApplication::sendEvent(view, &release);
    PumpEvents(5);
  }
  void Type(const std::string& text) {
    for (const char c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
      QApplication::sendEvent(view, &press);
    }
    PumpEvents(5);
  }
  // Objects made on the page as the program's own constructions make them.
  ObjectRecord* FreePoint(double h, double v) {
    CurrentSketchScope scope(sketch);
    return ProgramFreePoint(h, v);
  }
  ObjectRecord* Make(std::int32_t construction, std::initializer_list<ObjectRecord*> parents, std::uint32_t words = 0) {
    CurrentSketchScope scope(sketch);
    return ProgramConstruct(construction, parents, words);
  }
  // A point on a circle about (300, 250) of radius 60, selected with the arrow.
  ObjectRecord* PointOnCircle() {
    ObjectRecord* circle = Make(CircleByCentreAndPointConstruction, {FreePoint(300, 250), FreePoint(360, 250)});
    ObjectRecord* point = Make(PointOnObjectConstruction, {circle}, PathRowOfObject(circle)->parameterWords);
    ChooseTool(kToolTranslateArrow);
    Click(QPoint(5, 5));
    Click(At(PointPosition(point)));
    return point;
  }
  // A caption "abc" typed with the text tool, then selected alone with the arrow; null when the
  // tool made none.
  ObjectRecord* SelectedCaption() {
    sketch->preferences.showTextPalette = 0;  // the palette comes when the test asks for it
    ChooseTool(kToolText);
    Click(QPoint(100, 100));
    Type("abc");
    Click(QPoint(400, 300));
    if (PageObjects().size() != 1) return nullptr;
    ObjectRecord* caption = PageObjects()[0];
    ChooseTool(kToolTranslateArrow);
    Click(QPoint(5, 5));
    Click(Middle(caption->bounds));
    return Selection() == Objects{caption} ? caption : nullptr;
  }
  TextStyle Style() {
    TextStyle current{};
    CurrentSketchScope scope(sketch);
    EXPECT_TRUE(CurrentTextStyle(&current));
    return current;
  }
  // Undoes (or redoes) that many steps of the page; false when one fails.
  bool Undo(int steps, bool redo = false) {
    CurrentSketchScope scope(sketch);
    for (int i = 0; i < steps; ++i) {
      if (UndoCommand(redo ? kUndoCommandRedo : 0) != kResultSuccess) return false;
    }
    return true;
  }
  std::int32_t UndoSteps() const {
    std::int32_t n = 0;
    for (UndoRecord* r = sketch->undoHead; r != nullptr; r = UndoRecordOlder(r)) ++n;
    return n;
  }
  // The point on a circle, animated with Alt+` as a person starts it.
  ObjectRecord* AnimatedPointOnCircle() {
    ObjectRecord* point = PointOnCircle();
    Key(Qt::Key_QuoteLeft, Qt::AltModifier, "`");
    return point;
  }
  MotionControllerBar* Controller() const {
    return dynamic_cast<MotionControllerBar*>(FloatingPalette(kPaletteMotionController, false));
  }
  double SpeedOf(ObjectRecord* object) {
    CurrentSketchScope scope(sketch);
    MotionDriver* driver = FindDriverOfObject(object);
    return driver != nullptr ? driver->speed / MotionSpeedUnit() : 0;
  }
};

TEST(MotionInTheProgram, AltBacktickSendsAPointRoundItsCircleInTheTicksItsSpeedGives) {
  MotionProgram t;
  ObjectRecord* point = t.PointOnCircle();
  ASSERT_EQ(t.Selection(), ViewUnderTest::Objects{point});
  EXPECT_FALSE(IsMotionControllerVisible());
  t.Key(Qt::Key_QuoteLeft, Qt::AltModifier, "`");
  ASSERT_GT(t.SpeedOf(point), 0) << "Alt+` animated the selected point";
  EXPECT_TRUE(IsMotionControllerVisible()) << "the Motion Controller comes up with the motion";

  // At one speed unit a point moves three normal speeds of pixels per tick: once round a circle
  // of radius 60 takes 120 pi / (3 x normal speed) ticks of 16 ms.
  const double ticks = 2 * kPi * 60 / (3 * Preferences.normalSpeed);
  const RealPoint centre{300, 250};
  const std::uint32_t firstTick = t.sketch->tick.tickCount;
  double angle = Unwrapped(0, PointPosition(point), centre);
  const double start = angle;
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(PumpUntil(
      [&] {
        angle = Unwrapped(angle, PointPosition(point), centre);
        const RealPoint p = PointPosition(point);
        EXPECT_NEAR(std::hypot(p.h - 300, p.v - 250), 60, 1e-6);
        return std::fabs(angle - start) >= 2 * kPi;
      },
      30000));
  const double taken = t.sketch->tick.tickCount - firstTick;
  EXPECT_NEAR(taken, ticks, 3) << "once round in the ticks the speed gives";
  EXPECT_GE(clock.elapsed(), static_cast<qint64>(ticks * 16 * 0.9)) << "ticks come no faster than every 16 ms";

  // Stopping leaves the point where it is.
  {
    CurrentSketchScope scope(t.sketch);
    StopAllMotion(0);
  }
  const RealPoint stopped = PointPosition(point);
  PumpEvents(100);
  EXPECT_DOUBLE_EQ(PointPosition(point).h, stopped.h);
}

TEST(MotionInTheProgram, TheMotionControllerPausesReversesAndRespeedsTheMotion) {
  MotionProgram t;
  ObjectRecord* point = t.AnimatedPointOnCircle();
  MotionControllerBar* controller = t.Controller();
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(controller->isVisible());
  EXPECT_EQ(controller->windowTitle().toStdString(), "Motion Controller");
  const RealPoint centre{300, 250};

  // Pause: the point stands, and the pause button shows pressed.
  controller->ActionOf(kControllerPause)->trigger();
  EXPECT_TRUE(controller->ActionOf(kControllerPause)->isChecked());
  const RealPoint held = PointPosition(point);
  PumpEvents(150);
  EXPECT_DOUBLE_EQ(PointPosition(point).h, held.h);
  EXPECT_DOUBLE_EQ(PointPosition(point).v, held.v);
  controller->ActionOf(kControllerPause)->trigger();
  EXPECT_FALSE(controller->ActionOf(kControllerPause)->isChecked());

  // The way round before and after Reverse.
  const auto turning = [&] {
    double angle = Unwrapped(0, PointPosition(point), centre);
    const double from = angle;
    EXPECT_TRUE(PumpUntil([&] {
      angle = Unwrapped(angle, PointPosition(point), centre);
      return std::fabs(angle - from) > 0.2;
    }));
    return angle - from;
  };
  const double before = turning();
  controller->ActionOf(kControllerReverse)->trigger();
  const double after = turning();
  EXPECT_LT(before * after, 0) << "reversed";

  // Speed: a typed value applies at once, the arrows step it, and the field shows it.
  controller->TypeSpeed("2");
  EXPECT_DOUBLE_EQ(t.SpeedOf(point), 2);
  controller->Press(kControllerFaster);
  EXPECT_NEAR(t.SpeedOf(point), 2 * std::cbrt(2.0), 1e-9);
  controller->Press(kControllerSlower);
  EXPECT_NEAR(t.SpeedOf(point), 2, 1e-9);
  controller->Refresh();
  EXPECT_EQ(controller->SpeedText().toStdString(), "2.0");
  // A typed speed that is not positive changes nothing.
  controller->TypeSpeed("0");
  EXPECT_NEAR(t.SpeedOf(point), 2, 1e-9);

  controller->ActionOf(kControllerStop)->trigger();
  EXPECT_EQ(t.SpeedOf(point), 0) << "stopped";
  EXPECT_FALSE(controller->ActionOf(kControllerStop)->isEnabled());
}

// The speed field takes digits and p for pi, and once the selection changes it shows the new
// target's speed instead of what was being typed.
TEST(MotionInTheProgram, TheMotionControllersSpeedFieldTakesPiAndFollowsANewSelection) {
  MotionProgram t;
  ObjectRecord* point = t.AnimatedPointOnCircle();
  MotionControllerBar* controller = t.Controller();
  ASSERT_NE(controller, nullptr);
  const QList<QLineEdit*> fields = controller->findChildren<QLineEdit*>();
  ASSERT_EQ(fields.size(), 1);
  QLineEdit* field = fields.front();
  field->setFocus();
  field->clear();
  for (const char c : std::string("2x;p")) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(field, &press);
  }
  EXPECT_EQ(field->text().toStdString(), "2\u03c0") << "letters are refused, p shows as pi";
  EXPECT_NEAR(t.SpeedOf(point), 2 * kPi, 1e-9) << "and the speed is applied as it is typed";
  controller->Refresh();
  EXPECT_EQ(field->text().toStdString(), "2\u03c0") << "what is typed stays while typing";
  field->clearFocus();
  controller->TypeSpeed("0");
  controller->Refresh();
  EXPECT_EQ(field->text().toStdString(), "0") << "no speed, nothing applied, and the field keeps it";
  t.Click(QPoint(5, 5));
  controller->Refresh();
  EXPECT_EQ(field->text().toStdString(), "6.3") << "a new selection shows the speed again";
}

// The target button's menu lists what moves; the hovered item's object is highlighted while the
// menu is up, and the chosen one becomes the selection, the motions' target.
TEST(MotionInTheProgram, TheMotionControllersTargetMenuHighlightsAndSelectsAnAnimatedObject) {
  MotionProgram t;
  ObjectRecord* point = t.AnimatedPointOnCircle();
  MotionControllerBar* controller = t.Controller();
  ASSERT_NE(controller, nullptr);
  t.Click(QPoint(5, 5));
  ASSERT_TRUE(t.Selection().empty());
  controller->Refresh();
  EXPECT_EQ(controller->TargetText().toStdString(), "Target: All motions");
  // A selection that nothing moving is built from is no target.
  ObjectRecord* still = t.FreePoint(500, 400);
  t.Click(QPoint(500, 400));
  ASSERT_EQ(t.Selection(), ViewUnderTest::Objects{still});
  controller->Refresh();
  EXPECT_EQ(controller->TargetText().toStdString(), "Target: None");
  t.Click(QPoint(5, 5));
  controller->Refresh();
  QToolButton* target = nullptr;
  for (QToolButton* button : controller->findChildren<QToolButton*>()) {
    if (button->text() == controller->TargetText()) target = button;
  }
  ASSERT_NE(target, nullptr);
  QStringList items;
  bool highlighted = false;
  ShownWindowWork choose("the Set Target menu", ActivePopupMenu, [&](QMenu* menu) {
    for (QAction* action : menu->actions()) items << action->text();
    QAction* last = menu->actions().back();
    menu->setActiveAction(last);
    highlighted = (point->drawFlags & kObjectHighlightBit) != 0;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &enter);
  });
  target->click();
  PumpEvents(5);
  ASSERT_EQ(items.size(), 3) << "a title, a separator and the one animated point";
  EXPECT_EQ(items[0].toStdString(), "Set Target:");
  EXPECT_TRUE(highlighted) << "the hovered item's object is highlighted";
  EXPECT_EQ(point->drawFlags & kObjectHighlightBit, 0) << "and no longer once the menu is closed";
  EXPECT_EQ(t.Selection(), ViewUnderTest::Objects{point}) << "the chosen object is selected";
}

// Opens the menu of the menu bar that holds the row's item, as a click on its title does, and
// answers the item.
QAction* OpenedItem(CMainFrame* frame, int row) {
  QAction* item = frame->CoreItemOfRow(row);
  for (QAction* title : frame->menuBar()->actions()) {
    QMenu* menu = title->menu();
    if (menu == nullptr || !menu->actions().contains(item)) continue;
    menu->popup(QPoint(0, 0));
    menu->hide();
  }
  return item;
}

TEST(PalettesInTheProgram, TheDisplayMenuShowsAndHidesTheMotionController) {
  MotionProgram t;
  CMainFrame* frame = t.program.app.MainFrame();
  QAction* item = OpenedItem(frame, kMotionControllerRow);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text().remove(QChar('&')).toStdString(), "Show Motion Controller");
  item->trigger();
  PumpEvents(5);
  EXPECT_TRUE(IsMotionControllerVisible());
  item = OpenedItem(frame, kMotionControllerRow);
  EXPECT_EQ(item->text().remove(QChar('&')).toStdString(), "Hide Motion Controller");
  item->trigger();
  PumpEvents(5);
  EXPECT_FALSE(IsMotionControllerVisible());
}

// Shown the first time from the Display menu, the Motion Controller's frame stands 43 pixels in
// from the main window's frame and its bottom 45 pixels above the main window's frame bottom,
// frames included; the main window moved, it opens there again only until it has been placed.
TEST(PalettesInTheProgram, TheMotionControllerFirstOpensAtItsPlaceByTheMainWindowsFrame) {
  MotionProgram t;
  CMainFrame* frame = t.program.app.MainFrame();
  const QRect main = frame->frameGeometry();
  ASSERT_TRUE(ChooseFromMenuBar(frame, frame->CoreItemOfRow(kMotionControllerRow)));
  ASSERT_TRUE(PumpUntil([] { return IsMotionControllerVisible(); }, 2000));
  QToolBar* controller = t.Controller();
  ASSERT_NE(controller, nullptr);
  const QRect placed = controller->frameGeometry();
  std::cout << "main window frame " << main.left() << "," << main.top() << " " << main.width() << "x" << main.height()
            << "; Motion Controller frame " << placed.left() << "," << placed.top() << " " << placed.width() << "x"
            << placed.height() << "\n";
  EXPECT_EQ(placed.left(), main.left() + 43);
  EXPECT_EQ(placed.bottom(), main.bottom() - 45);
  // Hidden and shown again after a move of its own, it comes back where it was put.
  controller->move(controller->pos() + QPoint(20, -30));
  PumpEvents(5);
  const QPoint moved = controller->frameGeometry().topLeft();
  ASSERT_TRUE(ChooseFromMenuBar(frame, frame->CoreItemOfRow(kMotionControllerRow)));
  ASSERT_TRUE(PumpUntil([] { return !IsMotionControllerVisible(); }, 2000));
  ASSERT_TRUE(ChooseFromMenuBar(frame, frame->CoreItemOfRow(kMotionControllerRow)));
  ASSERT_TRUE(PumpUntil([] { return IsMotionControllerVisible(); }, 2000));
  EXPECT_EQ(controller->frameGeometry().topLeft(), moved);
}

// Edit's Animation button item makes a button that animates what the selection's motion moves,
// and a click on its face sets the points going.
TEST(MotionInTheProgram, ANewAnimateButtonOfASegmentSetsItsEndpointsWandering) {
  MotionProgram t;
  ObjectRecord* a = t.FreePoint(100, 200);
  ObjectRecord* b = t.FreePoint(300, 200);
  ObjectRecord* segment = t.Make(SegmentThroughTwoPointsConstruction, {a, b});
  t.ChooseTool(kToolTranslateArrow);
  t.Click(QPoint(5, 5));
  t.Click(QPoint(200, 200));
  ASSERT_EQ(t.Selection(), ViewUnderTest::Objects{segment});
  QAction* item = OpenedItem(t.program.app.MainFrame(), kAnimationButtonRow);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  // The new button's Properties open on its Animate page; OK keeps it as it was made.
  bool sheetShown = false;
  ShownWindowWork accept("the new button's Properties sheet", VisibleWindow<CPropDlg>, [&](CPropDlg* sheet) {
    sheetShown = true;
    sheet->accept();
  });
  item->trigger();
  PumpEvents(5);
  EXPECT_TRUE(sheetShown);
  ASSERT_EQ(t.Selection().size(), 1u);
  ObjectRecord* button = t.Selection()[0];
  ASSERT_TRUE(IsActionButton(button));
  {
    // The pointer lists are the current sketch's.
    CurrentSketchScope scope(t.sketch);
    ASSERT_EQ(PointerListLength(button->parents), 2u);
    EXPECT_TRUE((ObjectParent(button, 0) == a && ObjectParent(button, 1) == b) ||
                (ObjectParent(button, 0) == b && ObjectParent(button, 1) == a))
        << "its targets are the segment's endpoints";
  }

  t.Click(Middle(button->bounds));
  ASSERT_TRUE(PumpUntil([&] { return PointPosition(a).h != 100 && PointPosition(b).h != 300; }))
      << "both endpoints wander";
  t.Click(Middle(button->bounds));
  PumpEvents(20);
  EXPECT_EQ(t.sketch->tick.motion.driverList, nullptr) << "a second click stops them";
}

TEST(MotionInTheProgram, ClosingADocumentStopsItsMotions) {
  MotionProgram t;
  ObjectRecord* point = t.AnimatedPointOnCircle();
  ASSERT_GT(t.SpeedOf(point), 0);
  ASSERT_EQ(RunningDriverCount, 1);
  // The question about the untitled document's changes is answered No.
  t.program.saveAnswers.push_back(SaveAnswer::kNo);
  ASSERT_TRUE(RunShellRow(kShellCloseRow));
  ASSERT_TRUE(PumpUntil([] { return OpenScribbleDocs().empty(); }));
  EXPECT_EQ(RunningDriverCount, 0);
  PumpEvents(50);
  // Stopping every sketch's motion afterwards meets no freed sketch.
  EXPECT_EQ(RunCommandAction(kActionStopAllDocuments, 0), kResultSuccess);
}

// Ctrl+\\ stops the motion of every document, not only of the one whose window has the key.
TEST(MotionInTheProgram, CtrlBackslashStopsTheMotionsOfEveryDocument) {
  MotionProgram t;
  ObjectRecord* first = t.AnimatedPointOnCircle();
  SketchRecord* firstSketch = t.sketch;
  ASSERT_GT(t.SpeedOf(first), 0);
  // A second document, made with Ctrl+N, animates its own point.
  t.Key(Qt::Key_N, Qt::ControlModifier, QString());
  ASSERT_TRUE(PumpUntil([] { return OpenScribbleDocs().size() == 2; }));
  t.document = OpenScribbleDocs().back();
  t.view = dynamic_cast<CFGTView*>(t.document->Views().front());
  t.sketch = t.document->GetSketch();
  ASSERT_NE(t.sketch, firstSketch);
  ASSERT_TRUE(PumpUntil([&] { return FrontSketch == t.sketch; }));
  ObjectRecord* second = t.AnimatedPointOnCircle();
  ASSERT_GT(t.SpeedOf(second), 0);
  ASSERT_EQ(RunningDriverCount, 2);

  t.Key(Qt::Key_Backslash, Qt::ControlModifier, QString(QChar(28)));
  EXPECT_EQ(RunningDriverCount, 0);
  EXPECT_EQ(t.sketch->tick.motion.driverList, nullptr);
  EXPECT_EQ(firstSketch->tick.motion.driverList, nullptr) << "the other document's motion stops too";
  const RealPoint stopped = PointPosition(first);
  PumpEvents(50);
  EXPECT_DOUBLE_EQ(PointPosition(first).h, stopped.h);
}

// The sample written to the path, in a window of 640 by 480.
void WriteSample(SampleDocument& sample, const std::string& path) {
  sample.page->windowRect = ShortRect{0, 0, 640, 480};
  ResultCode result = 0;
  WriteBytes(path, DocumentBytes(sample.document, false, &result));
}

// A document with a Move button taking A (100, 80) to B (400, 300), and an Animate button of a
// point on a circle about (300, 250).
void WriteMotionButtonsFile(const std::string& path) {
  TestQtApplication();
  SampleDocument sample;
  ObjectRecord* a = sample.Point(100, 80);
  ObjectRecord* b = sample.Point(400, 300);
  ButtonAttributes move{kButtonMove, 0, 1, 1, nullptr, 40, 400, 0};
  sample.Make(ActionButtonConstruction, {a, b}, 0, &move);
  ObjectRecord* circle = sample.Make(CircleByCentreAndPointConstruction, {sample.Point(300, 250), sample.Point(360, 250)});
  ObjectRecord* onCircle = sample.Make(PointOnObjectConstruction, {circle}, PathRowOfObject(circle)->parameterWords);
  ButtonAttributes animate{kButtonAnimate, 0, 0, 0, nullptr, 200, 400, 0};
  sample.Make(ActionButtonConstruction, {onCircle}, 0, &animate);
  WriteSample(sample, path);
}

// A document written by write, opened in the running program with the arrow tool chosen; its
// action buttons in object order and clicks on its view.
struct ButtonsDocument {
  ButtonsDocument(void (*write)(const std::string&), const char* name) {
    const std::string path = program.folder.PathOf(name);
    write(path);
    started = program.Start({path}) == CFGTApp::StartResult::kStarted;
    if (!started) return;
    CScribbleDoc* document = OpenScribbleDocs().front();
    view = dynamic_cast<CFGTView*>(document->Views().front());
    sketch = document->GetSketch();
    started = PumpUntil([&] { return FrontSketch == sketch; });
    for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
      if (IsActionButton(object)) buttons.push_back(object);
    }
    CurrentSketchScope scope(sketch);
    std::int32_t group = 0;
    std::int32_t entry = 0;
    if (FindToolboxEntryOfTool(kToolTranslateArrow, &group, &entry)) ChooseToolboxEntry(group, entry);
  }
  // The first object of the construction in object order.
  ObjectRecord* First(std::int32_t construction) const {
    for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
      if (object->constructionIndex == construction) return object;
    }
    return nullptr;
  }
  void Click(QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(view, &event);
    }
  }
  void Press(std::size_t button) { Click(Middle(buttons[button]->bounds)); }

  RunningProgram program;
  bool started = false;
  CFGTView* view = nullptr;
  SketchRecord* sketch = nullptr;
  std::vector<ObjectRecord*> buttons;
};

TEST(MotionInTheProgram, MoveAndAnimateButtonsOfADocumentRunWhenClicked) {
  ButtonsDocument t(WriteMotionButtonsFile, "buttons.fgt");
  ASSERT_TRUE(t.started);
  SketchRecord* sketch = t.sketch;
  ObjectRecord* moved = nullptr;
  for (ObjectRecord* object = sketch->firstObject; object != nullptr && moved == nullptr; object = object->next) {
    if (object->objectClass == kPointClass) moved = object;
  }
  ObjectRecord* onCircle = t.First(PointOnObjectConstruction);
  ASSERT_EQ(t.buttons.size(), 2u);
  ASSERT_NE(onCircle, nullptr);

  t.Press(0);
  ASSERT_TRUE(PumpUntil([&] { return PointPosition(moved).h == 400 && sketch->tick.motion.driverList == nullptr; }, 10000))
      << "the point arrives and its motion ends; it is at " << PointPosition(moved).h;
  EXPECT_DOUBLE_EQ(PointPosition(moved).v, 300);
  PumpEvents(100);
  EXPECT_DOUBLE_EQ(PointPosition(moved).h, 400) << "and stays";

  const RealPoint start = PointPosition(onCircle);
  t.Press(1);
  ASSERT_TRUE(PumpUntil([&] { return std::fabs(PointPosition(onCircle).v - start.v) > 5; }));
  t.Press(1);
  PumpEvents(20);
  EXPECT_EQ(sketch->tick.motion.driverList, nullptr) << "a second click stops it";
}

// A document with a Move button taking the midpoint of a segment from (100, 80)-(200, 80) to a
// point at (150, 300), and one taking a point on a circle about (300, 250) to its far side.
void WriteBuiltPointMovesFile(const std::string& path) {
  TestQtApplication();
  SampleDocument sample;
  ObjectRecord* segment = sample.Make(SegmentThroughTwoPointsConstruction, {sample.Point(100, 80), sample.Point(200, 80)});
  ObjectRecord* midpoint = sample.Make(MidpointConstruction, {segment});
  ButtonAttributes move{kButtonMove, 1, 1, 1, nullptr, 40, 400, 0};
  sample.Make(ActionButtonConstruction, {midpoint, sample.Point(150, 300)}, 0, &move);
  ObjectRecord* circle = sample.Make(CircleByCentreAndPointConstruction, {sample.Point(300, 250), sample.Point(360, 250)});
  ObjectRecord* onCircle = sample.Make(PointOnObjectConstruction, {circle}, PathRowOfObject(circle)->parameterWords);
  ButtonAttributes slide{kButtonMove, 1, 1, 1, nullptr, 200, 400, 0};
  sample.Make(ActionButtonConstruction, {onCircle, sample.Point(240, 250)}, 0, &slide);
  WriteSample(sample, path);
}

TEST(MotionInTheProgram, MoveButtonsCarryABuiltPointAndSlideAPointAlongItsCircle) {
  ButtonsDocument t(WriteBuiltPointMovesFile, "built.fgt");
  ASSERT_TRUE(t.started);
  SketchRecord* sketch = t.sketch;
  ObjectRecord* midpoint = t.First(MidpointConstruction);
  ObjectRecord* onCircle = t.First(PointOnObjectConstruction);
  ASSERT_EQ(t.buttons.size(), 2u);
  ASSERT_NE(midpoint, nullptr);
  ASSERT_NE(onCircle, nullptr);
  t.Press(0);
  ASSERT_TRUE(PumpUntil([&] { return sketch->tick.motion.driverList == nullptr; }, 10000));
  EXPECT_NEAR(PointPosition(midpoint).h, 150, 1e-6) << "the midpoint arrives with its segment";
  EXPECT_NEAR(PointPosition(midpoint).v, 300, 1e-6);

  t.Press(1);
  bool stayedOnCircle = true;
  ASSERT_TRUE(PumpUntil([&] {
    const RealPoint p = PointPosition(onCircle);
    stayedOnCircle = stayedOnCircle && std::fabs(std::hypot(p.h - 300, p.v - 250) - 60) < 1e-6;
    return sketch->tick.motion.driverList == nullptr;
  }, 10000));
  EXPECT_TRUE(stayedOnCircle) << "it slid along its circle";
  EXPECT_NEAR(PointPosition(onCircle).h, 240, 1e-6) << "to the place nearest its destination";
  EXPECT_NEAR(PointPosition(onCircle).v, 250, 1e-6);
}

// A document with a Move button taking the midpoint of a segment from (100, 80)-(200, 80) to
// (150, 300) and the segment's first endpoint to (100, 200).
void WriteBuiltFromEachOtherFile(const std::string& path) {
  TestQtApplication();
  SampleDocument sample;
  ObjectRecord* a = sample.Point(100, 80);
  ObjectRecord* midpoint = sample.Make(MidpointConstruction, {sample.Make(SegmentThroughTwoPointsConstruction, {a, sample.Point(200, 80)})});
  ButtonAttributes move{kButtonMove, 2, 1, 1, nullptr, 40, 400, 0};
  sample.Make(ActionButtonConstruction, {midpoint, sample.Point(150, 300), a, sample.Point(100, 200)}, 0, &move);
  WriteSample(sample, path);
}

TEST(MotionInTheProgram, AMoveOfPointsBuiltFromEachOtherPausesForItsNoticeAndGoesOn) {
  ButtonsDocument t(WriteBuiltFromEachOtherFile, "each_other.fgt");
  ASSERT_TRUE(t.started);
  ASSERT_EQ(t.buttons.size(), 1u);
  ObjectRecord* a = nullptr;
  for (ObjectRecord* object = t.sketch->firstObject; object != nullptr && a == nullptr; object = object->next) {
    if (object->objectClass == kPointClass) a = object;
  }
  bool pausedWhileShown = false;
  t.program.alerts.whileShown = [&] { pausedWhileShown = t.sketch->tick.motion.paused != 0; };
  t.Press(0);
  ASSERT_TRUE(PumpUntil([&] { return t.sketch->tick.motion.driverList == nullptr; }, 10000));
  t.program.alerts.whileShown = nullptr;
  ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(t.program.alerts.Alerts()[0].caption, "Motion");
  EXPECT_TRUE(pausedWhileShown) << "the motion waits while the notice is up";
  EXPECT_NEAR(PointPosition(a).h, 100, 1e-6) << "and goes on after it";
  EXPECT_NEAR(PointPosition(a).v, 200, 1e-6);
}

TEST(PalettesInTheProgram, TheTextPaletteMakesASelectedCaptionBoldAnd24PointsAndUndoRestoresIt) {
  MotionProgram t;
  ObjectRecord* caption = t.SelectedCaption();
  ASSERT_NE(caption, nullptr);
  const auto style = [&] { return t.Style(); };
  const TextStyle before = style();

  EXPECT_FALSE(IsTextPaletteVisible());
  t.Key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, QString());
  auto* palette = dynamic_cast<TextPaletteBar*>(FloatingPalette(kPaletteText, false));
  ASSERT_NE(palette, nullptr) << "Shift+Ctrl+T shows the Text palette";
  ASSERT_TRUE(palette->isVisible());
  EXPECT_EQ(palette->windowTitle().toStdString(), "Text Palette");
  EXPECT_TRUE(palette->FontCombo()->isEnabled());
  EXPECT_EQ(palette->FieldAction(kStyleBold)->isChecked(), before.fields[kStyleBold] == kStyleOn);

  const auto undoSteps = [&] { return t.UndoSteps(); };
  const std::int32_t steps = undoSteps();
  palette->FieldAction(kStyleBold)->trigger();
  palette->SizeCombo()->setEditText("24");
  ASSERT_TRUE(palette->ApplyTypedSize(palette->SizeCombo()->currentText()));
  EXPECT_EQ(style().fields[kStyleBold], kStyleOn);
  EXPECT_EQ(style().fields[kStyleSize], 24);
  palette->SyncWithTextStyle();
  EXPECT_TRUE(palette->FieldAction(kStyleBold)->isChecked()) << "the palette follows the caption";
  EXPECT_EQ(palette->SizeCombo()->currentText().toStdString(), "24");
  EXPECT_EQ(undoSteps(), steps + 2) << "each change is a step of its own";

  // A font named by the start of its name is the first one it begins.
  ASSERT_GT(palette->FontCombo()->count(), 0);
  const QString face = palette->FontCombo()->itemText(0);
  ASSERT_TRUE(palette->ApplyChosenFont(face.left(3)));
  EXPECT_EQ(style().fields[kStyleFont], palette->FontCombo()->findText(face.left(3), Qt::MatchStartsWith) + 2);
  EXPECT_TRUE(palette->ApplyChosenFont("No such font at all")) << "kept as the font given by name";
  EXPECT_EQ(style().fields[kStyleFont], 1);
  {
    CurrentSketchScope scope(t.sketch);
    ASSERT_EQ(UndoCommand(0), kResultSuccess);
  }
  {
    CurrentSketchScope scope(t.sketch);
    ASSERT_EQ(UndoCommand(0), kResultSuccess);
  }

  // A size out of range is refused with a message and changes nothing.
  EXPECT_FALSE(palette->ApplyTypedSize("2000"));
  ASSERT_FALSE(t.program.alerts.Alerts().empty());
  EXPECT_EQ(t.program.alerts.Alerts().back().text, "The number must be between 1 and 1638.");
  EXPECT_EQ(style().fields[kStyleSize], 24);

  {
    CurrentSketchScope scope(t.sketch);
    ASSERT_EQ(UndoCommand(0), kResultSuccess);
    ASSERT_EQ(UndoCommand(0), kResultSuccess);
  }
  EXPECT_EQ(style().fields[kStyleBold], before.fields[kStyleBold]);
  EXPECT_EQ(style().fields[kStyleSize], before.fields[kStyleSize]);
  {
    CurrentSketchScope scope(t.sketch);
    ASSERT_EQ(UndoCommand(kUndoCommandRedo), kResultSuccess);
  }
  EXPECT_EQ(style().fields[kStyleBold], kStyleOn) << "Redo gives the change back";

  // Deselected, nothing can be styled: the palette greys its controls.
  t.Click(QPoint(500, 400));
  palette->SyncWithTextStyle();
  EXPECT_FALSE(palette->FontCombo()->isEnabled());
}

// The Text and colour menus' changes of a selected caption are undo steps, each undone alone.
TEST(PalettesInTheProgram, TheTextAndColourMenusStyleASelectedCaptionInStepsThatUndoGivesBack) {
  MotionProgram t;
  ObjectRecord* caption = t.SelectedCaption();
  ASSERT_NE(caption, nullptr);
  const auto style = [&] { return t.Style(); };
  const auto undoSteps = [&] { return t.UndoSteps(); };
  const TextStyle before = style();
  const PackedColor colourBefore = caption->colour;
  const std::int32_t steps = undoSteps();
  CMainFrame* frame = t.program.app.MainFrame();
  frame->show();
  // Text > Increase Size, Text > the second font and the colour menu's second swatch, each
  // chosen from the menu bar.
  for (const int id : {kIdLargerText, kIdFirstFontItem + 1, kIdFirstColorSwatch + 1}) {
    SCOPED_TRACE(id);
    QAction* item = frame->ActionOf(id);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(ChooseFromMenuBar(frame, item));
    PumpEvents(5);
  }
  EXPECT_GT(style().fields[kStyleSize], before.fields[kStyleSize]);
  EXPECT_EQ(style().fields[kStyleFont], FontNumberOfItem(kIdFirstFontItem + 1));
  const TextStyle styled = style();
  const PackedColor coloured = caption->colour;
  EXPECT_NE(coloured, colourBefore);
  EXPECT_EQ(undoSteps(), steps + 3) << "one step per menu choice";

  ASSERT_TRUE(t.Undo(1));
  EXPECT_EQ(caption->colour, colourBefore) << "the colour goes back first";
  EXPECT_EQ(style().fields[kStyleFont], styled.fields[kStyleFont]);
  ASSERT_TRUE(t.Undo(2));
  EXPECT_EQ(style().fields[kStyleSize], before.fields[kStyleSize]);
  EXPECT_EQ(style().fields[kStyleFont], before.fields[kStyleFont]);
  ASSERT_TRUE(t.Undo(3, true));
  EXPECT_EQ(style().fields[kStyleSize], styled.fields[kStyleSize]) << "Redo gives every change back";
  EXPECT_EQ(style().fields[kStyleFont], styled.fields[kStyleFont]);
  EXPECT_EQ(caption->colour, coloured);
}

// The frame's keys of the Text submenu's sizes: Alt+. and Alt+> make a selected caption larger,
// Alt+, and Alt+< smaller, each an undo step; with nothing selected they change nothing.
TEST(PalettesInTheProgram, TheAltSizeKeysMakeASelectedCaptionLargerAndSmaller) {
  MotionProgram t;
  ObjectRecord* caption = t.SelectedCaption();
  ASSERT_NE(caption, nullptr);
  const std::int16_t size = t.Style().fields[kStyleSize];
  const std::int32_t steps = t.UndoSteps();
  t.Key(Qt::Key_Period, Qt::AltModifier, ".");
  const std::int16_t larger = t.Style().fields[kStyleSize];
  EXPECT_GT(larger, size);
  t.Key(Qt::Key_Greater, Qt::AltModifier | Qt::ShiftModifier, ">");
  EXPECT_GT(t.Style().fields[kStyleSize], larger);
  t.Key(Qt::Key_Comma, Qt::AltModifier, ",");
  EXPECT_EQ(t.Style().fields[kStyleSize], larger);
  t.Key(Qt::Key_Less, Qt::AltModifier | Qt::ShiftModifier, "<");
  EXPECT_EQ(t.Style().fields[kStyleSize], size);
  EXPECT_EQ(t.UndoSteps(), steps + 4) << "one step per key";

  t.Click(QPoint(500, 400));  // nothing selected
  const std::int32_t deselected = t.UndoSteps();
  t.Key(Qt::Key_Period, Qt::AltModifier, ".");
  EXPECT_EQ(t.UndoSteps(), deselected);
}

TEST(PalettesInTheProgram, TheSymbolicNotationPalettePutsAFractionIntoTheCaptionBeingEdited) {
  MotionProgram t;
  // Reached from the Text palette's switch.
  t.Key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, QString());
  auto* palette = dynamic_cast<TextPaletteBar*>(FloatingPalette(kPaletteText, false));
  ASSERT_NE(palette, nullptr);
  QAction* toggle = nullptr;
  for (QAction* action : palette->actions()) {
    if (action->text() == "Symbolic Notation") toggle = action;
  }
  ASSERT_NE(toggle, nullptr);
  toggle->trigger();
  EXPECT_TRUE(FloatingPaletteVisible(kPaletteSymbolicNotation));
  EXPECT_TRUE(toggle->isChecked());
  auto* symbols = dynamic_cast<SymbolPaletteBar*>(FloatingPalette(kPaletteSymbolicNotation, false));
  ASSERT_NE(symbols, nullptr);
  EXPECT_TRUE(symbols->Placed());
  EXPECT_FALSE(symbols->isWindow()) << "docked in the main window";
  EXPECT_FALSE(symbols->Insert(kEditorKeyFraction)) << "no caption is being edited";
  symbols->Refresh();
  QAction* fractionButton = nullptr;
  for (QAction* action : symbols->actions()) {
    if (action->toolTip() == "Fraction") fractionButton = action;
  }
  ASSERT_NE(fractionButton, nullptr);
  EXPECT_FALSE(fractionButton->isEnabled());

  t.ChooseTool(kToolText);
  t.Click(QPoint(100, 100));
  t.Type("x");
  symbols->Refresh();
  ASSERT_TRUE(fractionButton->isEnabled());
  fractionButton->trigger();
  t.Type("1");
  t.Click(QPoint(400, 300));
  ASSERT_EQ(t.PageObjects().size(), 1u);
  ObjectRecord* caption = t.PageObjects()[0];
  const MarkupNode* fraction = FindKind(TextData(caption)->markup, kMarkupFraction);
  ASSERT_NE(fraction, nullptr) << "the caption holds a fraction";
  EXPECT_NE(FindKind(fraction, kMarkupRun), nullptr) << "with the digit typed into it";
}

}  // namespace
