// The document windows of the running program: where they open and how large, Cascade, the
// Window menu's list, the page tabs of a document of several pages and the place a document was
// scrolled to when it was saved.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <functional>

#include "core/model/documents/document_record.h"
#include "core/tools/commands/command_rows.h"
#include "core/model/sketch/sketch_record.h"
#include "platform/menus/menu_manager.h"
#include "shell/app/child_frame.h"
#include "shell/app/child_placement.h"
#include "shell/app/main_frame.h"
#include "shell/bars/fgt_splitter.h"
#include "shell/document/scribble_doc.h"
#include "shell/app/shell_rows.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/sample_files.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/sample_documents.h"

namespace {

// A document of a few points written to path, adjusted before it is written.
void WriteDocument(const std::string& path, const std::function<void(SampleDocument&)>& adjust) {
  TestQtApplication();
  SampleDocument sample;
  sample.Point(100, 80);
  sample.Point(300, 200);
  adjust(sample);
  ResultCode result = 0;
  WriteBytes(path, DocumentBytes(sample.document, false, &result));
}

QMdiArea* Area(RunningProgram& program) { return program.app.MainFrame()->MdiArea(); }

CChildFrame* ActiveFrame(RunningProgram& program) {
  return dynamic_cast<CChildFrame*>(Area(program)->activeSubWindow());
}

// The window lies whole inside the area that holds the windows.
void ExpectInsideArea(RunningProgram& program, const QMdiSubWindow* child) {
  const QRect room(QPoint(0, 0), Area(program)->viewport()->size());
  EXPECT_TRUE(room.contains(child->geometry()))
      << "window " << child->geometry().x() << "," << child->geometry().y() << " " << child->width() << "x"
      << child->height() << " in " << room.width() << "x" << room.height();
}

struct Program {
  RunningProgram program;
  Program() {
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    PumpUntil([&] { return program.app.MainFrame()->isVisible() && ActiveFrame(program) != nullptr; });
  }
  // Opens the file and answers its window, null when it did not open.
  CChildFrame* Open(const std::string& path) {
    if (program.app.OpenDocumentFile(QString::fromStdString(path)) == nullptr) return nullptr;
    PumpEvents(50);
    return ActiveFrame(program);
  }
  void NewDocument() {
    RunShellRow(kShellNewRow);
    PumpEvents(30);
  }
};

TEST(DocumentWindows, EachNewWindowOpensBelowAndRightOfTheLastAndInsideTheMainWindow) {
  Program t;
  for (int i = 0; i < 4; ++i) t.NewDocument();
  const QList<QMdiSubWindow*> windows = Area(t.program)->subWindowList(QMdiArea::CreationOrder);
  ASSERT_EQ(windows.size(), 5);
  for (int i = 0; i < windows.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectInsideArea(t.program, windows[i]);
    EXPECT_GE(windows[i]->widget()->width(), kLeastViewWidth);
    if (i > 0 && windows[i]->pos() != QPoint(0, 0)) {
      EXPECT_GT(windows[i]->x(), windows[i - 1]->x());
      EXPECT_GT(windows[i]->y(), windows[i - 1]->y());
    }
  }
  EXPECT_NE(windows[1]->pos(), windows[0]->pos());
}

TEST(DocumentWindows, CascadeKeepsTheWindowsUsableAndInsideTheMainWindow) {
  Program t;
  for (int i = 0; i < 2; ++i) t.NewDocument();
  RunShellRow(kShellCascadeRow);
  PumpEvents(30);
  const QList<QMdiSubWindow*> windows = Area(t.program)->subWindowList(QMdiArea::CreationOrder);
  ASSERT_EQ(windows.size(), 3);
  for (int i = 0; i < windows.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectInsideArea(t.program, windows[i]);
    // More than a title bar: the view has room to work in.
    EXPECT_GE(windows[i]->widget()->height(), kLeastViewHeight);
    if (i > 0) {
      EXPECT_GT(windows[i]->y(), windows[i - 1]->y());
    }
  }
}

// After Tile, Cascade gives every window one size again and stacks them so that each title bar
// shows below the one before, the active window in front.
TEST(DocumentWindows, CascadeAfterTileStacksWindowsOfOneSizeWithEveryTitleBarShowing) {
  Program t;
  for (int i = 0; i < 3; ++i) t.NewDocument();
  QMdiArea* area = Area(t.program);
  const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::CreationOrder);
  ASSERT_EQ(windows.size(), 4);
  area->setActiveSubWindow(windows[1]);
  RunShellRow(kShellTileRow);
  PumpEvents(30);
  RunShellRow(kShellCascadeRow);
  PumpEvents(30);
  const QList<QMdiSubWindow*> stacked = area->subWindowList(QMdiArea::StackingOrder);  // the front one last
  ASSERT_EQ(stacked.size(), 4);
  EXPECT_EQ(stacked.back(), windows[1]) << "the active window is in front";
  const int step = CascadeStep(windows[0]);
  for (int i = 0; i < stacked.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectInsideArea(t.program, stacked[i]);
    EXPECT_EQ(stacked[i]->size(), stacked[0]->size());
    EXPECT_GE(stacked[i]->widget()->height(), kLeastViewHeight);
    if (i > 0) {
      EXPECT_EQ(stacked[i]->pos(), stacked[i - 1]->pos() + QPoint(step, step))
          << "the title bar behind shows above this one";
    }
  }
}

TEST(DocumentWindows, TheWindowMenuListsTheOpenWindowsAndActivatesTheOneChosen) {
  Program t;
  t.NewDocument();
  QAction* cascade = t.program.app.MainFrame()->ActionOf(ShellRowId(kShellCascadeRow));
  ASSERT_NE(cascade, nullptr);
  QMenu* menu = nullptr;
  for (QObject* owner : cascade->associatedObjects()) {
    if (auto* found = qobject_cast<QMenu*>(owner)) menu = found;
  }
  ASSERT_NE(menu, nullptr);
  auto listed = [&] {
    emit menu->aboutToShow();
    std::vector<QAction*> items;
    for (QAction* action : menu->actions()) {
      if (action->isCheckable() && action->text().startsWith(QLatin1Char('&'))) items.push_back(action);
    }
    return items;
  };
  const QList<QMdiSubWindow*> windows = Area(t.program)->subWindowList(QMdiArea::CreationOrder);
  std::vector<QAction*> items = listed();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0]->text().contains(windows[0]->windowTitle().remove(QStringLiteral("[*]"))));
  EXPECT_TRUE(items[1]->isChecked());  // the newest is active
  EXPECT_FALSE(items[0]->isChecked());
  items[0]->trigger();
  EXPECT_EQ(Area(t.program)->activeSubWindow(), windows[0]);
  // Shown again, the list is made anew: still one item per window.
  items = listed();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0]->isChecked());
}

// File > Close of the front window makes the window that was in front before it the active one,
// the one the person last worked in, and not the window opened first.
TEST(DocumentWindows, ClosingTheFrontWindowActivatesTheOneThatWasActiveBeforeIt) {
  Program t;
  t.NewDocument();
  t.NewDocument();
  const QList<QMdiSubWindow*> windows = Area(t.program)->subWindowList(QMdiArea::CreationOrder);
  ASSERT_EQ(windows.size(), 3);
  CMainFrame* frame = t.program.app.MainFrame();
  QAction* close = frame->CoreItemOfRow(kCloseRow);
  ASSERT_NE(close, nullptr);
  // Worked in last: the newest, after the second; closing the newest leaves the second.
  ASSERT_EQ(Area(t.program)->activeSubWindow(), windows[2]);
  ASSERT_TRUE(ChooseFromMenuBar(frame, close));
  PumpEvents(30);
  ASSERT_EQ(Area(t.program)->subWindowList().size(), 2);
  EXPECT_EQ(Area(t.program)->activeSubWindow(), windows[1]);
  // The first chosen from the Window menu's order, then the second made active again and closed:
  // the first comes back.
  Area(t.program)->setActiveSubWindow(windows[0]);
  Area(t.program)->setActiveSubWindow(windows[1]);
  PumpEvents(10);
  ASSERT_TRUE(ChooseFromMenuBar(frame, close));
  PumpEvents(30);
  ASSERT_EQ(Area(t.program)->subWindowList().size(), 1);
  EXPECT_EQ(Area(t.program)->activeSubWindow(), windows[0]);
}

// The size a document kept for its window: kept when there is room; a tiny one opens usable.
TEST(DocumentWindows, AWindowOpensAtTheSizeItsDocumentKeptButNeverTiny) {
  struct SizeCase {
    const char* name;
    std::int16_t width, height;
    int expectedWidth, expectedHeight;
  };
  const SizeCase cases[] = {
      {"kept size", 420, 260, 420, 260},
      {"tiny", 50, 50, kLeastViewWidth, kLeastViewHeight},
  };
  Program t;
  for (const SizeCase& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string path = t.program.folder.PathOf(std::string(test.name) + ".fgt");
    WriteDocument(path, [&](SampleDocument& sample) {
      sample.document->settings.windowWidth = test.width;
      sample.document->settings.windowHeight = test.height;
    });
    CChildFrame* frame = t.Open(path);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->View()->width(), test.expectedWidth);
    EXPECT_EQ(frame->View()->height(), test.expectedHeight);
    ExpectInsideArea(t.program, frame);
  }
}

TEST(DocumentWindows, ADocumentOfTwoPagesOpensWithItsTabsShownWhole) {
  Program t;
  const std::string path = t.program.folder.PathOf("pages.fgt");
  WriteDocument(path, [](SampleDocument& sample) {
    sample.document->settings.showPageTabs = 1;
    sample.AddPage();
    sample.Point(50, 50);
  });
  CChildFrame* frame = t.Open(path);
  ASSERT_NE(frame, nullptr);
  auto* splitter = dynamic_cast<CFgtSplitter*>(frame->widget());
  ASSERT_NE(splitter, nullptr);
  QTabBar* tabs = splitter->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_TRUE(tabs->isVisible());
  // Both tabs lie inside the strip: no scroll arrows in their place.
  EXPECT_LE(tabs->tabRect(1).right(), tabs->width());
  EXPECT_GT(tabs->tabRect(0).width(), 10);
}

TEST(DocumentWindows, ADocumentOpensScrolledWhereItWasSaved) {
  Program t;
  // A page kept scrolled to the left and above the sketch's origin.
  const std::string path = t.program.folder.PathOf("scrolled.fgt");
  WriteDocument(path, [](SampleDocument& sample) { sample.page->windowRect = ShortRect{-120, -60, 380, 340}; });
  CChildFrame* frame = t.Open(path);
  ASSERT_NE(frame, nullptr);
  CFGTView* view = frame->View();
  EXPECT_EQ(view->HorizontalBar().position, -120);
  EXPECT_EQ(view->VerticalBar().position, -60);

  // Scrolled elsewhere and saved, it opens there again.
  view->ScrollAction(true, ScrollAction::kLineDown);
  view->ScrollAction(false, ScrollAction::kLineDown);
  const int h = view->HorizontalBar().position;
  const int v = view->VerticalBar().position;
  const std::string again = t.program.folder.PathOf("again.fgt");
  t.program.saveNames.push_back(QString::fromStdString(again));
  RunShellRow(kShellSaveAsRow);
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(again)));
  frame->close();
  PumpEvents(30);
  CChildFrame* reopened = t.Open(again);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->View()->HorizontalBar().position, h);
  EXPECT_EQ(reopened->View()->VerticalBar().position, v);
}

TEST(DocumentWindows, WithMaximizedChildrenAskedForTheFirstWindowOpensMaximized) {
  RunningProgram program;
  ASSERT_EQ(program.Start({"-md"}), CFGTApp::StartResult::kStarted);
  ASSERT_TRUE(PumpUntil([&] { return ActiveFrame(program) != nullptr; }));
  EXPECT_TRUE(ActiveFrame(program)->isMaximized());
  // Without the switch it opens in the cascade.
  program.app.ExitInstance();
  Program plain;
  EXPECT_FALSE(ActiveFrame(plain.program)->isMaximized());
}

TEST(DocumentWindows, EachPageShowsFromWhereItWasLeft) {
  Program t;
  const std::string path = t.program.folder.PathOf("two pages.fgt");
  WriteDocument(path, [](SampleDocument& sample) {
    sample.document->settings.showPageTabs = 1;
    sample.AddPage();
    sample.Point(-30, -20);
    sample.page->windowRect = ShortRect{-50, -40, 350, 260};
  });
  CChildFrame* frame = t.Open(path);
  ASSERT_NE(frame, nullptr);
  CFGTView* view = frame->View();
  QTabBar* tabs = frame->widget()->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  ASSERT_EQ(tabs->currentIndex(), 0);
  view->ScrollAction(false, ScrollAction::kLineDown);
  const int firstPageTop = view->VerticalBar().position;
  tabs->setCurrentIndex(1);
  PumpEvents(30);
  EXPECT_EQ(view->HorizontalBar().position, -50);
  EXPECT_EQ(view->VerticalBar().position, -40);
  tabs->setCurrentIndex(0);
  PumpEvents(30);
  EXPECT_EQ(view->HorizontalBar().position, 0);
  EXPECT_EQ(view->VerticalBar().position, firstPageTop);
}

}  // namespace
