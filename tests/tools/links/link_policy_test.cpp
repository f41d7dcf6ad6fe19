// The link policy: what each kind of link text resolves to, and which addresses are refused.
#include <gtest/gtest.h>

#include "core/foundation/memory.h"
#include "core/tools/links/link_policy.h"

namespace {

TEST(LinkPolicy, ResolvesAndClassifiesOrRefuses) {
  const LinkPlaces saved{"/opt/figurette/", "/home/ann/sketches/", "file:///opt/figurette/help/"};
  // A null place means there is none: no sketch folder before the first save, and no help folder.
  // Each has its own result code, apart from the general refusal.
  const LinkPlaces unsaved{"/opt/figurette/", nullptr, nullptr};
  // Local links are judged by how their path ends: .fgt or .fg4 is a document, a final slash a
  // folder, anything else is refused. Climbing is counted segment by segment after decoding:
  // x/../../run.sh goes 1, 0, -1 and leaves its start, while a/%2e%2e/b returns to 0 and stays
  // inside. A name such as %2e%2efile.fgt merely begins with dots and is no dot segment.
  struct Case {
    const char* text;
    const LinkPlaces* places;
    ResultCode result;
    // Null for every refused link; otherwise the full address, with the letter case and percent
    // signs of the link's remainder as they were written.
    const char* address;
    LinkDestination destination;
  } const cases[] = {
      {"https://example.org/a?b=c", &saved, kResultSuccess, "https://example.org/a?b=c", kLinkToBrowser},
      {"HTTP://example.org", &saved, kResultSuccess, "HTTP://example.org", kLinkToBrowser},
      {"SketchDoc://more/b.fgt", &saved, kResultSuccess, "file:///home/ann/sketches/more/b.fgt", kLinkToDocument},
      {"sketchdoc://more/", &saved, kResultSuccess, "file:///home/ann/sketches/more/", kLinkToFolder},
      {"sketchdoc://b.fgt", &unsaved, kLinkDocumentUnsaved, nullptr, kLinkRefused},
      {"sketchapp://samples/c.fg4", &saved, kResultSuccess, "file:///opt/figurette/samples/c.fg4", kLinkToDocument},
      {"help://index.html", &saved, kResultSuccess, "file:///opt/figurette/help/index.html", kLinkToHelp},
      {"help://index.html", &unsaved, kLinkHelpFolderMissing, nullptr, kLinkRefused},
      {"file:///home/ann/d.fgt", &saved, kResultSuccess, "file:///home/ann/d.fgt", kLinkToDocument},
      // Hostile or foreign addresses.
      {"file:///usr/bin/xterm", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"sketchdoc://../../../etc/passwd", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"sketchdoc://x/../../run.sh", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"sketchapp://figurette", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"javascript:alert(1)", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"mailto:ann@example.org", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"help:index", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"https://x.org/\"; rm -rf ~", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"https://x.org/a\nb", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"calc.exe", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      // Dot segments count as their opener decodes them.
      {"sketchapp://%2e%2e/%2E%2e/etc/passwd.fgt", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"sketchdoc://%2e%2e/up.fgt", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"sketchdoc://x/.%2e/.%2E/up.fgt", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"sketchdoc://x%2f..%2f..%2fup.fgt", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"help://%2e%2e/%2e%2e/etc/", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"file:///home/%2e%2e/%2e%2e/d.fgt", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"sketchdoc://a.fgt%00.txt", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"https://example.org/%2e%2e/a", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"https://example.org/a/../../b", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      // The path ends at the query or the fragment, for the policy as for the opener.
      {"sketchapp://..?x/", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"sketchapp://%2E%2E?outside/", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"sketchdoc://..#x/", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"sketchdoc://x/..?/", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"file:///home/ann/..#/", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"help://..?x", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"https://example.org/..?x", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"sketchdoc://b.txt?.fgt", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"sketchdoc://more/b.fgt?page=2#top", &saved, kResultSuccess,
       "file:///home/ann/sketches/more/b.fgt?page=2#top", kLinkToDocument},
      {"sketchapp://samples#/", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
      {"sketchapp://samples/?x=../..", &saved, kResultSuccess, "file:///opt/figurette/samples/?x=../..",
       kLinkToFolder},
      // What stays inside its start is kept as written.
      {"sketchdoc://./more%20b/%2e/c.fgt", &saved, kResultSuccess, "file:///home/ann/sketches/./more%20b/%2e/c.fgt",
       kLinkToDocument},
      {"sketchdoc://%2e%2efile.fgt", &saved, kResultSuccess, "file:///home/ann/sketches/%2e%2efile.fgt",
       kLinkToDocument},
      {"https://example.org/a/%2e%2e/b?up=../../x#..", &saved, kResultSuccess,
       "https://example.org/a/%2e%2e/b?up=../../x#..", kLinkToBrowser},
      {"", &saved, kLinkCannotBeOpened, nullptr, kLinkRefused},
  };
  for (const Case& c : cases) {
    char* address = nullptr;
    // Starts as a value that no refusal may leave behind, so a refusal that forgot to set the
    // destination would fail the comparison.
    LinkDestination destination = kLinkToBrowser;
    EXPECT_EQ(ResolveLinkAddress(c.text, *c.places, &address, &destination), c.result) << c.text;
    EXPECT_EQ(destination, c.destination) << c.text;
    if (c.address == nullptr) {
      EXPECT_EQ(address, nullptr) << c.text;
    } else {
      // Ends the whole test at the first missing address, so later cases are not tried.
      ASSERT_NE(address, nullptr) << c.text;
      EXPECT_STREQ(address, c.address) << c.text;
    }
    // A resolved address belongs to the caller, so each pass frees its own. After a refusal the
    // pointer is null here.
    FreeCoreMemory(address);
  }
}

// LinkPrefixEnd only finds where a prefix stops; ClassifyLink also decides which scheme it is and
// hands back the text after it.
TEST(LinkPolicy, PrefixesEndAfterTheirColonAndUpToTwoSlashes) {
  const char* text = "help:///x";
  // Four letters, the colon and two slashes make 7. The third slash already belongs to the rest.
  EXPECT_EQ(LinkPrefixEnd(text), text + 7);
  EXPECT_EQ(LinkPrefixEnd("no scheme here"), nullptr);
  // A colon with no name before it is no prefix, just like text without a colon.
  EXPECT_EQ(LinkPrefixEnd(":x"), nullptr);
  const char* rest = nullptr;
  // Scheme names match in either letter case, and the rest begins right after the second slash.
  EXPECT_EQ(ClassifyLink("HELP://a", &rest), kLinkSchemeHelp);
  EXPECT_STREQ(rest, "a");
  // One slash is not enough for the program's own schemes: this counts as a foreign link, which
  // fits the refusal of "help:index" in the table above.
  EXPECT_EQ(ClassifyLink("help:/a", &rest), kLinkSchemeOther);
}

}  // namespace
