#include "shell/document/fgt_doc_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include "shell/document/document_kinds.h"
#include "shell/document/scribble_doc.h"
#include "shell/framework/frames.h"

namespace {

constexpr int kWebPageFilter = static_cast<int>(SaveKind::kWebPage);

// The extensions of a filter's patterns ("Figurette Files (*.fgt *.fg4)" gives ".fgt" and
// ".fg4"); patterns with a wildcard after their first character give none.
QStringList FilterExtensions(const QString& filter) {
  QStringList extensions;
  const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\(([^)]*)\\)")).match(filter);
  if (!match.hasMatch()) return extensions;
  for (const QString& pattern : match.captured(1).split(QRegularExpression(QStringLiteral("[ ;]")), Qt::SkipEmptyParts)) {
    if (!pattern.startsWith(QLatin1Char('*'))) continue;
    const QString extension = pattern.mid(1);
    if (extension.isEmpty() || extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?'))) continue;
    extensions.append(extension);
  }
  return extensions;
}

// The open dialog: a typed name without an extension that names no file is completed with the
// first extension of the chosen filter whose file exists. A name that has an extension, or that
// no extension completes, gets the dialog's own answer (the file is not found).
class FgtFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  // The files chosen: the completed name when the typed one was completed.
  QStringList Chosen() const { return completed_.isEmpty() ? selectedFiles() : QStringList{completed_}; }

  void accept() override {
    completed_.clear();
    if (acceptMode() == QFileDialog::AcceptOpen) {
      const QStringList chosen = selectedFiles();
      if (chosen.size() == 1 && !QFileInfo::exists(chosen.front()) &&
          !QFileInfo(chosen.front()).fileName().contains(QLatin1Char('.'))) {
        for (const QString& extension : FilterExtensions(selectedNameFilter())) {
          const QFileInfo completed(chosen.front() + extension);
          if (!completed.isFile()) continue;
          // The file exists: the dialog's own check has nothing left to find.
          completed_ = completed.absoluteFilePath();
          QDialog::accept();
          return;
        }
      }
    }
    QFileDialog::accept();
  }

 private:
  QString completed_;
};

CScribbleDoc* FrontDocument() {
  return TheMainFrame() != nullptr && TheMainFrame()->ActiveChild() != nullptr
             ? dynamic_cast<CScribbleDoc*>(TheMainFrame()->ActiveChild()->GetDocument())
             : nullptr;
}

}  // namespace

// Without a folder of their own the documents' dialogs start in the working folder, never where
// another dialog of the program (the help folder's, or Qt's memory of the last one) went.
QString CFgtDocManager::DialogStartFolder() const {
  return initialFolder_.isEmpty() ? QDir::currentPath() : initialFolder_;
}

QString CFgtDocManager::DoPromptFileName(bool open, const QString& suggested) {
  if (HasPrompt()) return DocManager::DoPromptFileName(open, suggested);
  if (open) {
    const QStringList chosen = RunOpenDialog(false);
    return chosen.isEmpty() ? QString() : chosen.front();
  }
  FgtFileDialog dialog(TheMainFrame());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  CScribbleDoc* document = FrontDocument();
  dialog.setNameFilters(SaveFilters());
  const SaveKind kind = document != nullptr ? document->Kind() : SaveKind::kNative;
  dialog.selectNameFilter(SaveFilters().at(static_cast<int>(kind)));
  dialog.setDefaultSuffix(QString::fromLatin1(kSaveKinds[static_cast<int>(kind)].extension + 1));
  // A web page starts in the folder of web pages, kept apart from the documents' folder.
  if (kind == SaveKind::kWebPage) {
    if (webPageFolder_.isEmpty()) webPageFolder_ = QCoreApplication::applicationDirPath();
    dialog.setDirectory(webPageFolder_);
  } else {
    dialog.setDirectory(DialogStartFolder());
  }
  const QString name = suggested.isEmpty() ? QString() : WithKindExtension(suggested, kind);
  if (!name.isEmpty()) dialog.selectFile(kind == SaveKind::kWebPage ? QFileInfo(name).fileName() : name);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  const QString chosen = dialog.selectedFiles().front();
  const int filter = SaveFilters().indexOf(dialog.selectedNameFilter());
  if (filter == kWebPageFilter) {
    webPageFolder_ = QFileInfo(chosen).absolutePath();
  } else {
    initialFolder_ = QFileInfo(chosen).absolutePath();
  }
  if (document != nullptr) document->SetKind(SaveKindForName(chosen, filter));
  return chosen;
}

QStringList CFgtDocManager::PromptOpenFileNames() {
  if (HasPrompt()) return DocManager::PromptOpenFileNames();
  return RunOpenDialog(true);
}

QStringList CFgtDocManager::RunOpenDialog(bool several) {
  FgtFileDialog dialog(TheMainFrame());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog.setNameFilters(OpenFilters());
  dialog.setDirectory(DialogStartFolder());
  if (dialog.exec() != QDialog::Accepted) return QStringList();
  const QStringList chosen = dialog.Chosen();
  if (!chosen.isEmpty()) initialFolder_ = QFileInfo(chosen.front()).absolutePath();
  return chosen;
}

Document* CFgtDocManager::OpenDocumentFile(const QString& path) {
  DocTemplate* docTemplate = FirstTemplate();
  return docTemplate != nullptr ? docTemplate->OpenDocumentFile(path) : nullptr;
}
