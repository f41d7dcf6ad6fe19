// Documents and their templates: a document has a path, a title, a modified flag and the frames
// that show it; a template makes a document with its child frame and view and keeps the open
// documents in order; the document manager holds the templates, runs File New and File Open,
// asks where to save, and keeps the recent-file list.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class DocTemplate;
class MdiChildFrame;

// The answers of the framework's three-button question.
enum class SaveAnswer { kYes, kNo, kCancel };

class Document {
 public:
  Document() = default;
  virtual ~Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const QString& PathName() const { return path_; }
  // Sets the path and the title that follows from it; addToRecent puts it on the recent list.
  virtual void SetPathName(const QString& path, bool addToRecent);
  const QString& Title() const { return title_; }
  virtual void SetTitle(const QString& title);
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified) { modified_ = modified; }
  // Whether the document needs saving before it closes (the flag, unless a subclass knows better).
  virtual bool NeedsSave() const { return modified_; }

  virtual bool OnNewDocument() = 0;
  virtual bool OnOpenDocument(const QString& path) = 0;
  virtual bool OnSaveDocument(const QString& path) = 0;
  // Closes every frame of the document and deletes it.
  virtual void OnCloseDocument();
  // Asks to save a modified document: false when the person cancelled or the save failed.
  virtual bool SaveModified();
  // The question itself, naming the document as given: false on Cancel or a failed save.
  bool AskToSave(const QString& name);
  // Saves to path, or asks for one when path is empty or replace is false ("Save As").
  bool DoSave(const QString& path, bool replace);
  bool DoFileSave();

  DocTemplate* Template() const { return template_; }
  const std::vector<MdiChildFrame*>& Frames() const { return frames_; }
  void AddFrame(MdiChildFrame* frame);
  void RemoveFrame(MdiChildFrame* frame);

 protected:
  // Whether the document may be written back to its own path (Save rather than Save As).
  virtual bool CanSaveToOwnPath() const { return !path_.isEmpty(); }
  // Whether the file just saved becomes the document's own (an export leaves the path alone).
  virtual bool TakesSavedPath() const { return true; }
  // The extension, with its dot, a name made from the title gets when the save dialog opens.
  virtual QString DefaultExtension() const { return {}; }

 private:
  friend class DocTemplate;
  DocTemplate* template_ = nullptr;
  QString path_;
  QString title_;
  bool modified_ = false;
  std::vector<MdiChildFrame*> frames_;
};

class DocTemplate {
 public:
  using DocumentFactory = std::function<Document*()>;
  using FrameFactory = std::function<MdiChildFrame*(Document* document)>;

  DocTemplate(DocumentFactory makeDocument, FrameFactory makeFrame);
  virtual ~DocTemplate();
  DocTemplate(const DocTemplate&) = delete;
  DocTemplate& operator=(const DocTemplate&) = delete;

  // Opens the file, or a new untitled document for an empty path; null (and no window) on failure.
  virtual Document* OpenDocumentFile(const QString& path, bool makeVisible = true);
  const std::vector<Document*>& Documents() const { return documents_; }
  void RemoveDocument(Document* document);
  // The open document of this path (compared without regard to case), or null.
  Document* FindOpenDocument(const QString& path) const;

 private:
  DocumentFactory makeDocument_;
  FrameFactory makeFrame_;
  std::vector<Document*> documents_;
};

class DocManager {
 public:
  // Asks for a file name: open or save, the suggested name; empty when cancelled.
  using FileNamePrompt = std::function<QString(bool open, const QString& suggested)>;
  using Question = std::function<SaveAnswer(const QString& text)>;

  DocManager();
  virtual ~DocManager();
  DocManager(const DocManager&) = delete;
  DocManager& operator=(const DocManager&) = delete;

  void AddDocTemplate(DocTemplate* docTemplate);  // owned from now on
  DocTemplate* FirstTemplate() const { return templates_.empty() ? nullptr : templates_.front(); }
  std::vector<Document*> AllDocuments() const;

  Document* OnFileNew();
  Document* OnFileOpen();
  // The document of the path when it is open already (its frame is activated), else the file opened.
  virtual Document* OpenDocumentFile(const QString& path);
  bool SaveAllModified();
  void CloseAllDocuments();

  virtual QString DoPromptFileName(bool open, const QString& suggested);
  // Asks for the files to open, several at once where the dialog allows; empty when cancelled.
  virtual QStringList PromptOpenFileNames();
  SaveAnswer AskSaveChanges(const QString& text);
  void SetFileNamePrompt(FileNamePrompt prompt) { prompt_ = std::move(prompt); }
  bool HasPrompt() const { return static_cast<bool>(prompt_); }
  void SetQuestion(Question question) { question_ = std::move(question); }

  // The recent-file list, newest first, at most four names, kept in the profile store.
  void AddToRecentFileList(const QString& path);
  QStringList RecentFiles() const;

 private:
  std::vector<DocTemplate*> templates_;
  FileNamePrompt prompt_;
  Question question_;
};

// The one document manager of the program (null before the application made it).
DocManager* TheDocManager();
void SetTheDocManager(DocManager* manager);
