/*
 * Keeps the last flags handed over in one shared copy, lent out by reference, so a later sync
 * shows through references already held.
 */
#include "core/tools/constructions/clipboard_formats.h"

#include "core/foundation/core_state_registry.h"
#include "core/model/sketch/command_groups.h"

namespace {

ClipboardFormatFlags Cached{};
CORE_STATE(Cached);

bool Same(const ClipboardFormatFlags& a, const ClipboardFormatFlags& b) {
  return a.construction == b.construction && a.plainText == b.plainText && a.markupText == b.markupText &&
         a.picture == b.picture;
}

}  // namespace

void SyncClipboardFormats(const ClipboardFormatFlags& flags) {
  // Flags equal in all four fields stop here, leaving the group unmarked.
  if (Same(flags, Cached)) return;
  Cached = flags;
  MarkCommandGroupDirty(kGroupClipboard);
}

const ClipboardFormatFlags& CachedClipboardFormats() { return Cached; }
