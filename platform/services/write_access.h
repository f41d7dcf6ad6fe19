// Whether an existing file may be opened for writing, the check a safe save makes before it
// writes anything. The file system answers unless another check is installed: a test run by a
// user who may write every file (root) stands in an ordinary user's answer.
#pragma once

using WriteAccessCheck = bool (*)(const char* path);
bool MayWriteExistingFile(const char* path);
// Null restores the file system's answer.
void SetWriteAccessCheck(WriteAccessCheck check);
