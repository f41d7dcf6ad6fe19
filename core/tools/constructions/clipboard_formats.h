// What the clipboard holds, as the Edit menu's Paste item reads it: four flags the platform's
// clipboard watcher hands over whenever the clipboard changes, so that refreshing the menu never
// has to ask the window system.
#pragma once

struct ClipboardFormatFlags {
  bool construction;
  bool plainText;
  bool markupText;
  bool picture;
};

// Stores the flags; a change marks the clipboard's command group dirty.
void SyncClipboardFormats(const ClipboardFormatFlags& flags);
const ClipboardFormatFlags& CachedClipboardFormats();
