// The menu prompts (the menu bar's and the custom tools menu's) and the toolbox's tips under a
// real window system and window manager: the pointer is moved and clicked by xdotool, so that
// every event comes from the X server as a person's would. These tests run only when FIGURETTE_WINDOW_MANAGER_TESTS is set and the program
// runs on X (scripts/window-manager-tests starts Xvfb and openbox and runs them); elsewhere they
// are skipped.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "core/model/graph/selection.h"
#include "core/model/sketch/current_sketch.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/toolbox.h"
#include "shell/app/shell_rows.h"
#include "shell/app/main_frame.h"
#include "shell/bars/toolbox_bar.h"
#include "shell/document/fgt_doc_manager.h"
#include "shell/document/scribble_doc.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/support/platform/shown_window_work.h"

namespace {

bool UnderAWindowManager() {
  TestQtApplication();
  return std::getenv("FIGURETTE_WINDOW_MANAGER_TESTS") != nullptr && QGuiApplication::platformName() == "xcb";
}

void Pointer(const QStringList& arguments) {
  ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(' ').toStdString();
  PumpEvents(30);
}

void MoveTo(QWidget* widget, QPoint at) {
  const QPoint global = widget->mapToGlobal(at);
  Pointer({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

std::string StatusLine(CMainFrame* frame) { return frame->statusBar()->currentMessage().toStdString(); }

// The program with its main window shown and in front, as it starts for a person.
struct ShownProgram {
  RunningProgram program;
  CMainFrame* frame = nullptr;
  ShownProgram() {
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    frame = program.app.MainFrame();
    frame->show();
    frame->raise();
    frame->activateWindow();
    EXPECT_TRUE(PumpUntil([&] { return frame->isActiveWindow(); }, 5000));
    PumpEvents(300);
  }
};

TEST(UnderAWindowManager, AMenuOpenedFromTheMenuBarShowsTheHoveredItemsPrompt) {
  if (!UnderAWindowManager()) GTEST_SKIP() << "needs X and a window manager";
  ShownProgram t;
  struct Case {
    const char* what;
    int row;  // -1: the Help menu's first page
    const char* prompt;
  };
  const Case cases[] = {
      {"File > Open...", 16, "Opens an existing document"},
      {"Edit > Preferences...", 74, "Changes the units, precision, colors and other preferences"},
      {"Display > Show Toolbox", 76, "Shows or hides the toolbox"},
      {"Help > first page", -1, "Opens this page of Figurette Help"},
  };
  QMenuBar* bar = t.frame->menuBar();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QAction* item = c.row >= 0 ? t.frame->CoreItemOfRow(c.row) : t.frame->ActionOf(ShellRowId(kShellHelpPageRow));
    ASSERT_NE(item, nullptr);
    QMenu* menu = MenuHolding(item);
    ASSERT_NE(menu, nullptr);
    QAction* title = menu->menuAction();
    MoveTo(bar, bar->actionGeometry(title).center());
    Pointer({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(PumpUntil([&] { return menu->isVisible(); }, 3000)) << "the menu opened";
    const QRect box = menu->actionGeometry(item);
    for (int step = 4; step >= 0; --step) MoveTo(menu, box.center() + QPoint(step * 4, 0));
    (void)PumpUntil([&] { return StatusLine(t.frame) == c.prompt; }, 1500);
    std::cout << c.what << ": status line \"" << StatusLine(t.frame) << "\"\n";
    EXPECT_EQ(StatusLine(t.frame), c.prompt);
    Pointer({QStringLiteral("key"), QStringLiteral("Escape")});
    Pointer({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(PumpUntil([&] { return !menu->isVisible(); }, 3000));
    EXPECT_EQ(StatusLine(t.frame), "") << "the prompt went with the menu";
  }
}

TEST(UnderAWindowManager, EachToolboxButtonShowsItsTipAndItsPrompt) {
  if (!UnderAWindowManager()) GTEST_SKIP() << "needs X and a window manager";
  ShownProgram t;
  ToolboxBar* toolbox = t.frame->Toolbox();
  ASSERT_NE(toolbox, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return toolbox->isVisible(); }));
  struct Texts {
    const char* tip;
    const char* prompt;
  };
  const Texts texts[] = {
      {"Translate Selection Arrow\nRight-click for the variants", "Select objects and drag them"},
      {"Point", "Construct points"},
      {"Compass", "Construct circles"},
      {"Segment Straightedge\nRight-click for the variants", "Construct segments"},
      {"Text", "Create captions, and show or hide labels"},
      {"Custom Tool", "Choose a custom tool"},
  };
  ASSERT_EQ(ToolboxGroupEntryCount(0), static_cast<std::int32_t>(std::size(texts)));
  QWidget* paper = t.frame->centralWidget();
  for (int entry = 1; entry <= ToolboxGroupEntryCount(0); ++entry) {
    const Texts& expected = texts[entry - 1];
    QToolButton* button = toolbox->ButtonOf(entry);
    SCOPED_TRACE(entry);
    MoveTo(paper, QPoint(paper->width() / 2, paper->height() / 2));
    (void)PumpUntil([] { return !QToolTip::isVisible(); }, 1500);
    MoveTo(button, QPoint(button->width() / 2 - 2, button->height() / 2));
    MoveTo(button, QPoint(button->width() / 2, button->height() / 2));
    (void)PumpUntil([&] { return StatusLine(t.frame) == expected.prompt; }, 1500);
    (void)PumpUntil([&] { return QToolTip::isVisible() && QToolTip::text() == expected.tip; }, 3000);
    std::string tip = QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string("(no tip)");
    for (char& c : tip) c = c == '\n' ? '|' : c;
    std::cout << "button " << entry << ": tip \"" << tip << "\", status line \"" << StatusLine(t.frame) << "\"\n";
    EXPECT_EQ(StatusLine(t.frame), expected.prompt);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), expected.tip);
  }
}

// The custom tools menu beside the Custom Tool button, opened with a click while no custom tool is
// in use: its first item says what it does.
TEST(UnderAWindowManager, TheCustomToolsMenuShowsItsItemsPrompts) {
  if (!UnderAWindowManager()) GTEST_SKIP() << "needs X and a window manager";
  ShownProgram t;
  SketchViewDriver view(t.program);
  view.ChooseTool(kToolPoint);
  view.Click({100, 100});
  view.ChooseTool(kToolTranslateArrow);
  {
    CurrentSketchScope scope(view.sketch);
    for (ObjectRecord* object : view.PageObjects()) (void)SelectObject(object);
  }
  ToolboxBar* toolbox = t.frame->Toolbox();
  ASSERT_NE(toolbox, nullptr);
  QToolButton* custom = toolbox->ButtonOf(ToolboxGroupEntryCount(0));
  ASSERT_NE(custom, nullptr);
  std::string item;
  std::string shown;
  ShownWindowWork hovering(
      "the custom tools menu",
      [] {
        QMenu* menu = ShownPopupMenu();
        return menu != nullptr && !menu->actions().isEmpty() ? menu : nullptr;
      },
      [&](QMenu* menu) {
        QAction* first = menu->actions().front();
        item = first->text().toStdString();
        const QRect box = menu->actionGeometry(first);
        for (int step = 4; step >= 0; --step) MoveTo(menu, box.center() + QPoint(step * 4, 0));
        (void)PumpUntil([&] { return !StatusLine(t.frame).empty(); }, 1500);
        shown = StatusLine(t.frame);
        Pointer({QStringLiteral("key"), QStringLiteral("Escape")});
      });
  MoveTo(custom, QPoint(custom->width() / 2, custom->height() / 2));
  Pointer({QStringLiteral("click"), QStringLiteral("1")});
  ASSERT_TRUE(PumpUntil([&] { return hovering.done; }, kShownWindowWait)) << "the menu opened";
  std::cout << "custom tools menu, " << item << ": status line \"" << shown << "\"\n";
  EXPECT_EQ(item, "Create New Tool...");
  EXPECT_EQ(shown, "Create a new custom tool from the selected objects");
}

// The close boxes clicked where a person clicks them: the document window's on its title bar,
// the main window's on the frame the window manager draws. Each asks its question in a real
// message box that takes the keyboard; Escape (Cancel) keeps everything, N (No) goes on.
TEST(UnderAWindowManager, TheCloseBoxesAskInABoxThatHasTheKeyboard) {
  if (!UnderAWindowManager()) GTEST_SKIP() << "needs X and a window manager";
  ShownProgram t;
  t.program.app.DocManager()->SetQuestion({});
  SketchViewDriver view(t.program);
  view.ChooseTool(kToolPoint);
  view.Click({150, 120});
  view.ChooseTool(kToolTranslateArrow);
  ASSERT_TRUE(view.document->NeedsSave());
  auto* window = dynamic_cast<QMdiSubWindow*>(t.frame->ActiveChild());
  ASSERT_NE(window, nullptr);

  // Answers the question box with a key once it is up and has the keyboard; what it asked and
  // whether it had the keyboard are kept.
  struct Asked {
    int count = 0;
    std::string text;
    bool keyboard = false;
  };
  auto answer = [&](Asked* asked, const char* key) {
    return std::make_unique<ShownWindowWork>(
        "the save question", [] { return ActiveModal<QMessageBox>(); },
        [asked, key](QMessageBox* box) {
          ++asked->count;
          asked->text = box->text().toStdString();
          asked->keyboard = PumpUntil([&] { return box->isActiveWindow(); }, 3000);
          Pointer({QStringLiteral("key"), QString::fromLatin1(key)});
        });
  };

  Asked byWindow;
  {
    auto watch = answer(&byWindow, "Escape");
    MoveTo(window, CloseBoxOf(window).center());
    Pointer({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(PumpUntil([&] { return watch->done; }, kShownWindowWait)) << "the document window asked";
    PumpEvents(300);
  }
  std::cout << "document window's close box: \"" << byWindow.text << "\" asked " << byWindow.count
            << " time(s), keyboard in the box: " << byWindow.keyboard << ", windows left after Escape: "
            << t.frame->MdiArea()->subWindowList().size() << "\n";
  EXPECT_EQ(byWindow.count, 1);
  EXPECT_EQ(byWindow.text, "Save changes to " + view.document->Title().toStdString() + "?");
  EXPECT_TRUE(byWindow.keyboard);
  EXPECT_EQ(t.frame->MdiArea()->subWindowList().size(), 1);

  // The main window's close box: at the right of the title bar that the window manager adds
  // above the window.
  Asked byMain;
  const QRect outer = t.frame->frameGeometry();
  const int titleBar = t.frame->geometry().top() - outer.top();
  ASSERT_GT(titleBar, 8) << "the window manager framed the window";
  const QPoint box(outer.right() - titleBar / 2 - 2, outer.top() + titleBar / 2);
  for (const char* key : {"Escape", "n"}) {
    const int before = byMain.count;
    auto watch = answer(&byMain, key);
    Pointer({QStringLiteral("mousemove"), QString::number(box.x()), QString::number(box.y())});
    Pointer({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(PumpUntil([&] { return watch->done; }, kShownWindowWait)) << "the main window asked";
    PumpEvents(300);
    std::cout << "main window's close box, answered " << key << ": \"" << byMain.text << "\" asked "
              << byMain.count - before << " time(s), keyboard in the box: " << byMain.keyboard
              << ", main window shown after: " << t.frame->isVisible() << "\n";
    EXPECT_EQ(byMain.count - before, 1);
    EXPECT_TRUE(byMain.keyboard);
  }
  EXPECT_TRUE(PumpUntil([&] { return !t.frame->isVisible(); }, 3000)) << "No to the only question quits";
}

}  // namespace
