// The menu manager: builds the core's menus from a menu description into the shell's base menu
// bar, gives every core item the id kCoreMenuIdFirst + its binding, keeps the command keys and
// the merged accelerator table, shows the items' texts and states as the core pushes them, and
// builds the context menu and the colour popups. Qt's menus stand for the menu handles: a
// binding's menu is the address of its QMenu.
#pragma once

#include <QPoint>
#include <cstdint>
#include <string>
#include <vector>

#include "core/foundation/colours.h"
#include "platform/menus/command_keys.h"

struct ObjectTemplateArgument;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// Ids of the items the manager makes in the core's popups: the colour swatches, the Text
// submenu's sizes and fonts, and the arc interior popup's two. The shell runs them.
inline constexpr std::int32_t kIdFirstColorSwatch = 32859;
inline constexpr std::int32_t kIdLargerText = 32892;
inline constexpr std::int32_t kIdSmallerText = 32893;
inline constexpr std::int32_t kIdArcSector = 32895;
inline constexpr std::int32_t kIdArcSegment = 33896;
// The font items stop short of Arc Segment's id.
inline constexpr std::int32_t kIdFirstFontItem = 32900;
inline constexpr std::int32_t kIdLastFontItem = kIdArcSegment - 1;
// A font item's font number: the first item names the font table's row 1, font number 2.
inline constexpr std::int16_t FontNumberOfItem(std::int32_t id) { return static_cast<std::int16_t>(id - kIdFirstFontItem + 2); }

// The frame: its base menu bar, its own accelerator table and where chosen ids go.
using MenuCommandSink = void (*)(std::int32_t id);
void SetMenuManagerFrame(QMenuBar* baseMenu, const std::vector<Accelerator>& frameAccelerators,
                         MenuCommandSink sink);
// The frame's table with the command keys merged in, as the last build left it.
const std::vector<Accelerator>& MergedAccelerators();

bool StartMenuManager();
void StopMenuManager();

// Fills an empty menu bar with the menus the core's are built into: File, Edit and Display are
// placeholders (a lone separator the build takes out); Window and Help are for the shell's items
// (Help holds the separator above its last group).
void LoadBaseMenu(QMenuBar* bar);
// Takes out everything the last build put into the menus, with the items' bindings.
void RemoveCoreMenuItems();
void RebuildAcceleratorTable();
// The number of core command items the last build inserted.
int InsertedCommandItemCount();
// The built item of a command row, null when the menus have none.
QAction* CoreMenuItemOfRow(std::int32_t row);

// An item that shows the text with its "&" characters as they are (doubled for the menu).
QAction* AppendMenuItemText(QMenu* menu, std::int32_t id, const std::string& text);
// The stand-alone popup of the colour buttons: the 16 colour swatches.
QMenu* GetColorPopupMenu();
// Tracks that popup at the point (global coordinates) with the colour checked (kNoColor: none),
// for a control that takes the choice itself: the items' own commands stay silent. Answers the
// index of the colour chosen in the menu's list, or -1.
int TrackColorPopupMenu(QPoint at, PackedColor current);

// The context menu's top: anchorOffset above the cursor (the Properties item's middle comes to
// lie under it), moved back onto the work area when it would leave it, which also shifts it
// aside of the cursor (shifted).
int ContextMenuTop(int cursorY, int anchorOffset, int totalHeight, int workTop, int workBottom, bool* shifted);
inline constexpr int kContextMenuShift = 21;
// The heights the context menu sums: an item and a separator of the menu font.
int ContextMenuItemHeight();
int ContextMenuSeparatorHeight();
// Tests: the context menu shown last, with its anchor offset and placement.
struct ContextMenuRecord {
  std::vector<std::string> texts;  // "-" for a separator
  int anchorOffset = 0;
  int totalHeight = 0;
  QPoint position;
};
const ContextMenuRecord& LastContextMenu();

// Runs a core menu item: flushes the states, and when the item is enabled ends a tool in use,
// runs the binding and lets the views catch up.
void DispatchCoreMenuCommand(std::int32_t binding);
// A menu is about to open: the Shift variants follow the Shift key, and the states are current.
void PrepareMenusForShowing(bool shiftDown);

// Expands the "^A" placeholders of a menu text (256 bytes) in place.
void ExpandMenuTemplate(char* text, const ObjectTemplateArgument* arguments, std::int32_t count);
// The binding whose item the arc-interior popup (Arc Sector, Arc Segment) stands in for; -1
// while it is not shown.
std::int32_t ArcInteriorBinding();
