// Fuzz target: a link's text, as a link button or a caption's link holds it, resolved by the link
// policy. Whatever it answers stays inside the policy: an own-scheme or file address never holds
// a ".." segment, however it is encoded.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/foundation/memory.h"
#include "core/tools/links/link_policy.h"
#include "tests/fuzz/fuzz_start.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The address as its opener decodes it.
std::string Decoded(const char* address) {
  std::string decoded;
  for (const char* c = address; *c != 0; ++c) {
    if (c[0] == '%' && HexValue(c[1]) >= 0 && HexValue(c[2]) >= 0) {
      decoded.push_back(static_cast<char>(HexValue(c[1]) * 16 + HexValue(c[2])));
      c += 2;
    } else {
      decoded.push_back(*c);
    }
  }
  return decoded;
}

bool HasParentSegment(const std::string& path) {
  for (std::size_t at = 0; (at = path.find("..", at)) != std::string::npos; ++at) {
    const bool starts = at == 0 || path[at - 1] == '/';
    const bool ends = at + 2 == path.size() || path[at + 2] == '/';
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartFuzzedCore();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const LinkPlaces places{"/opt/figurette/", "/home/ann/sketches/", "file:///opt/figurette/help/"};
  char* address = nullptr;
  LinkDestination destination = kLinkRefused;
  const ResultCode result = ResolveLinkAddress(text.c_str(), places, &address, &destination);
  if (result == kResultSuccess) {
    if (address == nullptr || destination == kLinkRefused) __builtin_trap();
    if (destination != kLinkToBrowser) {
      const std::string decoded = Decoded(address);
      if (HasParentSegment(decoded) || decoded.find('\0') != std::string::npos) __builtin_trap();
    }
  } else if (address != nullptr || destination != kLinkRefused) {
    __builtin_trap();
  }
  FreeCoreMemory(address);
  const char* rest = nullptr;
  (void)ClassifyLink(text.c_str(), &rest);
  return 0;
}
