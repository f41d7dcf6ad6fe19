// The view and document services the core calls, reached through the page's shell document.

#include <QFile>
#include <QString>
#include <cstring>

#include "core/foundation/idle_task.h"
#include "core/model/documents/document_record.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/documents.h"
#include "core/services/deadlines.h"
#include "core/services/views.h"
#include "platform/ports/drawing_ports.h"
#include "platform/winapi/qt_text.h"
#include "shell/document/scribble_doc.h"
#include "shell/document/document_view.h"

namespace {

CScribbleDoc* DocumentOf(SketchRecord* sketch) {
  return sketch != nullptr ? CScribbleDoc::FromShell(sketch->shellDocument) : nullptr;
}

// The command group of the traces, which a redraw of the front views clears.
constexpr int kTraceCommandGroup = 13;
constexpr std::uint32_t kScrollRangeDelay = 500;

struct ScrollRangeTask {
  IdleTask task;
  std::uint32_t deadline;
};
ScrollRangeTask ScrollRanges{};

int ScrollRangeStep(IdleTask* task, int) {
  auto* pending = reinterpret_cast<ScrollRangeTask*>(task);
  // The task waits out its deadline so that a burst of changes costs one update; the documents
  // are looked up then, so one closed meanwhile is not touched.
  if (static_cast<std::int32_t>(CurrentTickCount() - pending->deadline) < 0) {
    IdleWakeBy(pending->deadline);
    return kIdleWait;
  }
  for (CScribbleDoc* document : OpenScribbleDocs()) {
    for (DocumentView* view : document->Views()) view->UpdateScrollRanges();
  }
  return 0;
}

}  // namespace

void UpdateSketchViews(bool force) {
  if (CScribbleDoc* document = DocumentOf(CurrentSketch)) {
    if (document->GetSketch() == CurrentSketch) document->FlushSketchUpdateRect(force);
  }
}

bool RefreshVisibleSketchArea(SketchRecord* sketch) {
  CScribbleDoc* document = DocumentOf(sketch);
  if (document == nullptr || document->GetActiveView() == nullptr) return false;
  sketch->visibleArea = document->GetActiveView()->VisibleSketchArea();
  return true;
}

void RedrawAllSketchesAfterSmoothingChange() { (void)RedrawAllSketchesForSmoothing(false); }

void InvalidateFrontSketchViews(std::int32_t) {
  if (CScribbleDoc* document = DocumentOf(CurrentSketch)) {
    document->ClearTraces();
    document->InvalidateViews();
  }
  if (CurrentSketch != nullptr && CurrentSketch == FrontSketch) MarkCommandGroupDirty(kTraceCommandGroup);
}

void ScrollCurrentSketchTo(ShortPoint point) {
  CScribbleDoc* document = DocumentOf(CurrentSketch);
  if (document == nullptr || document->GetActiveView() == nullptr) return;
  document->GetActiveView()->ScrollToSketchPoint(point);
  CurrentSketch->visibleArea = document->GetActiveView()->VisibleSketchArea();
}

void ScheduleScrollRangeUpdate() {
  if (DocumentOf(CurrentSketch) == nullptr || ScrollRanges.task.active != 0) return;
  ScrollRanges.deadline = CurrentTickCount() + kScrollRangeDelay;
  InsertIdleTask(&ScrollRanges.task, ScrollRangeStep, kIdlePriorityStatusText);
}

void ClearViewTraces(ShellDocument* shell) {
  if (CScribbleDoc* document = CScribbleDoc::FromShell(shell)) document->ClearTraces();
}

bool IsPathNotOpen(const char* name) {
  if (name == nullptr || name[0] == '\0') return true;
  // Titles are the core's text; paths are the file system's bytes.
  const QString title = winapi::QStringFromCp1252(name, static_cast<qsizetype>(std::strlen(name)));
  const QString path = QFile::decodeName(name);
  for (CScribbleDoc* document : OpenScribbleDocs()) {
    if (document->Title().compare(title, Qt::CaseInsensitive) == 0) return false;
    if (!document->PathName().isEmpty() && document->PathName().compare(path, Qt::CaseInsensitive) == 0) return false;
  }
  return true;
}

void OnDocumentPageChanged(ShellDocument* shell, std::int32_t, std::int32_t) {
  if (CScribbleDoc* document = CScribbleDoc::FromShell(shell)) {
    for (DocumentView* view : document->Views()) {
      if (document->GetSketch() != nullptr) view->PagesChanged();
    }
    document->UpdateFrameTitles();
  }
}

void RebuildPageTabs(ShellDocument* shell) {
  if (CScribbleDoc* document = CScribbleDoc::FromShell(shell)) {
    for (DocumentView* view : document->Views()) view->PagesChanged();
  }
}

void UpdateDocumentTitlesForCore(ShellDocument* shell, std::int32_t, const char*) {
  // The frames read their titles from the core's page names, so they only have to read again.
  if (CScribbleDoc* document = CScribbleDoc::FromShell(shell)) document->UpdateFrameTitles();
}
