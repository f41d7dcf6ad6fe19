// Popup menus with submenus in tests: made before the menu opens, a PopupMenuChoice waits for the
// popup, lists its items as paths ("Submenu/Item", separators left out), closes it and triggers
// the enabled item whose path is the one asked for (none: nothing is chosen).
#pragma once

#include <QStringList>

#include "tests/support/platform/shown_window_work.h"

class QMenu;

class PopupMenuChoice {
 public:
  explicit PopupMenuChoice(QString path);
  QStringList offered;
  bool chosen = false;

 private:
  void Act(QMenu* menu);
  QString path_;
  ShownWindowWork watch_;  // the looking ends with the choice
};
