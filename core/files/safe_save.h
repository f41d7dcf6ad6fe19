// The end of a safe save: a file written to a temporary file beside its target (opened with
// StreamOpenTempWrite) replaces the target only when writing and closing both succeeded; otherwise
// the temporary file is removed and the old file stays as it was.
#pragma once

#include "core/files/streams.h"

// Closes the stream and finishes the save. writeResult is the running result of the writing; a
// notice in it is kept, a fatal code abandons the save. Answers the largest code met.
[[nodiscard]] ResultCode FinishSafeSave(StreamHandle handle, const char* tempPath, const char* targetPath,
                                        ResultCode writeResult);
