// The base of the shell's modal dialogs over a record of the core: values go back and forth
// between the controls and the record, and once a save is done the core's callback applies it
// (when it answers nonzero the controls are loaded again). The dialog reopens where the last
// dialog of its class was, moves its controls by its resize rules, and keeps the sketches' idle
// work going while it is up.
// Controls are addressed by the ids of the dialog's layout (SetControlId).
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPoint>
#include <QSize>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/services/dialogs.h"
#include "shell/dialogs/dialog_layout.h"
#include "shell/dialogs/idle_step_timer.h"

inline constexpr int kOkButtonId = 1;
inline constexpr int kCancelButtonId = 2;
inline constexpr int kHelpButtonId = 57670;

// The program's main window, null before it exists.
QWidget* ShellMainWindow();

void SetControlId(QWidget* control, int id);
int ControlIdOf(const QWidget* control);

// A dialog's apply callback bound to its record, as the base calls it; empty when it has none.
using BoundDialogApply = std::function<std::int32_t()>;

template <typename Record>
BoundDialogApply BindDialogApply(Record* record, DialogApply<Record> apply) {
  if (apply == nullptr) return {};
  return [record, apply] { return apply(record); };
}

// A position kept for every dialog of a class between openings.
struct RememberedDialogPosition {
  bool stored = false;
  QPoint position;
};

class CFGTDialog : public QDialog {
 public:
  CFGTDialog(BoundDialogApply apply, bool pickThrough, QWidget* parent = nullptr);
  ~CFGTDialog() override;

  void SetHelpTopic(int topic) { helpTopic_ = topic; }
  int GetHelpTopic() const { return helpTopic_; }
  void SetCaption(const QString& caption) { caption_ = caption; }
  // The rules end at an entry with id 0; the grip shows in the lower right corner.
  void SetResizeLayout(const ControlLayoutEntry* entries, bool showGrip);
  // Clicks on these controls leave a half-typed entry unchecked, as Cancel does.
  void SetNoValidateControls(std::vector<int> ids) { noValidate_ = std::move(ids); }
  void EnableControl(int id, bool enable);
  QWidget* Control(int id) const;

  // Shows the dialog modally; 1 for OK, 0 for Cancel. Without a visible main window it answers
  // 1 at once and shows nothing. A pick-through dialog keeps the rest of the program from input
  // as a modal one does, except the mouse over the sketch views while the core is picking
  // objects for it, which the views hand to the picking.
  int DoModal();
  // Saves (or loads) the controls; after a save the callback applies the record, and a nonzero
  // answer loads the controls again. False when a control refused its value.
  bool UpdateAndApply(bool save);
  // A control's value changed while typing: applied at once when there is a callback.
  void ValueChanged();
  // True while the user is leaving by Cancel, Escape or a no-validate control: fields then leave
  // what they hold unchecked.
  bool SkipsValidation() const { return skipValidation_; }
  // Whether a field that loses the focus to the control leaves its entry unchecked: Cancel,
  // Help and the controls listed by SetNoValidateControls.
  bool TakesFocusWithoutValidation(const QWidget* control) const;
  bool Busy() const { return busy_; }
  bool PickThrough() const { return pickThrough_; }

  // Whether a dialog of the program holds input: a modal one, or a pick-through one.
  static bool AnyDialogHoldsInput();

  // Where the dialog opens: centred over the main window at a third of its height, on the desktop.
  static QPoint CenterOverMainWindow(const QRect& main, QSize dialog);
  static QPoint ClampWindowToDesktop(QPoint position, QSize dialog, const QRect& desktop);

  // Help (the Help button or F1): the dialog's help topic, when it has one.
  virtual void ShowHelp();
  // OK and Cancel with the dialogs' ids, ending the dialog as OK and Cancel do; with help, also
  // Help, which shows the dialog's help topic.
  QDialogButtonBox* MakeOkCancelButtons(bool help = false);

  // OK saves and applies, and closes only when every control took its value; Cancel closes.
  void accept() override;
  void reject() override;

 protected:
  // Moves values between the controls and the record; false when a value was refused on saving.
  virtual bool DoDataExchange(bool save);
  // The position kept for the dialog's class; classes with a place of their own override it.
  virtual RememberedDialogPosition& RememberedPosition();

  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Open();
  void RememberPosition();
  int ExecPickingThrough();
  // Whether the event is input that the open pick-through dialog keeps from its target.
  bool KeepsInputFrom(QObject* watched, QEvent* event) const;

  int helpTopic_ = 0;
  QString caption_;
  std::vector<ControlLayoutEntry> layout_;
  bool showGrip_ = false;
  QSize lastLayoutSize_;
  BoundDialogApply apply_;
  bool busy_ = false;
  bool skipValidation_ = false;
  std::vector<int> noValidate_;
  bool pickThrough_;
  bool pickingThrough_ = false;  // shown by ExecPickingThrough, not hidden yet
  IdleStepTimer idle_;
};
