/*
 * Wraps the C library's FILE calls so that callers get a ResultCode instead of errno. Both opens
 * share one helper, and the remaining calls work on the FILE pointer it hands out, which the
 * caller owns until closing it. Offsets go in as 64 bits but must fit a long, while positions and
 * sizes come out as 32 bits.
 */
#include "core/files/buffered_files.h"

#include <cerrno>
#include <limits>

namespace {

// A failed open with an invalid argument means the name itself is unusable.
[[nodiscard]] ResultCode MapOpenFailure(int error) {
  const ResultCode code = MapErrnoToResult(error);
  return code == kStreamInvalidArgument ? kStreamInvalidName : code;
}

[[nodiscard]] ResultCode OpenFile(const char* path, const char* mode, std::FILE** file) {
  *file = nullptr;
  if (path == nullptr || path[0] == '\0') return kStreamInvalidName;
  // A call can fail without setting errno. Clearing it first keeps an older failure from being
  // mapped; a 0 then ends up as kStreamInputOutput.
  errno = 0;
  *file = std::fopen(path, mode);
  return *file != nullptr ? kResultSuccess : MapOpenFailure(errno);
}

}  // namespace

[[nodiscard]] ResultCode MapErrnoToResult(int error) {
  switch (error) {
    case ENOENT: return kStreamFileNotFound;
    case EBADF: return kStreamBadFile;
    case EACCES: return kStreamAccessDenied;
    case EEXIST: return kStreamFileExists;
    case EINVAL: return kStreamInvalidArgument;
    case EMFILE: return kStreamTooManyOpen;
    case ENOSPC: return kStreamDiskFull;
    default: return kStreamInputOutput;
  }
}

// The C library wants a flush or a seek between writing to such a file and reading it back.
[[nodiscard]] ResultCode FileOpenWrite(const char* path, std::FILE** file) { return OpenFile(path, "w+b", file); }

[[nodiscard]] ResultCode FileOpenRead(const char* path, std::FILE** file) { return OpenFile(path, "rb", file); }

[[nodiscard]] ResultCode FileClose(std::FILE* file) {
  errno = 0;
  // Buffered bytes are flushed here, so a full disk may show up first at the close. The FILE is
  // gone even when this fails.
  return std::fclose(file) == 0 ? kResultSuccess : MapErrnoToResult(errno);
}

[[nodiscard]] ResultCode FileWrite(std::FILE* file, const void* data, std::uint32_t length) {
  errno = 0;
  if (std::fwrite(data, 1, length, file) == length) return kResultSuccess;
  return MapErrnoToResult(errno);
}

[[nodiscard]] ResultCode FileRead(std::FILE* file, void* buffer, std::uint32_t length) {
  errno = 0;
  if (std::fread(buffer, 1, length, file) == length) return kResultSuccess;
  return std::feof(file) != 0 ? kStreamEndOfData : MapErrnoToResult(errno);
}

[[nodiscard]] ResultCode FileSeek(std::FILE* file, std::int64_t offset, std::int32_t mode) {
  // Where long has 32 bits, an offset of 3000000000 would turn negative in the cast below, so it
  // is refused first.
  if (offset < std::numeric_limits<long>::min() || offset > std::numeric_limits<long>::max()) {
    return kStreamInvalidArgument;
  }
  const int origin = mode == 0 ? SEEK_SET : mode == 2 ? SEEK_END : SEEK_CUR;
  errno = 0;
  return std::fseek(file, static_cast<long>(offset), origin) == 0 ? kResultSuccess : MapErrnoToResult(errno);
}

[[nodiscard]] ResultCode FileTell(std::FILE* file, std::uint32_t* position) {
  *position = 0;
  errno = 0;
  const long at = std::ftell(file);
  if (at < 0) return MapErrnoToResult(errno);
  // Positions are 32-bit throughout the layer; a longer file cannot be addressed.
  if (static_cast<unsigned long>(at) > std::numeric_limits<std::uint32_t>::max()) return kStreamInputOutput;
  *position = static_cast<std::uint32_t>(at);
  return kResultSuccess;
}

[[nodiscard]] ResultCode FileSize(std::FILE* file, std::uint32_t* size) {
  *size = 0;
  std::uint32_t here = 0;
  ResultCode result = FileTell(file, &here);
  if (result == kResultSuccess) result = FileSeek(file, 0, 2);
  if (result == kResultSuccess) result = FileTell(file, size);
  // Runs after a failure too, so that a failed measurement still tries to put the position back;
  // the earlier error is the one reported.
  const ResultCode back = FileSeek(file, here, 0);
  return result != kResultSuccess ? result : back;
}
