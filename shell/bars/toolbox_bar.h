// The toolbox: one button per top-level entry of the core's toolbox layout, docked at the main
// window's left. A click chooses the entry; a group's button opens the strip of its variants.
// Showing or hiding it marks the toolbox command group for a menu refresh, and the sketch view
// asks it whether the wheel may step through the tools.
#pragma once

#include <QToolBar>
#include <vector>

struct ToolboxRecord;
class QToolButton;

class ToolboxBar : public QToolBar {
 public:
  explicit ToolboxBar(QWidget* parent);
  ~ToolboxBar() override;
  // The buttons follow the core's current entries.
  void SyncButtons();
  QToolButton* ButtonOf(int entry) const;
  // Whether the program's toolbox is shown (false when there is none).
  static bool IsToolboxVisible();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Rebuild();
  void Choose(int entry);
  void OpenVariants(int entry);

  ToolboxRecord* ownLayout_ = nullptr;
  std::vector<QToolButton*> buttons_;
};
