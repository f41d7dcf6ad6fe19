// Links from documents (link buttons, caption links): the core turns a link text into a full
// address and decides where it may go. The program's own schemes resolve against the program's,
// the document's and the help folder; http and https go to the browser; file addresses may name
// only documents of the program's own kinds or a folder; everything else is refused. Nothing is
// ever handed to a shell or run.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

// The scheme of a link text's prefix.
enum LinkScheme : std::int32_t {
  kLinkSchemeOther = 1,        // no prefix, or one the program does not resolve
  kLinkSchemeApplication = 2,  // "sketchapp://": relative to the program's folder
  kLinkSchemeDocument = 3,     // "sketchdoc://": relative to the document's folder
  kLinkSchemeHelp = 4,         // "help://": inside the help folder
};

// Where a resolved link may go.
enum LinkDestination : std::int32_t {
  kLinkRefused = 0,
  kLinkToBrowser = 1,   // an http or https address
  kLinkToDocument = 2,  // a file address of a document of the program's own kinds
  kLinkToFolder = 3,    // a file address of a folder
  kLinkToHelp = 4,      // a page inside the help folder
};

// The folders the program's own schemes resolve against, each ending in '/'; null when not known.
struct LinkPlaces {
  const char* applicationFolder;
  const char* documentFolder;  // null while the document has not been saved
  const char* helpFolderAddress;
};

// The end of an address's path: its first '?' or '#', or the end of the text. What follows is a
// query or a fragment, which every opener of the program's links reads apart from the path, so
// the policy and the openers decide on the same path.
const char* LinkPathEnd(const char* path);

// The position after a scheme, its colon and up to two slashes; null unless the text opens with
// letters and digits followed by a colon.
const char* LinkPrefixEnd(const char* text);
LinkScheme ClassifyLink(const char* text, const char** rest);

// Resolves the link text and classifies the result. On success *address is a new string in core
// memory (the caller frees it) and *destination says where it goes. Errors: 403 the address may
// not be opened (the policy refused it), 406 a document link of an unsaved document, 408 no help
// folder, 100 out of memory.
[[nodiscard]] ResultCode ResolveLinkAddress(const char* text, const LinkPlaces& places, char** address,
                                            LinkDestination* destination);
