// The framework's printing: a view that can print says how (the steps below), and the page loop
// runs them over a printer DC for a Qt paged device. The print command shows the print dialog
// first; a test (or another caller) may answer the dialog itself.
//
//   OnPreparePrinting  before the dialog; false cancels
//   OnBeginPrinting    once, with the printer DC: the view may set the last page
//   OnPrepareDC        before each page: the view may stop the job (continuePrinting)
//   OnPrint            draws the page
//   OnEndPrinting      once at the end, also after a failure
#pragma once

#include <QString>
#include <vector>

#include "platform/winapi/gdi.h"
#include "platform/winapi/printing.h"

class QImage;
class QPageLayout;
class QWidget;
class QPagedPaintDevice;
class QPrinter;

struct CPrintInfo {
  int minPage = 1;
  int maxPage = 0xFFFF;
  int fromPage = 1;  // the range the dialog asked for
  int toPage = 0xFFFF;
  int curPage = 1;
  bool continuePrinting = true;
  winapi::RECT drawRect{0, 0, 0, 0};  // the page's printable area in printer pixels
  int previewPages = 1;
};

class PrintingView {
 public:
  virtual ~PrintingView() = default;
  virtual bool OnPreparePrinting(CPrintInfo* info) = 0;
  virtual void OnBeginPrinting(winapi::HDC dc, CPrintInfo* info) = 0;
  virtual void OnPrepareDC(winapi::HDC dc, CPrintInfo* info) = 0;
  virtual void OnPrint(winapi::HDC dc, CPrintInfo* info) = 0;
  virtual void OnEndPrinting(winapi::HDC dc, CPrintInfo* info) = 0;
};

// Prints the view onto the device, from info's fromPage on; the pages printed, or -1 when the
// job could not start or a page could not be sent.
int RunPrintJob(PrintingView* view, QPagedPaintDevice* device, const QString& title, CPrintInfo* info);

// The same job onto pages of the size given, kept as images (for the print preview): what
// printing would send to a device, pixel for pixel. The pages made, or -1.
int RunPrintPreview(PrintingView* view, const winapi::PrinterPageSize& page, std::vector<QImage>* pages,
                    CPrintInfo* info);

// The page the program prints on: what Page Setup last chose, else the printer's default page.
QPageLayout ProgramPageLayout();
void SetProgramPageLayout(const QPageLayout& layout);
// Page Setup over Qt's page setup dialog; false when cancelled (the page stays as it was).
bool RunPageSetup(QWidget* parent);

// What asks the person where and what to print: sets up the printer and the page range of info,
// false when cancelled. The program's shows Qt's print dialog.
using PrintDialogRunner = bool (*)(QPrinter* printer, CPrintInfo* info);
// Installs a runner (null: the print dialog); answers the previous one.
PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner);
// The print command: prepares, asks, and runs the job on the printer chosen.
enum class PrintOutcome { kCancelled, kPrinted, kFailed };
PrintOutcome DoFilePrint(PrintingView* view, const QString& title);
