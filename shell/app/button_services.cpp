#include "shell/app/button_services.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>
#include <string>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/views.h"
#include "core/tools/buttons/button_actions.h"
#include "core/tools/buttons/button_motion_services.h"
#include "platform/ports/drawing_ports.h"
#include "platform/render/object_flash.h"
#include "platform/services/links.h"
#include "shell/document/scribble_doc.h"

namespace {

void ActiveWindowArea(std::int32_t* left, std::int32_t* top, std::int32_t* width, std::int32_t* height) {
  *left = *top = *width = *height = 0;
  if (CurrentSketch == nullptr || !RefreshVisibleSketchArea(CurrentSketch)) return;
  const ShortRect& area = CurrentSketch->visibleArea;
  *left = area.left;
  *top = area.top;
  *width = area.right - area.left;
  *height = area.bottom - area.top;
}

std::int16_t ToShort(std::int32_t value) {
  return static_cast<std::int16_t>(value < -30000 ? -30000 : value > 30000 ? 30000 : value);
}

void ScrollActiveWindowTo(std::int32_t left, std::int32_t top) {
  ScrollCurrentSketchTo(ShortPoint{ToShort(left), ToShort(top)});
}

// A folder as the path part of a file address: percent-encoded, ending in '/'.
std::string FolderAddressPart(const QString& folder) {
  QString path = QFileInfo(folder).absoluteFilePath();
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return QUrl::toPercentEncoding(path, "/").toStdString();
}

// The core has already resolved and classified the address; the platform's opener checks it
// once more against what actually lies on disk (help pages inside the help folder, documents of
// the program's kinds, folders) and never runs anything.
[[nodiscard]] ResultCode OpenResolvedAddress(const char* address, LinkDestination destination) {
  if (destination == kLinkRefused) return kLinkCannotBeOpened;
  return OpenLinkOrHelpTopic(address) ? kResultSuccess : kLinkCannotBeOpened;
}

constexpr ButtonActionServices kShellServices{nullptr,          nullptr,          nullptr,
                                              nullptr,          FlashObjectChain, ActiveWindowArea,
                                              ScrollActiveWindowTo, CurrentLinkPlaces, OpenResolvedAddress};

// The places handed out last; the core reads them before the next call.
std::string ApplicationFolder;
std::string DocumentFolder;

}  // namespace

LinkPlaces CurrentLinkPlaces() {
  ApplicationFolder = FolderAddressPart(QCoreApplication::applicationDirPath());
  LinkPlaces places{ApplicationFolder.c_str(), nullptr, "help://"};
  CScribbleDoc* document = CurrentSketch != nullptr ? CScribbleDoc::FromShell(CurrentSketch->shellDocument) : nullptr;
  if (document != nullptr && !document->PathName().isEmpty()) {
    DocumentFolder = FolderAddressPart(QFileInfo(document->PathName()).absolutePath());
    places.documentFolder = DocumentFolder.c_str();
  }
  return places;
}

void InstallButtonServices(bool install) { SetButtonPlatformServices(install ? &kShellServices : nullptr); }
