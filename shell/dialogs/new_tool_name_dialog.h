// New Tool: the name of the tool being made from the selection, and a check box that shows or
// hides the Script View while the dialog is up.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <functional>

inline constexpr int kNewToolNameField = 1059;
inline constexpr int kNewToolShowScriptView = 1362;

class NewToolDialog : public QDialog {
 public:
  // scriptViewShown: whether the Script View is visible now; showScriptView shows or hides it.
  NewToolDialog(QWidget* parent, bool scriptViewShown, std::function<void(bool)> showScriptView);

  QString Name() const { return name_->text(); }
  void SetName(const QString& name);

  void done(int result) override;

 private:
  QLineEdit* name_ = nullptr;
  QCheckBox* scriptView_ = nullptr;
};
