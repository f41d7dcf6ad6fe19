#include "core/services/safe_saving.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/files/streams.h"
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

// The target may not be written when it exists and the check refuses it.
bool TargetLocked(const char* targetPath) {
  std::error_code error;
  if (!std::filesystem::exists(targetPath, error)) return false;
  return !MayWriteExistingFile(targetPath);
}

}  // namespace

bool MayWriteExistingFile(const char* path) { return gWriteAccessCheck(path); }

void SetWriteAccessCheck(WriteAccessCheck check) { gWriteAccessCheck = check != nullptr ? check : OpensForUpdate; }

[[nodiscard]] ResultCode MakeTempFileBeside(const char* targetPath, char* tempPath) {
  tempPath[0] = '\0';
  if (targetPath == nullptr || targetPath[0] == '\0') return kStreamInvalidName;
  if (TargetLocked(targetPath)) return kStreamAccessDenied;
  const std::filesystem::path folder = std::filesystem::path(targetPath).parent_path();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "tmp%04X.tmp", static_cast<unsigned>(++gNameCounter & 0xFFFF));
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
    std::memcpy(tempPath, candidate.c_str(), candidate.size() + 1);
    return DeleteFileByPath(tempPath);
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
  // Renaming over the target replaces it in one step, so no moment exists without either file.
  std::filesystem::rename(tempPath, targetPath, error);
  return error ? kStreamAccessDenied : kResultSuccess;
}
