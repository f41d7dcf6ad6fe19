// Plot Table Data: which two columns of the table give the coordinates, chosen from menus of the
// columns' headings (those without numbers grayed), and whether they are (x, y) or (r, theta);
// a sample shows the chosen pair.
#pragma once

#include <QRadioButton>

#include "shell/dialogs/fgt_dialog.h"

class PopupMenuButton;
class StyleSampleButton;
struct PlotTableDataRecord;
struct SketchRecord;

inline constexpr int kPlotTableSample = 1368;
inline constexpr int kPlotTableFirstColumn = 1369;
inline constexpr int kPlotTableSecondColumn = 1370;
inline constexpr int kPlotTableRectangular = 1266;
inline constexpr int kPlotTablePolar = 1267;

class PlotTableDataDialog : public CFGTDialog {
 public:
  explicit PlotTableDataDialog(PlotTableDataRecord* record);

  // A popup button's command.
  void OnPopupChoice(int command);
  const StyleSampleButton* Sample() const { return sample_; }

 protected:
  bool DoDataExchange(bool save) override;
  RememberedDialogPosition& RememberedPosition() override;

 private:
  void LabelColumnButtons();
  void RebuildSample();
  void FormClicked(bool polar);

  PlotTableDataRecord* record_;
  SketchRecord* sketch_;
  PopupMenuButton* columns_[2] = {};
  StyleSampleButton* sample_ = nullptr;
  QRadioButton* rectangular_ = nullptr;
  QRadioButton* polar_ = nullptr;
};
