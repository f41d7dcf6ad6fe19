// The help folder the program ships: every help link the program can open (each help topic of the
// dialogs, alerts and property pages, and each item of the Help menu) names a page of the folder
// the build puts beside the program, the program's own link opener opens it there, and every link
// of every page leads to a page or style sheet of the folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/strings/indexed_strings.h"
#include "core/startup/core_startup.h"
#include "platform/services/links.h"
#include "shell/dialogs/help_topics.h"
#include "tests/shell/shell_fixture.h"

namespace {

constexpr char kBuiltHelpFolder[] = FIGURETTE_BINARY_DIR "/shell/Figurette Help";
constexpr std::int32_t kHelpMenuGroup = 22;
constexpr char kScheme[] = "help://";

// Every link the program opens: the help topics, numbered from 1 until the first without a link,
// and the links of the Help menu's items (pairs of text and link, until an empty text).
std::set<std::string> ProgramHelpLinks() {
  std::set<std::string> links;
  char text[2056];
  for (std::int32_t topic = 1;; ++topic) {
    GetHelpTopicText(topic, text, sizeof text);
    if (std::string(text).rfind(kScheme, 0) != 0) break;
    links.insert(text);
  }
  EXPECT_GE(links.size(), 40u) << "the topics were read";
  for (std::int32_t item = 0;; item += 2) {
    GetIndexedString256(kHelpMenuGroup, item, text);
    if (text[0] == '\0') break;
    if (std::string(text) == "-") continue;
    GetIndexedString256(kHelpMenuGroup, item + 1, text);
    EXPECT_EQ(std::string(text).rfind(kScheme, 0), 0u) << "item " << item + 1 << ": " << text;
    links.insert(text);
  }
  return links;
}

// While it lives, the addresses the program hands to the desktop are kept here, not opened.
class RecordedOpenings {
 public:
  RecordedOpenings() : previous_(SetLinkOpeners(&kRecording)) { Current() = &urls; }
  ~RecordedOpenings() {
    SetLinkOpeners(previous_);
    Current() = nullptr;
  }
  std::vector<std::string> urls;

 private:
  static std::vector<std::string>*& Current() {
    static std::vector<std::string>* current = nullptr;
    return current;
  }
  static bool Keep(const char* url) {
    Current()->push_back(url);
    return true;
  }
  static constexpr LinkOpeners kRecording{Keep, nullptr, nullptr};
  const LinkOpeners* previous_;
};

TEST(HelpPages, EveryHelpLinkTheProgramOpensNamesAPageOfTheFolderBesideTheProgram) {
  RunningProgram program;
  ASSERT_EQ(program.Start({}), CFGTApp::StartResult::kStarted);
  const std::set<std::string> links = ProgramHelpLinks();
  ASSERT_TRUE(links.count("help://hHome.htm")) << "the Help menu's first item";
  RecordedOpenings openings;
  std::vector<std::string>& opened = openings.urls;
  SetHelpFolder(kBuiltHelpFolder);
  for (const std::string& link : links) {
    SCOPED_TRACE(link);
    const QString page = QString::fromStdString(link.substr(std::string(kScheme).size()));
    EXPECT_TRUE(QFileInfo(QDir(kBuiltHelpFolder), page).isFile());
    opened.clear();
    EXPECT_TRUE(OpenLinkOrHelpTopic(link.c_str()));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(QUrl(QString::fromStdString(opened[0])).toLocalFile(),
              QFileInfo(QDir(kBuiltHelpFolder), page).canonicalFilePath());
  }
  SetHelpFolder(HelpFolderPath().toUtf8().constData());
}

QString Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Each page names its style sheet and links only to pages of the folder (a link may end in an
// anchor of its page); the index lists every page; each page has a title and one heading.
TEST(HelpPages, EveryLinkOfEveryPageLeadsToAFileOfTheFolder) {
  const QDir folder(kBuiltHelpFolder);
  const QStringList pages = folder.entryList({QStringLiteral("*.htm")}, QDir::Files);
  ASSERT_GE(pages.size(), 40);
  const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
  const QString index = Contents(folder.filePath(QStringLiteral("index.htm")));
  for (const QString& name : pages) {
    SCOPED_TRACE(name.toStdString());
    const QString text = Contents(folder.filePath(name));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<title>")));
    EXPECT_EQ(text.count(QStringLiteral("<h1>")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("href=\"help.css\"")));
    for (auto match = reference.globalMatch(text); match.hasNext();) {
      const QString target = match.next().captured(1);
      const QString file = target.section(QLatin1Char('#'), 0, 0);
      EXPECT_FALSE(file.isEmpty() || file.contains(QLatin1Char('/')) || file.contains(QLatin1Char(':')))
          << target.toStdString();
      EXPECT_TRUE(QFileInfo(folder, file).isFile()) << target.toStdString();
    }
    if (name != QLatin1String("index.htm")) {
      EXPECT_TRUE(index.contains(QStringLiteral("href=\"%1\"").arg(name))) << "listed in the index";
    }
  }
}

}  // namespace
