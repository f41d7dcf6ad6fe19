// The menus of the front document: its own menu description (its kept block 0) when it has one,
// else the built-in one, built by the menu manager.
#pragma once

#include <cstdint>

struct DocumentRecord;

// InstallDocumentMenus answers what BuildCoreMenus answered for the last description it tried,
// or this when it left the menus as they were.
inline constexpr int kMenusLeftInPlace = 1;

// Builds the menus for the document (or none). Without force the built-in menus, when they are
// the ones to install and were installed last, stay as they are. A description that fails is
// followed by the built-in one.
int InstallDocumentMenus(DocumentRecord* document, bool force);
