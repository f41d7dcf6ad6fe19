/*
 * Gathers tool lists from the documents of one folder into a list kept in memory, as a background
 * task that takes one directory entry per pass. A path is set first, then a scan is queued; the
 * task opens the folder, passes each suitable entry to the document reader and sorts the list once
 * at the end if it grew. The scan's position, the list and the record of damaged documents are
 * state shared by all these functions, so one scan runs at a time and a later one adds to what is
 * there.
 */
#include "core/tools/custom_tools/tool_folder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

#include "core/files/document_file.h"
#include "core/files/streams.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/idle_task.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/tool_list.h"
#include "core/tools/custom_tools/script_view.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDocumentEnding[] = ".fgt";

struct ToolFolderScan {
  IdleTask task{};
  std::string folder;
  bool listing = false;
  fs::directory_iterator next;
  bool added = false;  // a document joined the list during this listing
};

// Owns the tool list of each entry until FreeToolFolderList gives it back.
std::vector<ToolFolderFile> Files;
CORE_STATE_FREED(Files, FreeToolFolderList);
std::set<std::string> Reported;  // damaged documents already named
std::string FolderPath;
CORE_STATE(FolderPath);
CORE_STATE(Reported);
ToolFolderScan Scan;
CORE_STATE(Scan);
DamagedToolFileReport Report = nullptr;
CORE_STATE(Report);

bool EndsWithDocumentEnding(const std::string& name) {
  constexpr std::size_t length = sizeof kDocumentEnding - 1;
  // A name that is nothing but the ending, four characters long, is refused.
  if (name.size() <= length) return false;
  const std::string ending = name.substr(name.size() - length);
  return std::equal(ending.begin(), ending.end(), kDocumentEnding,
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::string DisplayName(const std::string& fileName) {
  std::string name = fileName;
  if (name.size() > 4 && (name.ends_with(".fgt") || name.ends_with(".FGT"))) name.resize(name.size() - 4);
  if (name.size() > kToolFolderNameLimit) name.resize(kToolFolderNameLimit);
  return name;
}

bool Known(const std::string& path) {
  return std::any_of(Files.begin(), Files.end(), [&](const ToolFolderFile& file) { return file.path == path; });
}

// The folder as named, or the target of a link standing for it.
bool OpenListing() {
  std::error_code error;
  const fs::path folder = fs::absolute(fs::path(FolderPath), error);
  if (error) return false;
  Scan.next = fs::directory_iterator(folder, error);
  if (error) return false;
  Scan.folder = folder.string();
  Scan.listing = true;
  return true;
}

// The folder's documents are offered by name, letters compared without regard to case, whatever
// order the file system lists them in; equal names keep the order they were found in.
void SortByName() {
  // The cast keeps bytes above 127 from reaching tolower as negative values, for which it is
  // undefined.
  const auto folded = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  std::stable_sort(Files.begin(), Files.end(), [&](const ToolFolderFile& a, const ToolFolderFile& b) {
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [&](char x, char y) { return folded(x) < folded(y); });
  });
}

// One entry of the listing: a document, or a link to one, named by the entry.
void TakeEntry(const fs::directory_entry& entry) {
  const std::string fileName = entry.path().filename().string();
  if (!EndsWithDocumentEnding(fileName)) return;
  std::error_code error;
  // Links are resolved first, so a document reached under two names has one path and is listed or
  // reported once. A broken link fails here and is passed over silently.
  const fs::path target = fs::canonical(entry.path(), error);
  if (error || !fs::is_regular_file(target, error)) return;
  const std::string path = target.string();
  if (Known(path) || Reported.count(path) != 0) return;
  // Success is also the answer for a document without tools or one that would not open, so growth
  // of the list is what shows an addition.
  const std::size_t before = Files.size();
  const ResultCode result = AddToolFolderFile(path.c_str(), fileName.c_str());
  if (Files.size() != before) Scan.added = true;
  if (!IsFatalResult(result)) return;
  Reported.insert(path);
  if (Report != nullptr) Report(fileName.c_str(), result);
}

// Answers 1 while the listing goes on and 0 once it has ended or the folder cannot be opened. The
// end is noticed at the start of a pass: three entries take four idle passes, the last of which
// sorts.
int ScanToolFolderTask(IdleTask*, int mode) {
  if (!Scan.listing && !OpenListing()) return 0;
  do {
    std::error_code error;
    if (Scan.next == fs::directory_iterator()) {
      Scan.listing = false;
      if (Scan.added) SortByName();
      Scan.added = false;
      return 0;
    }
    // Copied because the increment below changes what the iterator refers to. If that increment
    // fails, this entry is still taken and the next turn finds the end.
    const fs::directory_entry entry = *Scan.next;
    Scan.next.increment(error);
    if (error) Scan.next = fs::directory_iterator();
    TakeEntry(entry);
  } while (mode == kIdleFinish);
  return 1;
}

}  // namespace

// The list is live: a scan may append to it or sort it, so references to its entries do not
// outlast a pass.
const std::vector<ToolFolderFile>& ToolFolderFiles() { return Files; }

// The path is read when a listing opens, so a change made during one waits for the next scan. Null
// becomes the empty path, for which no scan is queued.
void SetToolFolderPath(const char* path) { FolderPath = path != nullptr ? path : ""; }

void ScheduleToolFolderScan() {
  if (Scan.task.active != 0 || FolderPath.empty()) return;
  Scan.listing = false;
  Scan.added = false;
  Scan.next = fs::directory_iterator();
  InsertIdleTask(&Scan.task, ScanToolFolderTask, kIdlePriorityToolFolderScan);
}

bool ToolFolderScanRunning() { return Scan.task.active != 0; }

void FinishToolFolderScan() {
  if (Scan.task.active != 0) FinishIdleTask(&Scan.task);
}

[[nodiscard]] ResultCode AddToolFolderFile(const char* path, const char* fileName) {
  StreamHandle stream = 0;
  if (StreamOpenRead(path, &stream) != kResultSuccess) return kResultSuccess;  // gone meanwhile
  DocumentRecord* document = nullptr;
  bool openAsCopy = false;
  ResultCode result = LoadDocumentRecord(stream, &document, &openAsCopy, nullptr, nullptr, true);
  (void)StreamClose(stream, nullptr);  // a file only read gives nothing back on closing
  if (IsFatalResult(result)) return result;
  ToolList* tools = DocumentToolList(document);
  if (ToolListCount(tools) > 0) {
    // Ownership passes from the document to the list here: with its entry emptied, the document
    // can be freed below without taking the tools along.
    document->entries[kEntryTools].items = nullptr;
    tools->owner = 0;
    Files.push_back(ToolFolderFile{tools, DisplayName(fileName), path});
  }
  FreeDocumentRecord(document);
  return kResultSuccess;
}

void SetDamagedToolFileReport(DamagedToolFileReport report) { Report = report; }

void FreeToolFolderList() {
  // The queue was given the address of this task, so it must be taken out before the record
  // holding it is overwritten.
  if (Scan.task.active != 0) RemoveIdleTask(&Scan.task);
  Scan = ToolFolderScan{};
  for (ToolFolderFile& file : Files) {
    bool released = false;
    ReleaseToolOfList(file.tools, &released);
    FreeToolList(file.tools);
  }
  Files.clear();
  Reported.clear();
  FolderPath.clear();
  Report = nullptr;
}
