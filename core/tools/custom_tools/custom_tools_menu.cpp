/*
 * Builds the two custom tool menus and carries out the item picked from them. While building, each
 * command appended is also noted in the CustomToolsMenu record with its id, its list and its
 * index; choosing looks the id up there, so the record must be the one filled for that menu. The
 * record's mode decides which sections appear and whether picking a tool makes it current or
 * copies it into a target document. A copy is made by writing the tool to a memory stream and
 * reading it back.
 */
#include "core/tools/custom_tools/custom_tools_menu.h"

#include <cstring>

#include "core/files/sketch_stream.h"
#include "core/files/streams.h"
#include "core/foundation/core_state_registry.h"
#include "core/model/documents/document_options.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/tool_list.h"
#include "core/model/documents/tool_working_list.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/core_built_menus.h"
#include "core/strings/indexed_strings.h"
#include "core/tools/custom_tools/custom_tool_commands.h"
#include "core/tools/custom_tools/script_view.h"
#include "core/tools/custom_tools/tool_folder.h"

namespace {

constexpr std::int32_t kMiscellaneousGroup = 3;
constexpr std::int32_t kToolHintGroup = 16;
constexpr std::int32_t kNoToolsItem = 13;
constexpr std::uint32_t kFirstBlockSize = 4096;

// Texts of the menus, items of string group 3.
constexpr std::int32_t kFixedItemTexts[] = {3, 4, 5};  // by fixed item number
// Stands in for text 5 of the Script View item while that view is visible.
constexpr std::int32_t kHideScriptViewItem = 6;
// Section headings: tools menu, copy menu.
constexpr std::int32_t kThisDocumentHeading = 10;
// Indexed by the menu's mode: kToolsMenu, 0, picks 11 and kCopyToolMenu, 1, picks 13. The tool
// folder headings below work the same way.
constexpr std::int32_t kOtherDocumentsHeading[] = {11, 13};
constexpr std::int32_t kToolFolderHeading[] = {12, 14};
constexpr std::size_t kDocumentTitleLimit = 40;

OpenDocumentsSource OpenDocuments = nullptr;
CORE_STATE(OpenDocuments);

// Leaves out the front document even if the source lists it, so its tools are not offered twice.
// With no source installed the answer is empty. The titles can be moved out because the source
// returns its own vector by value.
std::vector<OpenDocumentEntry> OtherDocuments() {
  std::vector<OpenDocumentEntry> others;
  if (OpenDocuments == nullptr) return others;
  for (OpenDocumentEntry& entry : OpenDocuments()) {
    if (entry.document != FrontDocument) others.push_back(std::move(entry));
  }
  return others;
}

std::string IndexedString(std::int32_t group, std::int32_t item) {
  char text[256];
  GetIndexedString256(group, item, text);
  return text;
}

// Builds sections in order; each one that gets an item is opened by a separator and its heading.
class MenuBuilder {
 public:
  // One id counter serves the menu and all its submenus, so an id alone is enough to find an item
  // in the record.
  MenuBuilder(std::uintptr_t menu, CustomToolsMenu* record, std::int32_t firstId)
      : menu_(menu), record_(record), nextId_(firstId) {}

  // A disabled item is appended as a heading instead of a command, but is recorded all the same.
  // The null list marks it as fixed, and the index then carries its number.
  bool Fixed(std::int32_t number, const std::string& text, bool enabled) {
    std::int32_t id = 0;
    if (!AppendCoreMenuItem(menu_, enabled ? kCoreMenuCommand : kCoreMenuHeading, text.c_str(), false, false, &nextId_,
                            &id)) {
      return false;
    }
    record_->items.push_back({id, nullptr, number});
    return true;
  }

  // Nothing is appended yet. If the section gets no items, the next call simply replaces its
  // heading: with no other document to list, heading 11 gives way to 12 and never shows.
  void BeginSection(std::int32_t headingItem) {
    pendingHeading_ = headingItem;
    pendingSeparator_ = true;
  }

  // Both pending marks are cleared once used, so the second and later submenus of a section follow
  // without another separator or heading.
  bool OpenSection() {
    if (pendingSeparator_ && !AppendCoreMenuItem(menu_, kCoreMenuSeparator, nullptr, false, false, &nextId_, nullptr))
      return false;
    pendingSeparator_ = false;
    if (pendingHeading_ != 0) {
      const std::string heading = IndexedString(kMiscellaneousGroup, pendingHeading_);
      if (!AppendCoreMenuItem(menu_, kCoreMenuHeading, heading.c_str(), false, false, &nextId_, nullptr)) return false;
    }
    pendingHeading_ = 0;
    return true;
  }

  // The items go into the menu passed in, which is the builder's own for the front document and a
  // popup for a submenu. A tool counts as current only when both list and index match, as the same
  // index occurs in many lists.
  bool Tools(std::uintptr_t menu, ToolList* list, bool markCurrent) {
    for (std::int32_t i = 0; i < ToolListCount(list); ++i) {
      char name[kToolNameLimit + 1];
      (void)ToolListEntryName(list, i, name, sizeof name);  // a missing tool is listed by its placeholder
      const bool current = markCurrent && CurrentTool.list == list && CurrentTool.index == i;
      std::int32_t id = 0;
      if (!AppendCoreMenuItem(menu, kCoreMenuCommand, name, current, false, &nextId_, &id)) return false;
      record_->items.push_back({id, list, i});
    }
    return true;
  }

  bool Submenu(const std::string& title, ToolList* list) {
    if (!OpenSection()) return false;
    // Set by AppendCoreSubmenu; the && makes sure that has happened before Tools reads it.
    std::uintptr_t popup = 0;
    // Only the tools menu marks the tool in use.
    return AppendCoreSubmenu(menu_, &popup, title.c_str()) && Tools(popup, list, record_->mode == kToolsMenu);
  }

  bool NoTools() {
    const std::string text = IndexedString(kToolHintGroup, kNoToolsItem);
    return AppendCoreMenuItem(menu_, kCoreMenuHeading, text.c_str(), false, false, &nextId_, nullptr);
  }

  std::uintptr_t Menu() const { return menu_; }

 private:
  std::uintptr_t menu_;
  CustomToolsMenu* record_;
  std::int32_t nextId_;
  std::int32_t pendingHeading_ = 0;
  bool pendingSeparator_ = false;
};

// Cuts the title to 40 chars and raises only a first letter from a to z, so "circles" becomes
// "Circles" and other first characters stay as they are.
std::string CapitalizedTitle(std::string title) {
  if (title.size() > kDocumentTitleLimit) title.resize(kDocumentTitleLimit);
  if (!title.empty() && title[0] >= 'a' && title[0] <= 'z') title[0] = static_cast<char>(title[0] - 'a' + 'A');
  return title;
}

// Creating a tool needs a selection, the options need a front sketch and some tool to be had, and
// the Script View item needs only the tool. The first item that cannot be appended stops the rest.
bool BuildFixedItems(MenuBuilder& builder) {
  const bool available = AnyCustomToolsAvailable(false);
  const bool selection = FrontSketch != nullptr && FrontSketch->selectionHead != nullptr;
  const std::int32_t scriptViewText = IsScriptViewVisible() ? kHideScriptViewItem : kFixedItemTexts[kScriptViewItem];
  return builder.Fixed(kCreateNewToolItem, IndexedString(kMiscellaneousGroup, kFixedItemTexts[kCreateNewToolItem]),
                       selection) &&
         builder.Fixed(kToolOptionsItem, IndexedString(kMiscellaneousGroup, kFixedItemTexts[kToolOptionsItem]),
                       available && FrontSketch != nullptr) &&
         builder.Fixed(kScriptViewItem, IndexedString(kMiscellaneousGroup, scriptViewText), available);
}

// A copy of the tool read back from its own stream, as a sketch of no document.
[[nodiscard]] ResultCode CopyToolSketch(SketchRecord* tool, SketchRecord** copy) {
  *copy = nullptr;
  StreamHandle stream = 0;
  ResultCode result = StreamOpenMemory(kFirstBlockSize, &stream);
  if (result != kResultSuccess) return result;
  result = SaveToolStream(stream, tool, nullptr);
  // Writing leaves the stream at its end, so it is wound back before the tool is read from it.
  // Only fatal results stop the copy; milder ones let it go on.
  if (!IsFatalResult(result)) result = StreamSeekTo(stream, 0);
  if (!IsFatalResult(result)) {
    const StreamContext context{kSectionTool, kNativeVersion, kNativeVersion};
    std::int32_t writerPlatform = 0;
    result = LoadSketchStream(stream, copy, nullptr, nullptr, context, nullptr, &writerPlatform);
  }
  (void)StreamFree(stream);  // a memory stream only gives up its memory
  return result;
}

// The source entry is held only while its tool is being written and read back. The new sketch
// passes to the target document when its entry is added, and is freed here when that fails.
bool CopyToolInto(ToolList* list, std::int32_t index, DocumentRecord* target) {
  if (target == nullptr) return false;
  SketchRecord* tool = nullptr;
  ResultCode result = TakeToolListEntry(list, index, &tool);
  SketchRecord* copy = nullptr;
  if (result == kResultSuccess) {
    result = CopyToolSketch(tool, &copy);
    // Released whether or not the copy worked, since the entry was taken; when taking failed there
    // is nothing to give back.
    ReleaseToolListEntry(list, index);
  }
  if (!IsFatalResult(result)) {
    ToolListEntry entry{copy, 0, 0, 0};
    result = DocumentAddEntry(target, &entry, kEntryTools, nullptr);
    if (result != kResultSuccess) FreeSketch(copy);
  }
  if (IsFatalResult(result) || result == 204) {
    (void)AlertByCode(result, false);  // the alert only tells
    return false;
  }
  ToolList* targetList = DocumentToolList(target);
  // The entry just added is the last one, so with five tools now in the target the flag goes on
  // index 4.
  SetToolListEntryFlags(targetList, ToolListCount(targetList) - 1, kToolChanged);
  SetDocumentModified(target, 1);
  return true;
}

}  // namespace

void SetOpenDocumentsSource(OpenDocumentsSource source) { OpenDocuments = source; }

// Stops at the first list that holds a tool, and asks for the tool folder's files only when no
// open document has one. Leaving out the active document affects only the first test, as
// OtherDocuments never includes it.
bool AnyCustomToolsAvailable(bool excludeActive) {
  if (!excludeActive && FrontDocument != nullptr && ToolListCount(DocumentToolList(FrontDocument)) > 0) return true;
  for (const OpenDocumentEntry& entry : OtherDocuments()) {
    if (ToolListCount(DocumentToolList(entry.document)) > 0) return true;
  }
  for (const ToolFolderFile& file : ToolFolderFiles()) {
    if (ToolListCount(file.tools) > 0) return true;
  }
  return false;
}

bool BuildCustomToolsMenu(std::uintptr_t menu, CustomToolsMenu* record, std::int32_t firstId) {
  record->items.clear();
  MenuBuilder builder(menu, record, firstId);
  const bool tools = record->mode == kToolsMenu;
  bool built = true;
  bool listed = false;
  if (tools) {
    built = BuildFixedItems(builder);
    ToolList* own = FrontDocument != nullptr ? DocumentToolList(FrontDocument) : nullptr;
    if (built && ToolListCount(own) > 0) {
      builder.BeginSection(kThisDocumentHeading);
      built = builder.OpenSection() && builder.Tools(menu, own, true);
    }
  }
  // The mode is used as an array index here and below, so it must be 0 or 1.
  builder.BeginSection(kOtherDocumentsHeading[record->mode]);
  for (const OpenDocumentEntry& entry : OtherDocuments()) {
    ToolList* list = DocumentToolList(entry.document);
    // After a failure the remaining documents are passed over. One without tools is skipped before
    // Submenu, which would otherwise open the section for an empty popup.
    if (!built || ToolListCount(list) == 0) continue;
    built = builder.Submenu(CapitalizedTitle(entry.title), list);
    listed = true;
  }
  builder.BeginSection(kToolFolderHeading[record->mode]);
  for (const ToolFolderFile& file : ToolFolderFiles()) {
    if (!built || ToolListCount(file.tools) == 0) continue;
    built = builder.Submenu(file.name, file.tools);
    listed = true;
  }
  // Only the copy menu can end up with nothing in it; the tools menu has its fixed items.
  if (built && !tools && !listed) built = builder.NoTools();
  // A menu that failed halfway may already hold items, but with the record emptied none of their
  // ids leads to an action.
  if (!built) record->items.clear();
  return built;
}

// The record keeps bare list pointers and indexes, so the lists must still be alive and in the
// same order as when the menu was built. An id that is not in the record does nothing and gives
// false.
bool ChooseCustomToolsMenuItem(std::int32_t id, const CustomToolsMenu& record, bool showSteps,
                               DocumentRecord* target) {
  for (const CustomToolsMenuItem& item : record.items) {
    if (item.id != id) continue;
    if (item.list != nullptr) {
      if (record.mode == kCopyToolMenu) return CopyToolInto(item.list, item.index, target);
      if (!SelectToolFromList(item.list, item.index)) return false;
      // Asking for the steps can open the Script View but does not close one that is already
      // visible.
      if (showSteps && !IsScriptViewVisible()) ShowScriptView(true);
      return true;
    }
    switch (item.index) {
      case kCreateNewToolItem:
        return NewToolFromSelection();
      case kToolOptionsItem:
        if (FrontDocument != nullptr && !RunDocumentOptions(FrontDocument, false))
          (void)AlertByCode(kResultOutOfMemory, false);  // the alert only tells
        // False even when the options ran, because true is kept for a tool made current or copied.
        return false;
      case kScriptViewItem:
        ShowScriptView(!IsScriptViewVisible());
        return false;
      default:
        return false;
    }
  }
  return false;
}
