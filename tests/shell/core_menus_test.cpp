// The program's menus over the real core: points built with the mouse, commands reached by their
// keys, by their menu items and by the context menu, with the texts and states the menus show.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/foundation/text_style.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/startup/core_startup.h"
#include "core/text/objects/caption_editing.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "platform/menus/menu_manager.h"
#include "shell/app/shell_rows.h"
#include "platform/services/links.h"
#include "shell/app/main_frame.h"
#include "shell/dialogs/calculator_dialog.h"
#include "shell/dialogs/help_topics.h"
#include "shell/document/scribble_doc.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/context_menu_choice.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

// Drives the running program from outside: mouse and key events go to the view, menu items are
// found through the main frame. The view, sketch and program it uses come from the base class.
struct MenuProgram : ViewUnderTest {
  // Initialised after the base class, so the base constructor must already have brought the main
  // window up.
  CMainFrame* frame = program.app.MainFrame();

  // Points made with the point tool, then the selection arrow.
  void MakePoints(std::initializer_list<QPoint> at) {
    ChooseTool(kToolPoint);
    for (const QPoint& point : at) Click(point);
    ChooseTool(kToolTranslateArrow);
  }
  void Select(std::initializer_list<QPoint> at) {
    // A plain click on the empty corner drops the old selection; the Shift clicks then add to it
    // one object at a time. Tests must keep their objects away from (5, 5).
    Click(QPoint(5, 5));
    for (const QPoint& point : at) Click(point, Qt::ShiftModifier);
  }
  void Key(int key, Qt::KeyboardModifiers keys) {
    // sendEvent delivers straight to the view before it returns and does not take ownership, so
    // the events can live on the stack and the view need not have the keyboard focus.
    QKeyEvent press(QEvent::KeyPress, key, keys);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, keys);
    QApplication::sendEvent(view, &release);
    PumpEvents(5);
  }
  // The menu of the menu bar that holds the row's item, opened as a click on its title opens it.
  QAction* Open(int row) {
    // Null means that the row has no item or that no top-level menu holds it; Choose, TextOf and
    // EnabledOf turn that into a false result or a placeholder text.
    QAction* item = frame->CoreItemOfRow(row);
    if (item == nullptr) return nullptr;
    QMenu* menu = nullptr;
    for (QAction* topLevel : frame->menuBar()->actions()) {
      if (topLevel->menu() != nullptr && Contains(topLevel->menu(), item)) menu = topLevel->menu();
    }
    if (menu == nullptr) return nullptr;
    // popup returns at once, unlike exec, and emits aboutToShow, which is the menu's chance to
    // bring texts and states up to date. Hiding it again leaves the item as that update set it.
    menu->popup(QPoint(0, 0));
    menu->hide();
    return item;
  }
  // Chooses the row's item from its menu: opened first, then chosen when enabled.
  bool Choose(int row) {
    QAction* item = Open(row);
    // trigger() on a disabled action does nothing and reports nothing, so a greyed or missing item
    // is reported here as false.
    if (item == nullptr || !item->isEnabled()) return false;
    item->trigger();
    PumpEvents(5);
    return true;
  }
  // Searches submenus recursively, so an item inside a submenu still leads Open to the title on
  // the menu bar above it.
  static bool Contains(QMenu* menu, QAction* item) {
    for (QAction* action : menu->actions()) {
      if (action == item || (action->menu() != nullptr && Contains(action->menu(), item))) return true;
    }
    return false;
  }
  std::string TextOf(int row) {
    QAction* item = Open(row);
    return item != nullptr ? item->text().toStdString() : std::string("(no item)");
  }
  bool EnabledOf(int row) {
    QAction* item = Open(row);
    return item != nullptr && item->isEnabled();
  }
  // Sorted by category number, so comparisons do not depend on the order of the objects on the
  // page; expected lists have to be written in that same ascending order.
  std::vector<int> Categories() const {
    std::vector<int> categories;
    for (const ObjectRecord* object : PageObjects()) categories.push_back(object->category);
    std::sort(categories.begin(), categories.end());
    return categories;
  }
  std::size_t Selected() const { return Selection().size(); }
  // Hidden objects stay on the page and still count in Categories, so hiding is checked by the
  // hidden field instead.
  int ShownCount() const {
    int shown = 0;
    for (const ObjectRecord* object : PageObjects()) shown += object->hidden == kShown ? 1 : 0;
    return shown;
  }
};

// Corners of a square with sides of 200 pixels: its diagonals A-D and B-C cross at (200, 200), and
// C lies on the circle about A through B.
const QPoint kA(100, 100);
const QPoint kB(300, 100);
const QPoint kC(100, 300);
const QPoint kD(300, 300);

}  // namespace

TEST(CoreMenusInTheProgram, SegmentAndMidpointByKeysAreTwoStepsThatUndoTakesBack) {
  MenuProgram t;
  t.MakePoints({kA, kB});
  t.Select({kA, kB});
  ASSERT_EQ(t.Selected(), 2u);

  // With two points selected Construct offers Segment, Ray and Line; Midpoint needs a segment.
  EXPECT_EQ(t.TextOf(kSegmentRow), "&Segment\tCtrl+L");
  EXPECT_TRUE(t.EnabledOf(kSegmentRow));
  EXPECT_TRUE(t.EnabledOf(kRayRow));
  EXPECT_TRUE(t.EnabledOf(kLineRow));
  EXPECT_EQ(t.TextOf(kMidpointRow), "&Midpoint\tCtrl+M");
  EXPECT_FALSE(t.EnabledOf(kMidpointRow));
  // Fails only if Undo is offered while the sketch's undo list is empty; a greyed Undo passes too.
  EXPECT_FALSE(t.EnabledOf(kUndoRow) && t.sketch->undoHead == nullptr);

  t.Key(Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(t.Categories(), (std::vector<int>{kPointCategory, kPointCategory, kSegmentCategory}));
  const std::string undo = t.TextOf(kUndoRow);
  // rfind with start position 0 can match only at the beginning of the text, so a result of 0
  // means the text starts with the prefix.
  EXPECT_EQ(undo.rfind("&Undo ", 0), 0u) << undo;
  EXPECT_NE(undo.find("Segment"), std::string::npos) << "Undo names its step: " << undo;
  EXPECT_TRUE(t.EnabledOf(kUndoRow));

  // The new segment is selected: Ctrl+M builds its midpoint.
  EXPECT_TRUE(t.EnabledOf(kMidpointRow));
  t.Key(Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(t.Categories(),
            (std::vector<int>{kPointCategory, kPointCategory, kMidpointCategory, kSegmentCategory}));

  // The first Undo takes back the midpoint and the second the segment; the points were made in
  // earlier steps and stay.
  ASSERT_TRUE(t.Choose(kUndoRow));
  ASSERT_TRUE(t.Choose(kUndoRow));
  EXPECT_EQ(t.Categories(), (std::vector<int>{kPointCategory, kPointCategory}));
  EXPECT_TRUE(t.EnabledOf(kRedoRow));
  EXPECT_NE(t.TextOf(kRedoRow).find("Segment"), std::string::npos) << t.TextOf(kRedoRow);
}

// Each open document keeps the summary of its own selection: two points selected in one leave
// the menus of a second, empty one greyed, and the first shows its commands again once it is
// active again, however often the documents change places.
TEST(CoreMenusInTheProgram, EachDocumentsMenusFollowItsOwnSelection) {
  MenuProgram t;
  t.MakePoints({kA, kB});
  t.Select({kA, kB});
  ASSERT_EQ(t.Selected(), 2u);
  ASSERT_TRUE(t.EnabledOf(kSegmentRow));
  QMdiSubWindow* first = t.frame->MdiArea()->activeSubWindow();
  ASSERT_NE(first, nullptr);

  RunShellRow(kShellNewRow);
  // Waits until the new document's sketch is in front; t.sketch keeps pointing at the first
  // document's sketch, which is what tells the two apart.
  ASSERT_TRUE(PumpUntil([&] { return FrontSketch != nullptr && FrontSketch != t.sketch; }));
  SketchRecord* second = FrontSketch;
  QMdiSubWindow* other = t.frame->MdiArea()->activeSubWindow();
  ASSERT_NE(other, first);
  // Each round starts and ends with the second document in front. The second round checks the same
  // after a full change there and back, when a selection summary carried over from the other
  // document would show.
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(t.EnabledOf(kSegmentRow)) << "nothing is selected in the new document, round " << round;
    EXPECT_EQ(second->selectionHead, nullptr);
    t.frame->MdiArea()->setActiveSubWindow(first);
    ASSERT_TRUE(PumpUntil([&] { return FrontSketch == t.sketch; }));
    EXPECT_TRUE(t.EnabledOf(kSegmentRow)) << "the first document's two points are still selected, round " << round;
    t.frame->MdiArea()->setActiveSubWindow(other);
    ASSERT_TRUE(PumpUntil([&] { return FrontSketch == second; }));
  }
}

TEST(CoreMenusInTheProgram, IntersectionOfTwoCrossingSegmentsByCtrlI) {
  MenuProgram t;
  // A-D and B-C are the diagonals of the square. (150, 150) lies on the first and (250, 150) on
  // the second, both 50 pixels to the side of the crossing at (200, 200), so each click meets one
  // segment.
  t.MakePoints({kA, kD, kB, kC});
  t.Select({kA, kD});
  t.Key(Qt::Key_L, Qt::ControlModifier);
  t.Select({kB, kC});
  t.Key(Qt::Key_L, Qt::ControlModifier);
  // Both segments: clicked off their crossing, on each one.
  t.Select({QPoint(150, 150), QPoint(250, 150)});
  ASSERT_EQ(t.Selected(), 2u);
  EXPECT_EQ(t.TextOf(kIntersectionRow), "&Intersection\tCtrl+I");
  EXPECT_TRUE(t.EnabledOf(kIntersectionRow));
  t.Key(Qt::Key_I, Qt::ControlModifier);
  const std::vector<int> categories = t.Categories();
  EXPECT_EQ(std::count(categories.begin(), categories.end(), kIntersectionCategory), 1);
  EXPECT_EQ(categories.size(), 7u);
}

TEST(CoreMenusInTheProgram, DistanceFromTheMeasureMenu) {
  MenuProgram t;
  t.MakePoints({kA, kB});
  t.Select({kA});
  EXPECT_FALSE(t.EnabledOf(kDistanceRow)) << "one point has no distance";
  t.Select({kA, kB});
  ASSERT_TRUE(t.Choose(kDistanceRow));
  const std::vector<int> categories = t.Categories();
  EXPECT_EQ(std::count(categories.begin(), categories.end(), kDistanceMeasurementCategory), 1)
      << categories.size();
}

TEST(CoreMenusInTheProgram, HideByCtrlHAndShowAllHiddenFromTheDisplayMenu) {
  MenuProgram t;
  t.MakePoints({kA, kB});
  EXPECT_FALSE(t.EnabledOf(kShowAllHiddenRow)) << "nothing is hidden";
  t.Select({kA});
  EXPECT_EQ(t.TextOf(kHideRow).rfind("&Hide Point", 0), 0u) << t.TextOf(kHideRow);
  t.Key(Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(t.ShownCount(), 1);
  ASSERT_TRUE(t.Choose(kShowAllHiddenRow));
  EXPECT_EQ(t.ShownCount(), 2);
}

TEST(CoreMenusInTheProgram, PlotFunctionWithoutAFunctionAsksForANewOne) {
  MenuProgram t;
  t.MakePoints({kA});
  t.Select({kA});
  EXPECT_EQ(t.TextOf(kPlotFunctionRow), "Plot New &Function...\tCtrl+G");
  EXPECT_TRUE(t.EnabledOf(kPlotFunctionRow));
  // The function's dialog is cancelled: nothing is made.
  ShownWindowWork cancel("the new function's calculator", CCalcDialog::Open,
                         [](CCalcDialog* calculator) { calculator->reject(); });
  // The cancel object has to exist before this key is sent, since it is what closes the calculator
  // the command opens.
  t.Key(Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(t.Categories(), (std::vector<int>{kPointCategory}));
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
}

TEST(CoreMenusInTheProgram, AMenuOpenedWithShiftOffersUndoAll) {
  MenuProgram t;
  t.MakePoints({kA, kB});
  t.Select({kA, kB});
  t.Key(Qt::Key_L, Qt::ControlModifier);
  // The argument says whether Shift counts as held while the menus are prepared. The item stays
  // the same object and only its text is rewritten, so undo can be read again after the second
  // call.
  PrepareMenusForShowing(true);
  QAction* undo = t.frame->CoreItemOfRow(kUndoRow);
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->text().toStdString(), "&Undo All\tShift+Ctrl+Z");
  PrepareMenusForShowing(false);
  EXPECT_EQ(undo->text().toStdString().rfind("&Undo ", 0), 0u);
  EXPECT_EQ(undo->text().toStdString().find("All"), std::string::npos);
}

// The keys do what the menu shows beside them: Ctrl+Z and Ctrl+R one step, Shift+Ctrl+Z and
// Shift+Ctrl+R every step; a plain key after a Shift one is one step again.
TEST(CoreMenusInTheProgram, ShiftWithTheUndoAndRedoKeysUndoesAndRedoesEverything) {
  MenuProgram t;
  // Each point is a step of its own, so the page counts below follow the steps: 4, then 0 after
  // Undo All, 1 after one Redo, 4 after Redo All and 3 after one Undo.
  t.MakePoints({kA, kB, kC, kD});
  ASSERT_EQ(t.PageObjects().size(), 4u);
  t.Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(t.PageObjects().size(), 0u) << "Undo All";
  t.Key(Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(t.PageObjects().size(), 1u) << "Redo";
  t.Key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(t.PageObjects().size(), 4u) << "Redo All";
  t.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(t.PageObjects().size(), 3u) << "Undo";
  PrepareMenusForShowing(true);
  EXPECT_EQ(t.frame->CoreItemOfRow(kRedoRow)->text().toStdString(), "&Redo All\tShift+Ctrl+R");
  PrepareMenusForShowing(false);
}

TEST(CoreMenusInTheProgram, TheContextMenuOfAPointOffersItsCommandsAndRunsTheChosenOne) {
  MenuProgram t;
  t.MakePoints({kA, kB});
  {
    // Must be made before the right click, because the choice is made while the menu that click
    // opens is up.
    ContextMenuChoice choice("&Hide");
    t.Click(kA, Qt::NoModifier, Qt::RightButton);
    ASSERT_TRUE(choice.chosen) << "the menu offered Hide";
    EXPECT_FALSE(choice.offered.empty());
  }
  EXPECT_EQ(t.ShownCount(), 1) << "the point that was right-clicked is hidden";
  // The menu opened with the cursor on the middle of its Properties item.
  const ContextMenuRecord& shown = LastContextMenu();
  int above = 0;
  bool found = false;
  for (const std::string& text : shown.texts) {
    if (text.rfind("Pr&operties", 0) == 0) {
      found = true;
      break;
    }
    above += text == "-" ? ContextMenuSeparatorHeight() : ContextMenuItemHeight();
  }
  ASSERT_TRUE(found) << "a single point has Properties";
  // The cursor offset is the item's lower edge less half its height, with the half rounded down.
  // With 40 pixels above and an item 17 high that is 40 + 17 - 8 = 49, where adding half the
  // height to the top would give 48.
  EXPECT_EQ(shown.anchorOffset, above + ContextMenuItemHeight() - ContextMenuItemHeight() / 2);
  ASSERT_TRUE(t.Choose(kUndoRow));
  EXPECT_EQ(t.ShownCount(), 2);
}

TEST(CoreMenusInTheProgram, AnArcsInteriorItemOpensSectorAndSegment) {
  MenuProgram t;
  t.MakePoints({kA, QPoint(200, 50), kB});
  t.Select({kA, QPoint(200, 50), kB});
  ASSERT_TRUE(t.Choose(kArcThroughThreePointsRow));
  ASSERT_EQ(t.Selected(), 1u) << "the new arc is selected";
  // For a selected arc this item carries a submenu, so it is opened to reach the two kinds and not
  // triggered itself.
  QAction* interior = t.Open(kInteriorRow);
  ASSERT_NE(interior, nullptr);
  ASSERT_NE(interior->menu(), nullptr) << "the item holds the two kinds of arc interior";
  const QList<QAction*> kinds = interior->menu()->actions();
  ASSERT_EQ(kinds.size(), 2);
  EXPECT_EQ(kinds[0]->text().toStdString(), "Arc Sector\tCtrl+P");
  EXPECT_EQ(kinds[1]->text().toStdString(), "Arc Segment");
  kinds[1]->trigger();
  PumpEvents(5);
  const std::vector<int> categories = t.Categories();
  EXPECT_EQ(std::count(categories.begin(), categories.end(), kArcSegmentCategory), 1);
  EXPECT_EQ(std::count(categories.begin(), categories.end(), kArcSectorCategory), 0);
}

// The point tool on the straight edge of an arc's interior puts a point on that interior's
// boundary; well inside it, a free point.
TEST(CoreMenusInTheProgram, ThePointToolOnAnArcInteriorsStraightEdgeMakesAPointOnIt) {
  for (const bool sector : {false, true}) {
    SCOPED_TRACE(sector ? "sector" : "segment");
    MenuProgram t;
    t.MakePoints({kA, QPoint(200, 50), kB});
    t.Select({kA, QPoint(200, 50), kB});
    ASSERT_TRUE(t.Choose(kArcThroughThreePointsRow));
    QAction* interior = t.Open(kInteriorRow);
    ASSERT_NE(interior, nullptr);
    ASSERT_NE(interior->menu(), nullptr);
    // The submenu lists the sector at 0 and the segment at 1, the order the texts in the previous
    // test confirm.
    interior->menu()->actions()[sector ? 0 : 1]->trigger();
    PumpEvents(5);
    const ObjectRecord* made = t.PageObjects().back();
    ASSERT_EQ(made->category, sector ? kArcSectorCategory : kArcSegmentCategory);
    // A sector's radius from its centre (200, 175) to its end (300, 100); a segment's chord.
    const QPoint onEdge = sector ? QPoint(249, 136) : QPoint(200, 99);
    // The segment's chord runs along y = 100, so (200, 99) is one pixel inside it. On the sector's
    // right-hand radius y is 138.25 at x = 249, so (249, 136) is about two pixels inside. Both are
    // near enough to snap to the edge, while (200, 80) is at least 20 pixels from any edge of
    // either shape and stays free.
    t.MakePoints({onEdge, QPoint(200, 80)});
    const std::vector<int> categories = t.Categories();
    EXPECT_EQ(std::count(categories.begin(), categories.end(), kPointOnPathCategory), 1);
    ObjectRecord* onPath = nullptr;
    for (ObjectRecord* object : t.PageObjects()) {
      if (object->category == kPointOnPathCategory) onPath = object;
    }
    ASSERT_NE(onPath, nullptr);
    CurrentSketchScope scope(t.sketch);  // the pointer lists are the sketch's
    EXPECT_EQ(ObjectParent(onPath, 0), made);
  }
}

TEST(CoreMenusInTheProgram, LocusIsGreyedForAPointItsDriverDoesNotMoveAndBuildsTheLocusOfAMidpoint) {
  MenuProgram t;
  // B gives the circle about A a radius of 200 pixels; D is about 283 pixels from A, so a later
  // click on D does not meet the circle.
  t.MakePoints({kA, kB, kD});
  t.Select({kA, kB});
  ASSERT_TRUE(t.Choose(kCircleByCentreAndPointRow));
  t.Select({kC});  // on the circle about A through B
  ASSERT_TRUE(t.Choose(kPointOnObjectRow));
  ASSERT_EQ(t.Selected(), 1u);
  ObjectRecord* driver = t.Selection()[0];
  ASSERT_EQ(driver->category, kPointOnPathCategory);

  // The driver and a point it does not move: offered while the search runs, greyed once it fails.
  t.Click(kD, Qt::ShiftModifier);
  ASSERT_EQ(t.Selected(), 2u);
  EXPECT_EQ(t.TextOf(kLocusRow).rfind("Loc&us", 0), 0u) << t.TextOf(kLocusRow);
  // The search goes on while events are pumped; checked too early, the item could still be enabled
  // provisionally.
  PumpEvents(50);
  EXPECT_FALSE(t.EnabledOf(kLocusRow));

  // The midpoint of a spoke from the driver to D, with the driver: Locus traces it along the circle.
  t.Key(Qt::Key_L, Qt::ControlModifier);
  t.Key(Qt::Key_M, Qt::ControlModifier);
  const RealPoint at = PointPosition(driver);  // placed at random on the circle
  // Shift adds the driver to the selected midpoint. Rounding to the nearest pixel matters because
  // a plain cast cuts the fraction off: 241.7 would become 241 instead of 242.
  t.Click(QPoint(static_cast<int>(std::lround(at.h)), static_cast<int>(std::lround(at.v))), Qt::ShiftModifier);
  PumpEvents(50);
  ASSERT_EQ(t.Selected(), 2u);
  EXPECT_TRUE(t.EnabledOf(kLocusRow));
  const std::size_t before = t.PageObjects().size();
  ASSERT_TRUE(t.Choose(kLocusRow));
  std::vector<int> categories = t.Categories();
  EXPECT_EQ(std::count(categories.begin(), categories.end(), kPointLocusCategory), 1);
  EXPECT_EQ(t.PageObjects().size(), before + 1);
  EXPECT_EQ(t.Selected(), 1u);

  ASSERT_TRUE(t.Choose(kUndoRow));
  categories = t.Categories();
  EXPECT_EQ(std::count(categories.begin(), categories.end(), kPointLocusCategory), 0);
  EXPECT_EQ(t.PageObjects().size(), before);
}

// A global, since RecordHelpPage is a plain function and cannot capture a test's local list. It
// must point at a live vector for as long as that function is installed, because the function
// follows it unchecked.
std::vector<std::string>* OpenedHelp = nullptr;
bool RecordHelpPage(const char* url) {
  OpenedHelp->push_back(url);
  return true;
}

TEST(CoreMenusInTheProgram, WithoutTheHelpFolderHelpAsksWhereItIsAndSaysSoWhenNotShown) {
  MenuProgram t;
  QAction* help = t.frame->ActionOf(ShellRowId(kShellHelpPageRow));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->text().toStdString(), "Figurette &Help");
  QString title;
  ModalDialogWork cancel([&](QWidget* dialog) {
    title = dialog->windowTitle();
    if (auto* folders = qobject_cast<QFileDialog*>(dialog)) folders->reject();
  });
  help->trigger();
  EXPECT_TRUE(cancel.done);
  EXPECT_EQ(title.toStdString(), "Please locate the folder named Figurette Help.");
  ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(t.program.alerts.Alerts()[0].code, 408);
}

TEST(CoreMenusInTheProgram, AHelpFolderLocatedOnceServesEveryLaterHelpItem) {
  MenuProgram t;
  TemporaryFolder folder;
  std::filesystem::create_directories(folder.Path() / "Figurette Help");
  std::ofstream(folder.PathOf("Figurette Help/hHome.htm")) << "<p>help</p>";
  std::ofstream(folder.PathOf("Figurette Help/hMenu.htm")) << "<p>menus</p>";
  const QString located = QString::fromStdString(folder.PathOf("Figurette Help"));
  std::vector<std::string> opened;
  OpenedHelp = &opened;
  const LinkOpeners recording{RecordHelpPage, nullptr, nullptr};
  // The previous openers are kept and put back at the end, because recording and opened live only
  // as long as this test.
  const LinkOpeners* previous = SetLinkOpeners(&recording);
  {
    ModalDialogWork choose([&](QWidget* dialog) {
      auto* folders = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(folders, nullptr);
      // As a person does: the dialog's window is active (so its name field has the focus, and a
      // selection made from outside would not reach the field), and the folder is typed in.
      folders->activateWindow();
      // A bounded wait: at most 20 rounds of events, then the work goes on even if the window
      // never became active.
      for (int i = 0; i < 20 && !folders->isActiveWindow(); ++i) PumpEvents(5);
      // fileNameEdit is the object name of the name field in Qt's own file dialog; a native dialog
      // has no such child.
      auto* name = folders->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      folders->setDirectory(QString::fromStdString(folder.Path().string()));
      name->setText(located);
      // accept is a protected slot of QFileDialog, so it is called by name through the
      // meta-object.
      QMetaObject::invokeMethod(folders, "accept");
    });
    t.frame->ActionOf(ShellRowId(kShellHelpPageRow))->trigger();
    EXPECT_TRUE(choose.done);
  }
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
  // Closes a dialog should one come up after all, so the test is not held up by it, and done then
  // records that the question was asked again.
  ModalDialogWork notAsked([](QWidget* dialog) { dialog->close(); }, WindowExpected::kMayStayAway);
  t.frame->ActionOf(ShellRowId(kShellHelpPageRow, 2))->trigger();  // "&Menus", after the separator
  PumpEvents(50);
  EXPECT_FALSE(notAsked.done) << "the located folder is kept";
  ASSERT_EQ(opened.size(), 2u);
  // Comparing local paths instead of the link text keeps the check independent of how the space in
  // the folder's name is encoded in the URL.
  EXPECT_EQ(QUrl(QString::fromStdString(opened[0])).toLocalFile(), located + "/hHome.htm");
  EXPECT_EQ(QUrl(QString::fromStdString(opened[1])).toLocalFile(), located + "/hMenu.htm");
  EXPECT_EQ(HelpFolderPath(), located);
  SetLinkOpeners(previous);
  // Forgets the located folder in the settings and then passes on whatever path HelpFolderPath
  // gives without it, so later tests do not find this temporary folder.
  QSettings().remove("Help");
  SetHelpFolder(HelpFolderPath().toUtf8().constData());
}

bool StartNoBrowser(const char*) { return false; }

// The help folder is there but the desktop starts no browser for its pages: Help says so, naming
// the page and the folder that holds it, so that the person can open it there.
TEST(CoreMenusInTheProgram, HelpThatNoBrowserShowsSaysWhereItsPagesAre) {
  MenuProgram t;
  TemporaryFolder folder;
  std::filesystem::create_directories(folder.Path() / "Figurette Help");
  std::ofstream(folder.PathOf("Figurette Help/hHome.htm")) << "<p>help</p>";
  const QString located = QString::fromStdString(folder.PathOf("Figurette Help"));
  // As the folder dialog leaves it once the person has located the folder.
  QSettings().setValue("Help/Folder", located);
  SetHelpFolder(located.toUtf8().constData());
  const LinkOpeners failing{StartNoBrowser, nullptr, nullptr};
  const LinkOpeners* previous = SetLinkOpeners(&failing);
  ModalDialogWork notAsked([](QWidget* dialog) { dialog->close(); }, WindowExpected::kMayStayAway);
  t.frame->ActionOf(ShellRowId(kShellHelpPageRow))->trigger();
  PumpEvents(20);
  // Openers, settings and folder are put back before the checks, so an ASSERT that ends the test
  // early leaves none of them changed for the next one.
  SetLinkOpeners(previous);
  QSettings().remove("Help");
  SetHelpFolder(HelpFolderPath().toUtf8().constData());
  EXPECT_FALSE(notAsked.done) << "the folder is there";
  ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
  const RecordedAlert& alert = t.program.alerts.Alerts()[0];
  EXPECT_EQ(alert.caption, "Help Not Shown");
  EXPECT_EQ(alert.text, "No browser could be started to show the help page hHome.htm. The help pages are in the folder \"" +
                            QDir::toNativeSeparators(located).toStdString() + "\": open hHome.htm there with a browser.");
  EXPECT_EQ(alert.code, kLinkNotOpened);
}

// The arc interior's two forms are there for a selection of arcs alone, one or several; with
// anything else selected they build nothing.
TEST(CoreMenusInTheProgram, TheArcInteriorsFormsAreEnabledOnlyForASelectionOfArcs) {
  MenuProgram t;
  t.MakePoints({QPoint(100, 200), QPoint(200, 100), QPoint(300, 200)});
  t.Select({QPoint(100, 200), QPoint(200, 100), QPoint(300, 200)});
  ASSERT_TRUE(t.Choose(kArcThroughThreePointsRow));
  ASSERT_EQ(t.PageObjects().size(), 4u);
  ObjectRecord* arc = t.PageObjects().back();
  ObjectRecord* point = t.PageObjects().front();
  // The first arc is the upper half of the circle about (200, 200) with radius 100. (200, 300) is
  // on that circle but not on the arc, so this click makes a free point.
  t.MakePoints({QPoint(100, 400), QPoint(200, 300), QPoint(300, 400)});
  t.Select({QPoint(100, 400), QPoint(200, 300), QPoint(300, 400)});
  ASSERT_TRUE(t.Choose(kArcThroughThreePointsRow));
  ASSERT_EQ(t.PageObjects().size(), 8u);
  ObjectRecord* secondArc = t.PageObjects().back();
  // Selects objects directly, without clicks, so their places on the page do not matter. The scope
  // is needed because DeselectAll and SelectObject name no sketch and work on the current one; an
  // empty list leaves nothing selected.
  const auto selectOnly = [&](std::initializer_list<ObjectRecord*> objects) {
    CurrentSketchScope scope(t.sketch);
    DeselectAll();
    for (ObjectRecord* object : objects) (void)SelectObject(object);
  };
  for (const ShellRowName row : {kShellArcSectorRow, kShellArcSegmentRow}) {
    SCOPED_TRACE(row);
    selectOnly({arc});
    EXPECT_TRUE(StateOfShellRow(row).enabled) << "one arc";
    selectOnly({arc, secondArc});
    EXPECT_TRUE(StateOfShellRow(row).enabled) << "two arcs, whose interiors the popup names in the plural";
    selectOnly({point});
    EXPECT_FALSE(StateOfShellRow(row).enabled) << "a point";
    selectOnly({arc, point});
    EXPECT_FALSE(StateOfShellRow(row).enabled) << "an arc and a point";
    selectOnly({});
    EXPECT_FALSE(StateOfShellRow(row).enabled) << "nothing";
    // Nothing is selected at this point, so running the row directly, past its greyed state, must
    // be refused and leave the page at eight objects.
    EXPECT_FALSE(RunShellRow(row));
    EXPECT_EQ(t.PageObjects().size(), 8u) << "nothing was built";
  }
  // The form chosen from the arc's menu item builds it.
  selectOnly({arc});
  // selectOnly changed the selection without a mouse or key event, so the frame is told to work
  // out the command states anew before the menu is opened.
  t.frame->UpdateCommandStates();
  ASSERT_NE(t.Open(kInteriorRow), nullptr);
  QAction* sector = t.frame->ActionOf(kIdArcSector);
  ASSERT_NE(sector, nullptr);
  ASSERT_TRUE(sector->isEnabled());
  sector->trigger();
  PumpEvents(5);
  const std::vector<int> categories = t.Categories();
  EXPECT_EQ(std::count(categories.begin(), categories.end(), kArcSectorCategory), 1);
}

// F1 and Ctrl+Y, pressed in the sketch window, show the help's first topic; Shift+F1 does not.
TEST(CoreMenusInTheProgram, F1AndCtrlYShowTheFirstHelpTopic) {
  MenuProgram t;
  char link[2056];
  GetHelpTopicText(1, link, sizeof link);
  const std::string scheme = "help://";
  ASSERT_EQ(std::string(link).rfind(scheme, 0), 0u) << link;
  const std::string page = std::string(link).substr(scheme.size());
  TemporaryFolder folder;
  std::filesystem::create_directories(folder.Path() / "Figurette Help");
  std::ofstream(folder.PathOf("Figurette Help/" + page)) << "<p>contents</p>";
  const QString located = QString::fromStdString(folder.PathOf("Figurette Help"));
  QSettings().setValue("Help/Folder", located);
  SetHelpFolder(located.toUtf8().constData());
  std::vector<std::string> opened;
  OpenedHelp = &opened;
  const LinkOpeners recording{RecordHelpPage, nullptr, nullptr};
  const LinkOpeners* previous = SetLinkOpeners(&recording);
  // The key is the same in the first and last case, so the difference in result comes from the
  // Shift modifier alone.
  const struct {
    int key;
    Qt::KeyboardModifiers keys;
    bool shows;
  } cases[] = {
      {Qt::Key_F1, Qt::NoModifier, true},
      {Qt::Key_Y, Qt::ControlModifier, true},
      {Qt::Key_F1, Qt::ShiftModifier, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.key);
    opened.clear();
    t.Key(test.key, test.keys);
    PumpEvents(10);
    if (!test.shows) {
      EXPECT_TRUE(opened.empty());
      continue;
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(QUrl(QString::fromStdString(opened[0])).toLocalFile(), located + "/" + QString::fromStdString(page));
  }
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
  SetLinkOpeners(previous);
  QSettings().remove("Help");
  SetHelpFolder(HelpFolderPath().toUtf8().constData());
}

TEST(CoreMenusInTheProgram, TheTextSubmenuSetsTheFontOfASelectedCaption) {
  MenuProgram t;
  t.ChooseTool(kToolText);
  t.Click(QPoint(100, 100));
  for (const char c : std::string("abc")) {
    // The key code is 0 and the character travels in the event's text, which is what the caption
    // takes in.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(t.view, &press);
  }
  // Clicking away ends the editing of the caption; the count shows that this second click adds no
  // object of its own.
  t.Click(QPoint(400, 300));
  ASSERT_EQ(t.PageObjects().size(), 1u);
  // The caption's size depends on the font, so its middle is worked out from the bounds: left 90
  // and right 130 would give 110.
  const ShortRect bounds = t.PageObjects()[0]->bounds;
  t.ChooseTool(kToolTranslateArrow);
  t.Select({QPoint((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2)});
  ASSERT_EQ(t.Selected(), 1u);

  QAction* text = t.Open(kTextStyleRow);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->menu(), nullptr) << "the text style row stands in the menus as the Text submenu";
  EXPECT_EQ(text->text().toStdString(), "Te&xt");
  EXPECT_TRUE(text->isEnabled());
  QAction* font = t.frame->ActionOf(kIdFirstFontItem + 1);
  ASSERT_NE(font, nullptr);
  font->trigger();
  TextStyle style{};
  {
    CurrentSketchScope scope(t.sketch);
    ASSERT_TRUE(CurrentTextStyle(&style));
  }
  EXPECT_EQ(style.fields[kStyleFont], FontNumberOfItem(kIdFirstFontItem + 1));
  // Opened again so that the submenu can refresh its check marks after the font has changed.
  text->menu()->popup(QPoint(0, 0));
  EXPECT_TRUE(font->isChecked()) << "the caption's font is checked when the menu opens";
  text->menu()->hide();

}

TEST(CoreMenusInTheProgram, CtrlDeleteClearsTheSelectionAndShowsAsDel) {
  MenuProgram t;
  t.MakePoints({kA, kB});
  t.Select({kA});
  const std::string clear = t.TextOf(kClearRow);
  // The tab and the three letters of Del are the last four characters. The text must have at least
  // four, since substr throws when its start lies past the end.
  EXPECT_EQ(clear.substr(clear.size() - 4), "\tDel") << clear;
  t.Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(t.PageObjects().size(), 1u);
  ASSERT_TRUE(t.Choose(kUndoRow));
  EXPECT_EQ(t.PageObjects().size(), 2u);
}

TEST(CoreMenusInTheProgram, CtrlWClosesTheDocumentWindow) {
  MenuProgram t;
  ASSERT_EQ(t.frame->MdiArea()->subWindowList().size(), 1);
  t.Key(Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(PumpUntil([&] { return t.frame->MdiArea()->subWindowList().isEmpty(); }));
  EXPECT_TRUE(OpenScribbleDocs().empty());
}

TEST(CoreMenusInTheProgram, CtrlQClosesTheMainWindowAndKeepsThePreferences) {
  MenuProgram t;
  const QString preferences = QString::fromStdString(t.program.folder.PathOf("Figurette Preferences.dat"));
  // A file left from starting the program would make the last check pass by itself, so it is
  // removed first.
  QFile::remove(preferences);
  t.Key(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(PumpUntil([&] { return !t.frame->isVisible(); }));
  EXPECT_TRUE(QFile::exists(preferences)) << "quitting writes the preferences";
}

TEST(CoreMenusInTheProgram, TheMenuBarHoldsTheCoreMenusBetweenDisplayAndWindow) {
  MenuProgram t;
  std::vector<std::string> titles;
  for (QAction* topLevel : t.frame->menuBar()->actions()) titles.push_back(topLevel->text().toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&Display", "&Construct", "&Transform", "&Measure",
                                              "&Graph", "&Window", "&Help"}));
}

// What the menus say of a selection of one or several objects of a kind, or of several kinds:
// the item texts follow the selection's category, singular or plural, and Undo names the step
// that made the objects and then the step that hid them.
TEST(CoreMenusInTheProgram, ItemAndUndoTextsNameTheSelectionInTheSingularOrThePlural) {
  // One row of the table: how to build a selection and the texts the menus should then show,
  // without their shortcuts. "(no trace)" stands for a greyed Trace item.
  struct MenuTexts {
    const char* selection;
    std::function<void(MenuProgram&)> build;  // leaves the objects named selected
    const char* undoBuild;
    const char* hide;
    const char* trace;
    const char* undoHide;
  };
  const MenuTexts cases[] = {
      {"one segment", [](MenuProgram& t) { t.Select({kA, kB}); t.Choose(kSegmentRow); },
       "&Undo Construct Segment", "&Hide Segment", "&Trace Segment", "&Undo Hide Segment"},
      {"three segments", [](MenuProgram& t) { t.Select({kA, kB, kC}); t.Choose(kSegmentRow); },
       "&Undo Construct Segments", "&Hide Segments", "&Trace Segments", "&Undo Hide Segments"},
      {"one circle", [](MenuProgram& t) { t.Select({kA, kB}); t.Choose(kCircleByCentreAndPointRow); },
       "&Undo Construct Circle", "&Hide Circle", "&Trace Circle", "&Undo Hide Circle"},
      {"one measurement", [](MenuProgram& t) { t.Select({kA, kB}); t.Choose(kDistanceRow); },
       "&Undo Construct Distance Measurement", "&Hide Distance Measurement", "(no trace)",
       "&Undo Hide Distance Measurement"},
      {"three measurements",
       [](MenuProgram& t) {
         // Construct Segment leaves the new segments selected, so Length then measures them
         // together in one undo step.
         t.Select({kA, kB, kC});
         t.Choose(kSegmentRow);
         t.Choose(kLengthRow);
       },
       "&Undo Construct Distance Measurements", "&Hide Distance Measurements", "(no trace)",
       "&Undo Hide Distance Measurements"},
      {"a segment and a circle",
       [](MenuProgram& t) {
         t.Select({kA, kB});
         t.Choose(kSegmentRow);
         t.Select({kC, kD});
         t.Choose(kCircleByCentreAndPointRow);
         // With centre C and radius 200 the circle passes close to (241, 159), as 141 to the right
         // and 141 up is about 199.4 pixels away; (200, 100) is the middle of segment A-B.
         // Selecting is no undo step, so Undo still names the circle.
         t.Select({QPoint(200, 100), QPoint(241, 159)});  // the segment, and the circle away from its points
       },
       "&Undo Construct Circle", "&Hide Path Objects", "&Trace Path Objects", "&Undo Hide Path Objects"},
  };
  for (const MenuTexts& c : cases) {
    SCOPED_TRACE(c.selection);
    MenuProgram t;
    t.MakePoints({kA, kB, kC, kD});
    c.build(t);
    // Cuts the text at the tab before the shortcut; without a tab, find gives npos and substr
    // returns the whole text.
    const auto withoutKey = [](std::string text) { return text.substr(0, text.find('\t')); };
    EXPECT_EQ(withoutKey(t.TextOf(kUndoRow)), c.undoBuild);
    EXPECT_EQ(withoutKey(t.TextOf(kHideRow)), c.hide);
    EXPECT_EQ(t.EnabledOf(kTraceRow) ? withoutKey(t.TextOf(kTraceRow)) : std::string("(no trace)"), c.trace);
    ASSERT_TRUE(t.Choose(kHideRow));
    EXPECT_EQ(withoutKey(t.TextOf(kUndoRow)), c.undoHide);
  }
}
