/*
 * Answers questions about names and kinds from kSaveKinds, whose rows must stand in SaveKind order
 * because a kind is used as an index.
 */
#include "shell/document/document_kinds.h"

#include <QFileInfo>
#include <iterator>

QStringList OpenFilters() {
  return {QStringLiteral("Figurette Files (*.fgt *.fg4)"), QStringLiteral("All Files (*)")};
}

QStringList SaveFilters() {
  QStringList filters;
  for (const SaveKindRow& row : kSaveKinds) filters.append(QString::fromLatin1(row.filter));
  return filters;
}

// The extension wins over the filter, in any case of letters: "a.FG4" is kHandheld under every
// filter.
SaveKind SaveKindForName(const QString& name, int filterIndex) {
  const QString lower = name.toLower();
  for (const SaveKindRow& row : kSaveKinds) {
    if (lower.endsWith(QLatin1String(row.extension))) return row.kind;
  }
  if (filterIndex >= 0 && filterIndex < static_cast<int>(std::size(kSaveKinds))) return kSaveKinds[filterIndex].kind;
  return SaveKind::kNative;
}

QString WithKindExtension(const QString& name, SaveKind kind) {
  const QString extension = QString::fromLatin1(kSaveKinds[static_cast<int>(kind)].extension);
  const QFileInfo info(name);
  const int dot = info.fileName().lastIndexOf('.');
  // A leading dot starts a name, not an extension: ".notes" becomes ".notes.fgt".
  if (dot <= 0) return name + extension;
  // Dots in folder names do not count: "v1.2/a.htm" loses its last 4 characters, 5 less dot
  // position 1.
  return name.left(name.size() - (info.fileName().size() - dot)) + extension;
}

bool HasDocumentExtension(const QString& path) {
  const QString lower = path.toLower();
  for (const SaveKindRow& row : kSaveKinds) {
    if (row.document && lower.endsWith(QLatin1String(row.extension))) return true;
  }
  return false;
}
