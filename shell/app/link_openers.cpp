#include "shell/app/link_openers.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "core/foundation/memory.h"
#include "core/tools/links/link_policy.h"
#include "platform/services/links.h"
#include "shell/app/button_services.h"
#include "shell/app/fgt_app.h"

namespace {

bool OpenUrlOnDesktop(const char* url) {
  return QDesktopServices::openUrl(QUrl(QString::fromUtf8(url), QUrl::StrictMode));
}

// The document opens once the event that followed the link is over, so that the press that ran
// a link button ends in the sketch it began in.
bool OpenDocumentInProgram(const char* path) {
  const QString file = QString::fromUtf8(path);
  if (CFGTApp::Instance() == nullptr || !QFileInfo(file).isFile()) return false;
  QTimer::singleShot(0, [file] {
    // A file that does not open is reported by the opening itself.
    if (CFGTApp* app = CFGTApp::Instance()) app->OpenDocumentFile(file);
  });
  return true;
}

// "sketchapp://" and "sketchdoc://" become file addresses under the program's or the document's
// folder; the result goes through the same policy as any other file link.
bool OpenOwnLink(const char* address) {
  char* resolved = nullptr;
  LinkDestination destination = kLinkRefused;
  if (ResolveLinkAddress(address, CurrentLinkPlaces(), &resolved, &destination) != kResultSuccess) return false;
  const char* rest = nullptr;
  const LinkScheme scheme = ClassifyLink(resolved, &rest);
  const bool ownAgain = scheme == kLinkSchemeApplication || scheme == kLinkSchemeDocument;
  const bool opened = destination != kLinkRefused && !ownAgain && OpenLinkOrHelpTopic(resolved);
  FreeCoreMemory(resolved);
  return opened;
}

constexpr LinkOpeners kProgramOpeners{
    OpenUrlOnDesktop,
    OpenDocumentInProgram,
    OpenOwnLink,
};

}  // namespace

void InstallLinkOpeners(bool install) {
  SetLinkOpeners(install ? &kProgramOpeners : nullptr);
}
