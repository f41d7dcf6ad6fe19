#include "core/services/safe_saving.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/foundation/result_code.h"
#include "platform/services/write_access.h"

namespace {

constexpr int kNameAttempts = 1000;
std::uint32_t gNameCounter = 0;

// A file may be written when it can be opened for update.
bool OpensForUpdate(const char* path) {
  std::FILE* file = std::fopen(path, "r+b");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

WriteAccessCheck gWriteAccessCheck = OpensForUpdate;

// Our temporary files are named "tmp", the writing process's id, "-", four hex digits, ".tmp":
// the id tells a file a running save still writes from one whose process ended mid-save.
constexpr char kTempPrefix[] = "tmp";
constexpr char kTempSuffix[] = ".tmp";
constexpr int kCounterDigits = 4;

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }
bool IsUpperHex(char c) { return IsDecimal(c) || (c >= 'A' && c <= 'F'); }

// The process id in a name of our exact pattern, or 0 for any other name.
pid_t TempNameProcess(const std::string& name) {
  const std::size_t prefix = sizeof kTempPrefix - 1;
  const std::size_t suffix = sizeof kTempSuffix - 1;
  if (name.size() < prefix + 1 + 1 + kCounterDigits + suffix) return 0;
  if (name.compare(0, prefix, kTempPrefix) != 0 || name.compare(name.size() - suffix, suffix, kTempSuffix) != 0) return 0;
  const std::size_t counter = name.size() - suffix - kCounterDigits;
  if (name[counter - 1] != '-') return 0;
  for (std::size_t i = counter; i < counter + kCounterDigits; ++i) {
    if (!IsUpperHex(name[i])) return 0;
  }
  const std::size_t digits = counter - 1 - prefix;
  if (digits == 0 || digits > 9 || name[prefix] == '0') return 0;
  long id = 0;
  for (std::size_t i = prefix; i < counter - 1; ++i) {
    if (!IsDecimal(name[i])) return 0;
    id = id * 10 + (name[i] - '0');
  }
  return static_cast<pid_t>(id);
}

// A temporary file is stale when the process that wrote it has ended, or when it is this
// process's own: saving is done one file at a time, so none of ours is being written now.
bool WriterEnded(pid_t writer) {
  if (writer == getpid()) return true;
  return kill(writer, 0) != 0 && errno == ESRCH;
}

// Flushes what is written to a file or a folder to the disk; false when that fails.
bool SyncPath(const char* path, int flags) {
  const int descriptor = open(path, flags | O_CLOEXEC);
  if (descriptor < 0) return false;
  // A file system that cannot flush on request (EINVAL) has nothing more to give.
  const bool synced = fsync(descriptor) == 0 || errno == EINVAL;
  return close(descriptor) == 0 && synced;
}

// The target may not be written when it exists and the check refuses it.
bool TargetLocked(const char* targetPath) {
  std::error_code error;
  if (!std::filesystem::exists(targetPath, error)) return false;
  return !MayWriteExistingFile(targetPath);
}

}  // namespace

bool MayWriteExistingFile(const char* path) { return gWriteAccessCheck(path); }

void SetWriteAccessCheck(WriteAccessCheck check) { gWriteAccessCheck = check != nullptr ? check : OpensForUpdate; }

void RemoveStaleTempFilesBeside(const char* path) {
  if (path == nullptr || path[0] == '\0') return;
  std::error_code error;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return;
  for (const std::filesystem::directory_entry& entry : entries) {
    const pid_t writer = TempNameProcess(entry.path().filename().string());
    if (writer <= 0 || !entry.is_regular_file(error) || entry.is_symlink(error)) continue;
    if (WriterEnded(writer)) std::filesystem::remove(entry.path(), error);
  }
}

[[nodiscard]] ResultCode MakeTempFileBeside(const char* targetPath, char* tempPath) {
  tempPath[0] = '\0';
  if (targetPath == nullptr || targetPath[0] == '\0') return kStreamInvalidName;
  if (TargetLocked(targetPath)) return kStreamAccessDenied;
  RemoveStaleTempFilesBeside(targetPath);
  const std::filesystem::path folder = std::filesystem::path(targetPath).parent_path();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    char name[48];
    std::snprintf(name, sizeof name, "%s%ld-%04X%s", kTempPrefix, static_cast<long>(getpid()),
                  static_cast<unsigned>(++gNameCounter & 0xFFFF), kTempSuffix);
    const std::string candidate = (folder / name).string();
    if (candidate.size() >= kTempPathSize) return kStreamInvalidName;
    // Exclusive creation: a name another file already has is never taken.
    std::FILE* file = std::fopen(candidate.c_str(), "wbx");
    if (file == nullptr) {
      std::error_code error;
      if (std::filesystem::exists(candidate, error)) continue;
      return kStreamAccessDenied;
    }
    std::fclose(file);
    // The name is the caller's to create: the file that held it while it was chosen goes again.
    if (std::remove(candidate.c_str()) != 0) return kStreamAccessDenied;
    std::memcpy(tempPath, candidate.c_str(), candidate.size() + 1);
    return kResultSuccess;
  }
  return kStreamAccessDenied;
}

[[nodiscard]] ResultCode ReplaceFileWithTemp(const char* targetPath, const char* tempPath) {
  std::error_code error;
  if (std::filesystem::exists(targetPath, error)) {
    const auto permissions = std::filesystem::status(targetPath, error).permissions();
    if (error) return kStreamAccessDenied;
    std::filesystem::permissions(tempPath, permissions, error);
    if (error) return kStreamAccessDenied;
  }
  // The new content reaches the disk before its name does, so that a power loss after the
  // rename cannot leave an empty document in the old one's place.
  if (!SyncPath(tempPath, O_RDONLY)) return kStreamAccessDenied;
  // Renaming over the target replaces it in one step, so no moment exists without either file.
  std::filesystem::rename(tempPath, targetPath, error);
  if (error) return kStreamAccessDenied;
  // The folder's entry for the new file is flushed as well; a folder that cannot be opened for
  // this (some file systems refuse) leaves the save done all the same.
  std::filesystem::path folder = std::filesystem::path(targetPath).parent_path();
  if (folder.empty()) folder = ".";
  (void)SyncPath(folder.c_str(), O_RDONLY | O_DIRECTORY);
  return kResultSuccess;
}
