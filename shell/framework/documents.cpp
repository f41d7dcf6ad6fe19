/*
 * Takes documents from creation to deletion. A template makes a document, loads it, lists it and
 * gives it a frame; the manager searches the lists of its templates before it opens a path a
 * second time. Saving runs from the question through DoFileSave and DoSave to the subclass's
 * OnSaveDocument, and a failed write leaves path and title as they were. A document deletes itself
 * in OnCloseDocument, so the loops that close documents run over copies of the lists.
 */
#include "shell/framework/documents.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMessageBox>
#include <QSettings>
#include <algorithm>

#include "shell/framework/frames.h"

namespace {

DocManager* Manager = nullptr;
constexpr int kRecentFileCount = 4;
constexpr char kRecentSection[] = "Recent File List";

// The canonical path resolves links but is empty for a file that does not exist; the absolute path
// then stands in, so a recent name whose file is gone can still be compared.
QString CanonicalForCompare(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return (canonical.isEmpty() ? info.absoluteFilePath() : canonical).toCaseFolded();
}

}  // namespace

DocManager* TheDocManager() { return Manager; }
void SetTheDocManager(DocManager* manager) { Manager = manager; }

void Document::SetPathName(const QString& path, bool addToRecent) {
  path_ = QFileInfo(path).absoluteFilePath();
  SetTitle(QFileInfo(path_).fileName());
  if (addToRecent && Manager != nullptr) Manager->AddToRecentFileList(path_);
}

void Document::SetTitle(const QString& title) {
  title_ = title;
  for (MdiChildFrame* frame : frames_) frame->setWindowTitle(title_);
}

void Document::AddFrame(MdiChildFrame* frame) { frames_.push_back(frame); }

void Document::RemoveFrame(MdiChildFrame* frame) {
  frames_.erase(std::remove(frames_.begin(), frames_.end(), frame), frames_.end());
}

void Document::OnCloseDocument() {
  // The list is copied and cleared first, and each frame is detached before close(): a frame
  // without a document closes without asking and does not call RemoveFrame on a document about to
  // be deleted.
  std::vector<MdiChildFrame*> frames = frames_;
  frames_.clear();
  for (MdiChildFrame* frame : frames) {
    frame->DetachFromDocument();
    frame->close();
  }
  // Must come before the delete, or the template would keep a dangling pointer. Callers must not
  // touch the document after this method returns.
  if (template_ != nullptr) template_->RemoveDocument(this);
  delete this;
}

bool Document::SaveModified() { return !NeedsSave() || AskToSave(title_); }

bool Document::AskToSave(const QString& name) {
  const SaveAnswer answer =
      Manager != nullptr ? Manager->AskSaveChanges(QObject::tr("Save changes to %1?").arg(name)) : SaveAnswer::kNo;
  if (answer == SaveAnswer::kCancel) return false;
  if (answer == SaveAnswer::kNo) return true;
  // The result of the save is the answer, so a cancelled file dialog or a failed write stops the
  // close just as Cancel does.
  return DoFileSave();
}

// An empty path makes DoSave ask for a name, which is how a document that may not overwrite its
// own file turns Save into Save As.
bool Document::DoFileSave() { return DoSave(CanSaveToOwnPath() ? path_ : QString(), true); }

bool Document::DoSave(const QString& path, bool replace) {
  QString target = path;
  if (target.isEmpty() || !replace) {
    if (Manager == nullptr) return false;
    // The dialog starts from the name the document has (a copy's own name beside its original);
    // without one, from its title as far as the first character that a file name or a link to
    // it would not take as it stands ("Untitled 1" proposes "Untitled"), with the extension.
    QString suggested = !path.isEmpty() ? path : path_;
    if (suggested.isEmpty()) {
      const QString stops = QStringLiteral(" #%;/\\");
      qsizetype cut = 0;
      while (cut < title_.size() && !stops.contains(title_[cut])) ++cut;
      suggested = title_.left(cut) + DefaultExtension();
    }
    target = Manager->DoPromptFileName(false, suggested);
    if (target.isEmpty()) return false;
  }
  if (!OnSaveDocument(target)) return false;
  // The path changes only after the write succeeded, so a failed Save As keeps the old name and
  // stays off the recent list.
  if (TakesSavedPath()) SetPathName(target, true);
  return true;
}

DocTemplate::DocTemplate(DocumentFactory makeDocument, FrameFactory makeFrame)
    : makeDocument_(std::move(makeDocument)), makeFrame_(std::move(makeFrame)) {}

DocTemplate::~DocTemplate() {
  // OnCloseDocument calls RemoveDocument, which erases from documents_; looping over that vector
  // itself would use invalid iterators. Nobody is asked to save here.
  std::vector<Document*> documents = documents_;
  for (Document* document : documents) document->OnCloseDocument();
}

Document* DocTemplate::OpenDocumentFile(const QString& path, bool makeVisible) {
  Document* document = makeDocument_();
  if (document == nullptr) return nullptr;
  // Set before loading, so that OnNewDocument and OnOpenDocument can already use Template().
  document->template_ = this;
  const bool loaded = path.isEmpty() ? document->OnNewDocument() : document->OnOpenDocument(path);
  if (!loaded) {
    delete document;
    return nullptr;
  }
  // Listed before the frame is made, so that OnCloseDocument can undo everything when the frame
  // factory fails. The path is set only after a successful load, which keeps unreadable files off
  // the recent list.
  documents_.push_back(document);
  if (!path.isEmpty()) document->SetPathName(path, true);
  MdiChildFrame* frame = makeFrame_(document);
  if (frame == nullptr) {
    document->OnCloseDocument();
    return nullptr;
  }
  // SetPathName ran before this frame existed and could not title it.
  frame->setWindowTitle(document->Title());
  if (makeVisible) {
    frame->ActivateFrame();
    if (MdiMainFrame* main = TheMainFrame()) main->MdiArea()->setActiveSubWindow(frame);
  }
  return document;
}

void DocTemplate::RemoveDocument(Document* document) {
  documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
}

Document* DocTemplate::FindOpenDocument(const QString& path) const {
  const QString wanted = CanonicalForCompare(path);
  for (Document* document : documents_) {
    if (!document->PathName().isEmpty() && CanonicalForCompare(document->PathName()) == wanted) return document;
  }
  return nullptr;
}

DocManager::DocManager() = default;

DocManager::~DocManager() {
  for (DocTemplate* docTemplate : templates_) delete docTemplate;
}

void DocManager::AddDocTemplate(DocTemplate* docTemplate) { templates_.push_back(docTemplate); }

std::vector<Document*> DocManager::AllDocuments() const {
  std::vector<Document*> all;
  for (DocTemplate* docTemplate : templates_) {
    all.insert(all.end(), docTemplate->Documents().begin(), docTemplate->Documents().end());
  }
  return all;
}

Document* DocManager::OnFileNew() {
  DocTemplate* docTemplate = FirstTemplate();
  return docTemplate != nullptr ? docTemplate->OpenDocumentFile(QString()) : nullptr;
}

Document* DocManager::OnFileOpen() {
  Document* last = nullptr;
  for (const QString& path : PromptOpenFileNames()) {
    // A file that fails to open is passed over; the result is the last one that did open, or null.
    if (Document* opened = OpenDocumentFile(path)) last = opened;
  }
  return last;
}

Document* DocManager::OpenDocumentFile(const QString& path) {
  for (DocTemplate* docTemplate : templates_) {
    if (Document* open = docTemplate->FindOpenDocument(path)) {
      if (!open->Frames().empty() && TheMainFrame() != nullptr) {
        TheMainFrame()->MdiArea()->setActiveSubWindow(open->Frames().front());
      }
      return open;
    }
  }
  DocTemplate* docTemplate = FirstTemplate();
  return docTemplate != nullptr ? docTemplate->OpenDocumentFile(path) : nullptr;
}

bool DocManager::SaveAllModified() {
  // The first refusal ends the loop: documents saved before it stay saved, and none has been
  // closed yet.
  for (Document* document : AllDocuments()) {
    if (!document->SaveModified()) return false;
  }
  return true;
}

void DocManager::CloseAllDocuments() {
  // Closes without asking, so SaveAllModified has to come first, as in the main frame's
  // OnCloseRequest.
  for (Document* document : AllDocuments()) document->OnCloseDocument();
}

QString DocManager::DoPromptFileName(bool open, const QString& suggested) {
  if (prompt_) return prompt_(open, suggested);
  return open ? QFileDialog::getOpenFileName(TheMainFrame(), QString(), suggested)
              : QFileDialog::getSaveFileName(TheMainFrame(), QString(), suggested);
}

QStringList DocManager::PromptOpenFileNames() {
  if (prompt_) {
    const QString path = prompt_(true, QString());
    return path.isEmpty() ? QStringList() : QStringList{path};
  }
  return QFileDialog::getOpenFileNames(TheMainFrame());
}

SaveAnswer DocManager::AskSaveChanges(const QString& text) {
  if (question_) return question_(text);
  const auto pressed = QMessageBox::question(TheMainFrame(), QCoreApplication::applicationName(), text,
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (pressed == QMessageBox::Yes) return SaveAnswer::kYes;
  if (pressed == QMessageBox::No) return SaveAnswer::kNo;
  return SaveAnswer::kCancel;
}

void DocManager::AddToRecentFileList(const QString& path) {
  QStringList files = RecentFiles();
  const QString wanted = CanonicalForCompare(path);
  // Dropping the old entry first moves a known file to the front instead of doubling it: with A,
  // B, C, D stored, adding C gives C, A, B, D, while adding E gives E, A, B, C.
  files.erase(std::remove_if(files.begin(), files.end(),
                             [&](const QString& file) { return CanonicalForCompare(file) == wanted; }),
              files.end());
  files.prepend(path);
  while (files.size() > kRecentFileCount) files.removeLast();
  QSettings settings;
  settings.beginGroup(kRecentSection);
  settings.remove("");
  for (int i = 0; i < files.size(); ++i) settings.setValue(QStringLiteral("File%1").arg(i + 1), files[i]);
}

QStringList DocManager::RecentFiles() const {
  QSettings settings;
  settings.beginGroup(kRecentSection);
  QStringList files;
  for (int i = 1; i <= kRecentFileCount; ++i) {
    const QString file = settings.value(QStringLiteral("File%1").arg(i)).toString();
    if (!file.isEmpty()) files.append(file);
  }
  return files;
}
