// The toolbox: one button per top-level entry of the core's toolbox layout, docked at the main
// window's left. A click chooses the entry; holding a group's button opens the strip of its
// variants.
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
  // The same, only when the current entry or tool changed since the buttons last followed them
  // (a tool chosen from the keyboard, a menu or the wheel): the program asks at idle.
  void SyncIfChanged();
  QToolButton* ButtonOf(int entry) const;
  // Whether the program's toolbox is shown (false when there is none).
  static bool IsToolboxVisible();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Rebuild();
  void Choose(int entry);
  void OpenVariants(int entry);
  // The custom tools menu beside the Custom Tool button.
  void OpenCustomTools(int entry);

  ToolboxRecord* ownLayout_ = nullptr;
  std::int32_t shownGroup_ = -1;
  std::int32_t shownEntry_ = -1;
  std::int32_t shownTool_ = -1;
  std::vector<QToolButton*> buttons_;
};
