/*
 * Sorts an address by its scheme, ignoring case, and hands what passes that scheme's checks to one
 * of the installed openers. File links are reduced to a plain path before the file system is asked
 * about them, and help links must resolve to a file under the help folder. The opener table and
 * the help folder are shared by the calls here, so both should be set before links are opened. An
 * address of another scheme is refused.
 */
#include "platform/services/links.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUrl>
#include <cstring>
#include <string>
#include <vector>

#include "core/tools/links/link_policy.h"

namespace {

// Strict parsing makes a malformed address an invalid URL instead of having Qt repair it into a
// different one.
bool DesktopOpenUrl(const char* url) { return QDesktopServices::openUrl(QUrl(QString::fromUtf8(url), QUrl::StrictMode)); }
bool NoDocument(const char*) { return false; }
bool NoOwnLink(const char*) { return false; }

constexpr LinkOpeners kDefaultOpeners{DesktopOpenUrl, NoDocument, NoOwnLink};
// Holds the caller's pointer, not a copy, so an installed table must outlive its use. It is never
// null, which is why the calls through it need no test.
const LinkOpeners* Openers = &kDefaultOpeners;
std::string HelpFolder;

bool StartsWith(const char* text, const char* prefix, bool ignoreCase) {
  const std::size_t length = std::strlen(prefix);
  return ignoreCase ? strncasecmp(text, prefix, length) == 0 : std::strncmp(text, prefix, length) == 0;
}

// Only the ending decides, in either case: "A.FGT" passes and "a.fgt.sh" does not.
bool IsDocumentName(const QString& path) {
  const QString lower = path.toLower();
  return lower.endsWith(QLatin1String(".fgt")) || lower.endsWith(QLatin1String(".fg4"));
}

bool OpenFileLink(const char* address) {
  // Only the path names the file; a query or fragment after it means nothing to a file and is
  // left out, so that the path opened is the one the link policy checked.
  std::vector<char> copy(address, LinkPathEnd(address));
  copy.push_back('\0');
  // A ".." may not climb out of the path into the link's scheme and host either.
  if (CollapseDotSegments(copy.data()) != 0 || !StartsWith(copy.data(), "file:///", true)) return false;
  const QUrl url(QString::fromUtf8(copy.data()), QUrl::StrictMode);
  if (!url.isValid() || !url.isLocalFile()) return false;
  const QFileInfo target(url.toLocalFile());
  // The opener gets a URL built anew from the resolved path, not the text of the link. The encoded
  // bytes are a temporary that lives only until the call returns, so an opener that keeps the
  // address must copy it.
  if (target.isDir()) return Openers->openUrl(QUrl::fromLocalFile(target.absoluteFilePath()).toEncoded().constData());
  if (target.isFile() && IsDocumentName(target.fileName())) {
    return Openers->openDocument(target.absoluteFilePath().toUtf8().constData());
  }
  return false;
}

bool OpenHelpLink(const char* address) {
  const QString page = HelpPageFile(address);
  if (page.isEmpty()) return false;
  return Openers->openUrl(QUrl::fromLocalFile(page).toEncoded().constData());
}

}  // namespace

QString HelpPageFile(const char* address) {
  if (!StartsWith(address, "help://", true)) return QString();
  const QString folder = HelpFolder.empty() ? QCoreApplication::applicationDirPath() + QLatin1String("/Help")
                                            : QString::fromUtf8(HelpFolder.c_str());
  // The canonical path is empty when the folder does not exist, and then no help page can be
  // found.
  const QString root = QFileInfo(folder).canonicalFilePath();
  if (root.isEmpty()) return QString();
  const char* path = address + std::strlen("help://");
  // Escapes are decoded before the path is resolved, so "%2E%2E" takes part as ".." and meets the
  // containment test below.
  const QString relative = QUrl::fromPercentEncoding(QByteArray(path, LinkPathEnd(path) - path));
  // An absolute name would make QFileInfo ignore the root, so the result still has to be compared
  // with it. The comparison adds a "/" so that with root /opt/Help a page in /opt/Help2 does not
  // match.
  const QString page = QFileInfo(QDir(root), relative).canonicalFilePath();
  // Only pages that really lie inside the help folder, after links and ".." are resolved.
  if (page.isEmpty() || !page.startsWith(root + QLatin1Char('/')) || !QFileInfo(page).isFile()) return QString();
  return page;
}

bool OpenExportedPage(const char* path) {
  const QFileInfo page(QString::fromUtf8(path));
  if (!page.isFile()) return false;
  // The absolute path keeps the URL from depending on the working directory.
  return Openers->openUrl(QUrl::fromLocalFile(page.absoluteFilePath()).toEncoded().constData());
}

const LinkOpeners* SetLinkOpeners(const LinkOpeners* openers) {
  const LinkOpeners* previous = Openers;
  Openers = openers != nullptr ? openers : &kDefaultOpeners;
  return previous;
}

// Null becomes the empty string, which HelpPageFile reads as the folder beside the program.
void SetHelpFolder(const char* folder) { HelpFolder = folder != nullptr ? folder : ""; }

bool OpenLinkOrHelpTopic(const char* address) {
  if (address == nullptr || address[0] == '\0') return false;
  if (StartsWith(address, "sketchapp://", true) || StartsWith(address, "sketchdoc://", true)) {
    return Openers->openOwnLink(address);
  }
  if (StartsWith(address, "http://", true) || StartsWith(address, "https://", true)) {
    const QUrl url(QString::fromUtf8(address), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    return Openers->openUrl(url.toEncoded().constData());
  }
  if (StartsWith(address, "file://", true)) return OpenFileLink(address);
  if (StartsWith(address, "help://", true)) return OpenHelpLink(address);
  // Anything else, the old help viewer's "ms-its:" topics among them, would need a program to run.
  return false;
}

// Reads and writes the same buffer in one pass; the text never grows, so the write position cannot
// overtake the read position. For "/a/../b" the ".." takes the write position back to the first
// slash, and "/b" remains. After a failure the scan still runs to the end and leaves a terminated
// string, but the caller must go by the result.
[[nodiscard]] ResultCode CollapseDotSegments(char* path) {
  ResultCode result = 0;
  int state = 0;  // 0 in a segment, 1 after a separator, 2 after "/.", 3 after "/.."
  char* write = path;
  for (const char* read = path;; ++read) {
    const char c = *read;
    const bool separator = c == '/' && read != path && read[-1] != '/';
    const bool end = c == '\0';
    switch (state) {
      case 0:
        if (separator) state = 1;
        break;
      case 1:
        state = c == '.' ? 2 : (separator || c == '/') ? 1 : 0;
        break;
      case 2:
        if (c == '.') {
          state = 3;
        } else if (separator || end) {
          write -= 2;  // "/./" becomes "/"
          state = 1;
        } else {
          state = 0;
        }
        break;
      case 3:
        if (c == '/' || end) {
          // Drop the two dots and the segment before them.
          int slashes = 0;
          // The first slash met is the one before the two dots, the second the one before the
          // segment being dropped. The current character is then written over that second slash.
          while (write > path && slashes < 2) {
            --write;
            if (*write == '/') ++slashes;
          }
          if (slashes < 2) result = kLinkNotOpened;
          state = 1;
        } else {
          state = 0;
        }
        break;
    }
    *write++ = c;
    if (end) break;
  }
  return result;
}
