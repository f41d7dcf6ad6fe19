// Result codes, passed back up through every caller of the core. 0: success. 1 to 16: a notice,
// the work was done and a message follows it. From 17 (kFirstFatalResult): fatal, the work was
// cut short. 100 is kept for out of memory everywhere.
#pragma once

#include <cstdint>

// The code itself: the number, passed and returned as an int32_t is and converting to and from
// one, so it reads and compares as a plain number. The class adds one thing: the compiler refuses
// to let a call's answer go unread, whether the call is direct or through a function pointer.
// Where dropping an answer is right, the caller says so with a (void) cast and a comment.
class [[nodiscard]] ResultCode {
 public:
  ResultCode() = default;
  constexpr ResultCode(std::int32_t value) : value_(value) {}
  constexpr operator std::int32_t() const { return value_; }

 private:
  std::int32_t value_;
};

// Every code the core answers is named here, once, by the space it belongs to. A space is the set
// of routines whose callers read the code; a number other than the general ones may mean one thing
// in one space and another in the next (101 is each space's own refusal, 27 a stream's invalid
// argument and a damaged undo record), so a code is compared only with the names of its own space.

// General: every routine that answers a ResultCode.
inline constexpr ResultCode kResultSuccess = 0;
inline constexpr ResultCode kFirstFatalResult = 17;
inline constexpr ResultCode kResultOutOfMemory = 100;
// A silent abandon: the operation stopped and nothing is shown.
inline constexpr ResultCode kResultAbandoned = 104;

// Stored records and chunks: reading a document's class data, object data and chunks. The
// notices are rows of the core message table, shown once the document is open.
inline constexpr ResultCode kStoredRecordShorter = 3;      // the record was read from what there was
inline constexpr ResultCode kStoredRecordLonger = 4;       // the rest of the stored record was ignored
inline constexpr ResultCode kStoredObjectNotRead = 10;     // an object of the document could not be read
inline constexpr ResultCode kStoredRecordDamaged = 35;     // too short or a wrong tag: nothing was read
inline constexpr ResultCode kNoObjectData = 101;           // nothing to write: the object lacks a data block
// A text longer than its record's 16-bit length can count: nothing is written, never a cut length.
// A row of the core message table says so.
inline constexpr ResultCode kStoredTextTooLong = 41;

// Documents: the document file, its sketch streams and the preferences file. The notices open a
// document as a copy; each is a row of the core message table.
inline constexpr ResultCode kPreviousFormatDocument = 1;   // read by the previous format's reader
inline constexpr ResultCode kPreviousFormatTool = 2;       // a previous-format tool file
inline constexpr ResultCode kNewerDataIgnored = 4;         // data of a newer version was not understood
inline constexpr ResultCode kValueChangedForHandheld = 5;  // a value was changed to fit the handheld form
inline constexpr ResultCode kOlderFormatVersion = 7;
inline constexpr ResultCode kHandheldWritten = 8;          // content may be lost in the handheld form
inline constexpr ResultCode kObjectsNotRecognised = 9;     // objects were skipped
inline constexpr ResultCode kObjectsLeftOut = 10;          // objects the form cannot hold were not written
inline constexpr ResultCode kSectionsSkipped = 11;
inline constexpr ResultCode kNotADocument = 33;
inline constexpr ResultCode kUnreadableVersion = 34;       // too new, or essential and unreadable
inline constexpr ResultCode kDocumentDamaged = 35;
inline constexpr ResultCode kVersionOneOrTwo = 37;
inline constexpr ResultCode kNoPages = 40;
// A page, tool or kept block past the most the document file counts (kMostDocumentEntries); a
// row of the core message table says so.
inline constexpr ResultCode kDocumentFull = 43;
// More distinct text styles than a stream's 16-bit style index reaches (kMostStoredStyles): a copy or
// a tool of the selection is told by its row of the core message table, a save in its own words.
inline constexpr ResultCode kTooManyTextStyles = 44;

// Streams and files: the stream layer and the file helpers under it; every one is fatal.
inline constexpr ResultCode kStreamAccessDenied = 19;
inline constexpr ResultCode kStreamFileNotFound = 21;
inline constexpr ResultCode kStreamEndOfData = 22;
inline constexpr ResultCode kStreamBadFile = 23;
inline constexpr ResultCode kStreamDiskFull = 24;
inline constexpr ResultCode kStreamTooManyOpen = 25;
inline constexpr ResultCode kStreamFileExists = 26;
inline constexpr ResultCode kStreamInvalidArgument = 27;
inline constexpr ResultCode kStreamInputOutput = 28;
inline constexpr ResultCode kStreamInvalidName = 29;
inline constexpr ResultCode kStreamClosed = 30;
inline constexpr ResultCode kStreamUnknown = 101;  // no stream has that handle
// A write that would carry the stream past the 4 GiB its 32-bit positions reach; a row of the
// core message table says the document is too large for a document file.
inline constexpr ResultCode kStreamTooLarge = 45;

// Pictures: drawing the sketch into a picture file or a clipboard picture. Fatal: nothing is
// written. No row of the core message table speaks of it; the shell tells it in its own words.
inline constexpr ResultCode kPictureTooLargeForFormat = 42;  // more than the format can hold

// Object creation: the result of a CreatedObject. No row of the core message
// table speaks of parents that do not fit, so it is shown as the generic error.
inline constexpr ResultCode kResultParentsDoNotFit = 101;

// Undo and redo.
inline constexpr ResultCode kResultDamagedUndoRecord = 27;
inline constexpr ResultCode kResultNothingToUndo = 101;

// Packed bitmaps: the bitmap services.
inline constexpr ResultCode kResultBadBitmap = 101;  // the block is not a whole packed bitmap

// Derivatives: the rewrite engine and the derivative routines; rows of the core message table.
inline constexpr ResultCode kResultTooComplexToDifferentiate = 132;  // a rewrite or compile gave up
inline constexpr ResultCode kResultDifferentiationStopped = 134;     // stopped by the user

// Value tables: adding an entry. A table's stored record counts its rows in 16 bits, so a table
// that holds that many takes no more; a row of the core message table of the program's own.
inline constexpr ResultCode kTableFull = 416;

// Calculations: naming one more value in the calculator. A calculation counts the values it
// names in 12 bits; one past that is refused with a row of the core message table.
inline constexpr ResultCode kCalculationFull = 417;

// Custom tools: the tool list; a row of the core message table.
inline constexpr ResultCode kToolUnavailable = 204;

// Action buttons and links: running a button's action and opening a link; rows of the core
// message table.
inline constexpr ResultCode kButtonPageLinkNotLast = 148;     // a page link presented before the end
inline constexpr ResultCode kButtonAddressPresented = 149;    // an address link inside a presentation
inline constexpr ResultCode kButtonLinkPageMissing = 400;     // no page has the link's id
inline constexpr ResultCode kPageSwitchAlreadyThere = 402;    // the page switch found the page in front
inline constexpr ResultCode kLinkCannotBeOpened = 403;        // no address, or one the link policy refuses
inline constexpr ResultCode kLinkDocumentUnsaved = 406;       // a document-relative link of an unsaved document
inline constexpr ResultCode kLinkHelpFolderMissing = 408;

// Document Options: the questions asked when the dialog's changes are accepted.
inline constexpr ResultCode kQuestionBrokenLink = 404;
inline constexpr ResultCode kQuestionPagesRemoved = 405;

// Markup parsing: the markup text parser, on a scale of its own.
inline constexpr ResultCode kMarkupParseOk = 0;
inline constexpr ResultCode kMarkupParseWarning = 1;  // something was dropped or defaulted
inline constexpr ResultCode kMarkupParseOutOfMemory = 2;
inline constexpr ResultCode kMarkupParseSyntaxError = 3;

bool IsFatalResult(ResultCode code);

// Keeps the largest code seen in *running; answers whether the stored code is fatal, so that
// callers chain their steps and stop at the first fatal one.
bool RaiseResult(ResultCode* running, ResultCode code);
