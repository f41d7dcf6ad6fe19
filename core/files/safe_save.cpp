#include "core/files/safe_save.h"

#include "core/services/safe_saving.h"

[[nodiscard]] ResultCode FinishSafeSave(StreamHandle handle, const char* tempPath, const char* targetPath, ResultCode writeResult) {
  ResultCode result = writeResult;
  RaiseResult(&result, StreamClose(handle, nullptr));
  if (IsFatalResult(result)) {
    // The write's failure is the one to report; a temporary file left behind harms nothing.
    (void)DeleteFileByPath(tempPath);
    return result;
  }
  RaiseResult(&result, ReplaceFileWithTemp(targetPath, tempPath));
  return result;
}
