/*
 * Builds the core's menus by a recursive walk over a packed description: BuildCoreMenu reads a
 * menu's records and BuildSubmenu calls it again for each menu inside. What goes in is listed in
 * Menus().inserted, and RemoveCoreMenuItems works that list off from the back, both before a new
 * build and after a rejected one. Command rows keep their QAction, and the Text submenu its popup,
 * from build to build; other new popups and separators are made afresh. SetMenuManagerFrame has to
 * supply the menu bar before a build can succeed, and chosen items send their ids to its sink.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <cstring>

#include "core/model/sketch/current_sketch.h"
#include "core/services/menus.h"
#include "core/text/objects/caption_editing.h"
#include "core/strings/indexed_strings.h"
#include "core/tools/commands/menu_bindings.h"
#include "platform/menus/menu_manager_state.h"
#include "platform/menus/menu_records.h"
#include "platform/strings_fonts_colours/font_table.h"
#include "platform/winapi/qt_text.h"
#include "resources/core_menu_description.h"
#include "resources/string_groups.h"

namespace {

// Answers of BuildCoreMenus.
constexpr int kMenusBuilt = 0;
constexpr int kMenusBuiltWithUnknownCommands = 2;
constexpr int kMenusNoMemory = 3;
constexpr int kMenusMalformed = 4;

constexpr int kFirstNewTopLevelPosition = 3;  // after File, Edit and Display
constexpr std::uint16_t kTextMenuTitle = 213;
constexpr std::uint16_t kUnknownItemBit = 0x2000;
constexpr std::uint32_t kOwnerMenuItem = 0;
constexpr std::uint32_t kOwnerTextPalette = 1;
constexpr std::uint32_t kOwnerTextSubmenu = 2;

QString Text(const std::string& bytes) {
  return winapi::QStringFromCp1252(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
QString ResourceText(std::uint16_t id) {
  const char* text = FindResourceString(id);
  return text != nullptr ? winapi::QStringFromCp1252(text, static_cast<qsizetype>(std::strlen(text))) : QString();
}

// What the recursion gathers for BuildCoreMenus: unknownCommand changes the answer to 2,
// textRowInserted asks for the text palette's binding.
struct BuildState {
  bool unknownCommand = false;
  bool textRowInserted = false;
};

QList<QAction*> ActionsOf(QWidget* menu) { return menu != nullptr ? menu->actions() : QList<QAction*>{}; }

// Call it once the action is in the menu, because the position is looked up there; an action that
// is not in it is recorded at -1.
void Record(QAction* action, QMenu* popup, QWidget* menu, std::int32_t row, std::int32_t binding, bool reused) {
  const auto position = static_cast<std::int16_t>(ActionsOf(menu).indexOf(action));
  Menus().inserted.push_back(InsertedMenuItem{action, popup, menu, row, binding, position, reused});
}

// Puts the item at position (the end when past it) and records it.
void InsertCoreMenuItem(QWidget* menu, int position, QAction* action, QMenu* popup, std::int32_t row,
                        std::int32_t binding) {
  const QList<QAction*> actions = ActionsOf(menu);
  // In the bar that LoadBaseMenu fills, position 3 is Window, so a new menu lands just before it.
  // A null before makes insertAction append.
  QAction* before = position >= 0 && position < actions.size() ? actions[position] : nullptr;
  menu->insertAction(before, action);
  Record(action, popup, menu, row, binding, false);
}

// The titles must agree to the letter, "&" included; otherwise the build makes a second menu
// beside the base one.
QMenu* FindSubmenu(QWidget* parent, const QString& title) {
  for (QAction* action : ActionsOf(parent)) {
    if (action->menu() != nullptr && action->text() == title) return action->menu();
  }
  return nullptr;
}

// The Text submenu that stands for the text style row: larger and smaller text, then the fonts.
// It is made once, owned by the base menu bar, and filled again by each build.
QMenu* TextSubmenu() {
  MenuManagerState& state = Menus();
  QMenu* popup = state.textPopup;
  // A popup that belongs to an earlier menu bar is replaced, since its parent decides when it is
  // destroyed.
  if (popup == nullptr || popup->parent() != state.base) {
    delete popup;
    popup = new QMenu(ResourceText(kTextMenuTitle), state.base);
    // The font of the current text style is checked whenever the menu opens.
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] {
      CurrentSketchScope front(FrontSketch);
      TextStyle style{};
      const bool styled = CurrentTextStyle(&style);
      for (QAction* item : popup->actions()) {
        const int id = item->data().toInt();
        // The size items' ids lie below the font range and a separator's data reads as 0, so both
        // are passed over.
        if (id < kIdFirstFontItem || id > kIdLastFontItem) continue;
        // Item 32900 stands for font number 2. Without a current style no font is checked.
        item->setChecked(styled && style.fields[kStyleFont] == FontNumberOfItem(id));
      }
    });
    state.textPopup = popup;
  }
  KnowMenu(popup);
  // actions() hands out a copy of the list, so deleting the items does not disturb the loop.
  for (QAction* item : popup->actions()) delete item;
  popup->addAction(NewMenuItem(popup, kIdLargerText, QStringLiteral("In&crease Size")));
  popup->addAction(NewMenuItem(popup, kIdSmallerText, QStringLiteral("&Decrease Size")));
  popup->addSeparator();
  // Font row 1 gets id 32900, and the last id allowed is 33895, so at most 996 fonts are listed
  // and Arc Segment's 33896 stays free.
  for (std::int32_t row = 1; row < FontTableCount() && kIdFirstFontItem + row - 1 <= kIdLastFontItem; ++row) {
    const FontEntry* font = FontTableEntry(row);
    QAction* item = AppendMenuItemText(popup, kIdFirstFontItem + row - 1, font->faceName);
    item->setCheckable(true);
  }
  return popup;
}

// The row's one item, made the first time a build shows the row, now standing for the binding:
// chosen, it sends the id of the binding it stands for at that moment. Until the core pushes the
// binding's state it shows nothing of an earlier build.
QAction* RowItem(std::int32_t row, std::int32_t binding) {
  MenuManagerState& state = Menus();
  QPointer<QAction>& kept = state.rowItems[row];
  // As with the Text submenu, an item made for another menu bar is not taken over.
  if (kept == nullptr || kept->parent() != state.base) {
    delete kept.data();
    auto* item = new QAction(state.base);
    // The id is read when the item is chosen, not captured, so a later build only has to change
    // the data. An item taken out of the menus holds invalid data, toInt reports failure and
    // nothing is sent.
    QObject::connect(item, &QAction::triggered, item, [item] {
      bool standing = false;
      const int id = item->data().toInt(&standing);
      if (standing && Menus().sink != nullptr) Menus().sink(id);
    });
    kept = item;
  }
  QAction* item = kept;
  item->setText(QString());
  item->setCheckable(false);
  item->setChecked(false);
  item->setEnabled(true);
  item->setData(kCoreMenuIdFirst + binding);
  return item;
}

// The position is taken before the insertion and given to both the binding and the menu, so the
// two agree.
void InsertCommandItem(QWidget* menu, std::int32_t row, BuildState* state) {
  const int position = static_cast<int>(ActionsOf(menu).size());
  const bool textRow = row == kTextStyleRow;
  const std::int32_t binding =
      AddMenuBinding(MenuItemRef{textRow ? kOwnerTextSubmenu : kOwnerMenuItem, MenuHandle(menu),
                                 static_cast<std::uint32_t>(position)},
                     row);
  // Without a free binding the command gets no item.
  if (binding < 0) return;
  if (textRow || row == kTextPaletteRow) state->textRowInserted = true;
  if (textRow) {
    QMenu* popup = TextSubmenu();
    InsertCoreMenuItem(menu, position, popup->menuAction(), popup, row, binding);
    return;
  }
  InsertCoreMenuItem(menu, position, RowItem(row, binding), nullptr, row, binding);
  const char key = CommandRowKey(row);
  // A blank or a zero byte means the row has no command key.
  if (key != ' ' && key != '\0') RegisterCommandKey(binding, key, row);
}

bool BuildCoreMenu(MenuReader* reader, QWidget* menu, int depth, BuildState* state);

// A submenu record: found in the parent by its title, or a new popup.
bool BuildSubmenu(MenuReader* reader, QWidget* parent, int depth, int* newPosition, BuildState* state) {
  // The header is read ahead for its title only; the reader then goes back, because BuildCoreMenu
  // reads the same header itself.
  const std::size_t start = reader->at;
  MenuHeader header{};
  if (!ReadMenuHeader(reader, &header)) return false;
  reader->at = start;
  const QString title = Text(header.title);
  QMenu* popup = FindSubmenu(parent, title);
  const bool reused = popup != nullptr;
  if (reused) {
    const QList<QAction*> actions = popup->actions();
    // Depth 1 is a menu directly on the bar. Only a lone separator counts as a placeholder; a menu
    // with more in it keeps its entries.
    if (depth == 1 && actions.size() == 1 && actions[0]->isSeparator()) popup->removeAction(actions[0]);
    Record(popup->menuAction(), popup, parent, -1, -1, true);
  } else {
    popup = new QMenu(title, parent);
    if (header.colorMenu) {
      Menus().colorMenu = popup;
      AppendColorMenuItems(popup);
      GetColorPopupMenu();
    }
  }
  // The menu is made known before its items get bindings, because an update finds its menu only
  // through KnownMenu.
  KnowMenu(popup);
  if (!BuildCoreMenu(reader, popup, depth, state)) {
    // The new popup is not in the inserted list yet, so the clean-up in Rejected would miss it.
    // Entries already recorded for its contents hold QPointers, which turn null where the popup
    // took the object with it.
    if (!reused) delete popup;
    return false;
  }
  if (!reused) {
    // New menus on the bar take positions 3, 4 and so on, which keeps them in the description's
    // order; found menus do not advance the count. Deeper ones go to the end of their parent.
    const int position = depth == 1 ? (*newPosition)++ : static_cast<int>(ActionsOf(parent).size());
    InsertCoreMenuItem(parent, position, popup->menuAction(), popup, -1, -1);
  }
  return true;
}

// Depth 0 is the bar itself. False means the description ended early or was unreadable; what was
// inserted by then stays for the caller to take out.
bool BuildCoreMenu(MenuReader* reader, QWidget* menu, int depth, BuildState* state) {
  MenuHeader header{};
  if (!ReadMenuHeader(reader, &header)) return false;
  int newPosition = kFirstNewTopLevelPosition;
  for (std::uint16_t i = 0; i < header.itemCount; ++i) {
    std::uint16_t item = 0;
    if (!ReadMenuWord(reader, &item)) return false;
    // The whole values are compared before the single bits. A word that fits no case is passed
    // over without setting unknownCommand.
    if (item == kMenuItemSubmenu) {
      if (!BuildSubmenu(reader, menu, depth + 1, &newPosition, state)) return false;
    } else if (item == kMenuItemSeparator) {
      QAction* separator = new QAction(menu);
      separator->setSeparator(true);
      InsertCoreMenuItem(menu, static_cast<int>(ActionsOf(menu).size()), separator, nullptr, -1, -1);
    } else if ((item & kMenuItemCommand) != 0) {
      std::int32_t row = 0;
      // With the command bit masked off, the rest is the command number. A number without a row
      // costs only its own item; the build goes on.
      if (CommandNumberToRow(item & ~kMenuItemCommand, &row)) {
        InsertCommandItem(menu, row, state);
      } else {
        state->unknownCommand = true;
      }
    } else if ((item & kUnknownItemBit) != 0) {
      state->unknownCommand = true;
    }
  }
  return true;
}

// Takes out the part that was built before the fault showed, then hands the answer back for the
// caller to return.
int Rejected(int answer) {
  RemoveCoreMenuItems();
  RebuildAcceleratorTable();
  return answer;
}

}  // namespace

// The one state is made at the first call and lasts until the program ends.
MenuManagerState& Menus() {
  static MenuManagerState state;
  return state;
}

std::uintptr_t MenuHandle(QWidget* menu) { return reinterpret_cast<std::uintptr_t>(menu); }

// Answers null both for a handle never registered and for a menu destroyed since, because the map
// holds QPointers.
QWidget* KnownMenu(std::uintptr_t handle) {
  auto found = Menus().knownMenus.find(handle);
  return found != Menus().knownMenus.end() ? found->second.data() : nullptr;
}

// Assigning replaces an old entry, which matters when a new menu gets the address of a destroyed
// one.
void KnowMenu(QWidget* menu) { Menus().knownMenus[MenuHandle(menu)] = menu; }

// Searches this menu only, not its submenus. An item without an id reads as 0.
QAction* FindMenuItem(QWidget* menu, std::int32_t id) {
  for (QAction* action : ActionsOf(menu)) {
    if (!action->isSeparator() && action->data().toInt() == id) return action;
  }
  return nullptr;
}

// Unlike a row's item, this one keeps the id it was made with. The sink is looked up at each
// choice, so a later frame's sink is used.
QAction* NewMenuItem(QWidget* owner, std::int32_t id, const QString& text) {
  auto* action = new QAction(text, owner);
  action->setData(id);
  QObject::connect(action, &QAction::triggered, action, [id] {
    if (Menus().sink != nullptr) Menus().sink(id);
  });
  return action;
}

void SetMenuManagerFrame(QMenuBar* baseMenu, const std::vector<Accelerator>& frameAccelerators, MenuCommandSink sink) {
  MenuManagerState& state = Menus();
  state.base = baseMenu;
  state.frameAccelerators = frameAccelerators;
  // Until a build merges the command keys in, the merged table is just the frame's own.
  state.merged = frameAccelerators;
  state.sink = sink;
  if (baseMenu != nullptr) KnowMenu(baseMenu);
}


const std::vector<Accelerator>& MergedAccelerators() { return Menus().merged; }

bool StartMenuManager() {
  MenuManagerState& state = Menus();
  state.inserted.clear();
  state.inserted.reserve(256);
  ResetCommandKeys();
  state.started = true;
  return true;
}

// The inserted items go first, while the popups and row items they refer to still exist; the kept
// objects are deleted after that.
void StopMenuManager() {
  MenuManagerState& state = Menus();
  RemoveCoreMenuItems();
  ResetCommandKeys();
  delete state.arcPopup.data();
  delete state.colorPopup.data();
  delete state.textPopup.data();
  for (auto& [row, item] : state.rowItems) delete item.data();
  state.rowItems.clear();
  state.knownMenus.clear();
  state.merged = state.frameAccelerators;
  state.started = false;
}

void LoadBaseMenu(QMenuBar* bar) {
  // The separator marks the menu as a placeholder for BuildSubmenu, which also finds the menu by
  // this title.
  for (const char* title : {"&File", "&Edit", "&Display"}) bar->addMenu(QString::fromLatin1(title))->addSeparator();
  bar->addMenu(QStringLiteral("&Window"));
  char help[256];
  GetIndexedString256(23, 0, help);
  QMenu* helpMenu = bar->addMenu(winapi::QStringFromCp1252(help, static_cast<qsizetype>(std::strlen(help))));
  helpMenu->addSeparator();
}

void RemoveCoreMenuItems() {
  MenuManagerState& state = Menus();
  // The plain Arc Interior item comes back before the items go.
  if (state.arcItem != nullptr) state.arcItem->setMenu(nullptr);
  state.arcItem = nullptr;
  state.arcBinding = -1;
  while (!state.inserted.empty()) {
    // The record is copied because pop_back destroys the original.
    InsertedMenuItem record = state.inserted.back();
    state.inserted.pop_back();
    // This comes before the reused test: the text palette's entry is marked reused and still has a
    // binding to give back.
    if (record.binding >= 0) RemoveMenuBinding(record.binding);
    if (record.reused) continue;
    if (record.row >= 0) {
      // A row's item (or the Text submenu) leaves the menu and waits for the next build.
      if (record.menu != nullptr && record.action != nullptr) record.menu->removeAction(record.action);
      // Clearing the id silences the item until RowItem gives it a new one. The Text submenu's
      // entry carries no id.
      if (record.popup == nullptr && record.action != nullptr) record.action->setData(QVariant());
      continue;
    }
    if (record.popup != nullptr) {
      // The handle is forgotten while the popup still exists to give its address. A new popup is
      // recorded after its contents, so it is deleted before their entries are reached: its
      // separators are gone by then, while row items belong to the menu bar and live on.
      state.knownMenus.erase(MenuHandle(record.popup));
      if (record.popup == state.colorMenu) state.colorMenu = nullptr;
      delete record.popup.data();
    } else if (record.action != nullptr) {
      if (record.menu != nullptr) record.menu->removeAction(record.action);
      delete record.action.data();
    }
  }
}

// Counts entries with a command row, the Text submenu among them; separators, other submenus and
// the palette's binding have row -1.
int InsertedCommandItemCount() {
  int count = 0;
  for (const InsertedMenuItem& record : Menus().inserted) {
    if (record.row >= 0) ++count;
  }
  return count;
}

QAction* CoreMenuItemOfRow(std::int32_t row) {
  for (const InsertedMenuItem& record : Menus().inserted) {
    if (record.row == row && record.action != nullptr) return record.action;
  }
  return nullptr;
}

// Merging starts from the frame's own table, not from the last result, so keys of earlier builds
// do not pile up.
void RebuildAcceleratorTable() { Menus().merged = MergeCommandKeyAccelerators(Menus().frameAccelerators); }

// The text is cut to 255 bytes before the doubling, so the result can be longer. "R&D" becomes
// "R&&D", which the menu shows as R&D.
QString LiteralMenuText(const std::string& text) {
  QString shown = Text(text.substr(0, 255));
  return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QAction* AppendMenuItemText(QMenu* menu, std::int32_t id, const std::string& text) {
  QAction* item = NewMenuItem(menu, id, LiteralMenuText(text));
  menu->addAction(item);
  return item;
}

int BuildCoreMenus(const std::uint8_t* description, std::size_t length) {
  MenuManagerState& state = Menus();
  if (state.base == nullptr) return kMenusMalformed;
  MenuReader reader = StartMenuReader(description, length);
  std::uint16_t zero = 0;
  std::uint16_t menus = 0;
  std::uint16_t bindings = 0;
  // A bad beginning is refused before anything is changed, so the menus of the last build stay.
  if (!ReadMenuWord(&reader, &zero) || !ReadMenuWord(&reader, &menus) || !ReadMenuWord(&reader, &bindings) ||
      zero != 0) {
    return kMenusMalformed;
  }
  // The bindings are reserved before the old items go, so a failure here leaves those items in
  // place.
  if (!ReserveMenuBindings(bindings)) return kMenusNoMemory;
  // The keys are cleared here because InsertCommandItem registers them anew during the walk.
  ResetCommandKeys();
  RemoveCoreMenuItems();
  BuildState build;
  if (!BuildCoreMenu(&reader, state.base, 0, &build)) return Rejected(kMenusMalformed);
  std::uint16_t check = 0;
  // The closing word must be the sum of the two counts, cut to 16 bits: 9 menus and 120 bindings
  // need 129. By now the items are in the menus, so a mismatch has to take them out again.
  if (!ReadMenuWord(&reader, &check) || check != static_cast<std::uint16_t>(menus + bindings)) {
    return Rejected(kMenusMalformed);
  }
  RebuildAcceleratorTable();
  if (build.textRowInserted) {
    // The text palette follows the text style command's state through a binding of its own.
    const std::int32_t palette = AddMenuBinding(MenuItemRef{kOwnerTextPalette, 0, 0}, kTextStyleRow);
    // The entry has no item or menu; it is listed so that the next removal frees the binding.
    // Without a free binding the build still succeeds.
    if (palette >= 0) state.inserted.push_back(InsertedMenuItem{{}, {}, {}, -1, palette, 0, true});
  }
  return build.unknownCommand ? kMenusBuiltWithUnknownCommands : kMenusBuilt;
}
