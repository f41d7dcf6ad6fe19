// Printing the sketch view over the real core: the print command through the File menu's route,
// the print dialog answered by the test with a PDF file, and the file read back for its pages
// and for ink where the objects are.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPageSize>
#include <QPrinter>

#include "core/model/drawing/print_scaling.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/markup/stack.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "platform/textlayer/measurement_fonts.h"
#include "platform/winapi/gdi.h"
#include "shell/app/main_frame.h"
#include "shell/document/scribble_doc.h"
#include "shell/app/shell_rows.h"
#include "shell/framework/printing.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"
#include "tests/support/platform/pdf_pages.h"
#include "tests/support/program_objects.h"

namespace {

// The print dialog as the test answers it: a letter page without margins into a PDF file.
QString PdfPath;
int DialogsShown = 0;
bool AnswerWithPdfFile(QPrinter* printer, CPrintInfo*) {
  ++DialogsShown;
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(PdfPath);
  printer->setPageSize(QPageSize(QPageSize::Letter));
  printer->setPageMargins(QMarginsF(0, 0, 0, 0));
  return true;
}

// The bands of rows holding ink, top to bottom: a printed text's lines.
int InkBands(const QImage& page) {
  int bands = 0;
  bool inBand = false;
  for (int y = 0; y < page.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < page.width() && !ink; ++x) ink = qGray(page.pixel(x, y)) < 128;
    if (ink && !inBand) ++bands;
    inBand = ink;
  }
  return bands;
}

struct PrintedView {
  RunningProgram program;
  CScribbleDoc* document = nullptr;
  CFGTView* view = nullptr;
  SketchRecord* sketch = nullptr;
  PrintDialogRunner previousRunner = nullptr;

  PrintedView() {
    EXPECT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    document = OpenScribbleDocs().front();
    view = dynamic_cast<CFGTView*>(document->Views().front());
    sketch = document->GetSketch();
    PumpUntil([&] { return FrontSketch == sketch; });
    PdfPath = QString::fromStdString(program.folder.PathOf("printed.pdf"));
    DialogsShown = 0;
    previousRunner = SetPrintDialogRunner(&AnswerWithPdfFile);
  }
  ~PrintedView() { SetPrintDialogRunner(previousRunner); }

  // The File menu's Print, as a click on it runs it.
  bool Print() {
    QAction* print = program.app.MainFrame()->CoreItemOfRow(kPrintRow);
    EXPECT_NE(print, nullptr);
    if (print == nullptr) return false;
    program.app.MainFrame()->OnInitMenu(nullptr);
    EXPECT_TRUE(print->isEnabled());
    print->trigger();
    // The core posts the print command; it runs once the event loop turns.
    PumpEvents(20);
    return true;
  }

  // Where a sketch point lands on its printed page, in the page picture's pixels.
  QPoint OnPage(double h, double v, std::int32_t pageNumber) const {
    PrintLayout layout = view->Layout();
    layout.pageNumber = pageNumber;
    ShortRect page{};
    EXPECT_TRUE(GetPrintPageRect(sketch, &layout, &page));
    const double scale = DeviceToScreenRatio(layout.resolution) * layout.percent / 100;
    return QPoint(static_cast<int>((h - page.left) * scale), static_cast<int>((v - page.top) * scale));
  }
};

TEST(SketchViewPrinting, APageWithNothingToPrintShowsItsMessageAndNoDialog) {
  PrintedView t;
  ASSERT_TRUE(t.Print());
  ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(t.program.alerts.Alerts()[0].code, 415);
  EXPECT_EQ(t.program.alerts.Alerts()[0].text, "This sketch contains no printable objects.");
  EXPECT_EQ(DialogsShown, 0);
  EXPECT_FALSE(QFile::exists(PdfPath));
}

TEST(SketchViewPrinting, ThePrintCommandPrintsThePageWithInkWhereTheObjectsAre) {
  PrintedView t;
  {
    CurrentSketchScope scope(t.sketch);
    ObjectRecord* a = ProgramPoint(100, 100);
    ObjectRecord* b = ProgramPoint(300, 100);
    ObjectRecord* centre = ProgramPoint(200, 250);
    ASSERT_NE(ProgramObject(SegmentThroughTwoPointsConstruction, {a, b}), nullptr);
    ASSERT_NE(ProgramObject(CircleByCentreAndPointConstruction, {centre, b}), nullptr);
  }
  // What the view's drawing of the new objects makes stays out of the count.
  PumpEvents(20);
  const std::size_t live = winapi::LiveGdiObjectCount();
  const MeasurementFontPair screenFonts = CurrentMeasurementFonts();
  ASSERT_TRUE(t.Print());
  EXPECT_EQ(DialogsShown, 1);
  EXPECT_TRUE(t.program.alerts.Alerts().empty());
  EXPECT_EQ(t.view->Layout().resolution, 300);
  EXPECT_DOUBLE_EQ(t.view->Layout().percent, 100.0);

  const PdfPages pdf = ReadPdfPages(PdfPath);
  ASSERT_EQ(pdf.pageCount, 1);
  ASSERT_EQ(pdf.images.size(), 1u);
  const QImage& page = pdf.images[0];
  EXPECT_EQ(page.size(), QSize(2550, 3300));
  struct Spot {
    const char* what;
    double h;
    double v;
    bool ink;
  };
  // The circle through b around (200, 250) has a radius of 180.28.
  const Spot spots[] = {
      {"point a", 100, 100, true},
      {"point b", 300, 100, true},
      {"the segment's middle", 200, 100, true},
      {"the circle's bottom", 200, 430.28, true},
      {"the circle's left", 19.72, 250, true},
      {"inside the circle", 200, 300, false},
      {"between the segment and the circle's top", 150, 80, false},
  };
  for (const Spot& spot : spots) {
    const QPoint at = t.OnPage(spot.h, spot.v, 1);
    EXPECT_EQ(HasInkNear(page, at.x(), at.y(), 4), spot.ink) << spot.what << " at " << at.x() << ", " << at.y();
  }
  // Printing gave back the screen's measurement fonts and everything it made.
  EXPECT_EQ(CurrentMeasurementFonts().first, screenFonts.first);
  EXPECT_EQ(winapi::LiveGdiObjectCount(), live);
}

TEST(SketchViewPrinting, APrinterPageWithoutMemoryIsReportedAndChangesNothing) {
  PrintedView t;
  {
    CurrentSketchScope scope(t.sketch);
    ProgramPoint(100, 100);
  }
  const MeasurementFontPair screenFonts = CurrentMeasurementFonts();
  winapi::FailBitmapCreations(1);
  ASSERT_TRUE(t.Print());
  winapi::FailBitmapCreations(0);
  EXPECT_EQ(DialogsShown, 1);
  ASSERT_EQ(t.program.alerts.Alerts().size(), 1u);
  EXPECT_EQ(t.program.alerts.Alerts()[0].text, "That operation could not complete because an error occurred.");
  EXPECT_EQ(ReadPdfPages(PdfPath).pageCount, 0);
  EXPECT_EQ(CurrentMeasurementFonts().first, screenFonts.first);
  EXPECT_EQ(ScaledDrawing.scaledDrawing, 0);
}

TEST(SketchViewPrinting, APageWiderThanThePaperPrintsInTiles) {
  PrintedView t;
  {
    CurrentSketchScope scope(t.sketch);
    ProgramPoint(50, 50);
    ProgramPoint(1500, 60);
  }
  ASSERT_TRUE(t.Print());
  const PdfPages pdf = ReadPdfPages(PdfPath);
  PrintLayout layout = t.view->Layout();
  const std::int32_t pages = CountPrintPages(t.sketch, &layout);
  EXPECT_EQ(pages, 2);  // 850 sketch pixels to a page at 300 dpi
  ASSERT_EQ(pdf.pageCount, pages);
  ASSERT_EQ(pdf.images.size(), 2u);
  const QPoint first = t.OnPage(50, 50, 1);
  const QPoint second = t.OnPage(1500, 60, 2);
  EXPECT_TRUE(HasInkNear(pdf.images[0], first.x(), first.y(), 4));
  EXPECT_TRUE(HasInkNear(pdf.images[1], second.x(), second.y(), 4));
  EXPECT_FALSE(HasInkNear(pdf.images[1], first.x(), first.y(), 20));
}

}  // namespace

TEST(SketchViewPrinting, AWrappedCaptionPrintsTheScreensLinesAndKeepsItsWidth) {
  PrintedView t;
  SketchViewDriver driver(t.program);
  driver.ChooseTool(kToolText);
  driver.Drag({100, 100}, {190, 140});
  for (const char* c = "one two three four five six seven"; *c != '\0'; ++c) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*c)));
    QApplication::sendEvent(driver.view, &press);
  }
  driver.Click({400, 300});
  ASSERT_EQ(driver.PageObjects().size(), 1u);
  ObjectRecord* caption = driver.PageObjects()[0];
  MarkupNode* markup = TextData(caption)->markup;
  ASSERT_TRUE(markup != nullptr && markup->kind == kMarkupStack);
  const std::int32_t width = MarkupWrapWidth(markup, nullptr);
  const ShortRect box = caption->bounds;
  const std::int32_t lines = MarkupChildCount(markup);
  ASSERT_GE(lines, 3) << "the words wrap on the screen";

  ASSERT_TRUE(t.Print());
  const PdfPages pdf = ReadPdfPages(PdfPath);
  ASSERT_EQ(pdf.images.size(), 1u);
  // The printer's text is three times the screen's size; the words break where they broke on
  // the screen, not one to a line.
  EXPECT_EQ(InkBands(pdf.images[0]), lines);
  EXPECT_EQ(MarkupWrapWidth(TextData(caption)->markup, nullptr), width) << "printing leaves the caption's width";
  EXPECT_EQ(caption->bounds.right - caption->bounds.left, box.right - box.left);
  EXPECT_EQ(caption->bounds.bottom - caption->bounds.top, box.bottom - box.top);
}
