// Plot Points: a point's coordinates typed as (x, y) or (r, theta). Plot hands them to the core,
// which plots the point at once, and the fields empty for the next point; Done closes. On a
// plotted point the button edits that point instead.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "shell/dialogs/fgt_dialog.h"
#include "shell/dialogs/smart_edit.h"

struct PlotPointsRecord;
struct SketchRecord;

inline constexpr int kPlotRectangularRadio = 1139;
inline constexpr int kPlotPolarRadio = 1140;
inline constexpr int kPlotFirstField = 1141;
inline constexpr int kPlotSecondField = 1142;
inline constexpr int kPlotClosingLabel = 1143;
inline constexpr int kPlotButton = 10;

class PlotPointsDialog : public CFGTDialog {
 public:
  PlotPointsDialog(PlotPointsRecord* record, DialogApply<PlotPointsRecord> apply);

 protected:
  bool DoDataExchange(bool save) override;
  RememberedDialogPosition& RememberedPosition() override;

 private:
  bool BothFilled() const;
  void UpdatePlotButton();
  void FormClicked();
  void Plot();

  PlotPointsRecord* record_;
  SketchRecord* sketch_;
  QRadioButton* rectangular_ = nullptr;
  QRadioButton* polar_ = nullptr;
  SmartEdit* first_ = nullptr;
  SmartEdit* second_ = nullptr;
  QLabel* closing_ = nullptr;
  bool opened_ = false;
  QPushButton* plot_ = nullptr;
  QPushButton* done_ = nullptr;
};
