/*
 * Chooses the two table columns to plot and whether they are read as rectangular or polar
 * coordinates. A column button opens a menu of markup items built for that moment; the pick goes
 * into the record, and the sample caption is rebuilt from it. The form and the columns are stored
 * as they are clicked, before Plot is pressed. The sketch current at construction is kept for the
 * work on markup.
 */
#include "shell/dialogs/plot_table_data_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "core/model/sketch/current_sketch.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/tools/commands/plot_table_data.h"
#include "shell/dialogs/dialog_values.h"
#include "shell/dialogs/markup_menu.h"
#include "shell/dialogs/popup_menu_button.h"
#include "shell/dialogs/style_sample_button.h"

namespace {

RememberedDialogPosition PlotTableDataPosition;

// Serializes twice with the same options: without a buffer to learn the length, then into a buffer
// of that size. A length of zero or less gives an empty string.
QString PlainText(const MarkupNode* node) {
  const MarkupWriteOptions plain{nullptr, nullptr, kMarkupWritePlainText | kMarkupWriteOneLine};
  const std::int32_t length = MarkupSerialize(node, nullptr, &plain);
  if (length <= 0) return {};
  QByteArray text(length, '\0');
  MarkupSerialize(node, text.data(), &plain);
  return CoreText(text.constData());
}

}  // namespace

PlotTableDataDialog::PlotTableDataDialog(PlotTableDataRecord* record)
    : CFGTDialog(nullptr, false), record_(record), sketch_(CurrentSketch) {
  setWindowTitle("Plot Table Data");
  sample_ = new StyleSampleButton(kPlotTableSample, this);
  sample_->setMinimumSize(200, 32);
  columns_[0] = new PopupMenuButton("x", kPlotTableFirstColumn, this);
  // Both buttons share one handler, which tells them apart by the command.
  columns_[0]->SetChoiceHandler([this](int command) { OnPopupChoice(command); });
  columns_[1] = new PopupMenuButton("y", kPlotTableSecondColumn, this);
  columns_[1]->SetChoiceHandler([this](int command) { OnPopupChoice(command); });
  rectangular_ = new QRadioButton("Rec&tangular", this);
  polar_ = new QRadioButton("&Polar", this);
  SetControlId(rectangular_, kPlotTableRectangular);
  SetControlId(polar_, kPlotTablePolar);
  connect(rectangular_, &QRadioButton::clicked, this, [this] { FormClicked(false); });
  connect(polar_, &QRadioButton::clicked, this, [this] { FormClicked(true); });
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* plot = buttons->addButton("&Plot", QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  SetControlId(plot, kOkButtonId);
  SetControlId(cancel, kCancelButtonId);
  plot->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* columnRow = new QHBoxLayout;
  columnRow->addWidget(columns_[0]);
  columnRow->addWidget(columns_[1]);
  auto* formRow = new QHBoxLayout;
  formRow->addWidget(rectangular_);
  formRow->addWidget(polar_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(sample_);
  layout->addLayout(columnRow);
  layout->addLayout(formRow);
  layout->addWidget(buttons);
  // Loads the record once all controls exist, since it checks a radio button, labels the column
  // buttons and sets the sample.
  DoDataExchange(false);
}

RememberedDialogPosition& PlotTableDataDialog::RememberedPosition() { return PlotTableDataPosition; }

// Reads the form from the record, not from the radio buttons, so the record must be set first.
void PlotTableDataDialog::LabelColumnButtons() {
  const bool polar = record_->polar != 0;
  columns_[0]->setText(polar ? "r" : "x");
  columns_[1]->setText(polar ? "theta" : "y");
}

void PlotTableDataDialog::RebuildSample() {
  CurrentSketchScope scope(sketch_);
  (void)sample_->SetSample(PlotTableCaptionMarkup(record_));  // without a sample the button stays blank
}

void PlotTableDataDialog::FormClicked(bool polar) {
  record_->polar = polar ? 1 : 0;
  LabelColumnButtons();
}

bool PlotTableDataDialog::DoDataExchange(bool save) {
  if (save) {
    // Anything but a checked rectangular button is saved as polar.
    record_->polar = rectangular_->isChecked() ? 0 : 1;
    return true;
  }
  (record_->polar != 0 ? polar_ : rectangular_)->setChecked(true);
  LabelColumnButtons();
  RebuildSample();
  return true;
}

void PlotTableDataDialog::OnPopupChoice(int command) {
  // The command is the button's id plus a common base; taking the base off gives the id, and other
  // ids are ignored.
  const int button = command - kPopupButtonCommandBase;
  if (button != kPlotTableFirstColumn && button != kPlotTableSecondColumn) return;
  const bool first = button == kPlotTableFirstColumn;
  // A reference into the record: assigning to it below stores the new column.
  std::int32_t& chosen = first ? record_->firstItem : record_->secondItem;
  PopupMenuButton* source = columns_[first ? 0 : 1];
  // Covers the building, drawing and freeing of the trees as well as the new sample.
  CurrentSketchScope scope(sketch_);
  std::vector<MarkupNode*> trees;
  int picked = 0;
  {
    // The menu's items draw the trees: the menu goes before they do.
    MarkupMenu menu(this);
    // The menu is headed by the button's own caption, x or r for instance, as an entry that cannot
    // be chosen.
    QAction* title = menu.addAction(source->text());
    title->setEnabled(false);
    menu.addSeparator();
    // lastItem is included. An item without a tree is left out, but the others keep their numbers,
    // because the command is the item number and not the place in the menu.
    for (std::int32_t item = kPlotTableFirstColumnItem; item <= record_->lastItem; ++item) {
      bool disabled = false;
      MarkupNode* tree = PlotTableColumnItem(record_, item, &disabled);
      if (tree == nullptr) continue;
      trees.push_back(tree);
      QAction* action = menu.AddMarkupItem(tree, item, !disabled, item == chosen);
      action->setText(PlainText(tree));
    }
    // The menu opens at the button's top left corner, in screen coordinates.
    picked = menu.Track(source->mapToGlobal(QPoint(0, 0)));
  }
  // The menu does not own the trees, so each one collected is freed here, whether or not an item
  // was picked.
  for (MarkupNode* tree : trees) MarkupNodeFree(tree);
  // Track gives 0 when nothing was chosen, so this relies on item numbers that start above 0.
  // Picking the column already in use leaves the sample alone.
  if (picked >= kPlotTableFirstColumnItem && picked != chosen) {
    chosen = picked;
    RebuildSample();
  }
}
