/*
 * Ties a text field, a check box and a drawn example to one record. Every change of the text calls
 * UpdateAndApply; DoDataExchange writes the widgets into the record when saving, and otherwise
 * refills them from it and builds a new example tree. The dialog owns that tree, which the
 * surface's drawing callback reads later. Making and drawing it both run with the sketch that was
 * current when the dialog was constructed.
 */
#include "shell/dialogs/label_multiple_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "core/model/sketch/current_sketch.h"
#include "core/text/descriptions/typed_label_sequences.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_node.h"
#include "core/text/objects/marked_object_texts.h"
#include "platform/winapi/qt_text.h"
#include "shell/dialogs/dialog_values.h"

namespace {

// Counts the terminating zero, so both the field and the copy into the record stop at 255.
constexpr int kLabelRoom = 256;
constexpr std::int32_t kOkEnabled = 3;
constexpr std::uint16_t kEveryLabelShown = 2;

RememberedDialogPosition LabelMultiplePosition;

}  // namespace

LabelMultipleDialog::LabelMultipleDialog(LabelSequenceRecord* record, DialogApply<LabelSequenceRecord> apply)
    : CFGTDialog(BindDialogApply(record, apply), false), record_(record), sketch_(CurrentSketch) {
  setWindowTitle("Label Multiple Objects");
  label_ = new QLineEdit(this);
  label_->setMaxLength(kLabelRoom - 1);
  SetControlId(label_, kLabelFirstField);
  example_ = new MarkupSurface(this);
  example_->setMinimumSize(240, 28);
  SetControlId(example_, kLabelExample);
  // Drawing can come long after construction, so the scope makes the dialog's own sketch current
  // for its duration.
  example_->SetDrawing([this](TextDrawContext* context) {
    CurrentSketchScope scope(sketch_);
    DrawExample(context);
  });
  show_ = new QCheckBox("Show Labels for All Selected Objects", this);
  SetControlId(show_, kLabelShowBox);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), kOkButtonId);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), kCancelButtonId);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(example_);
  layout->addWidget(show_);
  layout->addWidget(buttons);
  // The example follows every key.
  connect(label_, &QLineEdit::textChanged, this, [this] { (void)UpdateAndApply(true); });  // the text is always taken
}

LabelMultipleDialog::~LabelMultipleDialog() {
  if (exampleNode_ != nullptr) MarkupNodeFree(exampleNode_);
}

RememberedDialogPosition& LabelMultipleDialog::RememberedPosition() { return LabelMultiplePosition; }

void LabelMultipleDialog::DrawExample(TextDrawContext* context) {
  const ShortRect rect{0, 0, static_cast<std::int16_t>(example_->width()), static_cast<std::int16_t>(example_->height())};
  BeginTextDrawing(context);
  EraseRectToWindowColor(context, &rect);
  if (exampleNode_ != nullptr) {
    // The layout must come first, because the baseline below is computed from the metrics it
    // leaves in the node.
    MarkupLayout(exampleNode_, context);
    context->penH = 4;
    // Centres the text by its ascent and descent: with a height of 28, an ascent of 11 and a
    // descent of 3 the baseline is 18, leaving 7 pixels above and 7 below.
    context->baselineV = static_cast<std::int16_t>((example_->height() + exampleNode_->metrics.ascent -
                                                    exampleNode_->metrics.descent) / 2);
    MarkupDraw(exampleNode_, context);
  }
  EndTextDrawing(context);
}

bool LabelMultipleDialog::DoDataExchange(bool save) {
  if (save) {
    const QByteArray text = winapi::Cp1252FromQString(label_->text());
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(text.size()), kLabelRoom - 1);
    std::memcpy(record_->text, text.constData(), length);
    record_->text[length] = '\0';
    // A hidden or disabled box offers no choice, so the record keeps its value. isHidden is asked
    // because isVisible would also be false while the dialog itself is not yet shown.
    if (!show_->isHidden() && show_->isEnabled()) record_->showLabels = show_->isChecked() ? 1 : 0;
    return true;
  }
  const QString stored = CoreText(record_->text);
  // setText moves the cursor to the end and emits textChanged, which would start another
  // UpdateAndApply, so text that already matches is left alone.
  if (label_->text() != stored) label_->setText(stored);
  // Labels already shown on every object leave nothing to ask.
  show_->setVisible(record_->checkState != kEveryLabelShown);
  show_->setChecked(record_->showLabels == 1);
  // The old tree goes before its pointer is replaced, and Redraw is asked for only once the new
  // one is in place.
  if (exampleNode_ != nullptr) MarkupNodeFree(exampleNode_);
  {
    CurrentSketchScope scope(sketch_);
    exampleNode_ = LabelExampleMarkup(record_->text);
  }
  example_->Redraw();
  EnableControl(kOkButtonId, record_->state == kOkEnabled);
  return true;
}
