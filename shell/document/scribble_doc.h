// The program's document: one DocumentRecord of the core with its pages, the views that show the
// active page, reading and writing in the kinds that exist, and the commands of a document
// (Save, Save As, Undo, Redo, Close).
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/foundation/result_code.h"
#include "shell/document/document_kinds.h"
#include "shell/document/shell_document.h"
#include "shell/framework/documents.h"

struct DocumentRecord;
struct SketchRecord;
class DocumentView;

class CScribbleDoc : public Document {
 public:
  CScribbleDoc();
  ~CScribbleDoc() override;

  bool OnNewDocument() override;
  bool OnOpenDocument(const QString& path) override;
  bool OnSaveDocument(const QString& path) override;
  void OnCloseDocument() override;
  bool NeedsSave() const override;
  // The question comes with the document's window in front, and names the file the document
  // saves to (its title while it has none of its own).
  bool SaveModified() override;

  DocumentRecord* Record() const { return record_; }
  // The active page, which the views show.
  SketchRecord* GetSketch() const;
  ShellDocument* Shell() { return &shell_; }
  static CScribbleDoc* FromShell(ShellDocument* shell) { return shell != nullptr ? shell->owner : nullptr; }

  // Opened from a file that gave a notice: it is saved under a new name.
  bool IsReadOnlyCopy() const { return readOnlyCopy_; }
  void ClearReadOnlyCopy() { readOnlyCopy_ = false; }
  SaveKind Kind() const { return kind_; }
  void SetKind(SaveKind kind) { kind_ = kind; }
  // Save writes the document back to its own file, without asking for a name.
  bool SavesInPlace() const { return CanSaveToOwnPath(); }
  // The last result of opening or saving, for the caller that wants more than a yes or no.
  [[nodiscard]] ResultCode LastResult() const { return lastResult_; }

  void AddView(DocumentView* view);
  void RemoveView(DocumentView* view);
  const std::vector<DocumentView*>& Views() const { return views_; }
  DocumentView* GetActiveView() const;
  void SetActiveView(DocumentView* view) { activeView_ = view; }
  // Repaints every view (the whole area).
  void InvalidateViews();
  // Hands the page's update rectangle to the views and empties it.
  void FlushSketchUpdateRect(bool force);
  void ClearTraces();
  // A view painted the page when it had made this many steps.
  void NoteRedraw(std::uint32_t ticks) { ticksAtLastRedraw_ = ticks; }
  // Motion that painted nothing (all of it outside the windows) still moves the scroll range:
  // when the page has stepped since a view last painted it and nothing waits to be painted, its
  // content extent is computed afresh.
  void RefreshExtentAfterUnpaintedSteps();
  // The titles of the frames follow the document's title and modified state.
  void UpdateFrameTitles();

  // The commands the shell's rows run on the document: undo and redo of the page (or of the open
  // caption editor's typing), Save As with the web page kind chosen, and closing its window.
  bool CanUndo(bool redo) const;
  void RunUndo(bool redo);
  void SaveAsWebPage();
  void CloseFromMenu();

 protected:
  bool CanSaveToOwnPath() const override;
  bool TakesSavedPath() const override { return !exported_; }
  QString DefaultExtension() const override;

 private:
  // The reading and the writing, run by Guarded: Qt's failure to find memory ends either with
  // its message.
  bool OpenDocument(const QString& path);
  bool SaveDocument(const QString& path);
  bool Guarded(bool saving, const QString& path, bool (CScribbleDoc::*work)(const QString&));
  // The kind the document's own file is saved in, which an export leaves as it was.
  SaveKind OwnKind() const;
  // Writes the active page as a web page and offers to show it; false when nothing was written.
  bool ExportWebPage(const QString& path);
  // Writes the page's picture in the kind's form; false when nothing was written.
  bool SavePicture(const char* local, const QString& path, SaveKind kind);

  ShellDocument shell_{this};
  DocumentRecord* record_ = nullptr;
  std::vector<DocumentView*> views_;
  DocumentView* activeView_ = nullptr;
  std::uint32_t ticksAtLastRedraw_ = 0;
  bool readOnlyCopy_ = false;
  SaveKind kind_ = SaveKind::kNative;
  bool exported_ = false;  // the last save was an export: a web page or a picture
  ResultCode lastResult_ = 0;
};

// The open documents of the program, in the template's order.
std::vector<CScribbleDoc*> OpenScribbleDocs();
