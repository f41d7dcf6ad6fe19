// A popup menu whose items show styled texts (markup trees that stay their owner's): each item
// is as tall as its text plus a margin, drawn in the menu's colours, highlighted under the mouse,
// grayed when disabled and marked when checked. The sketches keep moving while it is up.
#pragma once

#include <QMenu>

struct MarkupNode;

class MarkupMenu : public QMenu {
 public:
  explicit MarkupMenu(QWidget* parent = nullptr);
  // An item of the tree with its command; a disabled item is drawn grayed and cannot be chosen.
  QAction* AddMarkupItem(MarkupNode* tree, int command, bool enabled = true, bool checked = false);
  // Shows the menu at the point; the chosen item's command, 0 when none was chosen.
  int Track(const QPoint& at);
};
