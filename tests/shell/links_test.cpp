/*
 * Checks which link addresses reach an opener and which are refused, without launching anything.
 * Recording openers stand in for the real ones and append each call to a vector the running test
 * owns, so a test judges a link by what was recorded. One test drives the collapsing of dot
 * segments directly, one passes whole addresses to the opening call, and one first resolves
 * own-scheme links against a sandbox and then opens the result. The recorder pointer has to be set
 * before the openers are installed and cleared only after the earlier ones are back.
 */
#include "platform/services/links.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/foundation/memory.h"
#include "core/tools/links/link_policy.h"
#include "tests/shell/shell_fixture.h"

namespace {

// Holds copies of the strings, because the sandbox test frees the resolved address before it looks
// at what was recorded.
struct Opened {
  std::string kind;
  std::string target;
};
// The openers are plain functions with no context argument, so they find the test's vector through
// this pointer. They dereference it unchecked.
std::vector<Opened>* Record = nullptr;

bool RecordUrl(const char* url) {
  Record->push_back({"url", url});
  return true;
}
bool RecordDocument(const char* path) {
  Record->push_back({"document", path});
  return true;
}
bool RecordOwn(const char* address) {
  Record->push_back({"own", address});
  return true;
}
// The three functions share one signature, so swapping two of them would still compile and only
// the recorded kinds would show it.
constexpr LinkOpeners kRecording{RecordUrl, RecordDocument, RecordOwn};

TEST(Links, DotSegmentsCollapseAndMayNotClimbAboveTheStart) {
  const struct {
    const char* path;
    const char* collapsed;
    ResultCode result;
  } cases[] = {
      {"file:///a/b/../c.fgt", "file:///a/c.fgt", 0},
      {"file:///a/./b.fgt", "file:///a/b.fgt", 0},
      {"file:///a/b/c/../../d", "file:///a/d", 0},
      {"file:///a/..", "file://", 0},
      {"/..", "/..", 0},  // a leading "/" is no separator
      {"a/../../b", "/b", kLinkNotOpened},
      {"file:///a/..b/c", "file:///a/..b/c", 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    std::string path = test.path;
    // Collapsing works in place on the string's own buffer and leaves the string's size as it was,
    // so the result is compared as a C string up to its terminator. The buffer is checked for a
    // refused path too: "a/../../b" is left as "/b".
    EXPECT_EQ(CollapseDotSegments(path.data()), test.result);
    EXPECT_STREQ(path.c_str(), test.collapsed);
  }
}

TEST(Links, OnlyTheProgramsKindsOfLinkOpenAndNothingRunsAProgram) {
  TestQtApplication();
  TemporaryFolder folder;
  // The files exist on disk, so a refusal of the text file or the script can't be put down to a
  // missing file.
  std::filesystem::create_directories(folder.Path() / "help" / "topics");
  std::ofstream(folder.PathOf("help/topics/page.html")) << "<p>help</p>";
  std::ofstream(folder.PathOf("secret.txt")) << "x";
  std::ofstream(folder.PathOf("sketch.fgt")) << "x";
  std::ofstream(folder.PathOf("script.sh")) << "#!/bin/sh\n";
  SetHelpFolder(folder.PathOf("help").c_str());
  std::vector<Opened> opened;
  Record = &opened;
  const LinkOpeners* previous = SetLinkOpeners(&kRecording);
  const std::string root = "file://" + folder.Path().string();
  const struct {
    std::string address;
    bool accepted;
    const char* kind;
  } cases[] = {
      {"https://example.org/page?x=1", true, "url"},
      {"http://example.org/", true, "url"},
      {"http://", false, nullptr},
      {"sketchdoc://page/2", true, "own"},
      {"SketchApp://command", true, "own"},
      {root + "/sketch.fgt", true, "document"},
      {root + "/sub/../sketch.fgt", true, "document"},
      {root, true, "url"},  // a folder
      {root + "/secret.txt", false, nullptr},
      {root + "/script.sh", false, nullptr},
      {"file:///../../etc/passwd", false, nullptr},
      {"help://topics/page.html", true, "url"},
      {"help://../secret.txt", false, nullptr},
      {"help://topics/../../sketch.fgt", false, nullptr},
      {"help://absent.html", false, nullptr},
      {"ms-its:help.chm::/page.htm", false, nullptr},
      {"javascript:alert(1)", false, nullptr},
      {"/bin/sh -c 'rm -rf ~'", false, nullptr},
      {"$(reboot)", false, nullptr},
      {"", false, nullptr},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.address);
    // All cases share one vector; without this, an earlier case's opening would count towards the
    // next.
    opened.clear();
    EXPECT_EQ(OpenLinkOrHelpTopic(test.address.c_str()), test.accepted);
    if (test.accepted) {
      // Stops the test before the index below could read an empty vector.
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0].kind, test.kind);
    } else {
      EXPECT_TRUE(opened.empty());
    }
  }
  // The recorders go out of use before their pointer becomes null.
  SetLinkOpeners(previous);
  SetHelpFolder(nullptr);
  Record = nullptr;
}

// Links resolved against a sandbox: whatever opens lies inside the sandbox's program or document
// folder, after the opener has read the address its own way.
TEST(Links, OwnSchemeLinksOpenNothingOutsideTheirFolder) {
  TestQtApplication();
  TemporaryFolder folder;
  std::filesystem::create_directories(folder.Path() / "sandbox" / "app" / "samples");
  std::filesystem::create_directories(folder.Path() / "sandbox" / "docs");
  std::ofstream(folder.PathOf("sandbox/app/samples/c.fgt")) << "x";
  std::ofstream(folder.PathOf("sandbox/docs/b.fgt")) << "x";
  std::ofstream(folder.PathOf("sandbox/outside.fgt")) << "x";
  // Resolves symbolic links in the temporary path so that expected and opened paths compare as
  // text. It needs an existing folder, hence its place after the creation above.
  const std::string sandbox = std::filesystem::canonical(folder.Path() / "sandbox").string();
  const std::string application = sandbox + "/app/";
  const std::string documents = sandbox + "/docs/";
  const LinkPlaces places{application.c_str(), documents.c_str(), nullptr};
  std::vector<Opened> opened;
  Record = &opened;
  const LinkOpeners* previous = SetLinkOpeners(&kRecording);
  const struct {
    const char* link;
    const char* opens;  // below the sandbox, or null when nothing may open
  } cases[] = {
      {"sketchapp://..?x/", nullptr},
      {"sketchapp://%2E%2E?outside/", nullptr},
      {"sketchdoc://..#x/", nullptr},
      {"sketchdoc://%2e%2e#/", nullptr},
      {"sketchdoc://../outside.fgt", nullptr},
      {"sketchdoc://..%3F/outside.fgt", nullptr},
      {"sketchapp://samples/..?/", nullptr},
      {"sketchapp://samples/c.fgt", "/app/samples/c.fgt"},
      {"sketchapp://samples/c.fgt?..#..", "/app/samples/c.fgt"},
      {"sketchdoc://b.fgt#x/../../outside.fgt", "/docs/b.fgt"},
      {"sketchapp://samples/?x=../", "/app/samples"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.link);
    opened.clear();
    // Starts null because the release below runs even when resolving fails.
    char* address = nullptr;
    LinkDestination destination = kLinkRefused;
    if (ResolveLinkAddress(test.link, places, &address, &destination) == kResultSuccess) {
      (void)OpenLinkOrHelpTopic(address);
    }
    FreeCoreMemory(address);
    std::vector<std::string> targets;
    for (const Opened& each : opened) {
      // A URL is read as Qt would read it: the query and fragment drop out and percent escapes are
      // decoded, so an escaped ".." counts as a step up. A document target is already a plain
      // path.
      const QString local = each.kind == "url" ? QUrl(QString::fromUtf8(each.target)).toLocalFile()
                                               : QString::fromUtf8(each.target);
      // Cleaning applies any remaining ".." and drops a trailing slash, which is why the samples
      // folder is expected without one.
      targets.push_back(QDir::cleanPath(local).toStdString());
    }
    if (test.opens == nullptr) {
      EXPECT_TRUE(targets.empty()) << (targets.empty() ? "" : targets[0]);
    } else {
      // Comparing whole vectors demands exactly one opening as well as the right place.
      EXPECT_EQ(targets, std::vector<std::string>{sandbox + test.opens});
    }
  }
  SetLinkOpeners(previous);
  Record = nullptr;
}

}  // namespace
