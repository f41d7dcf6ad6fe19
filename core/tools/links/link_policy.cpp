#include "core/tools/links/link_policy.h"

#include <cstring>

#include "core/foundation/memory.h"

namespace {

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool PrefixEquals(const char* text, const char* end, const char* scheme) {
  const std::size_t length = std::strlen(scheme);
  if (static_cast<std::size_t>(end - text) != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (Lower(text[i]) != scheme[i]) return false;
  }
  return true;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix != 0; ++text, ++prefix) {
    if (Lower(*text) != *prefix) return false;
  }
  return true;
}

bool EndsWithNoCase(const char* text, const char* suffix) {
  const std::size_t length = std::strlen(text);
  const std::size_t tail = std::strlen(suffix);
  return length >= tail && StartsWithNoCase(text + length - tail, suffix);
}

// Control bytes, spaces, quotes and backslashes have no place in an address we hand on: they are
// how an address is made to mean something else to whatever opens it.
bool HasUnsafeBytes(const char* text) {
  for (const char* c = text; *c != 0; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte <= 0x20 || byte == 0x7F || byte == '"' || byte == '\'' || byte == '\\' || byte == '`') return true;
  }
  return false;
}

// A ".." path segment would climb out of the folder a relative link is bound to.
bool ClimbsOut(const char* path) {
  for (const char* c = path; *c != 0; ++c) {
    const bool segmentStart = c == path || c[-1] == '/';
    if (segmentStart && c[0] == '.' && c[1] == '.' && (c[2] == 0 || c[2] == '/')) return true;
  }
  return false;
}

[[nodiscard]] ResultCode Join(const char* first, const char* second, const char* third, char** result) {
  const std::size_t a = first != nullptr ? std::strlen(first) : 0;
  const std::size_t b = second != nullptr ? std::strlen(second) : 0;
  const std::size_t c = third != nullptr ? std::strlen(third) : 0;
  char* joined = static_cast<char*>(AllocCoreMemory(a + b + c + 1, 0));
  if (joined == nullptr) return kResultOutOfMemory;
  if (a != 0) std::memcpy(joined, first, a);
  if (b != 0) std::memcpy(joined + a, second, b);
  if (c != 0) std::memcpy(joined + a + b, third, c);
  joined[a + b + c] = 0;
  *result = joined;
  return kResultSuccess;
}

// What a file address may open: a document of the program's own kinds or a folder.
LinkDestination FileDestination(const char* address) {
  if (EndsWithNoCase(address, ".fgt") || EndsWithNoCase(address, ".fg4")) return kLinkToDocument;
  if (EndsWithNoCase(address, "/")) return kLinkToFolder;
  return kLinkRefused;
}

}  // namespace

const char* LinkPrefixEnd(const char* text) {
  const char* c = text;
  while (IsLetterOrDigit(*c)) ++c;
  if (c == text || *c != ':') return nullptr;
  ++c;
  for (int slashes = 0; slashes < 2 && *c == '/'; ++slashes) ++c;
  return c;
}

LinkScheme ClassifyLink(const char* text, const char** rest) {
  const char* end = LinkPrefixEnd(text);
  *rest = end;
  if (end == nullptr) return kLinkSchemeOther;
  if (PrefixEquals(text, end, "sketchapp://")) return kLinkSchemeApplication;
  if (PrefixEquals(text, end, "sketchdoc://")) return kLinkSchemeDocument;
  if (PrefixEquals(text, end, "help://")) return kLinkSchemeHelp;
  return kLinkSchemeOther;
}

[[nodiscard]] ResultCode ResolveLinkAddress(const char* text, const LinkPlaces& places, char** address,
                              LinkDestination* destination) {
  *address = nullptr;
  *destination = kLinkRefused;
  if (text == nullptr || *text == 0 || HasUnsafeBytes(text)) return kLinkCannotBeOpened;
  const char* rest = nullptr;
  const LinkScheme scheme = ClassifyLink(text, &rest);
  if (scheme != kLinkSchemeOther && ClimbsOut(rest)) return kLinkCannotBeOpened;
  ResultCode result = kResultSuccess;
  LinkDestination kind = kLinkRefused;
  switch (scheme) {
    case kLinkSchemeApplication:
      if (places.applicationFolder == nullptr) return kLinkCannotBeOpened;
      result = Join("file://", places.applicationFolder, rest, address);
      break;
    case kLinkSchemeDocument:
      if (places.documentFolder == nullptr) return kLinkDocumentUnsaved;
      result = Join("file://", places.documentFolder, rest, address);
      break;
    case kLinkSchemeHelp:
      if (places.helpFolderAddress == nullptr) return kLinkHelpFolderMissing;
      kind = kLinkToHelp;
      result = Join(places.helpFolderAddress, rest, nullptr, address);
      break;
    case kLinkSchemeOther:
      if (StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://")) {
        kind = kLinkToBrowser;
      } else if (StartsWithNoCase(text, "file:///") && !ClimbsOut(text + 8)) {
        kind = FileDestination(text);
      }
      if (kind == kLinkRefused) return kLinkCannotBeOpened;
      result = Join(text, nullptr, nullptr, address);
      break;
  }
  if (result != kResultSuccess) return result;
  if (kind == kLinkRefused) kind = FileDestination(*address);
  if (kind == kLinkRefused) {
    FreeCoreMemory(*address);
    *address = nullptr;
    return kLinkCannotBeOpened;
  }
  *destination = kind;
  return kResultSuccess;
}
