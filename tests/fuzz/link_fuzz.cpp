// Fuzz target: a link's text, as a link button or a caption's link holds it, resolved by the link
// policy and handed to the program's opener over a sandbox of folders. Whatever the policy answers
// stays inside it: an own-scheme or file address holds no ".." segment in the path its opener
// reads, however it is encoded, and what the opener then opens lies inside the program's, the
// document's or the help folder of the sandbox.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <strings.h>
#include <unistd.h>

#include "core/foundation/memory.h"
#include "core/tools/links/link_policy.h"
#include "platform/services/links.h"
#include "tests/fuzz/platform_start.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of the address (up to its query or fragment) as its opener decodes it.
std::string DecodedPath(const char* address) {
  std::string decoded;
  const char* end = LinkPathEnd(address);
  for (const char* c = address; c < end; ++c) {
    if (c + 2 < end && c[0] == '%' && HexValue(c[1]) >= 0 && HexValue(c[2]) >= 0) {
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

// The sandbox: a program folder and a document folder with a document and a subfolder each, a
// help folder with a page, and a document beside them that no link may reach.
struct Sandbox {
  std::string top;
  std::string application;
  std::string documents;
  std::string help;
};

const Sandbox& MakeSandbox() {
  static Sandbox sandbox;
  if (!sandbox.top.empty()) return sandbox;
  namespace fs = std::filesystem;
  const fs::path top = fs::temp_directory_path() / ("figurette-link-fuzz-" + std::to_string(::getpid()));
  for (const char* folder : {"app/samples", "docs/more", "help/topics"}) fs::create_directories(top / folder);
  for (const char* file : {"app/samples/c.fgt", "docs/b.fgt", "docs/more/d.fg4", "help/topics/page.html", "outside.fgt"}) {
    std::ofstream(top / file) << "x";
  }
  sandbox.top = fs::canonical(top).string();
  sandbox.application = sandbox.top + "/app/";
  sandbox.documents = sandbox.top + "/docs/";
  sandbox.help = sandbox.top + "/help/";
  SetHelpFolder(sandbox.help.c_str());
  return sandbox;
}

std::vector<std::string>* Opened = nullptr;
bool RecordUrl(const char* url) {
  Opened->push_back(url);
  return true;
}
bool RecordDocument(const char* path) {
  Opened->push_back(QUrl::fromLocalFile(QString::fromUtf8(path)).toString().toStdString());
  return true;
}
bool RecordOwn(const char*) { __builtin_trap(); }  // a resolved address is never of an own scheme
constexpr LinkOpeners kRecording{RecordUrl, RecordDocument, RecordOwn};

bool Inside(const std::string& path, const std::string& folder) {
  return path.compare(0, folder.size(), folder) == 0 || path + "/" == folder;
}

// What was opened for a link of the program's own schemes must lie in one of the sandbox's three
// folders, after links and dot segments are resolved the way the file system resolves them; for
// a file address it is the path the policy checked, and nothing above it.
void CheckOpened(const std::string& url, const std::string& text, const char* address, const Sandbox& sandbox) {
  const QUrl opened(QString::fromStdString(url));
  if (opened.scheme() == QLatin1String("http") || opened.scheme() == QLatin1String("https")) return;
  if (!opened.isLocalFile()) __builtin_trap();
  const char* rest = nullptr;
  if (ClassifyLink(text.c_str(), &rest) == kLinkSchemeOther && strncasecmp(address, "file://", 7) == 0) {
    // The root named with doubled slashes comes back from the opener as an address of no path.
    const QString checked = QDir::cleanPath(QString::fromStdString(DecodedPath(address + 7)));
    const QString local = opened.toLocalFile().isEmpty() ? QStringLiteral("/") : QDir::cleanPath(opened.toLocalFile());
    if (local != checked) __builtin_trap();
    return;
  }
  const QString local = QFileInfo(opened.toLocalFile()).absoluteFilePath();
  const std::string path = QFileInfo(local).canonicalFilePath().toStdString();
  if (path.empty()) __builtin_trap();  // the opener opens only what exists
  if (!Inside(path, sandbox.application) && !Inside(path, sandbox.documents) && !Inside(path, sandbox.help)) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartFuzzedPlatform();
  const Sandbox& sandbox = MakeSandbox();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const LinkPlaces places{sandbox.application.c_str(), sandbox.documents.c_str(), "help://"};
  char* address = nullptr;
  LinkDestination destination = kLinkRefused;
  const ResultCode result = ResolveLinkAddress(text.c_str(), places, &address, &destination);
  if (result == kResultSuccess) {
    if (address == nullptr || destination == kLinkRefused) __builtin_trap();
    if (destination != kLinkToBrowser) {
      const std::string decoded = DecodedPath(address);
      if (HasParentSegment(decoded) || decoded.find('\0') != std::string::npos) __builtin_trap();
    }
    std::vector<std::string> opened;
    Opened = &opened;
    const LinkOpeners* previous = SetLinkOpeners(&kRecording);
    (void)OpenLinkOrHelpTopic(address);
    SetLinkOpeners(previous);
    Opened = nullptr;
    if (opened.size() > 1) __builtin_trap();
    for (const std::string& url : opened) CheckOpened(url, text, address, sandbox);
  } else if (address != nullptr || destination != kLinkRefused) {
    __builtin_trap();
  }
  FreeCoreMemory(address);
  const char* rest = nullptr;
  (void)ClassifyLink(text.c_str(), &rest);
  return 0;
}
