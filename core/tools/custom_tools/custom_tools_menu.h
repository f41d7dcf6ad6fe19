// Two menus of custom tools: the drop-down of the toolbox entry (a few fixed commands, then the
// front document's tools) and the Copy Tool menu of Document Options. Both go on with a submenu
// for each other open document that has tools and one for each tool folder document. The core
// appends the items to a menu the platform made and runs the item chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DocumentRecord;
struct ToolList;

// Modes.
inline constexpr std::int32_t kToolsMenu = 0;
inline constexpr std::int32_t kCopyToolMenu = 1;

// Fixed items of the tools menu.
inline constexpr std::int32_t kCreateNewToolItem = 0;
inline constexpr std::int32_t kToolOptionsItem = 1;
inline constexpr std::int32_t kScriptViewItem = 2;

struct CustomToolsMenuItem {
  std::int32_t id;
  ToolList* list;       // null for a fixed item
  std::int32_t index;   // the tool's index, or the fixed item's number
};
struct CustomToolsMenu {
  std::int32_t mode = kToolsMenu;
  std::vector<CustomToolsMenuItem> items;
};

// The documents open besides the active one, with their titles; installed by the shell.
struct OpenDocumentEntry {
  DocumentRecord* document;
  std::string title;
};
using OpenDocumentsSource = std::vector<OpenDocumentEntry> (*)();
void SetOpenDocumentsSource(OpenDocumentsSource source);

// Whether any tool can be had: from the front document (unless left out), from the other open
// documents or from the tool folder.
bool AnyCustomToolsAvailable(bool excludeActive);
// Appends the items to the menu (a handle of the platform's), numbering them from the first id.
// False when the menu could not be built.
bool BuildCustomToolsMenu(std::uintptr_t menu, CustomToolsMenu* record, std::int32_t firstId);
// Runs the item; true when a tool was made current or copied. Copying goes into target.
bool ChooseCustomToolsMenuItem(std::int32_t id, const CustomToolsMenu& record, bool showSteps,
                               DocumentRecord* target);
