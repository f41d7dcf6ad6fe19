#include "shell/framework/printing.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <algorithm>
#include <optional>
#include <QPrinter>
#include <QWidget>
#include <QApplication>

#include "platform/winapi/printing.h"

namespace {

bool ShowPrintDialog(QPrinter* printer, CPrintInfo* info) {
  QPrintDialog dialog(printer, QApplication::activeWindow());
  dialog.setMinMax(info->minPage, info->maxPage);
  if (dialog.exec() != QDialog::Accepted) return false;
  if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
    info->fromPage = dialog.fromPage();
    info->toPage = dialog.toPage();
  }
  return true;
}

PrintDialogRunner DialogRunner = nullptr;

std::optional<QPageLayout>& ChosenPage() {
  static std::optional<QPageLayout> page;
  return page;
}

}  // namespace

QPageLayout ProgramPageLayout() {
  if (ChosenPage().has_value()) return *ChosenPage();
  return QPrinter(QPrinter::HighResolution).pageLayout();
}

void SetProgramPageLayout(const QPageLayout& layout) { ChosenPage() = layout; }

bool RunPageSetup(QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(ProgramPageLayout());
  QPageSetupDialog dialog(&printer, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  SetProgramPageLayout(printer.pageLayout());
  return true;
}

PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner) {
  const PrintDialogRunner previous = DialogRunner;
  DialogRunner = runner;
  return previous;
}

namespace {

// The page loop over a printer DC, which it deletes.
int RunPagesOn(HDC dc, PrintingView* view, const QString& title, CPrintInfo* info) {
  const QByteArray name = title.toUtf8();
  const DOCINFO document{name.constData()};
  view->OnBeginPrinting(dc, info);
  int printed = 0;
  bool failed = StartDoc(dc, &document) <= 0;
  if (!failed) {
    info->drawRect = RECT{0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    const int last = std::min(info->toPage, info->maxPage);
    for (info->curPage = std::max(info->fromPage, info->minPage); info->curPage <= last; ++info->curPage) {
      view->OnPrepareDC(dc, info);
      if (!info->continuePrinting) break;
      if (StartPage(dc) <= 0) {
        failed = true;
        break;
      }
      view->OnPrint(dc, info);
      if (EndPage(dc) <= 0) {
        failed = true;
        break;
      }
      ++printed;
    }
    if (failed) {
      AbortDoc(dc);
    } else if (EndDoc(dc) <= 0) {
      failed = true;
    }
  }
  view->OnEndPrinting(dc, info);
  DeleteDC(dc);
  return failed ? -1 : printed;
}

void KeepPage(void* user, const QImage& page) { static_cast<std::vector<QImage>*>(user)->push_back(page); }

}  // namespace

int RunPrintJob(PrintingView* view, QPagedPaintDevice* device, const QString& title, CPrintInfo* info) {
  const HDC dc = CreatePrinterDC(device);
  if (!dc) return -1;
  return RunPagesOn(dc, view, title, info);
}

int RunPrintPreview(PrintingView* view, const PrinterPageSize& page, std::vector<QImage>* pages, CPrintInfo* info) {
  pages->clear();
  const HDC dc = CreatePagePreviewDC(page.width, page.height, page.resolution, KeepPage, pages);
  if (!dc) return -1;
  return RunPagesOn(dc, view, QString(), info);
}

PrintOutcome DoFilePrint(PrintingView* view, const QString& title) {
  CPrintInfo info;
  if (!view->OnPreparePrinting(&info)) return PrintOutcome::kCancelled;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(ProgramPageLayout());
  printer.setDocName(title);
  const PrintDialogRunner runner = DialogRunner != nullptr ? DialogRunner : &ShowPrintDialog;
  if (!runner(&printer, &info)) return PrintOutcome::kCancelled;
  return RunPrintJob(view, &printer, title, &info) < 0 ? PrintOutcome::kFailed : PrintOutcome::kPrinted;
}
