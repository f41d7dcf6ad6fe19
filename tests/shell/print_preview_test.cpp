#include "shell/view/print_preview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "shell/app/main_frame.h"
#include "shell/document/scribble_doc.h"
#include "shell/app/shell_rows.h"
#include "shell/framework/printing.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/platform/shown_window_work.h"
#include "tests/support/program_constructions.h"

namespace {

class PrintPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(program_.Start(), CFGTApp::StartResult::kStarted);
    document_ = OpenScribbleDocs().at(0);
    view_ = dynamic_cast<CFGTView*>(document_->GetActiveView());
    ASSERT_NE(view_, nullptr);
    SetProgramPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
  }
  void TearDown() override {
    SetProgramPageLayout(QPrinter(QPrinter::HighResolution).pageLayout());
    SetCurrentSketch(nullptr, nullptr);
  }
  // A segment wider than one page at full size: it prints on two pages side by side.
  void TwoPagesWide() {
    CurrentSketchScope scope(document_->GetSketch());
    ObjectRecord* a = ProgramFreePoint(20, 100);
    ObjectRecord* b = ProgramFreePoint(1200, 140);
    ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, b});
  }
  // Pages as Print sends them to a PDF file.
  int PrintedPages() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setPageLayout(ProgramPageLayout());
    pdf.setResolution(300);
    return view_->PrintTo(&pdf);
  }

  RunningProgram program_;
  CScribbleDoc* document_ = nullptr;
  CFGTView* view_ = nullptr;
};

TEST_F(PrintPreview, ATwoPageWideSketchShowsThePagesPrintSends) {
  TwoPagesWide();
  CFgtPreview preview(view_);
  ASSERT_EQ(preview.PageCount(), 2);
  EXPECT_EQ(preview.ShownPages(), 2);
  EXPECT_EQ(preview.ScaleText(), QStringLiteral("100"));
  EXPECT_EQ(PrintedPages(), preview.PageCount());
  // Each page shows its part of the segment: dark pixels on both, white around.
  for (int index = 0; index < 2; ++index) {
    const QImage& page = preview.Page(index);
    int dark = 0;
    for (int y = 0; y < page.height(); y += 2) {
      for (int x = 0; x < page.width(); x += 2) dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    }
    EXPECT_GT(dark, 20) << "page " << index + 1;
    EXPECT_EQ(page.pixel(0, 0), qRgb(255, 255, 255));
  }
  // Page by page: one page shown once zoomed, the next and previous buttons step through.
  preview.ClickPage(QPoint(10, 10));
  EXPECT_EQ(preview.ZoomState(), 1);
  EXPECT_EQ(preview.ShownPages(), 1);
  preview.NextPage();
  EXPECT_EQ(preview.FirstShownPage(), 1);
  preview.NextPage();
  EXPECT_EQ(preview.FirstShownPage(), 1);
  preview.PreviousPage();
  EXPECT_EQ(preview.FirstShownPage(), 0);
  preview.ClickPage(QPoint(10, 10));
  preview.ClickPage(QPoint(10, 10));
  EXPECT_EQ(preview.ZoomState(), 0);
  preview.OnZoomOut();
  EXPECT_EQ(preview.ZoomState(), 0);
}

// Shown as a person opens it: the pages fill the window, the segment's thin line is unbroken at
// that size, and a click zooms in on the spot clicked.
TEST_F(PrintPreview, TheShownPagesFillTheWindowKeepThinLinesAndZoomOnTheSpotClicked) {
  TwoPagesWide();
  CFgtPreview preview(view_);
  preview.show();
  QApplication::processEvents();
  auto* area = preview.findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  QWidget* pages = area->widget();
  const QSize room = area->viewport()->size();
  EXPECT_GT(pages->height(), room.height() * 3 / 4);
  EXPECT_LE(pages->height(), room.height());
  EXPECT_LE(pages->width(), room.width());

  // The first page's columns under the segment each hold some of its line.
  const QImage shown = pages->grab().toImage();
  const int pageWidth = (pages->width() - 3 * 16) / 2;
  int broken = 0;
  for (int x = 16 + pageWidth / 4; x < 16 + pageWidth * 3 / 4; ++x) {
    bool inked = false;
    for (int y = 20; y < pages->height() - 20 && !inked; ++y) inked = qGray(shown.pixel(x, y)) < 250;
    broken += inked ? 0 : 1;
  }
  EXPECT_EQ(broken, 0);

  // A click low on the second page: once zoomed, that spot is in the middle of the window.
  const QPoint spot(pages->width() - 16 - pageWidth / 4, pages->height() * 3 / 4);
  preview.ClickPage(spot);
  ASSERT_EQ(preview.ZoomState(), 1);
  EXPECT_EQ(preview.FirstShownPage(), 1);
  QApplication::processEvents();
  EXPECT_GT(area->verticalScrollBar()->value(), 0);
  const QPoint origin = pages->mapTo(area->viewport(), QPoint(0, 0));
  const double ratio = static_cast<double>(pages->height() - 32) / (shown.height() - 32);
  EXPECT_NEAR(origin.x() + (pageWidth * 3 / 4 + 16) * ratio, room.width() / 2.0, room.width() / 4.0);
  EXPECT_NEAR(origin.y() + spot.y() * ratio, room.height() / 2.0, room.height() / 4.0);
}

TEST_F(PrintPreview, TheScaleFieldAndFitToPageSetTheSketchsPrintSettings) {
  TwoPagesWide();
  SketchRecord* sketch = document_->GetSketch();
  CFgtPreview preview(view_);
  const struct {
    const char* typed;
    const char* shown;
    int pages;
  } cases[] = {
      {"50", "50", 1},
      {"0", "100", 2},  // corrected, with a beep
      {"", "100", 2},
      {"x", "100", 2},
      {"9999", "5000", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    preview.SetScaleText(QString::fromLatin1(c.typed));
    EXPECT_EQ(preview.ScaleText(), QString::fromLatin1(c.shown));
    EXPECT_EQ(sketch->printLayout.percent, QString::fromLatin1(c.shown).toDouble());
    EXPECT_EQ(sketch->printLayout.fitToPage, 0);
    if (c.pages > 0) {
      EXPECT_EQ(preview.PageCount(), c.pages);
    }
  }
  EXPECT_GT(preview.PageCount(), 2);
  preview.OnFitToPage();
  EXPECT_EQ(preview.PageCount(), 1);
  EXPECT_EQ(sketch->printLayout.fitToPage, 1);
  const int fitted = preview.ScaleText().toInt();
  EXPECT_GT(fitted, 1);
  EXPECT_LT(fitted, 100);
  EXPECT_EQ(sketch->printLayout.percent, fitted);
  // Print then prints what the preview showed.
  EXPECT_EQ(PrintedPages(), 1);
  // Nothing in this sketch is a huge curve: Print Large Plots has nothing to change.
  EXPECT_FALSE(preview.LargePlotsOffered());
}

TEST_F(PrintPreview, TheFileMenuCommandOpensThePreview) {
  TwoPagesWide();
  bool shown = false;
  ShownWindowWork previewUp("a modal window", ActiveModal<QWidget>, [&](QWidget* modal) {
    auto* preview = dynamic_cast<CFgtPreview*>(modal);
    shown = preview != nullptr && preview->PageCount() == 2;
    modal->close();
  });
  ASSERT_TRUE(RunShellRow(kShellPrintPreviewRow));
  EXPECT_TRUE(shown);
}

// Enter in the scale field applies the typed scale and leaves the preview open: it presses no
// button, so a second Enter prints nothing either.
TEST_F(PrintPreview, EnterInTheScaleFieldAppliesItAndPrintsNothing) {
  TwoPagesWide();
  SketchRecord* sketch = document_->GetSketch();
  bool openAfterEnters = false;
  QString shown;
  ShownWindowWork dialogUp("the print preview", ActiveModal<CFgtPreview>, [&](CFgtPreview* preview) {
    QLineEdit* field = nullptr;
    for (QLineEdit* edit : preview->findChildren<QLineEdit*>()) field = edit;
    if (field == nullptr) return;
    field->setFocus();
    field->selectAll();
    auto key = [&](int code, const QString& text) {
      QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
      QApplication::sendEvent(field, &press);
      QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
      QApplication::sendEvent(field, &release);
      PumpEvents(5);
    };
    key(Qt::Key_4, "4");
    key(Qt::Key_0, "0");
    key(Qt::Key_Return, "\r");
    key(Qt::Key_Return, "\r");
    openAfterEnters = preview->isVisible();
    shown = preview->ScaleText();
    preview->close();
  });
  ASSERT_TRUE(RunShellRow(kShellPrintPreviewRow));
  EXPECT_TRUE(openAfterEnters) << "Enter pressed a button";
  EXPECT_EQ(shown.toStdString(), "40");
  EXPECT_EQ(sketch->printLayout.percent, 40);
}

// Page Setup chooses the page that both the preview and Print use.
TEST_F(PrintPreview, PageSetupsPageIsThePagePreviewAndPrintUse) {
  TwoPagesWide();
  // A3 landscape, chosen in the dialog as a person would.
  bool shown = false;
  ShownWindowWork setupUp("a modal dialog", ActiveModal<QDialog>, [&](QDialog* modal) {
    shown = modal->objectName() == QStringLiteral("PageSetup");
    if (!shown) {
      modal->close();
      return;
    }
    const QList<QComboBox*> combos = modal->findChildren<QComboBox*>();
    ASSERT_EQ(combos.size(), 2);
    combos[0]->setCurrentIndex(combos[0]->findText(QPageSize::name(QPageSize::A3)));
    combos[1]->setCurrentIndex(1);
    modal->accept();
  });
  ASSERT_TRUE(RunShellRow(kShellPageSetupRow));
  EXPECT_TRUE(shown);
  EXPECT_EQ(ProgramPageLayout().pageSize().id(), QPageSize::A3);
  EXPECT_EQ(ProgramPageLayout().orientation(), QPageLayout::Landscape);
  CFgtPreview preview(view_);
  EXPECT_EQ(preview.PageCount(), 1);
  EXPECT_GT(preview.Page(0).width(), preview.Page(0).height());
  EXPECT_EQ(PrintedPages(), 1);
}

// Margins that leave no paper between them cannot be chosen: OK waits until some paper remains.
TEST_F(PrintPreview, PageSetupRefusesMarginsThatLeaveNoPaper) {
  bool checked = false;
  ShownWindowWork setupUp("the page setup dialog", ActiveModal<QDialog>, [&](QDialog* modal) {
    const QList<QComboBox*> combos = modal->findChildren<QComboBox*>();
    const QList<QDoubleSpinBox*> edges = modal->findChildren<QDoubleSpinBox*>();
    QPushButton* ok = modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    if (combos.size() != 2 || edges.size() != 4) {
      modal->reject();
      return;
    }
    combos[0]->setCurrentIndex(combos[0]->findText(QPageSize::name(QPageSize::A5)));  // 148 x 210 mm
    const struct {
      double left, top, right, bottom;
      int orientation;
      bool offered;
    } cases[] = {
        {10, 10, 10, 10, 0, true},
        {80, 10, 80, 10, 0, false},   // nothing left across
        {80, 10, 80, 10, 1, true},    // landscape: 210 mm across
        {10, 100, 10, 100, 1, false}, // landscape: nothing left down
        {10, 100, 10, 100, 0, true},
    };
    checked = true;
    for (const auto& c : cases) {
      combos[1]->setCurrentIndex(c.orientation);
      edges[0]->setValue(c.left);
      edges[1]->setValue(c.top);
      edges[2]->setValue(c.right);
      edges[3]->setValue(c.bottom);
      checked = checked && ok->isEnabled() == c.offered;
    }
    modal->accept();
  });
  ASSERT_TRUE(RunShellRow(kShellPageSetupRow));
  EXPECT_TRUE(checked);
  EXPECT_EQ(ProgramPageLayout().pageSize().id(), QPageSize::A5);
  EXPECT_EQ(ProgramPageLayout().margins(QPageLayout::Millimeter).top(), 100);
}

}  // namespace
