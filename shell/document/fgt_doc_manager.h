// The program's document manager: the open and save dialogs with the program's filters and the
// remembered folders (the documents' and the web pages'), the save kind a chosen name means, and
// untitled names from the core; an open file opened again opens as a copy. The open dialog takes
// several files and completes a typed name with the chosen filter's extension.
#pragma once

#include <QString>
#include <QStringList>

#include "shell/framework/documents.h"

class CFgtDocManager : public DocManager {
 public:
  QString DoPromptFileName(bool open, const QString& suggested) override;
  QStringList PromptOpenFileNames() override;
  // A file that is open already is read again: the document opens as a copy under a name of its
  // own, so that the open one and its changes stay as they are.
  Document* OpenDocumentFile(const QString& path) override;
  // The folder the dialogs open in (the command line's, then the last one used).
  void SetInitialDialogFolder(const QString& folder) { initialFolder_ = folder; }
  const QString& InitialDialogFolder() const { return initialFolder_; }

 private:
  QStringList RunOpenDialog(bool several);
  QString DialogStartFolder() const;
  QString initialFolder_;
  QString webPageFolder_;  // empty until a web page is first saved: then the program's folder
};
