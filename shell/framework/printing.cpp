/*
 * Prints a view page by page. DoFilePrint lets the view prepare the page range, gives a printer
 * the program's page layout, runs the print dialog or its replacement, and ends in a page loop
 * that the preview shares. That loop draws on a device context made either over a paint device or
 * for preview pages, which KeepPage collects as images. Page setup replaces the layout held in
 * memory, and the next print job picks it up.
 */
#include "shell/framework/printing.h"

#include <QImage>
#include <QPageLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPushButton>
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
  // Without a chosen page range, info keeps the pages that OnPreparePrinting left in it.
  if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
    info->fromPage = dialog.fromPage();
    info->toPage = dialog.toPage();
  }
  return true;
}

PrintDialogRunner DialogRunner = nullptr;

// Empty until a layout is set; until then ProgramPageLayout asks a new QPrinter for its default
// each time.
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

namespace {

// The page sizes offered, the printer's default among them when it is another.
constexpr QPageSize::PageSizeId kOfferedSizes[] = {QPageSize::A4,     QPageSize::Letter, QPageSize::Legal,
                                                    QPageSize::A3,     QPageSize::A5,     QPageSize::Tabloid,
                                                    QPageSize::B5,     QPageSize::Executive};

}  // namespace

// Qt's own page setup dialog serves only the platform's native printers; this one chooses the
// page for any printer, the PDF writer included: size, orientation and margins.
bool RunPageSetup(QWidget* parent) {
  const QPageLayout current = ProgramPageLayout();
  QDialog dialog(parent);
  dialog.setWindowTitle(QObject::tr("Page Setup"));
  auto* size = new QComboBox(&dialog);
  for (QPageSize::PageSizeId id : kOfferedSizes) size->addItem(QPageSize::name(id), static_cast<int>(id));
  // findData gives -1 for a size not in the list. A printer default of A6, for example, is then
  // added as the ninth entry and selected, so that pressing OK does not change the paper unasked.
  const int chosen = size->findData(static_cast<int>(current.pageSize().id()));
  if (chosen >= 0) {
    size->setCurrentIndex(chosen);
  } else {
    size->addItem(current.pageSize().name(), static_cast<int>(current.pageSize().id()));
    size->setCurrentIndex(size->count() - 1);
  }
  auto* orientation = new QComboBox(&dialog);
  orientation->addItem(QObject::tr("Portrait"), static_cast<int>(QPageLayout::Portrait));
  orientation->addItem(QObject::tr("Landscape"), static_cast<int>(QPageLayout::Landscape));
  orientation->setCurrentIndex(current.orientation() == QPageLayout::Landscape ? 1 : 0);
  const QMarginsF margins = current.margins(QPageLayout::Millimeter);
  QDoubleSpinBox* edges[4];
  const double values[4] = {margins.left(), margins.top(), margins.right(), margins.bottom()};
  for (int i = 0; i < 4; ++i) {
    edges[i] = new QDoubleSpinBox(&dialog);
    // The range comes before the value, since a spin box clamps to the range it has; a margin
    // above 100 mm shows as 100.
    edges[i]->setRange(0, 100);
    edges[i]->setSuffix(QObject::tr(" mm"));
    edges[i]->setValue(values[i]);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  // Margins that leave no paper between them would be refused by the printer without a word.
  const auto offerOk = [=] {
    QSizeF paper = QPageSize(static_cast<QPageSize::PageSizeId>(size->currentData().toInt())).size(QPageSize::Millimeter);
    // QPageSize gives the upright size, so landscape swaps the sides. On A5, 148 by 210 mm, left
    // 80 and right 70 make 150: too wide for portrait, which disables OK, but fine for landscape.
    if (orientation->currentData().toInt() == static_cast<int>(QPageLayout::Landscape)) paper.transpose();
    buttons->button(QDialogButtonBox::Ok)->setEnabled(edges[0]->value() + edges[2]->value() < paper.width() &&
                                                      edges[1]->value() + edges[3]->value() < paper.height());
  };
  for (QDoubleSpinBox* edge : edges) QObject::connect(edge, &QDoubleSpinBox::valueChanged, &dialog, offerOk);
  QObject::connect(size, &QComboBox::currentIndexChanged, &dialog, offerOk);
  QObject::connect(orientation, &QComboBox::currentIndexChanged, &dialog, offerOk);
  // The values were set before the signals were connected, so the button's first state needs this
  // call.
  offerOk();
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* form = new QFormLayout(&dialog);
  form->addRow(QObject::tr("&Size:"), size);
  form->addRow(QObject::tr("&Orientation:"), orientation);
  form->addRow(QObject::tr("&Left:"), edges[0]);
  form->addRow(QObject::tr("&Top:"), edges[1]);
  form->addRow(QObject::tr("&Right:"), edges[2]);
  form->addRow(QObject::tr("&Bottom:"), edges[3]);
  form->addRow(buttons);
  dialog.setObjectName(QStringLiteral("PageSetup"));
  if (dialog.exec() != QDialog::Accepted) return false;
  QPageLayout layout(QPageSize(static_cast<QPageSize::PageSizeId>(size->currentData().toInt())),
                     static_cast<QPageLayout::Orientation>(orientation->currentData().toInt()),
                     QMarginsF(edges[0]->value(), edges[1]->value(), edges[2]->value(), edges[3]->value()),
                     QPageLayout::Millimeter);
  SetProgramPageLayout(layout);
  return true;
}

PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner) {
  // Handing back the previous runner lets a caller restore it afterwards; null brings back the Qt
  // dialog.
  const PrintDialogRunner previous = DialogRunner;
  DialogRunner = runner;
  return previous;
}

namespace {

// The page loop over a printer DC, which it deletes.
int RunPagesOn(winapi::HDC dc, PrintingView* view, const QString& title, CPrintInfo* info) {
  // Keeps the UTF-8 bytes alive for the whole job, because the document info holds only a pointer
  // to them.
  const QByteArray name = title.toUtf8();
  const winapi::DOCINFO document{name.constData()};
  // Runs before the page limits are read, so the view can still change them in info here.
  view->OnBeginPrinting(dc, info);
  int printed = 0;
  bool failed = winapi::StartDoc(dc, &document) <= 0;
  if (!failed) {
    info->drawRect =
        winapi::RECT{0, 0, winapi::GetDeviceCaps(dc, winapi::HORZRES), winapi::GetDeviceCaps(dc, winapi::VERTRES)};
    // The range is clamped to the pages that exist: from 0 to 9 with limits 1 and 3 prints pages 1
    // to 3. The last page is fixed here; after this, a view ends the job early through
    // continuePrinting.
    const int last = std::min(info->toPage, info->maxPage);
    for (info->curPage = std::max(info->fromPage, info->minPage); info->curPage <= last; ++info->curPage) {
      view->OnPrepareDC(dc, info);
      // A stop by the view is no failure: the pages so far are finished with EndDoc and counted.
      if (!info->continuePrinting) break;
      if (winapi::StartPage(dc) <= 0) {
        failed = true;
        break;
      }
      view->OnPrint(dc, info);
      if (winapi::EndPage(dc) <= 0) {
        failed = true;
        break;
      }
      ++printed;
    }
    // A started document ends in exactly one of AbortDoc or EndDoc; one that StartDoc refused gets
    // neither.
    if (failed) {
      winapi::AbortDoc(dc);
    } else if (winapi::EndDoc(dc) <= 0) {
      failed = true;
    }
  }
  // Called after a failure too, to pair with OnBeginPrinting, and before DeleteDC, while the view
  // can still use the DC.
  view->OnEndPrinting(dc, info);
  winapi::DeleteDC(dc);
  return failed ? -1 : printed;
}

void KeepPage(void* user, const QImage& page) { static_cast<std::vector<QImage>*>(user)->push_back(page); }

}  // namespace

int RunPrintJob(PrintingView* view, QPagedPaintDevice* device, const QString& title, CPrintInfo* info) {
  const winapi::HDC dc = winapi::CreatePrinterDC(device);
  // Without a DC the view gets no OnBeginPrinting and so no OnEndPrinting either.
  if (!dc) return -1;
  return RunPagesOn(dc, view, title, info);
}

int RunPrintPreview(PrintingView* view, const winapi::PrinterPageSize& page, std::vector<QImage>* pages,
                    CPrintInfo* info) {
  pages->clear();
  const winapi::HDC dc = winapi::CreatePagePreviewDC(page.width, page.height, page.resolution, KeepPage, pages);
  if (!dc) return -1;
  return RunPagesOn(dc, view, QString(), info);
}

PrintOutcome DoFilePrint(PrintingView* view, const QString& title) {
  CPrintInfo info;
  // Comes before the dialog, which takes its page limits from info.
  if (!view->OnPreparePrinting(&info)) return PrintOutcome::kCancelled;
  QPrinter printer(QPrinter::HighResolution);
  // Set before the dialog runs, so the dialog starts from this layout. What is changed there holds
  // for this job only, as it is not stored back.
  printer.setPageLayout(ProgramPageLayout());
  printer.setDocName(title);
  const PrintDialogRunner runner = DialogRunner != nullptr ? DialogRunner : &ShowPrintDialog;
  if (!runner(&printer, &info)) return PrintOutcome::kCancelled;
  // Only a negative result is a failure; a job that printed no pages still counts as printed.
  return RunPrintJob(view, &printer, title, &info) < 0 ? PrintOutcome::kFailed : PrintOutcome::kPrinted;
}
