// The kinds of file a document is opened from and saved as, one row each, with their filter texts
// and extensions. Only kinds with a writer of their own can be chosen when saving.
#pragma once

#include <QString>
#include <QStringList>

enum class SaveKind : int { kNative = 0, kHandheld = 1, kWebPage = 2, kEnhancedMetafile = 3, kPlaceableMetafile = 4 };

// SaveKindTable, one row per SaveKind. A web page and a picture are no documents: they are
// written from the page and never opened.
struct SaveKindRow {
  SaveKind kind;
  const char* extension;  // with its dot
  const char* filter;
  bool document;  // the program opens files of the kind again
};

inline constexpr SaveKindRow kSaveKinds[] = {
    /* 0 */ {SaveKind::kNative, ".fgt", "Figurette Document (*.fgt)", true},
    /* 1 */ {SaveKind::kHandheld, ".fg4", "Minitabula Figurette Document (*.fg4)", true},
    /* 2 */ {SaveKind::kWebPage, ".htm", "HTML/Figurlet Document (*.htm)", false},
    /* 3 */ {SaveKind::kEnhancedMetafile, ".emf", "Enhanced Metafile (*.emf)", false},
    /* 4 */ {SaveKind::kPlaceableMetafile, ".wmf", "Windows Metafile (*.wmf)", false},
};

inline bool IsPictureKind(SaveKind kind) {
  return kind == SaveKind::kEnhancedMetafile || kind == SaveKind::kPlaceableMetafile;
}

// The open dialog's filters: the program's kinds together, then every file.
QStringList OpenFilters();
// The save dialog's filters, in SaveKindTable order.
QStringList SaveFilters();
// The kind a chosen save name means: its extension when it has one of the table's, else the
// chosen filter's row (0 when there is none).
SaveKind SaveKindForName(const QString& name, int filterIndex);
// The name with the kind's extension in place of its own (or added when it has none).
QString WithKindExtension(const QString& name, SaveKind kind);
// Whether the path names, by its extension, a file of one of the kinds the program opens.
bool HasDocumentExtension(const QString& path);
