// The strip of a toolbox group's variants that opens from its button: it follows the pointer,
// keeps motions running while open, and closes at the next key or button press with the cell
// under the pointer as the choice (or none).
#pragma once

#include <QWidget>

#include "shell/bars/tool_variant_layout.h"

class ToolVariantPopup : public QWidget {
 public:
  ToolVariantPopup(int group, QPoint anchor, VariantOrientation orientation, QWidget* owner);
  // Places the strip inside the work area and shows it; the hovered cell starts at the group's own.
  void ComputeLayout();
  // Shows the strip and runs until it closes; the chosen cell, or -1.
  int Run();
  int HoveredCell() const { return hovered_; }
  int Count() const { return count_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Close();

  int group_;
  QPoint anchor_;
  VariantOrientation orientation_;
  int count_;
  int hovered_ = 0;
};
