#include "shell/script_view/custom_tool_seams.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <cstring>

#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/services/alerts.h"
#include "core/tools/custom_tools/custom_tool_commands.h"
#include "core/tools/custom_tools/custom_tools_menu.h"
#include "core/tools/custom_tools/script_view.h"
#include "core/tools/custom_tools/tool_folder.h"
#include "platform/menus/core_built_menus.h"
#include "platform/menus/menu_manager_state.h"
#include "platform/winapi/qt_text.h"
#include "resources/string_groups.h"
#include "shell/dialogs/new_tool_name_dialog.h"
#include "shell/document/scribble_doc.h"
#include "shell/framework/documents.h"
#include "shell/framework/frames.h"
#include "shell/framework/menu_prompts.h"
#include "shell/script_view/tool_step_bar.h"

namespace {

constexpr std::int32_t kFirstCustomToolId = 1280;
constexpr char kDamagedToolFileCaption[] = "Custom Tools";
constexpr std::uint16_t kToolNumberText = 1390;
constexpr ResultCode kDuplicateToolName = 205;

QMainWindow* Frame = nullptr;
ToolStepBar* Bar = nullptr;
CustomToolsMenu DropDown;

void BarChanged() {
  if (Bar != nullptr) Bar->Refresh();
}

// The Script View first opens near the main window's top right corner: 47 pixels below the main
// window's top, its right edge 27 pixels in from the main window's right edge; after that where
// it was left.
constexpr int kBarBelowTop = 47;
constexpr int kBarInFromRight = 27;

void ShowBar(bool visible) {
  if (Bar == nullptr && visible && Frame != nullptr) {
    Bar = new ToolStepBar(Frame);
    Frame->addDockWidget(Qt::RightDockWidgetArea, Bar);
    Bar->setFloating(true);
    Bar->adjustSize();
    const QRect main = Frame->frameGeometry();
    const QSize size = FramedSize(Bar);
    Bar->move(main.right() + 1 - kBarInFromRight - size.width(), main.top() + kBarBelowTop);
  }
  if (Bar != nullptr) Bar->setVisible(visible);
}

bool BarVisible() { return Bar != nullptr && Bar->isVisible(); }

constexpr ScriptViewBarHooks kBarHooks{
    BarChanged,
    ShowBar,
    BarVisible,
};

// The first "Tool #n" that no tool of the document is called yet.
QString ProposedToolName(const ToolList* list) {
  const char* pattern = FindResourceString(kToolNumberText);
  const QString form = pattern != nullptr ? QString::fromLatin1(pattern) : QStringLiteral("Tool #%i");
  for (int n = 1;; ++n) {
    QString proposal = form;
    proposal.replace(QStringLiteral("%i"), QString::number(n));
    if (list == nullptr || IsToolNameUnique(list, winapi::Cp1252FromQString(proposal).constData())) return proposal;
  }
}

// The name of a new tool, asked until it is one no other tool of the document has.
bool AskToolName(char* name, std::int32_t size) {
  const ToolList* list = CurrentDocument != nullptr ? DocumentToolList(CurrentDocument) : nullptr;
  QString proposal = ProposedToolName(list);
  for (;;) {
    NewToolDialog dialog(Frame, BarVisible(), ShowBar);
    dialog.SetName(proposal);
    if (dialog.exec() != QDialog::Accepted) return false;
    // A blank name names nothing: the proposal stands.
    const QString typed = dialog.Name().trimmed();
    const QByteArray bytes = winapi::Cp1252FromQString(typed.isEmpty() ? proposal : typed);
    if (list != nullptr && !IsToolNameUnique(list, bytes.constData())) {
      (void)AlertByCode(kDuplicateToolName, false);  // a notice: the name is asked again
      proposal = dialog.Name();
      continue;
    }
    const auto length = std::min<qsizetype>(bytes.size(), size - 1);
    std::memcpy(name, bytes.constData(), static_cast<std::size_t>(length));
    name[length] = '\0';
    return true;
  }
}

std::vector<OpenDocumentEntry> OpenDocuments() {
  std::vector<OpenDocumentEntry> entries;
  DocManager* manager = TheDocManager();
  if (manager == nullptr) return entries;
  for (Document* document : manager->AllDocuments()) {
    auto* scribble = dynamic_cast<CScribbleDoc*>(document);
    if (scribble == nullptr || scribble->Record() == nullptr) continue;
    entries.push_back({scribble->Record(), winapi::Cp1252FromQString(document->Title()).toStdString()});
  }
  return entries;
}

void ReportDamagedToolFile(const char* fileName, ResultCode code) {
  const std::string text = std::string("The document \"") + fileName +
                           "\" in the tool folder cannot be read, so its tools are not available.";
  (void)ShowCoreAlert(kDamagedToolFileCaption, text.c_str(), code, 0, false, true);  // only tells
}

// The drop-down's prompts by item: the three fixed items, then every tool.
QString DropDownPrompt(const QAction* item) {
  constexpr std::uint16_t kFixedItemPrompts[] = {1379, 1380, 1381};
  constexpr std::uint16_t kToolItemPrompt = 1382;
  const int offset = item->data().toInt() - kFirstCustomToolId;
  if (offset < 0) return QString();
  const std::size_t fixed = static_cast<std::size_t>(offset);
  const char* text = FindResourceString(fixed < std::size(kFixedItemPrompts) ? kFixedItemPrompts[fixed] : kToolItemPrompt);
  return text != nullptr ? QString::fromLatin1(text) : QString();
}

bool BuildDropDown(std::uintptr_t menu) {
  DropDown = CustomToolsMenu{};
  if (!BuildCustomToolsMenu(menu, &DropDown, kFirstCustomToolId)) return false;
  if (auto* popup = qobject_cast<QMenu*>(KnownMenu(menu))) ShowMenuPrompts(popup, DropDownPrompt);
  return true;
}

void ChooseFromDropDown(std::int32_t id, bool) {
  CurrentSketchScope scope(FrontSketch);
  (void)ChooseCustomToolsMenuItem(id, DropDown, true, FrontDocument);  // failures were alerted
}

void ReleaseDropDown() { DropDown = CustomToolsMenu{}; }

}  // namespace

void InstallCustomToolSeams(QMainWindow* frame, const std::string& toolFolderPath) {
  if (frame == nullptr) {
    SetNewToolNameAsker(nullptr);
    SetOpenDocumentsSource(nullptr);
    SetDamagedToolFileReport(nullptr);
    // The folder's tools last as long as the program's window.
    FreeToolFolderList();
    SetScriptViewBarHooks(nullptr);
    delete Bar;
    Bar = nullptr;
    Frame = nullptr;
    return;
  }
  Frame = frame;
  SetScriptViewBarHooks(&kBarHooks);
  SetNewToolNameAsker(AskToolName);
  SetOpenDocumentsSource(OpenDocuments);
  SetDamagedToolFileReport(ReportDamagedToolFile);
  SetToolFolderPath(toolFolderPath.c_str());
  ScheduleToolFolderScan();
}

void OpenCustomToolDropDown(QPoint at) {
  // The menu lists the whole folder, even when idle time has not come for all of it yet.
  if (ToolFolderScanRunning()) FinishToolFolderScan();
  (void)ShowCustomToolDropDown(at, CustomToolMenuSource{BuildDropDown, ChooseFromDropDown, ReleaseDropDown});
  // Documents put in the folder meanwhile show up the next time.
  ScheduleToolFolderScan();
}
