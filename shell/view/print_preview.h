// The print preview of a sketch view: the pages Print would print, one or two side by side, with
// the print scale in percent, Fit To Page, Print Large Plots (offered only when clipping huge
// curves changes what prints) and a zoom that cycles on clicks. What the preview changes is the
// sketch's own print settings, so that Print afterwards prints what was shown.
#pragma once

#include <QDialog>
#include <QImage>
#include <vector>

#include "core/model/sketch/print_layout.h"

class CFGTView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QScrollBar;
class PreviewPages;
struct SketchRecord;

class CFgtPreview : public QDialog {
 public:
  explicit CFgtPreview(CFGTView* view, QWidget* parent = nullptr);
  ~CFgtPreview() override;

  // What a person does in the preview.
  void SetScaleText(const QString& text);  // as typed into the scale field
  void OnFitToPage();
  void OnPrintLargePlots(bool print);
  void OnZoomIn();
  void OnZoomOut();
  void ClickPage(QPoint at);  // a click on the pages cycles the zoom
  void NextPage();
  void PreviousPage();
  void Print();

  int PageCount() const { return pageCount_; }
  int FirstShownPage() const { return firstPage_; }
  int ShownPages() const;
  int ZoomState() const { return zoom_; }
  const QImage& Page(int index) const { return pages_[static_cast<std::size_t>(index)]; }
  QString ScaleText() const;
  bool LargePlotsOffered() const;
  bool LargePlotsPrinted() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SketchRecord* Sketch() const;
  void OnChangeScale();
  // Forgets the pages made and makes the shown ones again; the pages are made only when shown.
  void Render();
  void RenderShownPages();
  void SetZoomState(int zoom);
  void UpdateControls();
  void FitCanvas();

  CFGTView* view_;
  std::vector<QImage> pages_;  // by page index; a null image is not made yet
  int pageCount_ = 0;
  int firstPage_ = 0;
  int zoom_ = 0;
  bool extentsDiffer_ = false;
  bool settingScale_ = false;
  QLineEdit* scale_ = nullptr;
  QCheckBox* largePlots_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* zoomIn_ = nullptr;
  QPushButton* zoomOut_ = nullptr;
  QScrollArea* area_ = nullptr;
  QScrollBar* pageBar_ = nullptr;
  PreviewPages* canvas_ = nullptr;
};

// Opens the preview of the view, modal; the preview changes the sketch's print settings.
void ShowPrintPreview(CFGTView* view);
