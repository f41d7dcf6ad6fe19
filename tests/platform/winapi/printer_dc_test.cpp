// Printer DCs over Qt's PDF writer: the page size and resolution they report, the order of the
// document and page calls, and the pixels each page sends to the file.
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include "platform/winapi/gdi.h"
#include "platform/winapi/printing.h"
#include "tests/platform/installed_fonts.h"
#include "tests/support/platform/pdf_pages.h"
#include "tests/support/temporary_folder.h"

using namespace winapi;

namespace {

struct PdfFile {
  PdfFile(int resolution, const char* name = "page.pdf") : path(QString::fromStdString(folder.PathOf(name))) {
    UseInstalledFonts();
    writer = std::make_unique<QPdfWriter>(path);
    writer->setResolution(resolution);
    writer->setPageSize(QPageSize(QPageSize::Letter));
    writer->setPageMargins(QMarginsF(0, 0, 0, 0));
  }
  TemporaryFolder folder;
  QString path;
  std::unique_ptr<QPdfWriter> writer;
};

struct PageSizeCase {
  int deviceWidth;
  int deviceHeight;
  int deviceResolution;
  PrinterPageSize expected;
};

TEST(PrinterDc, ThePageIsThePrintableAreaAtTheRasterResolution) {
  const PageSizeCase cases[] = {
      {2550, 3300, 300, {2550, 3300, 300}},    // a 300 dpi letter page as it is
      {10200, 13200, 1200, {2550, 3300, 300}}, // finer devices get 300 pixels per inch
      {4961, 7016, 600, {2481, 3508, 300}},    // halves round up
      {816, 1056, 96, {816, 1056, 96}},        // coarser devices keep their own
      {0, 3300, 300, {0, 0, 0}},
      {2550, 3300, 0, {0, 0, 0}},
  };
  for (const PageSizeCase& c : cases) {
    const PrinterPageSize size = PrinterPageSizeFor(c.deviceWidth, c.deviceHeight, c.deviceResolution);
    EXPECT_EQ(size.width, c.expected.width) << c.deviceWidth << " at " << c.deviceResolution;
    EXPECT_EQ(size.height, c.expected.height) << c.deviceWidth << " at " << c.deviceResolution;
    EXPECT_EQ(size.resolution, c.expected.resolution) << c.deviceWidth << " at " << c.deviceResolution;
  }
}

TEST(PrinterDc, ReportsItsPageAndResolutionAndRefusesCallsOutOfOrder) {
  PdfFile file(1200);
  DeleteDC(CreateCompatibleDC(nullptr));  // the stock objects are made with the first DC
  const std::size_t live = LiveGdiObjectCount();
  HDC dc = CreatePrinterDC(file.writer.get());
  ASSERT_TRUE(dc);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2550);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 3300);
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document yet
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  const DOCINFO info{"pages"};
  ASSERT_GT(StartDoc(dc, &info), 0);
  EXPECT_EQ(StartDoc(dc, &info), SP_ERROR);  // one document at a time
  EXPECT_EQ(EndPage(dc), SP_ERROR);          // no page open
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(LiveGdiObjectCount(), live);
  // A memory DC is no printer's.
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(StartDoc(memory, &info), 0);
  DeleteDC(memory);
}

TEST(PrinterDc, EachPageSendsItsPixelsToTheFile) {
  PdfFile file(300);
  HDC dc = CreatePrinterDC(file.writer.get());
  ASSERT_TRUE(dc);
  const DOCINFO info{"pages"};
  ASSERT_GT(StartDoc(dc, &info), 0);
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  const RECT boxes[] = {{100, 200, 400, 300}, {2000, 3000, 2300, 3200}};
  for (const RECT& box : boxes) {
    ASSERT_GT(StartPage(dc), 0);
    FillRect(dc, &box, black);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  DeleteObject(black);
  DeleteDC(dc);
  file.writer.reset();

  const PdfPages pdf = ReadPdfPages(file.path);
  ASSERT_EQ(pdf.pageCount, 2);
  ASSERT_EQ(pdf.images.size(), 2u);
  for (int page = 0; page < 2; ++page) {
    const QImage& image = pdf.images[page];
    ASSERT_EQ(image.size(), QSize(2550, 3300));
    const RECT& own = boxes[page];
    const RECT& other = boxes[1 - page];
    // Each page has its own box and not the other's: StartPage began it white.
    EXPECT_TRUE(HasInkNear(image, (own.left + own.right) / 2, (own.top + own.bottom) / 2, 2)) << page;
    EXPECT_FALSE(HasInkNear(image, (other.left + other.right) / 2, (other.top + other.bottom) / 2, 20)) << page;
    EXPECT_FALSE(HasInkNear(image, own.left - 10, own.top - 10, 4)) << page;
  }
}

TEST(PrinterDc, NoDcWithoutADeviceOrWithoutMemoryForThePage) {
  EXPECT_FALSE(CreatePrinterDC(nullptr));
  PdfFile file(300);
  DeleteDC(CreateCompatibleDC(nullptr));
  const std::size_t live = LiveGdiObjectCount();
  FailBitmapCreations(1);
  EXPECT_FALSE(CreatePrinterDC(file.writer.get()));
  FailBitmapCreations(0);
  EXPECT_EQ(LiveGdiObjectCount(), live);
}

}  // namespace
