// The tool folder: documents (or symbolic links to documents) whose custom tools every document
// can use. Its listing is read one entry per idle pass; each ".fgt" document found is read in its
// tools-only form, and a document with tools joins the list under its file name. A document that
// cannot be read is skipped and named to the user once. A later scan adds what was put in the
// folder meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/foundation/result_code.h"

struct ToolList;

inline constexpr std::size_t kToolFolderNameLimit = 35;

struct ToolFolderFile {
  ToolList* tools;
  std::string name;  // the file name, without ".fgt", at most 35 characters
  std::string path;
};
const std::vector<ToolFolderFile>& ToolFolderFiles();

// The folder to scan, the first place tried; a folder that is a symbolic link is followed.
void SetToolFolderPath(const char* path);
// Queues the scan at idle (one already under way goes on).
void ScheduleToolFolderScan();
bool ToolFolderScanRunning();
// Reads the rest of the folder at once (a menu of its tools is about to be shown).
void FinishToolFolderScan();
// Reads one document's tools; a document without tools adds nothing. 0, or the reading's code.
[[nodiscard]] ResultCode AddToolFolderFile(const char* path, const char* fileName);
// Told of a document of the folder that could not be read, once per document.
using DamagedToolFileReport = void (*)(const char* fileName, ResultCode code);
void SetDamagedToolFileReport(DamagedToolFileReport report);

void FreeToolFolderList();
