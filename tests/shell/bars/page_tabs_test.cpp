// The page tabs of a document window: hidden for one page, shown for two, an "&" in a name shown
// as itself, and the separator dragged closed and open again turning the document's option off
// and on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <cstring>

#include "core/foundation/memory.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/sketch/sketch_record.h"
#include "shell/app/child_frame.h"
#include "shell/bars/fgt_splitter.h"
#include "shell/bars/page_tab_rules.h"
#include "shell/document/scribble_doc.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/sample_files.h"
#include "tests/shell/shell_fixture.h"

namespace {

// Finds the splitter as the parent widget of the document's first view. The result is null if
// either cast fails, so callers assert on it; the document must have at least one view, since
// front() is called unchecked.
CFgtSplitter* SplitterOf(CScribbleDoc* document) {
  auto* view = dynamic_cast<CFGTView*>(document->Views().front());
  return view != nullptr ? dynamic_cast<CFgtSplitter*>(view->parentWidget()) : nullptr;
}

// Returns void because the ASSERT macros need it. A failed assertion leaves only this helper, and
// the calling test goes on.
void AddNamedPage(CScribbleDoc* document, const char* name) {
  SketchRecord* page = nullptr;
  ASSERT_EQ(DocumentCreateEntry(document->Record(), &page, kEntryPages, document->Shell()), kResultSuccess);
  // The page gets its own block from the core's allocator, with one byte more for the terminating
  // zero, and not the caller's pointer.
  auto* copy = static_cast<char*>(AllocCoreMemory(std::strlen(name) + 1, 0));
  ASSERT_NE(copy, nullptr);
  std::memcpy(copy, name, std::strlen(name) + 1);
  page->name = copy;
}

// Sends the event directly, so the widget has handled it by the time this returns and the tests
// can check at once. The position is in the widget's own coordinates.
void Mouse(QWidget* widget, QEvent::Type type, QPoint at) {
  // Qt reports the buttons still held after the event, so a release of the only button carries
  // none.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

TEST(PageTabs, OnePageHidesThemTwoShowThemAndAnAmpersandShowsAsItself) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  CScribbleDoc* document = OpenScribbleDocs().front();
  CFgtSplitter* splitter = SplitterOf(document);
  ASSERT_NE(splitter, nullptr);
  PumpEvents(30);
  // With the option on, the single page is the only reason left for hiding the tabs. The record is
  // changed behind the splitter's back, so RebuildPageTabs has to follow.
  document->Record()->settings.showPageTabs = 1;
  splitter->RebuildPageTabs();
  EXPECT_EQ(splitter->Tabs()->count(), 1);
  EXPECT_FALSE(splitter->Tabs()->isVisible());
  // One page gives kNoStripWidth, while the option turned off gives kCollapsedStripWidth further
  // down; the two cases are kept apart.
  EXPECT_EQ(splitter->StripWidth(), kNoStripWidth);

  AddNamedPage(document, "A&B");
  splitter->RebuildPageTabs();
  ASSERT_EQ(splitter->Tabs()->count(), 2);
  EXPECT_TRUE(splitter->Tabs()->isVisible());
  EXPECT_GT(splitter->StripWidth(), kCollapsedStripWidth);
  EXPECT_EQ(splitter->Tabs()->ShownText(0).toStdString(), "1");
  EXPECT_EQ(splitter->Tabs()->ShownText(1).toStdString(), "A&B");
  // The tab itself holds the encoded text, since Qt would read an ampersand there as a shortcut
  // mark; ShownText gives the real name.
  EXPECT_EQ(splitter->Tabs()->tabText(1).toStdString(), "AmB");  // measured as an "m"

  // The option off hides the strip even with two pages.
  document->Record()->settings.showPageTabs = 0;
  splitter->RebuildPageTabs();
  EXPECT_FALSE(splitter->Tabs()->isVisible());
  EXPECT_EQ(splitter->StripWidth(), kCollapsedStripWidth);
}

TEST(PageTabs, TheSeparatorDraggedClosedTurnsTheOptionOffAndDraggedOutTurnsItOn) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  CScribbleDoc* document = OpenScribbleDocs().front();
  CFgtSplitter* splitter = SplitterOf(document);
  ASSERT_NE(splitter, nullptr);
  PumpEvents(30);
  document->Record()->settings.showPageTabs = 1;
  AddNamedPage(document, "Second");
  splitter->RebuildPageTabs();
  ASSERT_TRUE(splitter->Tabs()->isVisible());

  // Kept for the whole test: both drags run along this row and only x changes.
  const int y = splitter->SeparatorRect().center().y();
  Mouse(splitter, QEvent::MouseButtonPress, splitter->SeparatorRect().center());
  // An x of 2 is little enough to count as closed, so the strip collapses instead of becoming 4
  // wide.
  Mouse(splitter, QEvent::MouseMove, QPoint(2, y));
  Mouse(splitter, QEvent::MouseButtonRelease, QPoint(2, y));
  EXPECT_EQ(splitter->StripWidth(), kCollapsedStripWidth);
  EXPECT_FALSE(splitter->Tabs()->isVisible());
  EXPECT_EQ(document->Record()->settings.showPageTabs, 0);

  // The separator moved when the strip collapsed, so its place is read again; the old point would
  // miss it.
  Mouse(splitter, QEvent::MouseButtonPress, splitter->SeparatorRect().center());
  Mouse(splitter, QEvent::MouseMove, QPoint(200, y));
  Mouse(splitter, QEvent::MouseButtonRelease, QPoint(200, y));
  // The strip ends 2 beyond the pointer: 200 + 2 = 202. This needs a column of at least 220, as
  // the pointer's x is capped at the column less 20.
  EXPECT_EQ(splitter->StripWidth(), 202);
  EXPECT_TRUE(splitter->Tabs()->isVisible());
  EXPECT_EQ(document->Record()->settings.showPageTabs, 1);
}

TEST(PageTabs, AClickOnATabMakesItsPageActive) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  CScribbleDoc* document = OpenScribbleDocs().front();
  CFgtSplitter* splitter = SplitterOf(document);
  ASSERT_NE(splitter, nullptr);
  document->Record()->settings.showPageTabs = 1;
  AddNamedPage(document, "Second");
  splitter->RebuildPageTabs();
  SketchRecord* second = DocumentPages(document->Record())[1];
  // Stands in for the click. The tab bar signals a change only when the index differs, so the
  // first tab has to be current before this.
  splitter->Tabs()->setCurrentIndex(1);
  EXPECT_EQ(document->Record()->activePage, second);
  EXPECT_EQ(document->GetSketch(), second);
}

// A document of two pages opened from its file shows both tabs whole in a strip that holds them,
// whatever the order in which its window gets its size and its tabs.
TEST(PageTabs, AReopenedDocumentOfTwoPagesShowsBothTabsWhole) {
  RunningProgram program;
  const std::string path = (program.folder.Path() / "pages.fgt").string();
  // The file must be there before Start, which opens it from its argument.
  WritePageLinkSketchFile(path);
  ASSERT_EQ(program.Start({path}), CFGTApp::StartResult::kStarted);
  ASSERT_FALSE(OpenScribbleDocs().empty());
  CScribbleDoc* document = OpenScribbleDocs().back();
  ASSERT_EQ(DocumentPageCount(document->Record()), 2u);
  // Here the option comes with the opened file; the test does not set it.
  ASSERT_NE(document->Record()->settings.showPageTabs, 0);
  CFgtSplitter* splitter = SplitterOf(document);
  ASSERT_NE(splitter, nullptr);
  // Lets pending layout and resizing finish, so that the widths below are the final ones.
  PumpEvents(100);
  PageTabCtrl* tabs = splitter->Tabs();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_TRUE(tabs->isVisible());
  // QRect::right() is the last pixel inside, left + width - 1; adding 1 gives the width needed. A
  // tab at 50 that is 30 wide has right() 79 and needs 80.
  const int lastRight = tabs->tabRect(1).right() + 1;
  EXPECT_GT(tabs->tabRect(1).width(), 0);
  EXPECT_GE(tabs->width(), lastRight) << "the strip holds both tabs";
  EXPECT_GE(splitter->StripWidth(), lastRight);
}

// A document window made narrower than its tabs and widened again shows its tabs again.
TEST(PageTabs, AWindowNarrowedAndWidenedAgainShowsItsTabsAgain) {
  RunningProgram program;
  const std::string path = (program.folder.Path() / "pages.fgt").string();
  WritePageLinkSketchFile(path);
  ASSERT_EQ(program.Start({path}), CFGTApp::StartResult::kStarted);
  CScribbleDoc* document = OpenScribbleDocs().back();
  CFgtSplitter* splitter = SplitterOf(document);
  ASSERT_NE(splitter, nullptr);
  PumpEvents(50);
  ASSERT_TRUE(splitter->Tabs()->isVisible());
  // The width to come back to. The same splitter goes through all three rounds, so a loss in one
  // would also show in the next.
  const int shown = splitter->StripWidth();
  for (const int narrow : {90, 40, 10}) {
    SCOPED_TRACE(narrow);
    splitter->resize(narrow, splitter->height());
    // Lets the narrow size take full effect before the window widens again.
    PumpEvents(10);
    splitter->resize(600, splitter->height());
    PumpEvents(10);
    EXPECT_TRUE(splitter->Tabs()->isVisible());
    EXPECT_EQ(splitter->StripWidth(), shown);
    EXPECT_GE(splitter->Tabs()->width(), splitter->Tabs()->tabRect(1).right() + 1) << "both tabs whole";
  }
}

}  // namespace
