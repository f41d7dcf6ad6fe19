// Safe saving: a file is written to a fresh temporary file beside its target and only then put in
// the target's place, so that a failed save leaves the old file as it was.
#pragma once

#include "core/foundation/result_code.h"

// Makes a unique temporary name in the target's folder and copies it out (260 bytes). Answers 19
// for a target that exists but is write-protected.
[[nodiscard]] ResultCode MakeTempFileBeside(const char* targetPath, char* tempPath);

// Puts the temporary file in the target's place in one step, giving it the target's permissions
// when the target exists; 0, or 19 on any failure (the temporary file then keeps the new content).
[[nodiscard]] ResultCode ReplaceFileWithTemp(const char* targetPath, const char* tempPath);
