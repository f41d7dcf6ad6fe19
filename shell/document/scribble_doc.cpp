#include "shell/document/scribble_doc.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <algorithm>
#include <iterator>
#include <new>

#include "core/files/document_file.h"
#include "core/files/file_progress.h"
#include "core/files/web_page_export.h"
#include "core/foundation/memory.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/status_prompt.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/documents.h"
#include "core/services/feedback.h"
#include "core/text/editor/text_editor.h"
#include "core/tools/buttons/button_actions.h"
#include "core/tools/undo/undo_command.h"
#include "platform/services/idle_step.h"
#include "platform/services/links.h"
#include "platform/winapi/qt_text.h"
#include "shell/document/document_view.h"
#include "shell/document/picture_saving.h"
#include "shell/document/file_problems.h"
#include "shell/framework/frames.h"

namespace {

// The core works on its current sketch: fn runs with the page made current, and the sketch that
// was current before comes back afterwards.
template <typename Function>
auto WithSketchCurrent(SketchRecord* sketch, Function fn) {
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  struct Restore {
    SketchRecord* previous;
    ~Restore() { SetCurrentSketch(previous, nullptr); }
  } restore{previous};
  return fn();
}

// The notice of a document opened again while it is open: it opens as a copy.
constexpr ResultCode kAlreadyOpenNotice = 6;
constexpr ResultCode kEarlierScript = 38;

// What a fatal reading result tells the person: a file that ends too soon is damaged; a file
// that is not a document is told by its extension (an earlier version's script, or a kind the
// program does not read).
[[nodiscard]] ResultCode OpenFailureCode(ResultCode code, const QString& path) {
  if (code == kStreamEndOfData) code = kDocumentDamaged;
  const QString extension = QFileInfo(path).suffix().toLower();
  if (extension.isEmpty() || code == kResultOutOfMemory) return code;
  if (extension == QLatin1String("fgs")) return kEarlierScript;
  static const QString kReadable[] = {QStringLiteral("fg4"), QStringLiteral("fgt"), QStringLiteral("fgx"),
                                      QStringLiteral("fgk")};
  if (std::find(std::begin(kReadable), std::end(kReadable), extension) == std::end(kReadable)) return kNotADocument;
  return code;
}

// A picture or web page of a large sketch takes seconds to write and tells no steps: the wait
// cursor and the saving text show for the whole of it, and are gone before any alert after it.
template <typename Work>
[[nodiscard]] ResultCode WithBusyFeedback(Work work) {
  ProgressRecord* busy = nullptr;
  (void)BeginBusyFeedback(kProgressSaving, &busy);  // without the record the export goes on unshown
  const ResultCode result = work();
  EndProgressFeedback(busy);
  return result;
}

}  // namespace

CScribbleDoc::CScribbleDoc() = default;

CScribbleDoc::~CScribbleDoc() {
  if (record_ != nullptr) {
    if (CurrentDocument == record_) SetCurrentSketch(nullptr, nullptr);
    if (FrontDocument == record_) {
      FrontSketch = nullptr;
      FrontDocument = nullptr;
    }
    FreeDocumentRecord(record_);
  }
  // With the last document gone nothing is under the mouse to speak of.
  if (OpenScribbleDocs().empty()) ClearStatusPrompt(1);
}

std::vector<CScribbleDoc*> OpenScribbleDocs() {
  std::vector<CScribbleDoc*> docs;
  if (DocManager* manager = TheDocManager()) {
    for (Document* document : manager->AllDocuments()) {
      if (auto* scribble = dynamic_cast<CScribbleDoc*>(document)) docs.push_back(scribble);
    }
  }
  return docs;
}

SketchRecord* CScribbleDoc::GetSketch() const { return record_ != nullptr ? record_->activePage : nullptr; }

void CScribbleDoc::RefreshExtentAfterUnpaintedSteps() {
  SketchRecord* sketch = GetSketch();
  if (sketch == nullptr || sketch->tick.tickCount == ticksAtLastRedraw_ || !ShortRectIsEmpty(&sketch->updateRect)) return;
  CurrentSketchScope scope(sketch);
  RefreshContentExtent(false);
}

bool CScribbleDoc::OnNewDocument() {
  DocumentRecord* record = nullptr;
  lastResult_ = NewDocumentRecord(&record, Shell());
  SketchRecord* page = nullptr;
  if (lastResult_ == 0) lastResult_ = DocumentCreateEntry(record, &page, kEntryPages, Shell());
  if (lastResult_ == 0 && record->activePage == nullptr) lastResult_ = SwitchDocumentPage(record, 0);
  if (lastResult_ != 0) {
    if (record != nullptr) FreeDocumentRecord(record);
    AlertByCode(lastResult_, false);
    return false;
  }
  record_ = record;
  char name[128];
  if (MakeUntitledName(name, sizeof name)) SetTitle(QString::fromLatin1(name));
  return true;
}

bool CScribbleDoc::OnOpenDocument(const QString& path) { return Guarded(false, path, &CScribbleDoc::OpenDocument); }

bool CScribbleDoc::OnSaveDocument(const QString& path) { return Guarded(true, path, &CScribbleDoc::SaveDocument); }

bool CScribbleDoc::Guarded(bool saving, const QString& path, bool (CScribbleDoc::*work)(const QString&)) {
  try {
    return (this->*work)(path);
  } catch (const std::bad_alloc&) {
    lastResult_ = kResultOutOfMemory;
    ReportFileFailure(saving, path);
    return false;
  }
}

bool CScribbleDoc::OpenDocument(const QString& path) {
  const FileProblem problem = FindOpenProblem(path);
  if (problem != FileProblem::kNone) {
    lastResult_ = FileProblemCode(problem);
    ReportFileProblem(problem, path);
    return false;
  }
  DocumentRecord* record = nullptr;
  bool openAsCopy = false;
  char* noticeText = nullptr;
  const QByteArray local = QFile::encodeName(path);
  lastResult_ = OpenDocumentFile(local.constData(), &record, &openAsCopy, Shell(), &noticeText);
  if (noticeText != nullptr) FreeCoreMemory(noticeText);
  if (lastResult_ < kFirstFatalResult && record != nullptr && !openAsCopy) {
    // A file open already, by its path or by its title, opens again as a copy of its own.
    const QByteArray title = winapi::Cp1252FromQString(QFileInfo(path).fileName());
    if (!IsPathNotOpen(local.constData()) || !IsPathNotOpen(title.constData())) {
      openAsCopy = true;
      lastResult_ = std::max(lastResult_, kAlreadyOpenNotice);
    }
  }
  if ((lastResult_ >= kFirstFatalResult) || record == nullptr) {
    if (record != nullptr) FreeDocumentRecord(record);
    lastResult_ = OpenFailureCode(lastResult_ != 0 ? lastResult_ : kResultOutOfMemory, path);
    const FileProblem after = FindOpenProblem(path);
    if (after != FileProblem::kNone) {
      ReportFileProblem(after, path);
    } else {
      ReportFileResult(lastResult_, path);
    }
    return false;
  }
  if (lastResult_ != 0) AlertByCode(lastResult_, false);
  record_ = record;
  readOnlyCopy_ = openAsCopy;
  kind_ = QFileInfo(path).suffix().compare(QLatin1String("fg4"), Qt::CaseInsensitive) == 0 ? SaveKind::kHandheld
                                                                                             : SaveKind::kNative;
  // A document saved with only action buttons selected runs them as it opens.
  if (record_->activePage != nullptr) (void)WithSketchCurrent(record_->activePage, [] { return RunSelectedButtons(); });
  return true;
}

bool CScribbleDoc::SaveDocument(const QString& path) {
  if (record_ == nullptr) return false;
  const FileProblem problem = FindSaveProblem(path);
  if (problem != FileProblem::kNone) {
    lastResult_ = FileProblemCode(problem);
    ReportFileProblem(problem, path);
    return false;
  }
  const SaveKind kind = SaveKindForName(path, static_cast<int>(kind_));
  exported_ = kind == SaveKind::kWebPage || IsPictureKind(kind);
  if (kind == SaveKind::kWebPage) return ExportWebPage(path);
  const QByteArray local = QFile::encodeName(path);
  if (IsPictureKind(kind)) return SavePicture(local.constData(), path, kind);
  lastResult_ = WithSketchCurrent(GetSketch(), [&] {
    return SaveDocumentFile(local.constData(), record_, kind == SaveKind::kHandheld);
  });
  if (lastResult_ >= kFirstFatalResult) {
    ReportFileResult(lastResult_, path);
    return false;
  }
  if (lastResult_ != 0) AlertByCode(lastResult_, false);
  kind_ = kind;
  readOnlyCopy_ = false;
  UpdateFrameTitles();
  return true;
}

SaveKind CScribbleDoc::OwnKind() const {
  return readOnlyCopy_ || PathName().isEmpty() ? SaveKind::kNative : SaveKindForName(PathName(), 0);
}

bool CScribbleDoc::ExportWebPage(const QString& path) {
  // The document stays what it was: the next plain save writes its own kind to its own path.
  kind_ = OwnKind();
  const QByteArray local = QFile::encodeName(path);
  lastResult_ = WithBusyFeedback([&] {
    return WithSketchCurrent(GetSketch(), [&] { return SaveWebPageFile(local.constData(), record_); });
  });
  InvalidateViews();
  if (lastResult_ >= kFirstFatalResult) {
    ReportFileResult(lastResult_, path);
    return false;
  }
  const QFileInfo page(path);
  const bool appletBeside = QFileInfo::exists(page.absolutePath() + QStringLiteral("/fgl/fgl4.jar"));
  if (!appletBeside) {
    if (lastResult_ == kResultWebPageWritten) lastResult_ = kResultWebPageWrittenNoApplet;
    if (lastResult_ == kResultWebPageIncomplete) lastResult_ = kResultWebPageIncompleteNoApplet;
    AlertByCode(lastResult_, false);
    return true;
  }
  if (AskByCode(lastResult_, false, false) == 1) {
    (void)OpenExportedPage(page.absoluteFilePath().toUtf8().constData());  // a browser that does not start changes nothing
  }
  return true;
}

bool CScribbleDoc::SavePicture(const char* local, const QString& path, SaveKind kind) {
  // The document goes on as it was: its name, kind and changes stay.
  kind_ = OwnKind();
  lastResult_ = WithBusyFeedback([&] {
    return SaveSketchPicture(GetSketch(), local,
                             kind == SaveKind::kEnhancedMetafile ? PictureFileKind::kEnhancedMetafile
                                                                 : PictureFileKind::kPlaceableMetafile);
  });
  if (lastResult_ >= kFirstFatalResult) {
    ReportFileResult(lastResult_, path);
    return false;
  }
  return true;
}

void CScribbleDoc::OnCloseDocument() {
  for (DocumentView* view : views_) view->DetachDocument();
  views_.clear();
  activeView_ = nullptr;
  Document::OnCloseDocument();
}

bool CScribbleDoc::SaveModified() {
  if (!NeedsSave()) return true;
  if (!Frames().empty()) {
    MdiChildFrame* frame = Frames().front();
    if (QMdiArea* area = frame->mdiArea(); area != nullptr && area->activeSubWindow() != frame) {
      area->setActiveSubWindow(frame);
    }
  }
  QString name = CanSaveToOwnPath() ? QDir::toNativeSeparators(PathName()) : Title();
  if (name.isEmpty()) name = QStringLiteral("Untitled");
  return AskToSave(name);
}

bool CScribbleDoc::NeedsSave() const { return record_ != nullptr && DocumentNeedsSave(record_); }

QString CScribbleDoc::DefaultExtension() const { return QString::fromLatin1(kSaveKinds[0].extension); }

bool CScribbleDoc::CanSaveToOwnPath() const {
  // A copy and a handheld file are saved under a name the person confirms.
  return Document::CanSaveToOwnPath() && !readOnlyCopy_ && kind_ == SaveKind::kNative;
}

void CScribbleDoc::AddView(DocumentView* view) {
  views_.push_back(view);
  if (activeView_ == nullptr) activeView_ = view;
}

void CScribbleDoc::RemoveView(DocumentView* view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
  if (activeView_ == view) activeView_ = views_.empty() ? nullptr : views_.front();
}

DocumentView* CScribbleDoc::GetActiveView() const { return activeView_; }

void CScribbleDoc::InvalidateViews() {
  for (DocumentView* view : views_) view->InvalidateWhole();
}

void CScribbleDoc::FlushSketchUpdateRect(bool force) {
  for (DocumentView* view : views_) view->FlushUpdateRect(force);
  // Every view has taken its part of the update rectangle.
  if (SketchRecord* sketch = GetSketch()) sketch->updateRect = kEmptyShortRect;
}

void CScribbleDoc::ClearTraces() {
  for (DocumentView* view : views_) view->ClearTraces();
}

void CScribbleDoc::UpdateFrameTitles() {
  const QString marked = Title() + (NeedsSave() ? QStringLiteral("[*]") : QString());
  for (MdiChildFrame* frame : Frames()) {
    frame->setWindowTitle(marked);
    frame->setWindowModified(NeedsSave());
  }
}

void CScribbleDoc::RunUndo(bool redo) {
  SketchRecord* sketch = GetSketch();
  if (sketch == nullptr) return;
  const ResultCode result = WithSketchCurrent(sketch, [&] { return UndoCommand(redo ? kUndoCommandRedo : 0); });
  if (result != 0) AlertByCode(result, false);
  FlushSketchUpdateRect(true);
  UpdateFrameTitles();
}

bool CScribbleDoc::CanUndo(bool redo) const {
  SketchRecord* sketch = GetSketch();
  // An open caption editor undoes its own typing.
  if (sketch != nullptr && sketch->editor != nullptr) return EditorCanUndo(sketch->editor, redo);
  return sketch != nullptr && (redo ? sketch->redoHead != nullptr : sketch->undoHead != nullptr);
}

void CScribbleDoc::SaveAsWebPage() {
  // The save dialog starts at the web page kind; cancelled, the document keeps its own kind.
  const SaveKind own = kind_;
  kind_ = SaveKind::kWebPage;
  if (!DoSave(PathName(), false) || kind_ == SaveKind::kWebPage) kind_ = own;
}

void CScribbleDoc::CloseFromMenu() {
  if (!Frames().empty()) Frames().front()->CloseFrame();
}
