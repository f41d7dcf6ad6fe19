#include "shell/dialogs/help_topics.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <cstring>
#include <string>

#include "core/foundation/memory.h"
#include "core/model/sketch/core_messages.h"
#include "core/strings/indexed_strings.h"
#include "core/services/alerts.h"
#include "core/startup/core_startup.h"
#include "core/tools/links/link_policy.h"
#include "platform/services/links.h"
#include "platform/services/program_folders.h"
#include "resources/string_groups.h"
#include "platform/winapi/qt_text.h"

namespace {

constexpr std::int32_t kHelpTextsGroup = 23;
constexpr std::int32_t kLocateTitleItem = 2;
constexpr std::int32_t kHelpFolderNameItem = 3;
constexpr std::int32_t kHelpLinkSize = 2056;
// Where the folder a person located is kept between runs.
constexpr char kLocatedHelpFolderKey[] = "Help/Folder";

// The shell's own alert when the desktop starts no browser for a help page that is there.
constexpr std::uint16_t kHelpNotShownCaption = 1428;
constexpr std::uint16_t kHelpNotShownText = 1430;

QString HelpText(std::int32_t item) {
  char text[256];
  GetIndexedString256(kHelpTextsGroup, item, text);
  return winapi::QStringFromCp1252(text, static_cast<qsizetype>(std::strlen(text)));
}

// The page of the help folder that a resolved help address names, relative to the folder, or
// empty when it names none.
QString HelpPageOf(const char* address) {
  const QString file = HelpPageFile(address);
  if (file.isEmpty()) return QString();
  return QDir(QFileInfo(HelpFolderPath()).canonicalFilePath()).relativeFilePath(file);
}

// Tells that the page is in the help folder but no browser could be started to show it, naming
// the folder so that the person can open the page there.
void TellHelpNotShown(const QString& page, bool nested) {
  const char* form = FindResourceString(kHelpNotShownText);
  const QString text = winapi::QStringFromCp1252(form, static_cast<qsizetype>(std::strlen(form)))
                           .arg(page, QDir::toNativeSeparators(HelpFolderPath()));
  const QByteArray textBytes = winapi::Cp1252FromQString(text);
  (void)ShowCoreAlert(FindResourceString(kHelpNotShownCaption), textBytes.constData(), kLinkNotOpened, 0, nested,
                      true);  // OK alone: the answer tells nothing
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
  QString unshown;
  if (result == kResultSuccess && !OpenLinkOrHelpTopic(address)) {
    result = kLinkNotOpened;
    // A page that is there and still not shown: the desktop started no browser for it.
    if (installed) unshown = HelpPageOf(address);
  }
  if (address != nullptr) FreeCoreMemory(address);
  if (!unshown.isEmpty()) {
    TellHelpNotShown(unshown, nested);
  } else if (result != kResultSuccess) {
    (void)AlertByCode(result, nested);  // one button: the answer tells nothing
  }
}

void ShowHelpTopic(std::int32_t topic) {
  if (topic <= 0) return;
  char link[kHelpLinkSize];
  GetHelpTopicText(topic, link, kHelpLinkSize);
  OpenHelpLink(link, true);
}
