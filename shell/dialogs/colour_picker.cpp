/*
 * Opens Qt's colour dialog with the colour menu's colours as its custom colours. Both public
 * functions first fill Qt's custom colour slots, then call RunColourDialog, and read the slots
 * back only after OK. Those slots are static in QColorDialog and shared by the whole program, so
 * filling them before each run is what removes edits left from an earlier one.
 */
#include "shell/dialogs/colour_picker.h"

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QPointer>
#include <algorithm>

#include "core/foundation/memory.h"
#include "core/model/sketch/preferences.h"
#include "core/foundation/colours.h"
#include "shell/dialogs/fgt_dialog.h"
#include "shell/dialogs/help_topics.h"
#include "shell/dialogs/idle_step_timer.h"

namespace {

// Red sits in the lowest byte: 0x336699 gives red 0x99, green 0x66 and blue 0x33. Bits above the
// lowest 24 are dropped, and PackedColourOf returns them as zero.
QColor QtColourOf(PackedColor colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

PackedColor PackedColourOf(const QColor& colour) {
  return static_cast<PackedColor>(colour.red()) | static_cast<PackedColor>(colour.green()) << 8 |
         static_cast<PackedColor>(colour.blue()) << 16;
}

// The dialog's custom colours become the colour menu's, and are kept with the preferences.
void KeepCustomColours() {
  const PackedColor* shown = ActiveMenuColors();
  bool changed = false;
  PackedColor colours[kColorMenuColorCount];
  for (int i = 0; i < kColorMenuColorCount; ++i) {
    colours[i] = PackedColourOf(QColorDialog::customColor(i));
    changed = changed || !SameRgb(colours[i], shown[i]);
  }
  // Unedited colours cause no allocation and leave the preferences alone.
  if (!changed) return;
  auto* list = AllocCoreRecords<ColorMenuList>(1, 0);
  // Short of memory the menu keeps its colours; the chosen colour is used all the same.
  if (list == nullptr) return;
  list->count = kColorMenuColorCount;
  CopyColorEntries(colours, list->colors, kColorMenuColorCount);
  SetColorMenuColors(list);
  // Written only after the menu has its list, so a failed allocation leaves both the menu and the
  // preferences as they were.
  Preferences.customColourCount = kColorMenuColorCount;
  CopyColorEntries(colours, Preferences.customColours, kColorMenuColorCount);
}

// Runs the dialog over the parent (else the main window), starting on the colour; with a help
// topic it has a Help button that opens it.
bool RunColourDialog(QWidget* parent, const QString& title, PackedColor start, PackedColor* chosen,
                     std::int32_t helpTopic) {
  QColorDialog dialog(QtColourOf(start == kNoColor ? 0 : start), parent != nullptr ? parent : ShellMainWindow());
  dialog.setWindowTitle(title);
  // The label and button box searches below need Qt's own widgets, which a native dialog would not
  // provide.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  // The dialog's custom colours are the colour menu's: its own caption for them says so.
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    // The ampersand of the shortcut is removed before comparing; if no label matches, the caption
    // simply stays.
    if (label->text().remove(QLatin1Char('&')).compare(QLatin1String("Custom colors"), Qt::CaseInsensitive) == 0) {
      label->setText(QStringLiteral("&Menu Colors"));
    }
  }
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  if (helpTopic > 0 && buttons != nullptr) {
    SetControlId(buttons->addButton(QDialogButtonBox::Help), kHelpButtonId);
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, &dialog, [helpTopic] { ShowHelpTopic(helpTopic); });
  }
  IdleStepTimer idle;
  idle.Start();
  const bool accepted = dialog.exec() == QDialog::Accepted;
  idle.Stop();
  if (accepted) *chosen = PackedColourOf(dialog.selectedColor());
  return accepted;
}

}  // namespace

bool PickColour(QWidget* parent, const QString& title, PackedColor* colour, CustomColours custom,
                std::int32_t helpTopic) {
  const PackedColor* menu = ActiveMenuColors();
  for (int i = 0; i < kColorMenuColorCount; ++i) QColorDialog::setCustomColor(i, QtColourOf(menu[i]));
  // The focused widget may be destroyed while the dialog runs; the guarded pointer then becomes
  // null and focus is not restored.
  QPointer<QWidget> focus = QApplication::focusWidget();
  PackedColor chosen = kNoColor;
  const bool accepted = RunColourDialog(parent, title, *colour, &chosen, helpTopic);
  if (focus != nullptr) focus->setFocus();
  if (!accepted) return false;
  if (custom == CustomColours::kKept) KeepCustomColours();
  *colour = chosen;
  return true;
}

bool EditColourList(QWidget* parent, const QString& title, ColorMenuList* list, std::int32_t helpTopic) {
  if (list == nullptr) return false;
  // With a count of 5, slots 0..4 show the list and the rest show the menu's colours; edits to the
  // rest are dropped on OK.
  const int count = std::clamp(list->count, 0, kColorMenuColorCount);
  const PackedColor* shown = ActiveMenuColors();
  for (int i = 0; i < kColorMenuColorCount; ++i) {
    QColorDialog::setCustomColor(i, QtColourOf(i < count ? list->colors[i] : shown[i]));
  }
  PackedColor chosen = kNoColor;
  // The single chosen colour is not used; only the custom slots count here.
  if (!RunColourDialog(parent, title, count > 0 ? list->colors[0] : 0, &chosen, helpTopic)) return false;
  for (int i = 0; i < count; ++i) list->colors[i] = PackedColourOf(QColorDialog::customColor(i));
  return true;
}
