// What went wrong with a file being opened or saved, told in a message that names the file and
// is closed with OK. Problems the file system shows (no such file, a folder, no permission, an
// empty file, a missing folder to save into) are found before the core reads or writes; the
// core's own result codes come with their texts from the core message table.
#pragma once

#include <QString>

#include "core/foundation/result_code.h"

enum class FileProblem : int {
  kNone = 0,
  kMissing = 1,         // opening: no file of that name
  kFolder = 2,          // opening: the name is a folder's
  kUnreadable = 3,      // opening: the file may not be read
  kEmpty = 4,           // opening: the file holds nothing
  kMissingFolder = 5,   // saving: the folder to save into does not exist
  kSaveOverFolder = 6,  // saving: the name is a folder's
  kPictureTooLarge = 7, // saving a picture: more than its format can hold
  kTooManyStyles = 8,   // saving: more distinct text styles than the file counts
  kTextTooLong = 9,     // saving: a text longer than its stored record counts
  kDocumentFull = 10,   // saving: more pages, tools or kept blocks than the file counts
  kTooLarge = 11,       // saving: more bytes than the file's 32-bit offsets reach
};

FileProblem FindOpenProblem(const QString& path);
FileProblem FindSaveProblem(const QString& path);

// The result code a problem stands for.
[[nodiscard]] ResultCode FileProblemCode(FileProblem problem);
// The message of a problem, then the file's full path on a line of its own.
QString FileProblemText(FileProblem problem, const QString& path);
// The core message of a result code, then the file's full path; a code that stands for one of
// the problems above gets that problem's message.
QString FileResultText(ResultCode code, const QString& path);

// Shows them with the caption of document problems and an OK button; the alert carries the
// result code the problem stands for.
void ReportFileProblem(FileProblem problem, const QString& path);
void ReportFileResult(ResultCode code, const QString& path);
// Reading or writing the file stopped for want of memory: "Failed to open document." or "Failed
// to save document." with the file's name.
void ReportFileFailure(bool saving, const QString& path);
