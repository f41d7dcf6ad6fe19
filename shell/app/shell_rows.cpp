/*
 * Turns a shell command id into a row of one table, and the row into a state to show or an action
 * to run on what the active window offers at that moment. ShellRowOfId finds the row and index;
 * the state and run functions then gather the application, frame, document and view anew and pass
 * them to the row's functions. Showing and running both go through StateOf, so a command that
 * would be shown disabled does not run either. Row names index the table directly, which ties its
 * order to the enumeration.
 */
#include "shell/app/shell_rows.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstring>
#include <iterator>

#include "core/foundation/colours.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/current_sketch.h"
#include "core/strings/indexed_strings.h"
#include "core/tools/commands/selection_summary.h"
#include "core/tools/commands/command_actions.h"
#include "platform/menus/menu_manager.h"
#include "platform/winapi/qt_text.h"
#include "resources/string_groups.h"
#include "shell/app/child_frame.h"
#include "shell/app/child_placement.h"
#include "shell/app/fgt_app.h"
#include "shell/app/main_frame.h"
#include "shell/app/splash_window.h"
#include "shell/dialogs/help_topics.h"
#include "shell/document/document_commands.h"
#include "shell/document/fgt_doc_manager.h"
#include "shell/document/scribble_doc.h"
#include "shell/framework/printing.h"
#include "shell/view/fgt_view.h"
#include "shell/view/print_preview.h"

namespace {

// Holds pairs: the menu text of page i at 2 * i and its link at 2 * i + 1, so page 2 uses strings
// 4 and 5.
constexpr std::int32_t kHelpMenuGroup = 22;
constexpr std::int32_t kHelpTextsGroup = 23;
constexpr std::int32_t kHelpPromptItem = 1;
constexpr int kRecentFileCount = 4;
// The help topic of the help's contents.
constexpr std::int32_t kHelpContentsTopic = 1;
constexpr int kFontItemCount = kIdLastFontItem - kIdFirstFontItem + 1;
// The prompt of a row whose prompt is the Help texts' shared one rather than a resource string.
constexpr std::uint16_t kHelpTextsPrompt = 0xFFFF;

QString IndexedText(std::int32_t group, std::int32_t index) {
  char text[256];
  GetIndexedString256(group, index, text);
  return winapi::QStringFromCp1252(text, static_cast<qsizetype>(std::strlen(text)));
}

QString ResourceText(std::uint16_t id) {
  const char* text = FindResourceString(id);
  return text != nullptr ? winapi::QStringFromCp1252(text, static_cast<qsizetype>(std::strlen(text))) : QString();
}

// What the rows act on, as the active window gives it now.
struct Targets {
  CFGTApp* app = nullptr;
  CMainFrame* frame = nullptr;
  CScribbleDoc* document = nullptr;
  CFGTView* view = nullptr;
};

// Filled from the outside in, and what cannot be reached stays null: without an active child
// window there is no document or view, so their rows come out unbound. The pointers are looked up
// for each call and must not be kept, since windows can close in between.
Targets CurrentTargets() {
  Targets targets;
  targets.app = CFGTApp::Instance();
  targets.frame = dynamic_cast<CMainFrame*>(TheMainFrame());
  MdiChildFrame* child = targets.frame != nullptr ? targets.frame->ActiveChild() : nullptr;
  if (child == nullptr) return targets;
  targets.document = dynamic_cast<CScribbleDoc*>(child->GetDocument());
  if (auto* frame = dynamic_cast<CChildFrame*>(child)) targets.view = frame->View();
  return targets;
}

enum Target : std::uint8_t { kApplication, kMainFrame, kDocument, kView };

struct ShellRow {
  ShellRowName name;  // checked against the row's position below
  Target target;
  // Valid indexes run from 0 to indexCount - 1; a row with a single item has 1, and 0 is refused
  // at compile time.
  int indexCount;
  bool checkable;
  std::uint16_t prompt;  // resource string; kHelpTextsPrompt; 0 for none
  const char* text;      // the item's fixed text, or null
  // Called by RunShellRow after StateOf found the row bound and enabled, so the row's own target
  // is not null. A row must not reach for other targets without a check: a kDocument row may have
  // no view.
  void (*run)(const Targets& targets, int index);
  // Null: bound whenever the target is, enabled and unchecked with the fixed text.
  void (*state)(const Targets& targets, int index, ShellRowState* state);
};

// The rows' work.
void RunNew(const Targets& t, int) {
  if (t.app->DocManager() != nullptr) t.app->DocManager()->OnFileNew();
}
void RunOpen(const Targets& t, int) {
  if (t.app->DocManager() == nullptr) return;
  for (const QString& path : t.app->DocManager()->PromptOpenFileNames()) t.app->OpenDocumentFile(path);
}
void RunRecentFile(const Targets& t, int index) {
  if (t.app->DocManager() == nullptr) return;
  // The list is read again here, since it may have become shorter than when the item was shown.
  const QStringList files = t.app->DocManager()->RecentFiles();
  if (index < files.size()) t.app->OpenDocumentFile(files[index]);
}
void RecentFileState(const Targets& t, int index, ShellRowState* state) {
  const QStringList files = t.app->DocManager() != nullptr ? t.app->DocManager()->RecentFiles() : QStringList();
  state->enabled = true;
  // Index 0 with house.doc in some folder gives "&1 house.doc", and the ampersand makes the digit
  // the mnemonic. The number is filled in first, so a percent sign in the file name is not taken
  // for a place marker.
  if (index < files.size()) state->text = QStringLiteral("&%1 %2").arg(index + 1).arg(QFileInfo(files[index]).fileName());
}
void RunPageSetup(const Targets& t, int) { (void)::RunPageSetup(t.app->MainFrame()); }  // a cancelled setup changes nothing
void RunExit(const Targets& t, int) {
  if (t.app->MainFrame() != nullptr) t.app->MainFrame()->CloseFrame();
}
void RunAbout(const Targets& t, int) { SplashWnd::ShowSplashWindow(t.app->MainFrame(), SplashWnd::kAbout); }
void RunSave(const Targets& t, int) { (void)t.document->DoFileSave(); }  // a failed save has told why
void RunSaveAs(const Targets& t, int) { (void)t.document->DoSave(t.document->PathName(), false); }
void RunSaveAsWebPage(const Targets& t, int) { t.document->SaveAsWebPage(); }
void RunClose(const Targets& t, int) { t.document->CloseFromMenu(); }
// RunUndo and CanUndo take one flag for both directions: false undoes, true redoes.
void RunUndo(const Targets& t, int) { t.document->RunUndo(false); }
void RunRedo(const Targets& t, int) { t.document->RunUndo(true); }
void UndoState(const Targets& t, int, ShellRowState* state) { state->enabled = t.document->CanUndo(false); }
void RedoState(const Targets& t, int, ShellRowState* state) { state->enabled = t.document->CanUndo(true); }
void RunPrint(const Targets& t, int) { t.view->OnFilePrint(); }
void RunPrintPreview(const Targets& t, int) { ShowPrintPreview(t.view); }
void PrintState(const Targets& t, int, ShellRowState* state) { state->enabled = t.view->GetSketch() != nullptr; }
void RunCascade(const Targets& t, int) { CascadeChildren(t.frame->MdiArea()); }
void RunTile(const Targets& t, int) { t.frame->MdiArea()->tileSubWindows(); }
void AnyWindowState(const Targets& t, int, ShellRowState* state) {
  state->enabled = !t.frame->MdiArea()->subWindowList().isEmpty();
}
void RunWindow(const Targets& t, int index) {
  if (QMdiSubWindow* child = ListedWindow(t.frame->MdiArea(), index)) ActivateListedWindow(t.frame->MdiArea(), child);
}
// The one state function that clears bound: past the last listed window the item has nothing to
// act on even though the frame is there, and a key for it then goes on to its window. checked
// marks the active window.
void WindowState(const Targets& t, int index, ShellRowState* state) {
  QMdiSubWindow* child = ListedWindow(t.frame->MdiArea(), index);
  state->bound = child != nullptr;
  if (child == nullptr) return;
  state->enabled = true;
  state->checked = child == t.frame->MdiArea()->activeSubWindow();
  state->text = ListedWindowText(child, index);
}
void RunHelpPage(const Targets&, int index) {
  char link[256];
  GetIndexedString256(kHelpMenuGroup, 2 * index + 1, link);
  OpenHelpLink(link, false);
}
void HelpPageState(const Targets&, int index, ShellRowState* state) {
  state->enabled = true;
  state->text = IndexedText(kHelpMenuGroup, 2 * index);
}
void RunLargerText(const Targets& t, int) { StepTextSize(t.document, 1); }
void RunSmallerText(const Targets& t, int) { StepTextSize(t.document, -1); }
void StyledTextState(const Targets& t, int, ShellRowState* state) { state->enabled = CanStyleText(t.document); }
void RunFont(const Targets& t, int index) { ApplyFontItem(t.document, index); }
void RunColour(const Targets& t, int index) { ApplyColourSwatch(t.document, index); }
// The flag picks the interior: false for the sector, true for the segment.
void RunArcSector(const Targets&, int) { RunArcInteriorItem(false); }
void RunArcSegment(const Targets&, int) { RunArcInteriorItem(true); }
// The interior of an arc is made from a selection of arcs alone: one, or several at once (the
// popup then names the interiors in the plural).
void ArcInteriorState(const Targets& t, int, ShellRowState* state) {
  // GetSelectionSummary takes no sketch, so the document's sketch is made current for as long as
  // scope lives.
  CurrentSketchScope scope(t.document->GetSketch());
  int category = kNoCategory;
  int count = 0;
  state->enabled = GetSelectionSummary(&category, &count) && count >= 1 && category == kArcCategory;
}
void RunHelpTopics(const Targets&, int) { ShowHelpTopic(kHelpContentsTopic); }
void RunStopAllMotion(const Targets&, int) {
  (void)RunCommandAction(kActionStopAllDocuments, 0);  // stopping cannot fail
}

// ShellRows.
//                    name                     target        count               checkable prompt            text                    run               state
constexpr ShellRow kShellRows[] = {
    {kShellNewRow,           kApplication, 1,                   false, 0,                nullptr,                RunNew,           nullptr},
    {kShellOpenRow,          kApplication, 1,                   false, 0,                nullptr,                RunOpen,          nullptr},
    {kShellRecentFileRow,    kApplication, kRecentFileCount,    false, 1473,             nullptr,                RunRecentFile,    RecentFileState},
    {kShellPageSetupRow,     kApplication, 1,                   false, 0,                nullptr,                RunPageSetup,     nullptr},
    {kShellExitRow,          kApplication, 1,                   false, 0,                nullptr,                RunExit,          nullptr},
    {kShellAboutRow,         kApplication, 1,                   false, 1474,             "&About Figurette...",  RunAbout,         nullptr},
    {kShellSaveRow,          kDocument,    1,                   false, 0,                nullptr,                RunSave,          nullptr},
    {kShellSaveAsRow,        kDocument,    1,                   false, 0,                nullptr,                RunSaveAs,        nullptr},
    {kShellSaveAsWebPageRow, kDocument,    1,                   false, 0,                nullptr,                RunSaveAsWebPage, nullptr},
    {kShellCloseRow,         kDocument,    1,                   false, 0,                nullptr,                RunClose,         nullptr},
    {kShellUndoRow,          kDocument,    1,                   false, 0,                nullptr,                RunUndo,          UndoState},
    {kShellRedoRow,          kDocument,    1,                   false, 0,                nullptr,                RunRedo,          RedoState},
    {kShellPrintRow,         kView,        1,                   false, 0,                nullptr,                RunPrint,         PrintState},
    {kShellPrintPreviewRow,  kView,        1,                   false, 0,                nullptr,                RunPrintPreview,  PrintState},
    {kShellCascadeRow,       kMainFrame,   1,                   false, 1470,             "&Cascade",             RunCascade,       AnyWindowState},
    {kShellTileRow,          kMainFrame,   1,                   false, 1471,             "&Tile",                RunTile,          AnyWindowState},
    {kShellWindowRow,        kMainFrame,   kWindowMenuLimit,    true,  1472,             nullptr,                RunWindow,        WindowState},
    {kShellHelpPageRow,      kMainFrame,   kShellRowIndexLimit, false, kHelpTextsPrompt, nullptr,                RunHelpPage,      HelpPageState},
    {kShellLargerTextRow,    kDocument,    1,                   false, 1475,             nullptr,                RunLargerText,    StyledTextState},
    {kShellSmallerTextRow,   kDocument,    1,                   false, 1476,             nullptr,                RunSmallerText,   StyledTextState},
    {kShellFontRow,          kDocument,    kFontItemCount,      false, 1477,             nullptr,                RunFont,          nullptr},
    {kShellColourRow,        kDocument,    kColorMenuColorCount, false, 1478,            nullptr,                RunColour,        nullptr},
    {kShellArcSectorRow,     kDocument,    1,                   false, 1479,             nullptr,                RunArcSector,     ArcInteriorState},
    {kShellArcSegmentRow,    kDocument,    1,                   false, 1480,             nullptr,                RunArcSegment,    ArcInteriorState},
    {kShellHelpTopicsRow,    kMainFrame,   1,                   false, 0,                nullptr,                RunHelpTopics,    nullptr},
    {kShellStopAllMotionRow, kMainFrame,   1,                   false, 0,                nullptr,                RunStopAllMotion, nullptr},
};
static_assert(std::size(kShellRows) == kShellRowCount, "ShellRows has one row per name");

// The functions below use a ShellRowName directly as an index into kShellRows, so an entry out of
// place would run another row's command. Checked while compiling, this makes such a table fail to
// build.
consteval bool EachShellRowAtItsName() {
  for (int row = 0; row < kShellRowCount; ++row) {
    if (kShellRows[row].name != row || kShellRows[row].indexCount < 1) return false;
  }
  return true;
}
static_assert(EachShellRowAtItsName(), "each ShellRows entry stands at the row its name gives");

// An application row such as Open works with no window open; document and view rows need an active
// child.
bool TargetPresent(const ShellRow& row, const Targets& targets) {
  switch (row.target) {
    case kApplication: return targets.app != nullptr;
    case kMainFrame: return targets.frame != nullptr;
    case kDocument: return targets.document != nullptr;
    case kView: return targets.view != nullptr;
  }
  return false;
}

// Starts from an unbound state, which is the answer for an index out of range or a missing target.
// Otherwise the row is first taken as bound and enabled with its fixed text, and its state
// function, if it has one, has the last word.
ShellRowState StateOf(const ShellRow& row, const Targets& targets, int index) {
  ShellRowState state;
  // The target test comes before row.state, which uses the target without checking it.
  if (index < 0 || index >= row.indexCount || !TargetPresent(row, targets)) return state;
  state.bound = true;
  state.enabled = true;
  if (row.text != nullptr) state.text = QString::fromLatin1(row.text);
  if (row.state != nullptr) row.state(targets, index, &state);
  return state;
}

}  // namespace

// Two kinds of id lead to a row: the shell's own range, which packs row and index into one number,
// and the fixed ids of the text size, arc, font and colour items. row and index are written only
// when true is returned.
bool ShellRowOfId(std::int32_t id, ShellRowName* row, int* index) {
  const auto found = [&](ShellRowName name, int at) {
    *row = name;
    *index = at;
    return true;
  };
  // The upper bound is the id the row after the last would have, so name below stays inside the
  // table.
  if (id >= kShellRowIdFirst && id < ShellRowId(static_cast<ShellRowName>(kShellRowCount))) {
    const auto name = static_cast<ShellRowName>((id - kShellRowIdFirst) / kShellRowIndexLimit);
    // An offset of 2 * kShellRowIndexLimit + 3 gives row 2, the recent files, and index 3, the
    // last of its four.
    const int at = (id - kShellRowIdFirst) % kShellRowIndexLimit;
    if (at >= kShellRows[name].indexCount) return false;
    return found(name, at);
  }
  if (id == kIdLargerText) return found(kShellLargerTextRow, 0);
  if (id == kIdSmallerText) return found(kShellSmallerTextRow, 0);
  if (id == kIdArcSector) return found(kShellArcSectorRow, 0);
  if (id == kIdArcSegment) return found(kShellArcSegmentRow, 0);
  if (id >= kIdFirstFontItem && id <= kIdLastFontItem) return found(kShellFontRow, id - kIdFirstFontItem);
  // Here the end is exclusive, because it is computed from the count, while the last font id is
  // itself a font item.
  if (id >= kIdFirstColorSwatch && id < kIdFirstColorSwatch + kColorMenuColorCount) {
    return found(kShellColourRow, id - kIdFirstColorSwatch);
  }
  return false;
}

// The name is used as an index without a check, here and in the functions below, so it must come
// from the enumeration or from ShellRowOfId.
int ShellRowIndexCount(ShellRowName row) { return kShellRows[row].indexCount; }

bool ShellRowCheckable(ShellRowName row) { return kShellRows[row].checkable; }

ShellRowState StateOfShellRow(ShellRowName row, int index) { return StateOf(kShellRows[row], CurrentTargets(), index); }

bool RunShellRow(ShellRowName row, int index) {
  // One set of targets serves both the check and the run, so the row acts on the very document or
  // view that was found enabled.
  const Targets targets = CurrentTargets();
  const ShellRowState state = StateOf(kShellRows[row], targets, index);
  if (!state.bound || !state.enabled) return false;
  kShellRows[row].run(targets, index);
  // True says the row's function was called, not that its work succeeded.
  return true;
}

// 0 gives no prompt, the marker gives the one text all help pages share, and other values are
// resource ids: Cascade looks up 1470.
QString ShellRowPrompt(ShellRowName row) {
  const std::uint16_t prompt = kShellRows[row].prompt;
  if (prompt == kHelpTextsPrompt) return IndexedText(kHelpTextsGroup, kHelpPromptItem);
  return prompt != 0 ? ResourceText(prompt) : QString();
}
