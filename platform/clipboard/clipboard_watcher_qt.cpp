/*
 * Tells the core which of four kinds of content the system clipboard offers, once when watching
 * starts and again at each dataChanged signal.
 */
#include "platform/clipboard/clipboard_watcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include "core/services/construction_clipboard.h"
#include "core/services/picture_clipboard.h"
#include "core/tools/constructions/clipboard_formats.h"
#include "platform/clipboard/clipboard_types.h"

namespace {

void HandOverFormats() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
  // Without a clipboard or data the flags stay false and are still handed over.
  ClipboardFormatFlags flags{};
  if (data != nullptr) {
    flags.construction = data->hasFormat(kConstructionType);
    flags.plainText = data->hasText();
    flags.markupText = data->hasFormat(kMarkupType);
    flags.picture = ClipboardHasPicture();
  }
  SyncClipboardFormats(flags);
}

}  // namespace

void WatchClipboardFormats() {
  // Becomes null if the clipboard object is destroyed, so a later call can connect to a new one.
  static QPointer<QClipboard> watched;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard != nullptr && watched != clipboard) {
    QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, &HandOverFormats);
    watched = clipboard;
  }
  HandOverFormats();
}
