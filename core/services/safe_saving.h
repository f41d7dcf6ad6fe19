// Safe saving: a file is written to a fresh temporary file beside its target and only then put in
// the target's place, so that a failed save leaves the old file as it was.
#pragma once

#include <cstddef>

#include "core/foundation/result_code.h"

// The size of a path buffer that takes a temporary name, with its NUL.
inline constexpr std::size_t kTempPathSize = 260;

// Makes a unique temporary name in the target's folder and copies it out (kTempPathSize bytes),
// after removing that folder's stale temporary files; no file of that name is left for the caller
// to find. Answers 19 for a target that exists but is write-protected, 29 for an empty target or
// a name too long for the buffer. It needs nothing of the core's file layer: the streams call it,
// never the other way.
[[nodiscard]] ResultCode MakeTempFileBeside(const char* targetPath, char* tempPath);

// Removes the temporary files of our own naming beside the file at path that a save ended before
// its finish left behind (one killed mid-save); a save still running elsewhere keeps its file.
void RemoveStaleTempFilesBeside(const char* path);

// Puts the temporary file in the target's place in one step, giving it the target's permissions
// when the target exists, with the file and then its new name flushed to the disk; 0, or 19 on any
// failure (the temporary file then keeps the new content).
[[nodiscard]] ResultCode ReplaceFileWithTemp(const char* targetPath, const char* tempPath);
