#include "shell/document/fgt_doc_manager.h"

#include <QFileDialog>
#include <QFileInfo>

#include "shell/document/document_kinds.h"
#include "shell/document/scribble_doc.h"
#include "shell/framework/frames.h"

QString CFgtDocManager::DoPromptFileName(bool open, const QString& suggested) {
  if (HasPrompt()) return DocManager::DoPromptFileName(open, suggested);
  QFileDialog dialog(TheMainFrame());
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!initialFolder_.isEmpty()) dialog.setDirectory(initialFolder_);
  auto* document = TheMainFrame() != nullptr && TheMainFrame()->ActiveChild() != nullptr
                       ? dynamic_cast<CScribbleDoc*>(TheMainFrame()->ActiveChild()->GetDocument())
                       : nullptr;
  if (open) {
    dialog.setNameFilters(OpenFilters());
  } else {
    dialog.setNameFilters(SaveFilters());
    const SaveKind kind = document != nullptr ? document->Kind() : SaveKind::kNative;
    dialog.selectNameFilter(SaveFilters().at(static_cast<int>(kind)));
    dialog.setDefaultSuffix(QString::fromLatin1(kSaveKinds[static_cast<int>(kind)].extension + 1));
    const QString name = suggested.isEmpty() ? QString() : WithKindExtension(suggested, kind);
    if (!name.isEmpty()) dialog.selectFile(name);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  const QString chosen = dialog.selectedFiles().front();
  initialFolder_ = QFileInfo(chosen).absolutePath();
  if (!open && document != nullptr) {
    document->SetKind(SaveKindForName(chosen, SaveFilters().indexOf(dialog.selectedNameFilter())));
  }
  return chosen;
}

Document* CFgtDocManager::OpenDocumentFile(const QString& path) {
  DocTemplate* docTemplate = FirstTemplate();
  return docTemplate != nullptr ? docTemplate->OpenDocumentFile(path) : nullptr;
}
