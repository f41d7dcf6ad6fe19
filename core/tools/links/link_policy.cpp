#include "core/tools/links/link_policy.h"

#include <algorithm>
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

bool EndsWithNoCase(const char* text, const char* end, const char* suffix) {
  const std::size_t length = static_cast<std::size_t>(end - text);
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

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = Lower(c);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// The byte at c as whatever opens the address reads it: a "%" with two hex digits stands for the
// byte they give. *next is set past what was read.
char DecodedByte(const char* c, const char** next) {
  if (c[0] == '%' && HexValue(c[1]) >= 0 && HexValue(c[2]) >= 0) {
    *next = c + 3;
    return static_cast<char>(HexValue(c[1]) * 16 + HexValue(c[2]));
  }
  *next = c + 1;
  return *c;
}

// What the dot segments of a path do, read as its opener decodes it: whether a ".." segment is in
// it, and whether the ".." segments climb above the path's start. A "." segment stays in place.
// An encoded zero byte would end the path early for its opener, and counts as a climb.
struct DotSegments {
  bool parent = false;
  bool aboveStart = false;
};
DotSegments ReadDotSegments(const char* path, const char* end) {
  DotSegments found;
  std::int64_t depth = 0;
  const char* c = path;
  while (c < end) {
    std::int32_t length = 0;
    std::int32_t dots = 0;
    char byte = 0;
    for (const char* next = c; c < end; c = next) {
      byte = DecodedByte(c, &next);
      if (byte == 0) found.aboveStart = true;
      if (byte == '/') {
        c = next;
        break;
      }
      ++length;
      if (byte == '.') ++dots;
    }
    if (length == 2 && dots == 2) {
      found.parent = true;
      if (--depth < 0) found.aboveStart = true;
    } else if (length > 0 && !(length == 1 && dots == 1)) {
      ++depth;
    }
  }
  return found;
}

// A link bound to a folder (the program's own schemes, file addresses) may not climb out of it:
// no ".." segment at all in the path its opener reads, which ends at the query or the fragment.
bool ClimbsOut(const char* path) {
  const DotSegments found = ReadDotSegments(path, LinkPathEnd(path));
  return found.parent || found.aboveStart;
}

// A web address may go up inside its site, never above the top of its path: the path starts
// after the host.
bool ClimbsAboveSiteTop(const char* rest) {
  const char* end = LinkPathEnd(rest);
  const char* path = std::find(rest, end, '/');
  if (path == end) return false;
  return ReadDotSegments(path + 1, end).aboveStart;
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

// What a file address may open, told by its path: a document of the program's own kinds or a
// folder.
LinkDestination FileDestination(const char* address) {
  const char* end = LinkPathEnd(address);
  if (EndsWithNoCase(address, end, ".fgt") || EndsWithNoCase(address, end, ".fg4")) return kLinkToDocument;
  if (EndsWithNoCase(address, end, "/")) return kLinkToFolder;
  return kLinkRefused;
}

}  // namespace

const char* LinkPathEnd(const char* path) { return path + std::strcspn(path, "?#"); }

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
        if (ClimbsAboveSiteTop(rest)) return kLinkCannotBeOpened;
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
