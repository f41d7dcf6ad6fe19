// The program as a desktop installs it: the tree `cmake --install` makes, the desktop entry and
// AppStream description as their validators read them, the document types as a desktop's MIME
// database answers them, and the Debian package CPack builds.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "tests/shell/sample_files.h"
#include "tests/support/temporary_folder.h"

namespace {

constexpr char kAppId[] = "works.brindlestudio.Figurette";

struct ProcessResult {
  int exitCode = -1;
  QByteArray output;  // standard output and standard error together
};

ProcessResult RunProgram(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                  int timeoutMs = 120000) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  ProcessResult result;
  if (!process.waitForStarted(10000)) {
    result.output = (program + QLatin1String(" did not start")).toUtf8();
    return result;
  }
  process.waitForFinished(timeoutMs);
  result.output = process.readAll();
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return result;
}

// Installs the build into a folder of its own, as a package build does with DESTDIR.
QString InstallInto(const TemporaryFolder& folder) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString root = QString::fromStdString(folder.PathOf("root"));
  environment.insert(QStringLiteral("DESTDIR"), root);
  const ProcessResult installed =
      RunProgram(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(FIGURETTE_BINARY_DIR), QStringLiteral("--prefix"),
                                    QStringLiteral("/usr")},
          environment);
  EXPECT_EQ(installed.exitCode, 0) << installed.output.constData();
  return root + QStringLiteral("/usr");
}

class DesktopInstall : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TemporaryFolder;
    prefix_ = new QString(InstallInto(*folder_));
  }
  static void TearDownTestSuite() {
    delete prefix_;
    delete folder_;
    prefix_ = nullptr;
    folder_ = nullptr;
  }
  static QString Installed(const QString& relative) { return *prefix_ + QLatin1Char('/') + relative; }
  static QString Id() { return QLatin1String(kAppId); }

  static TemporaryFolder* folder_;
  static QString* prefix_;
};

TemporaryFolder* DesktopInstall::folder_ = nullptr;
QString* DesktopInstall::prefix_ = nullptr;

TEST_F(DesktopInstall, TheTreeHoldsTheProgramItsDataAndItsDesktopFiles) {
  EXPECT_TRUE(QFileInfo(Installed(QStringLiteral("bin/figurette"))).isExecutable());
  // The data folder holds the tool folder's documents and the help folder's pages, index and
  // style sheet.
  const QStringList tools = QDir(Installed(QStringLiteral("share/figurette/Tool Folder"))).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(tools, (QStringList{"Polygons on a Segment.fgt", "Regular Polygons.fgt", "Tangents.fgt", "Triangle Centers.fgt"}));
  const QDir help(Installed(QStringLiteral("share/figurette/Figurette Help")));
  const QStringList pages = help.entryList({QStringLiteral("*.htm")}, QDir::Files);
  EXPECT_EQ(pages.size(), 45) << pages.join(QLatin1Char(' ')).toStdString();
  for (const char* page : {"hHome.htm", "index.htm", "hMenu.htm", "hTranslate.htm", "hMultipleLabel.htm"}) {
    EXPECT_TRUE(pages.contains(QLatin1String(page))) << page;
  }
  EXPECT_TRUE(QFileInfo(help, QStringLiteral("help.css")).isFile());
  for (const QString& file : {QStringLiteral("share/applications/%1.desktop"), QStringLiteral("share/mime/packages/%1.xml"),
                              QStringLiteral("share/metainfo/%1.metainfo.xml"),
                              QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg")}) {
    SCOPED_TRACE(file.toStdString());
    EXPECT_TRUE(QFileInfo(Installed(file.arg(Id()))).isFile());
  }
  // Every size a desktop looks for, made from the program's icon, with its corners transparent
  // and its middle drawn.
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const QImage icon(Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(Id())));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(size, size));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255);
  }
  const QByteArray svg = [&] {
    QFile file(Installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(Id())));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  EXPECT_TRUE(svg.startsWith("<?xml")) << svg.left(80).constData();
  EXPECT_TRUE(svg.contains("viewBox=\"0 0 48 48\""));
  // Drawn as shapes, not as runs of pixels.
  EXPECT_EQ(svg.count("<circle"), 4);
  EXPECT_FALSE(svg.contains("crispEdges"));
}

// How far the outer edge of the icon's circle strays from a smooth circle in the 256-pixel icon,
// in coverage of one pixel: each pixel near the edge is about as blue as the part of it the ideal
// ring covers (the rasterizer's own rounding moves the edge by a quarter of a pixel). A circle
// drawn in steps strays by whole pixels. The three points on the circle are left out.
double LargestCircleEdgeError(const QImage& icon) {
  const double scale = icon.width() / 48.0;
  const double centreH = 24 * scale, centreV = 25.5 * scale, outer = (15.5 + 1.1) * scale;
  const QRgb sheet = qRgb(0xFA, 0xFB, 0xFD), ring = qRgb(0x2F, 0x6F, 0xD0);
  double largest = 0;
  for (int v = 0; v < icon.height(); ++v) {
    for (int h = 0; h < icon.width(); ++h) {
      const double dh = h + 0.5 - centreH, dv = v + 0.5 - centreV;
      const double distance = std::hypot(dh, dv);
      if (std::abs(distance - outer) > 1.5) continue;
      const double degrees = std::atan2(dv, dh) * 180 / M_PI;
      bool nearAPoint = false;
      for (double vertex : {-105.0, 150.0, 28.0}) nearAPoint = nearAPoint || std::abs(std::remainder(degrees - vertex, 360.0)) < 16;
      if (nearAPoint) continue;
      const double expected = std::clamp(outer - distance + 0.25, 0.0, 1.0);
      const double found = double(qRed(sheet) - qRed(icon.pixel(h, v))) / (qRed(sheet) - qRed(ring));
      largest = std::max(largest, std::abs(found - expected));
    }
  }
  return largest;
}

TEST_F(DesktopInstall, TheLargeIconHasSmoothEdges) {
  const QImage icon =
      QImage(Installed(QStringLiteral("share/icons/hicolor/256x256/apps/%1.png").arg(Id()))).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(icon.isNull());
  EXPECT_LT(LargestCircleEdgeError(icon), 0.4);
}

// Both validators pass the files without a warning or a hint: one main category, so that a menu
// lists the program once. The component id is the reverse of the vendor's domain, whose top level
// the AppStream validator of this Debian does not list: it says so as an information, which is
// all it may say.
TEST_F(DesktopInstall, TheDesktopEntryAndTheDescriptionValidate) {
  const QString entry = Installed(QStringLiteral("share/applications/%1.desktop").arg(Id()));
  const ProcessResult desktop = RunProgram(QStringLiteral("desktop-file-validate"), {entry});
  EXPECT_EQ(desktop.exitCode, 0) << desktop.output.constData();
  EXPECT_TRUE(desktop.output.trimmed().isEmpty()) << desktop.output.constData();
  const ProcessResult metainfo = RunProgram(QStringLiteral("appstreamcli"),
                                     {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                      Installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(Id()))});
  EXPECT_EQ(metainfo.exitCode, 0) << metainfo.output.constData();
  for (const QByteArray& line : metainfo.output.split('\n')) {
    const QByteArray said = line.trimmed();
    if (said.isEmpty() || said.startsWith("\xE2\x9C\x94")) continue;  // the closing "Validation was successful"
    EXPECT_TRUE(said == "I: " + QByteArray(kAppId) + ":3: cid-maybe-not-rdns " + QByteArray(kAppId)) << said.constData();
  }
  QFile file(entry);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  for (const char* line : {"Exec=figurette %F", "GenericName=Interactive Geometry", "Categories=Education;Math;\n",
                           "MimeType=application/x-figurette;application/x-figurette-handheld;"}) {
    EXPECT_TRUE(text.contains(line)) << line;
  }
}

// A desktop with only this program's types installed, in a data folder of the test's own, knows a
// saved document by its name and by its first bytes, without its extension.
TEST_F(DesktopInstall, ADesktopKnowsASavedDocumentByItsNameAndByItsContent) {
  const QString data = QString::fromStdString(folder_->PathOf("data"));
  ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/mime/packages")));
  ASSERT_TRUE(QFile::copy(Installed(QStringLiteral("share/mime/packages/%1.xml").arg(Id())),
                          data + QStringLiteral("/mime/packages/%1.xml").arg(Id())));
  const ProcessResult updated = RunProgram(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")});
  ASSERT_EQ(updated.exitCode, 0) << updated.output.constData();

  const std::string named = folder_->PathOf("saved.fgt");
  const std::string bare = folder_->PathOf("saved-without-extension");
  const std::string handheld = folder_->PathOf("saved.fg4");
  const std::vector<std::uint8_t> bytes = WriteSketchFile(named);
  WriteBytes(bare, bytes);
  WriteBytes(handheld, bytes);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
  environment.insert(QStringLiteral("XDG_DATA_DIRS"), data);
  environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
  environment.remove(QStringLiteral("DESKTOP_SESSION"));
  const struct {
    std::string path;
    const char* type;
  } cases[] = {
      {named, "application/x-figurette"},
      {bare, "application/x-figurette"},
      {handheld, "application/x-figurette-handheld"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    const ProcessResult answer = RunProgram(QStringLiteral("xdg-mime"),
                                     {QStringLiteral("query"), QStringLiteral("filetype"), QString::fromStdString(test.path)},
                                     environment);
    EXPECT_EQ(answer.exitCode, 0) << answer.output.constData();
    EXPECT_EQ(answer.output.trimmed().toStdString(), test.type);
  }
}

TEST_F(DesktopInstall, CPackBuildsADebianPackageOfTheTree) {
  const QString output = QString::fromStdString(folder_->PathOf("package"));
  const ProcessResult packed = RunProgram(QStringLiteral("cpack"),
                                   {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                    QStringLiteral(FIGURETTE_BINARY_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), output},
                                   QProcessEnvironment::systemEnvironment(), 600000);
  ASSERT_EQ(packed.exitCode, 0) << packed.output.constData();
  const QStringList packages = QDir(output).entryList({QStringLiteral("*.deb")}, QDir::Files);
  ASSERT_EQ(packages.size(), 1) << packed.output.constData();
  const QString package = output + QLatin1Char('/') + packages.first();
  const ProcessResult listing = RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), package});
  ASSERT_EQ(listing.exitCode, 0) << listing.output.constData();
  for (const QString& file : {QStringLiteral("./usr/bin/figurette"), QStringLiteral("./usr/share/applications/%1.desktop"),
                              QStringLiteral("./usr/share/figurette/Figurette Help/hHome.htm"),
                              QStringLiteral("./usr/share/figurette/Tool Folder/Triangle Centers.fgt"),
                              QStringLiteral("./usr/share/mime/packages/%1.xml"),
                              QStringLiteral("./usr/share/icons/hicolor/256x256/apps/%1.png")}) {
    EXPECT_TRUE(listing.output.contains(file.arg(Id()).toUtf8())) << file.toStdString();
  }
  // The dependencies are read off the executable: Qt's libraries are among them.
  const ProcessResult depends = RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), package, QStringLiteral("Depends")});
  EXPECT_TRUE(depends.output.contains("libqt6widgets6")) << depends.output.constData();
}

}  // namespace
