/*
 * Sets the status tips of a whole menu tree, and connects each menu once so that opening it renews
 * the tips and hovering shows the item's prompt in the main frame.
 */
#include "shell/framework/menu_prompts.h"

#include <QAction>
#include <QMenu>
#include <vector>

#include "shell/framework/frames.h"

namespace {

// Marks a menu already connected; without it each opening would add another set of connections.
constexpr char kPromptsShown[] = "figurettePromptsShown";

// The menu and every submenu below it, the menu first.
std::vector<QMenu*> MenuTree(QMenu* menu) {
  std::vector<QMenu*> tree{menu};
  // Loops by index because the vector grows, and may reallocate, while it is walked.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (QAction* item : tree[i]->actions()) {
      if (item->menu() != nullptr) tree.push_back(item->menu());
    }
  }
  return tree;
}

void GiveStatusTips(QMenu* menu, const MenuPromptOf& promptOf) {
  for (QAction* item : menu->actions()) {
    if (!item->isSeparator() && item->menu() == nullptr) item->setStatusTip(promptOf(item));
  }
}

}  // namespace

void ShowMenuPrompts(QMenu* root, MenuPromptOf promptOf) {
  // Tested before the loop below marks the root. A submenu marked in its parent's pass gets no
  // such connection when it opens, so closing it does not clear the line.
  if (!root->property(kPromptsShown).toBool()) {
    // The prompts go with the menu.
    QObject::connect(root, &QMenu::aboutToHide, root, [] {
      if (MdiMainFrame* frame = TheMainFrame()) frame->SetStatusText(QString());
    });
  }
  for (QMenu* menu : MenuTree(root)) {
    GiveStatusTips(menu, promptOf);
    if (menu->property(kPromptsShown).toBool()) continue;
    menu->setProperty(kPromptsShown, true);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, promptOf] { ShowMenuPrompts(menu, promptOf); });
    QObject::connect(menu, &QMenu::hovered, menu, [promptOf](QAction* item) {
      if (MdiMainFrame* frame = TheMainFrame()) frame->SetStatusText(item->menu() != nullptr ? QString() : promptOf(item));
    });
  }
}
