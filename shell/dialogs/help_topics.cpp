#include "shell/dialogs/help_topics.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <cstring>
#include <string>

#include "core/foundation/memory.h"
#include "core/model/sketch/core_messages.h"
#include "core/strings/indexed_strings.h"
#include "core/startup/core_startup.h"
#include "core/tools/links/link_policy.h"
#include "platform/services/links.h"
#include "platform/services/program_folders.h"
#include "platform/winapi/qt_text.h"

namespace {

constexpr std::int32_t kHelpTextsGroup = 23;
constexpr std::int32_t kLocateTitleItem = 2;
constexpr std::int32_t kHelpFolderNameItem = 3;
constexpr std::int32_t kHelpLinkSize = 2056;
// Where the folder a person located is kept between runs.
constexpr char kLocatedHelpFolderKey[] = "Help/Folder";

QString HelpText(std::int32_t item) {
  char text[256];
  GetIndexedString256(kHelpTextsGroup, item, text);
  return winapi::QStringFromCp1252(text, static_cast<qsizetype>(std::strlen(text)));
}

}  // namespace

QString HelpFolderPath() {
  const QString located = QSettings().value(QLatin1String(kLocatedHelpFolderKey)).toString();
  if (!located.isEmpty() && QFileInfo(located).isDir()) return located;
  QString name = HelpText(kHelpFolderNameItem);
  while (name.endsWith(QLatin1Char('/'))) name.chop(1);
  return ProgramFolder(name);
}

bool LocateHelpFolder(QString* path) {
  QFileDialog dialog(QApplication::activeWindow(), HelpText(kLocateTitleItem));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setDirectory(QCoreApplication::applicationDirPath());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString chosen = dialog.selectedFiles().front();
  if (!QFileInfo(chosen).isDir()) return false;
  QSettings().setValue(QLatin1String(kLocatedHelpFolderKey), chosen);
  SetHelpFolder(chosen.toUtf8().constData());
  if (path != nullptr) *path = chosen;
  return true;
}

void OpenHelpLink(const char* link, bool nested) {
  // Help links resolve inside the help folder only while it is installed; without it the alert
  // says so.
  // Without the folder the person may show where it is; the choice is kept for later runs.
  const bool installed = QFileInfo(HelpFolderPath()).isDir() || LocateHelpFolder(nullptr);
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
