#include "shell/framework/printing.h"

#include <QPrintDialog>
#include <algorithm>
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

}  // namespace

PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner) {
  const PrintDialogRunner previous = DialogRunner;
  DialogRunner = runner;
  return previous;
}

int RunPrintJob(PrintingView* view, QPagedPaintDevice* device, const QString& title, CPrintInfo* info) {
  const HDC dc = CreatePrinterDC(device);
  if (!dc) return -1;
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

PrintOutcome DoFilePrint(PrintingView* view, const QString& title) {
  CPrintInfo info;
  if (!view->OnPreparePrinting(&info)) return PrintOutcome::kCancelled;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(title);
  const PrintDialogRunner runner = DialogRunner != nullptr ? DialogRunner : &ShowPrintDialog;
  if (!runner(&printer, &info)) return PrintOutcome::kCancelled;
  return RunPrintJob(view, &printer, title, &info) < 0 ? PrintOutcome::kFailed : PrintOutcome::kPrinted;
}
