// The Motion Controller bar floats over the main window. Its buttons act on what moves in the
// front sketch (all of it, or the selection's share), its arrows and field set the speed, and its
// target button selects one moving object. Each refresh reads the control states from the core.
#pragma once

#include <QToolBar>

#include <cstdint>

class QAction;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

class MotionControllerBar : public QToolBar {
 public:
  explicit MotionControllerBar(QWidget* parent);
  ~MotionControllerBar() override;

  // Reads every control's state and the speed from the core again.
  void Refresh();
  // Runs a button of the core's numbering, as a click on it does.
  void Press(int button);
  // The speed field's text, as typed; applied at once when it is a positive number (a p after
  // it multiplies it by pi).
  void TypeSpeed(const QString& typed);
  QString TargetText() const;
  QString SpeedText() const;
  QAction* ActionOf(int button) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowTargetMenu();
  void CommitSpeed();
  void UpdateTarget();

  QToolButton* target_ = nullptr;
  QAction* animate_ = nullptr;
  QAction* stop_ = nullptr;
  QAction* reverse_ = nullptr;
  QAction* pause_ = nullptr;
  QLabel* label_ = nullptr;
  QLineEdit* speed_ = nullptr;
  QToolButton* faster_ = nullptr;
  QToolButton* slower_ = nullptr;
  QTimer* refresh_ = nullptr;
  bool settingText_ = false;
  bool editing_ = false;
  std::uint32_t editingSelection_ = 0;  // the front sketch's selection counter when typing began
};
