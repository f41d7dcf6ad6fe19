// The main frame's menus and keys: the base menu with the core's menus built into it, the Help
// items, the routing of chosen ids, the menus' opening and the key handling before the windows.
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <cstring>

#include "core/model/documents/document_menus.h"
#include "core/model/documents/document_record.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/strings/indexed_strings.h"
#include "core/tools/commands/command_table.h"
#include "core/tools/commands/menu_bindings.h"
#include "platform/menus/menu_manager.h"
#include "platform/services/idle_step.h"
#include "platform/services/links.h"
#include "platform/winapi/qt_text.h"
#include "resources/string_groups.h"
#include "shell/app/child_placement.h"
#include "shell/app/core_command_hooks.h"
#include "shell/app/frame_keys.h"
#include "shell/app/main_frame.h"
#include "shell/app/shell_rows.h"
#include "shell/dialogs/help_topics.h"
#include "shell/document/scribble_doc.h"
#include "shell/framework/documents.h"
#include "shell/framework/menu_prompts.h"

namespace {

constexpr int kMenuTimerInterval = 20;
// The strings of this group come in pairs: InsertHelpMenuItems reads an entry's menu text at 2 *
// i, and the row that opens the page reads its link at 2 * i + 1.
constexpr std::int32_t kHelpMenuGroup = 22;
// The base menu's Window and Help menus, after File, Edit and Display.
constexpr int kWindowMenuPosition = 3;
// Zero-based, and true only of the menu bar as LoadBaseMenu leaves it, which is why BuildMenus
// calls InsertShellRowItems before the core's menus go in.
constexpr int kHelpMenuPosition = 4;
constexpr std::int32_t kHelpTextsGroup = 23;
constexpr char kMenuWatched[] = "figuretteMenuWatched";

void RouteMenuCommand(std::int32_t id) {
  if (auto* frame = dynamic_cast<CMainFrame*>(TheMainFrame())) frame->OnMenuCommand(id);
}

// Whether a shell row's id names a row with something to act on now.
bool ShellRowBound(std::int32_t id) {
  ShellRowName row = kShellNewRow;
  int index = 0;
  return ShellRowOfId(id, &row, &index) && StateOfShellRow(row, index).bound;
}

QString IndexedText(std::int32_t group, std::int32_t index) {
  char text[256];
  GetIndexedString256(group, index, text);
  return winapi::QStringFromCp1252(text, static_cast<qsizetype>(std::strlen(text)));
}

// The status line's prompt of a menu item: a core command's prompt by its row, a shell row's by
// its row.
QString MenuItemPrompt(const QAction* item) {
  constexpr std::int32_t kPromptGroup = 4;
  const int id = item->data().toInt();
  std::int32_t binding = 0;
  if (MenuIdToBinding(id, &binding)) return IndexedText(kPromptGroup, MenuBindingRow(binding));
  ShellRowName row = kShellNewRow;
  int index = 0;
  if (ShellRowOfId(id, &row, &index)) return ShellRowPrompt(row);
  return QString();
}

// Depth first. An action that opens a submenu is searched through but not returned itself, and
// items without data are passed over, since their toInt() would give 0 and match a search for id
// 0.
QAction* FindAction(const QWidget* menu, int id) {
  for (QAction* action : menu->actions()) {
    if (action->menu() != nullptr) {
      if (QAction* found = FindAction(action->menu(), id)) return found;
    } else if (!action->isSeparator() && action->data().isValid() && action->data().toInt() == id) {
      return action;
    }
  }
  return nullptr;
}

}  // namespace

// Both lookups come before EndModesExcept, so a number without a menu item leaves the active modes
// as they were.
bool RunBoundCoreCommand(int number, std::uint16_t keptModes) {
  int row = 0;
  int binding = 0;
  if (!CommandNumberToRow(number, &row) || !FindMenuBindingOfRow(row, &binding)) return false;
  EndModesExcept(keptModes);
  DispatchCoreMenuCommand(binding);
  return true;
}

void CMainFrame::OnSysClose() {
  // The menu-description number of Quit.
  constexpr int kQuitNumber = 15;
  (void)RunBoundCoreCommand(kQuitNumber, kModesKeptByMenus);  // without a Quit item the close box does nothing
}

// The order matters: the shell's items go in by position while only the base menu is there, the
// menu manager gets its menu bar and callback before it starts, and InstallMenus follows
// FreeMenuBindings with force set, so the core's menus are built whatever was in place.
void CMainFrame::BuildMenus() {
  LoadBaseMenu(menuBar());
  InsertShellRowItems();
  SetMenuManagerFrame(menuBar(), FrameAccelerators(), RouteMenuCommand);
  menuManagerStarted_ = StartMenuManager();
  InstallCoreCommandHooks(this);
  SetHelpFolder(HelpFolderPath().toUtf8().constData());
  InsertHelpMenuItems();
  FreeMenuBindings();
  InstallMenus(nullptr, true);
  menuTimer_.setInterval(kMenuTimerInterval);
  QObject::connect(&menuTimer_, &QTimer::timeout, this, [this] { MenuTimerTick(); });
  // On the application object the filter sees a key before the widget it is meant for, which lets
  // TranslateKey take it first.
  QCoreApplication::instance()->installEventFilter(this);
  // Paste follows what the clipboard offers, whichever program put it there.
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
                   [] { MarkCommandGroupDirty(kGroupClipboard); });
}

// FrontSketch is made the current sketch while the menus are built, and the previous one is put
// back at the end, whether or not anything was rebuilt.
void CMainFrame::InstallMenus(DocumentRecord* document, bool force) {
  SketchRecord* previous = nullptr;
  SetCurrentSketch(FrontSketch, &previous);
  const int answer = InstallDocumentMenus(document, force);
  // Rebuilt menus may be new QMenu objects without connections, and the File menu needs its recent
  // files placed again; menus left in place still have both.
  if (answer != kMenusLeftInPlace) {
    WatchMenus();
    RebuildRecentFileMenu();
    FlushCommandStates();
  }
  SetCurrentSketch(previous, nullptr);
}

// Walks the menus with a stack of its own and marks each one. Only those on the menu bar are
// connected: opening one prepares its submenus too, and the 20 ms timer runs until it closes.
void CMainFrame::WatchMenus() {
  std::vector<std::pair<QMenu*, bool>> menus;
  for (QAction* topLevel : menuBar()->actions()) {
    if (topLevel->menu() != nullptr) menus.emplace_back(topLevel->menu(), true);
  }
  while (!menus.empty()) {
    QMenu* const menu = menus.back().first;
    const bool topLevel = menus.back().second;
    menus.pop_back();
    for (QAction* action : menu->actions()) {
      if (action->menu() != nullptr) menus.emplace_back(action->menu(), false);
    }
    // Tested after the submenus were pushed, so a submenu added to an already watched menu is
    // still reached.
    if (menu->property(kMenuWatched).toBool()) continue;
    menu->setProperty(kMenuWatched, true);
    if (!topLevel) continue;
    QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] {
      OnInitMenu(menu);
      // The list belongs to whichever menu holds Cascade, found by id, so the position of the
      // Window menu does not matter here.
      if (FindAction(menu, ShellRowId(kShellCascadeRow)) != nullptr) FillWindowList(menu);
    });
    // After the items above are in place: the window list's items get their prompts too.
    ShowMenuPrompts(menu, MenuItemPrompt);
    QObject::connect(menu, &QMenu::aboutToHide, this, [this] { menuTimer_.stop(); });
  }
}

QAction* CMainFrame::ShellRowItem(ShellRowName row, int index) {
  const std::int32_t id = ShellRowId(row, index);
  // The reference stays valid because std::map does not move its elements. The QPointer turns null
  // if the item is deleted, and then a new one is made under the same id.
  QPointer<QAction>& kept = shellItems_[id];
  if (kept == nullptr) {
    auto* item = new QAction(this);
    item->setData(id);
    item->setCheckable(ShellRowCheckable(row));
    QObject::connect(item, &QAction::triggered, this, [id] { RouteMenuCommand(id); });
    kept = item;
    ShowShellRowState(item);
  }
  return kept;
}

QAction* CMainFrame::ShellItemOfRow(ShellRowName row, int index) const {
  const auto found = shellItems_.find(ShellRowId(row, index));
  return found != shellItems_.end() ? found->second.data() : nullptr;
}

void CMainFrame::ShowShellRowState(QAction* item) {
  ShellRowName row = kShellNewRow;
  int index = 0;
  if (!ShellRowOfId(item->data().toInt(), &row, &index)) return;
  const ShellRowState state = StateOfShellRow(row, index);
  item->setEnabled(state.bound && state.enabled);
  if (item->isCheckable()) item->setChecked(state.checked);
  // An empty text keeps the former one, so a row that is unbound for now does not blank its item.
  if (!state.text.isEmpty()) item->setText(state.text);
}

void CMainFrame::InsertShellRowItems() {
  const QList<QAction*> menus = menuBar()->actions();
  QMenu* window = menus.value(kWindowMenuPosition) != nullptr ? menus[kWindowMenuPosition]->menu() : nullptr;
  QMenu* help = menus.value(kHelpMenuPosition) != nullptr ? menus[kHelpMenuPosition]->menu() : nullptr;
  if (window != nullptr) {
    window->addAction(ShellRowItem(kShellCascadeRow));
    window->addAction(ShellRowItem(kShellTileRow));
  }
  if (help != nullptr) help->addAction(ShellRowItem(kShellAboutRow));
}

void CMainFrame::InsertHelpMenuItems() {
  QMenu* help = nullptr;
  const QString title = IndexedText(kHelpTextsGroup, 0);
  for (QAction* topLevel : menuBar()->actions()) {
    if (topLevel->menu() != nullptr && topLevel->text() == title) help = topLevel->menu();
  }
  if (help == nullptr) return;
  for (int i = 0; i < ShellRowIndexCount(kShellHelpPageRow); ++i) {
    const QString text = IndexedText(kHelpMenuGroup, 2 * i);
    if (text.isEmpty() || text == QLatin1String(" ")) break;
    // The position grows with i, so entries land in order above what the menu already held. With
    // only About there, entry 0 goes before About, and for entry 1 position 1 is About again,
    // giving entry 0, entry 1, About. A separator takes up a position like an item. Null, for a
    // position past the end, appends.
    QAction* before = help->actions().value(i);
    if (text == QLatin1String("-")) {
      auto* separator = new QAction(help);
      separator->setSeparator(true);
      help->insertAction(before, separator);
    } else {
      help->insertAction(before, ShellRowItem(kShellHelpPageRow, i));
    }
  }
}

void CMainFrame::FillWindowList(QMenu* menu) {
  if (windowListSeparator_ == nullptr) {
    windowListSeparator_ = new QAction(this);
    windowListSeparator_->setSeparator(true);
  }
  // Separator and window items are taken out and added again each time, so the list stays last in
  // the menu and shrinks when windows close. With four windows before and three now, item 3 is
  // removed but stays in shellItems_ for later use.
  menu->removeAction(windowListSeparator_);
  for (int i = 0; i < ShellRowIndexCount(kShellWindowRow); ++i) {
    if (QAction* item = ShellItemOfRow(kShellWindowRow, i)) menu->removeAction(item);
  }
  if (ListedWindow(MdiArea(), 0) == nullptr) return;
  menu->addAction(windowListSeparator_);
  for (int i = 0; i < ShellRowIndexCount(kShellWindowRow) && ListedWindow(MdiArea(), i) != nullptr; ++i) {
    QAction* item = ShellRowItem(kShellWindowRow, i);
    // ShellRowItem sets the state only when it makes the item; a kept one would still show an
    // earlier window's title and check mark.
    ShowShellRowState(item);
    menu->addAction(item);
  }
}

void CMainFrame::OnMenuCommand(int id) {
  std::int32_t binding = 0;
  if (MenuIdToBinding(id, &binding)) {
    DispatchCoreMenuCommand(binding);
    RunIdleStep(0);
  } else {
    ShellRowName row = kShellNewRow;
    int index = 0;
    if (ShellRowOfId(id, &row, &index)) (void)RunShellRow(row, index);  // a row with nothing to act on does nothing
  }
  UpdateCommandStates();
}

void CMainFrame::OnInitMenu(QMenu* menu) {
  // Read before EndModesExcept, which may clear the bit.
  const bool toolInUse = (ActiveModes & kModeToolInUse) != 0;
  EndModesExcept(kModesKeptByMenus);
  if (FrontSketch != nullptr && toolInUse) {
    if (CScribbleDoc* document = CScribbleDoc::FromShell(FrontSketch->shellDocument)) document->InvalidateViews();
  }
  PrepareMenusForShowing((QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0);
  // The recent files saved or opened since the menus were built show when the File menu opens.
  if (recentMenu_ != nullptr && menu != nullptr &&
      (menu == recentMenu_ || menu->actions().contains(recentMenu_->menuAction()))) {
    RebuildRecentFileMenu();
  }
  UpdateCommandStates();
  // A flag left over from the last menu would swallow this menu's first tick.
  skipMenuTick_ = false;
  menuTimer_.start();
}

// Keeps the core's idle work going while a menu is open. A step of 35 ms makes the next tick
// return at once; one of exactly 20 ms does not.
void CMainFrame::MenuTimerTick() {
  if (skipMenuTick_) {
    skipMenuTick_ = false;
    return;
  }
  QElapsedTimer step;
  step.start();
  RunIdleStep(0);
  // A step longer than the interval lets the next tick pass.
  if (step.elapsed() > kMenuTimerInterval) skipMenuTick_ = true;
}

QAction* CMainFrame::ActionOf(int id) const { return FindAction(menuBar(), id); }

QAction* CMainFrame::CoreItemOfRow(int row) const { return CoreMenuItemOfRow(row); }

void CMainFrame::UpdateCommandStates() {
  for (const auto& [id, item] : shellItems_) {
    if (item != nullptr) ShowShellRowState(item);
  }
}

void CMainFrame::RebuildRecentFileMenu() {
  if (TheDocManager() == nullptr) return;
  QMenu* file = menuBar()->actions().isEmpty() ? nullptr : menuBar()->actions().front()->menu();
  if (file == nullptr) return;
  if (recentMenu_ == nullptr) {
    recentMenu_ = new QMenu(tr("Recent Files"), this);
  } else {
    file->removeAction(recentMenu_->menuAction());
  }
  // The items are the recent file row's, kept by the frame: clearing the menu only takes them out.
  recentMenu_->clear();
  const QStringList files = TheDocManager()->RecentFiles();
  for (int i = 0; i < files.size() && i < ShellRowIndexCount(kShellRecentFileRow); ++i) {
    QAction* item = ShellRowItem(kShellRecentFileRow, i);
    ShowShellRowState(item);
    recentMenu_->addAction(item);
  }
  recentMenu_->setEnabled(!files.isEmpty());
  // Above the last group of the File menu (Quit).
  const QList<QAction*> items = file->actions();
  // Stays null when the menu has no separator, and insertAction then appends. With Open,
  // separator, Save, separator, Quit the submenu lands between Save and the second separator.
  QAction* before = nullptr;
  for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
    if (items[i]->isSeparator()) {
      before = items[i];
      break;
    }
  }
  file->insertAction(before, recentMenu_->menuAction());
}

// True means the key is used up. The core's own Ctrl and Alt keys are tried before the
// accelerators, so they win when both know the same key.
bool CMainFrame::TranslateKey(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta) return false;
  const KeyPress press = KeyPressOf(*event);
  std::int32_t command = 0;
  // Shift belongs to these keys themselves (Shift+Ctrl+T, Alt+?), so their commands run plain.
  if (press.control && !press.alt && FindCtrlCommandKey(press.character, press.shift, &command)) {
    RunKeyCommand(command, false);
    return true;
  }
  if (press.alt && !press.control && press.character != 0 && FindAltCommandKey(press.character, &command)) {
    RunKeyCommand(command, false);
    return true;
  }
  command = MatchAccelerator(MergedAccelerators(), press);
  if (command == 0) return false;
  std::int32_t binding = 0;
  // Only a command with something to act on takes the key; the others go on to their window.
  if (!MenuIdToBinding(command, &binding) && !ShellRowBound(command)) return false;
  // Shift added to a command's key runs its Shift variant, the one the menu shows beside that
  // key (Shift+Ctrl+Z beside Undo All).
  RunKeyCommand(command, press.shift);
  return true;
}

// The core's menus are switched to the wanted variant before the command is dispatched and back to
// the plain one after it, so that a later command does not run the Shift variant. Shell ids skip
// this.
void CMainFrame::RunKeyCommand(std::int32_t command, bool shiftVariant) {
  std::int32_t binding = 0;
  if (!MenuIdToBinding(command, &binding)) {
    OnMenuCommand(command);
    return;
  }
  PrepareMenusForShowing(shiftVariant);
  OnMenuCommand(command);
  if (shiftVariant) PrepareMenusForShowing(false);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Dialogs and other top-level windows keep their keys: only widgets whose window is this frame
    // count. The QWindow through which Qt first delivers the key is no QWidget and passes through.
    if (widget != nullptr && widget->window() == this && TranslateKey(static_cast<QKeyEvent*>(event))) return true;
  }
  return MdiMainFrame::eventFilter(watched, event);
}
