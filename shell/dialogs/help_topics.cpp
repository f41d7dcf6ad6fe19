#include "shell/dialogs/help_topics.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstring>
#include <string>

#include "core/foundation/memory.h"
#include "core/model/sketch/core_messages.h"
#include "core/services/strings.h"
#include "core/startup/core_startup.h"
#include "core/tools/links/link_policy.h"
#include "platform/services/links.h"
#include "platform/services/program_folders.h"
#include "platform/winapi/qt_text.h"

namespace {

constexpr std::int32_t kHelpTextsGroup = 23;
constexpr std::int32_t kHelpFolderNameItem = 3;
constexpr std::int32_t kHelpLinkSize = 2056;

}  // namespace

QString HelpFolderPath() {
  char text[256];
  GetIndexedString256(kHelpTextsGroup, kHelpFolderNameItem, text);
  QString name = winapi::QStringFromCp1252(text, static_cast<qsizetype>(std::strlen(text)));
  while (name.endsWith(QLatin1Char('/'))) name.chop(1);
  return ProgramFolder(name);
}

void OpenHelpLink(const char* link, bool nested) {
  // Help links resolve inside the help folder only while it is installed; without it the alert
  // says so.
  const bool installed = QFileInfo(HelpFolderPath()).isDir();
  const std::string application = QCoreApplication::applicationDirPath().toStdString() + "/";
  const LinkPlaces places{application.c_str(), nullptr, installed ? "help://" : nullptr};
  char* address = nullptr;
  LinkDestination destination = kLinkRefused;
  ResultCode result = ResolveLinkAddress(link, places, &address, &destination);
  if (result == kResultSuccess && !OpenLinkOrHelpTopic(address)) result = kLinkNotOpened;
  if (address != nullptr) FreeCoreMemory(address);
  if (result != kResultSuccess) (void)AlertByCode(result, nested);  // one button: the answer tells nothing
}

void ShowHelpTopic(std::int32_t topic) {
  if (topic <= 0) return;
  char link[kHelpLinkSize];
  GetHelpTopicText(topic, link, kHelpLinkSize);
  OpenHelpLink(link, true);
}
