// Popup menus with submenus in tests: made before the menu opens, a PopupMenuChoice waits for the
// popup, lists its items as paths ("Submenu/Item", separators left out), closes it and triggers
// the enabled item whose path is the one asked for (none: nothing is chosen).
#pragma once

#include <QObject>
#include <QStringList>

class PopupMenuChoice {
 public:
  explicit PopupMenuChoice(QString path);
  QStringList offered;
  bool chosen = false;

 private:
  void Act();
  QString path_;
  int tries_ = 0;
  QObject timers_;  // the polls end with the choice
};
