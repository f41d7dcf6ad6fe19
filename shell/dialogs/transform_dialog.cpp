/*
 * Common ground of the transformation dialogs: it creates their radio buttons, number fields,
 * labels and buttons, and moves data between the controls and the settings record. Loading goes
 * through RefreshFromRecord and saving through SaveToRecord. A click on a radio button does both,
 * first saving and then refreshing. The dialog registers itself for refreshes from outside while
 * it exists. Further helpers turn marked objects into plain label text and check that a centre is
 * marked.
 */
#include "shell/dialogs/transform_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/alerts.h"
#include "core/strings/indexed_strings.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/marked_object_texts.h"
#include "platform/winapi/qt_text.h"
#include "core/tools/commands/open_dialog_refresh.h"
#include "shell/dialogs/dialog_values.h"

namespace {

constexpr int kUnitsGroup = 7;
constexpr int kCentreRole = 0;

// Shared by Translate, Rotate and Dilate: whichever opens next appears where the previous one was.
RememberedDialogPosition TransformDialogPosition;

// Serializes twice: the first pass, without a buffer, only yields the length for the second. An
// empty or failed count gives an empty string.
QString PlainTextOf(const MarkupNode* root) {
  MarkupWriteOptions options{nullptr, nullptr, kMarkupWritePlainText | kMarkupWriteOneLine};
  const std::int32_t count = MarkupSerialize(root, nullptr, &options);
  if (count <= 0) return QString();
  std::string text(static_cast<std::size_t>(count), '\0');
  (void)MarkupSerialize(root, text.data(), &options);  // the same tree writes what it counted
  return CoreText(text.c_str());
}

}  // namespace

TransformDialog::TransformDialog(TransformDialogSettings* settings, DialogApply<TransformDialogSettings> apply,
                                 bool pickThrough, const char* title)
    : CFGTDialog(BindDialogApply(settings, apply), pickThrough), settings_(settings) {
  setWindowTitle(title);
  SetOpenDialogRefresh(this);
}

// Withdraws the registration made in the constructor, so that no refresh reaches a destroyed
// dialog.
TransformDialog::~TransformDialog() { SetOpenDialogRefresh(nullptr); }

RememberedDialogPosition& TransformDialog::RememberedPosition() { return TransformDialogPosition; }

bool TransformDialog::DoDataExchange(bool save) {
  if (save) return SaveToRecord();
  RefreshFromRecord();
  // Only the first load moves the focus; later ones would otherwise take it from the field the
  // user is in.
  if (!opened_) {
    // The dialog opens to typing: the first number shown has the focus, its value selected.
    opened_ = true;
    for (SmartEdit* field : findChildren<SmartEdit*>()) {
      // Fields that are hidden or disabled cannot take input, so the search goes on to the next.
      if (field->isHidden() || !field->isEnabled()) continue;
      field->setFocus();
      field->selectAll();
      break;
    }
  }
  return true;
}

QRadioButton* TransformDialog::AddRadio(const char* text, int id) {
  auto* radio = new QRadioButton(text, this);
  SetControlId(radio, id);
  // Uses clicked, which setChecked does not emit, so a refresh that checks a button does not start
  // another save.
  connect(radio, &QRadioButton::clicked, this, [this] { ModeClicked(); });
  return radio;
}

SmartEdit* TransformDialog::AddNumberField(int id) {
  auto* field = new SmartEdit(nullptr, false, this);
  SetControlId(field, id);
  return field;
}

QLabel* TransformDialog::AddLabel(const QString& text, int id) {
  auto* label = new QLabel(text, this);
  // An id of 0 leaves the label without a control id.
  if (id != 0) SetControlId(label, id);
  return label;
}

void TransformDialog::AddButtons(QBoxLayout* layout, const char* okText) {
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(okText, QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  QPushButton* help = buttons->addButton("&Help", QDialogButtonBox::HelpRole);
  ok->setDefault(true);
  SetControlId(ok, kOkButtonId);
  SetControlId(cancel, kCancelButtonId);
  SetControlId(help, kHelpButtonId);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void TransformDialog::ModeClicked() {
  (void)UpdateAndApply(true);  // a refused number is told on OK
  // Runs after the save, since refreshing first would overwrite numbers just typed, and also when
  // the save was refused.
  RefreshFromRecord();
}

// Shows the marked object's text and answers whether there was one. The markup belongs to this
// method, which frees it once the text is copied.
bool TransformDialog::ShowMarkedText(QLabel* label, int item) {
  MarkedTextRequest request{nullptr, nullptr};
  MarkupNode* markup = MarkedObjectMarkup(item, &request);
  if (markup == nullptr) {
    label->clear();
    return false;
  }
  label->setText(PlainTextOf(markup));
  MarkupNodeFree(markup);
  return true;
}

QString TransformDialog::UnitText(int baseItem, int unit) {
  char text[64];
  // The unit counts on from the base item: base 10 with unit 2 reads string 12.
  if (GetIndexedString(kUnitsGroup, baseItem + unit, text, sizeof text) <= 0) return QString();
  return CoreText(text);
}

bool TransformDialog::CentreIsMarked() {
  if (CurrentSketch == nullptr) return false;
  const MarkSlot& slot = CurrentSketch->marks.roles[kCentreRole];
  // An object in the slot is not enough; its state must be set as well.
  return slot.object != nullptr && slot.state == kMarkSet;
}

// Alerts the user only when the centre is missing; a false answer means the dialog should not go
// on.
bool TransformDialog::RequireCentre() {
  if (CentreIsMarked()) return true;
  const QByteArray caption = winapi::Cp1252FromQString(windowTitle());
  (void)ShowCoreAlert(caption.constData(), "You must mark a center before clicking OK.", kResultSuccess, 0, false,
                      true);  // one button: the answer tells nothing
  return false;
}
