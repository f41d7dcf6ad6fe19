/*
 * Finds what stands in the way of opening or saving a path and tells the person about it. Callers
 * bring either a FileProblem or a ResultCode; kFileProblems leads from a problem to its text and
 * code, and ProblemOfCode leads back from a code where that is possible. Codes without a problem
 * of their own take text and title from the core message table. All reports add the file's full
 * path and end in Show.
 */
#include "shell/document/file_problems.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <iterator>

#include "core/model/sketch/core_messages.h"
#include "core/services/alerts.h"
#include "core/strings/indexed_strings.h"
#include "platform/winapi/qt_text.h"

namespace {

constexpr std::int32_t kDocumentProblemTitle = 19;
constexpr std::int32_t kTextSize = 256;

// FileProblemTable, one row per FileProblem: the message, or the core message whose text it is,
// and the result code the problem stands for.
struct FileProblemRow {
  // Must equal the row's position, because FileProblemText and FileProblemCode index the table
  // with the problem.
  FileProblem problem;
  const char* text;  // null: the text of the core message of code
  ResultCode code;
};

constexpr FileProblemRow kFileProblems[] = {
    /* 0 */ {FileProblem::kNone, "", kResultSuccess},
    /* 1 */ {FileProblem::kMissing, "Failed to open document.\nThere is no file of that name.", kStreamFileNotFound},
    /* 2 */ {FileProblem::kFolder, "Failed to open document.\nThat is a folder, not a document.", kStreamInvalidName},
    /* 3 */ {FileProblem::kUnreadable, "Failed to open document.\nYou do not have permission to read that file.",
             kStreamAccessDenied},
    /* 4 */ {FileProblem::kEmpty, nullptr, kNotADocument},
    /* 5 */ {FileProblem::kMissingFolder, "Failed to save document.\nThe folder to save it in does not exist.",
             kStreamFileNotFound},
    /* 6 */ {FileProblem::kSaveOverFolder, "Failed to save document.\nThat name is a folder's.", kStreamInvalidName},
    /* 7 */ {FileProblem::kPictureTooLarge, "Failed to save document.\nThe picture is too large for this format to hold.",
             kPictureTooLargeForFormat},
    /* 8 */ {FileProblem::kTooManyStyles,
             "Failed to save document.\nIts texts have more different styles than a document file can hold.",
             kTooManyTextStyles},
    /* 9 */ {FileProblem::kTextTooLong,
             "Failed to save document.\nOne of its texts is longer than a document file can hold.", kStoredTextTooLong},
    /* 10 */ {FileProblem::kDocumentFull,
              "Failed to save document.\nIt holds more pages, tools or kept blocks than a document file can count.",
              kDocumentFull},
    /* 11 */ {FileProblem::kTooLarge, "Failed to save document.\nIt is too large for a document file to hold.",
              kStreamTooLarge},
};
// Checks the number of rows, not their order, which has to be kept by hand.
static_assert(std::size(kFileProblems) == static_cast<std::size_t>(FileProblem::kTooLarge) + 1);

// The problem whose own message a result code has, or kNone when the core message table tells it.
FileProblem ProblemOfCode(ResultCode code) {
  // Tested by itself because its row stands before the ones searched below. Rows before it cannot
  // be found from a code: kStreamFileNotFound stands for both kMissing and kMissingFolder, so it
  // gives kNone and the core's message is used.
  if (code == kPictureTooLargeForFormat) return FileProblem::kPictureTooLarge;
  // Codes shared by every save: rows from kTooManyStyles on stand for one code each.
  for (int row = static_cast<int>(FileProblem::kTooManyStyles); row < static_cast<int>(std::size(kFileProblems)); ++row) {
    if (kFileProblems[row].code == code) return kFileProblems[row].problem;
  }
  return FileProblem::kNone;
}

// The core's strings are in code page 1252 and end in a zero, which is what the length is measured
// by.
QString CoreString(std::int32_t item) {
  char text[kTextSize];
  GetIndexedString(kCoreMessageStringGroup, item, text, kTextSize);
  return winapi::QStringFromCp1252(text, static_cast<qsizetype>(std::strlen(text)));
}

// A relative name is made absolute, so the message also tells which folder was meant.
QString WithPath(const QString& message, const QString& path) {
  return message + QStringLiteral("\n\n") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

void Show(const QString& caption, const QString& text, ResultCode code) {
  // The converted texts are kept in locals because the alert gets bare pointers into them, which
  // must last until it returns.
  const QByteArray captionBytes = winapi::Cp1252FromQString(caption);
  const QByteArray textBytes = winapi::Cp1252FromQString(text);
  (void)ShowCoreAlert(captionBytes.constData(), textBytes.constData(), code, 0, false, true);  // OK is the only answer
}

}  // namespace

FileProblem FindOpenProblem(const QString& path) {
  const QFileInfo info(path);
  // Existence comes first: Qt calls a missing file unreadable, so the later test would report
  // kUnreadable instead of kMissing. The folder test likewise precedes the size, which says
  // nothing about a folder.
  if (!info.exists()) return FileProblem::kMissing;
  if (info.isDir()) return FileProblem::kFolder;
  if (!info.isReadable()) return FileProblem::kUnreadable;
  if (info.size() == 0) return FileProblem::kEmpty;
  return FileProblem::kNone;
}

// A file that is already there is no problem, and neither is a name not used yet; just a folder of
// that name or a missing parent folder counts.
FileProblem FindSaveProblem(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) return FileProblem::kSaveOverFolder;
  if (!info.absoluteDir().exists()) return FileProblem::kMissingFolder;
  return FileProblem::kNone;
}

[[nodiscard]] ResultCode FileProblemCode(FileProblem problem) { return kFileProblems[static_cast<int>(problem)].code; }

QString FileProblemText(FileProblem problem, const QString& path) {
  const FileProblemRow& row = kFileProblems[static_cast<int>(problem)];
  const QString message =
      row.text != nullptr ? QString::fromLatin1(row.text) : CoreString(FindCoreMessage(row.code).text);
  return WithPath(message, path);
}

// Example: kStoredTextTooLong finds row 9 and its own text, while kStreamFileNotFound finds no row
// and gets the core's.
QString FileResultText(ResultCode code, const QString& path) {
  const FileProblem problem = ProblemOfCode(code);
  if (problem != FileProblem::kNone) return FileProblemText(problem, path);
  return WithPath(CoreString(FindCoreMessage(code).text), path);
}

void ReportFileProblem(FileProblem problem, const QString& path) {
  Show(CoreString(kDocumentProblemTitle), FileProblemText(problem, path), FileProblemCode(problem));
}

void ReportFileResult(ResultCode code, const QString& path) {
  // The same test as in FileResultText, so that title and text come from the same source.
  const bool ownText = ProblemOfCode(code) != FileProblem::kNone;
  Show(CoreString(ownText ? kDocumentProblemTitle : FindCoreMessage(code).title), FileResultText(code, path), code);
}

// For a failure that comes with neither a problem nor a code: the text says just which of the two
// actions failed, and on which file.
void ReportFileFailure(bool saving, const QString& path) {
  const QString text = saving ? QStringLiteral("Failed to save document.") : QStringLiteral("Failed to open document.");
  Show(CoreString(kDocumentProblemTitle), WithPath(text, path), kResultOutOfMemory);
}
