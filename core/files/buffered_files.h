// Thin wrappers over the standard library's buffered files: each clears the error number, calls
// the file function and turns a failure into the stream layer's result code.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/foundation/result_code.h"

// The standard error number to a result code; anything unknown, and no error number, is 28.
[[nodiscard]] ResultCode MapErrnoToResult(int error);

// Opening for writing creates or truncates the file; the file may also be read back.
[[nodiscard]] ResultCode FileOpenWrite(const char* path, std::FILE** file);
[[nodiscard]] ResultCode FileOpenRead(const char* path, std::FILE** file);
[[nodiscard]] ResultCode FileClose(std::FILE* file);
// A short write is an error; a short read is 22 at the end of the file, else the mapped error.
[[nodiscard]] ResultCode FileWrite(std::FILE* file, const void* data, std::uint32_t length);
[[nodiscard]] ResultCode FileRead(std::FILE* file, void* buffer, std::uint32_t length);
// Mode 0 seeks as SEEK_SET, 2 as SEEK_END, any other mode as SEEK_CUR.
[[nodiscard]] ResultCode FileSeek(std::FILE* file, std::int64_t offset, std::int32_t mode);
[[nodiscard]] ResultCode FileTell(std::FILE* file, std::uint32_t* position);
// The file's length, leaving the position where it was.
[[nodiscard]] ResultCode FileSize(std::FILE* file, std::uint32_t* size);
