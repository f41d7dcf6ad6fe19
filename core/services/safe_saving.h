// Safe saving: a file is written to a fresh temporary file beside its target and only then put in
// the target's place, so that a failed save leaves the old file as it was.
#pragma once

#include "core/foundation/result_code.h"

// Makes a unique temporary name in the target's folder and copies it out (260 bytes), after
// removing that folder's stale temporary files. Answers 19 for a target that exists but is
// write-protected.
[[nodiscard]] ResultCode MakeTempFileBeside(const char* targetPath, char* tempPath);

// Removes the temporary files of our own naming beside the file at path that a save ended before
// its finish left behind (one killed mid-save); a save still running elsewhere keeps its file.
void RemoveStaleTempFilesBeside(const char* path);

// Puts the temporary file in the target's place in one step, giving it the target's permissions
// when the target exists, with the file and then its new name flushed to the disk; 0, or 19 on any
// failure (the temporary file then keeps the new content).
[[nodiscard]] ResultCode ReplaceFileWithTemp(const char* targetPath, const char* tempPath);
