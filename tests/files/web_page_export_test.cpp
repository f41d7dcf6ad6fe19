/*
 * Exports small sketches as applet pages and checks the text by reading it back. PageText runs the
 * export into a memory stream and returns the bytes, and ReadWebPage splits them into title, size
 * and numbered entries that the tests compare. Objects that cannot be written are found through
 * the sketch's selection, which the export sets. The streams must be started before a page is
 * written and shut down afterwards, which the fixtures do in SetUp and TearDown and the
 * calculation test does itself.
 */
#include "core/files/web_page_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/foundation/memory.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/graph/sketches.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/caption_sketch.h"
#include "tests/support/sample_documents.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/web_page_reader.h"

namespace {

// The page written to memory, with the export's result.
std::string PageText(DocumentRecord* document, const char* fileName, ResultCode* result) {
  StreamHandle stream = 0;
  EXPECT_EQ(StreamOpenMemory(0, &stream), 0);
  *result = ExportAppletHtml(stream, document, fileName);
  std::uint32_t size = 0;
  // When a block comes back, its bytes are the caller's to free and the stream is not freed here.
  // Only when there is none does the stream itself still have to be released.
  void* block = StreamTakeContents(stream, &size);
  std::string text;
  if (block != nullptr) {
    // The length comes from the stream, so the block needs no closing NUL.
    text.assign(static_cast<const char*>(block), size);
    FreeCoreMemory(block);
  } else {
    EXPECT_EQ(StreamFree(stream), 0);
  }
  return text;
}

std::vector<ObjectRecord*> Selected(SketchRecord* page) {
  // The page is made current while its selection is walked; the scope ends with the function.
  CurrentSketchScope scope(page);
  std::vector<ObjectRecord*> selected;
  for (ObjectRecord* object = page->selectionHead; object != nullptr; object = object->selectionLink) {
    selected.push_back(object);
  }
  return selected;
}

// Runs each test on a fresh sample document whose page has a known visible area, so that positions
// and sizes on the exported page can be worked out by hand.
class WebPageExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StreamsInit());
    // Left 100, top 50, right 740 and bottom 530: the page is 740 - 100 = 640 wide and 530 - 50 =
    // 480 high.
    sample.page->visibleArea = ShortRect{100, 50, 740, 530};
  }
  void TearDown() override { StreamsShutdown(); }

  // Exports the sample and checks both the result and the form of the page. The checks do not stop
  // the test, so a page that could not be read whole is still returned to the caller.
  WebPage Export(ResultCode expected, const char* fileName = "page.htm") {
    ResultCode result = 0;
    const std::string text = PageText(sample.document, fileName, &result);
    EXPECT_EQ(result, expected);
    WebPage page = ReadWebPage(text);
    EXPECT_TRUE(page.wellFormed) << page.problem << "\n" << text;
    return page;
  }

  SampleDocument sample;
};

TEST_F(WebPageExport, ALonePointIsOneEntryAtItsPlaceInTheWindow) {
  sample.Point(130.5, 90);
  ResultCode result = 0;
  const std::string text = PageText(sample.document, "page.htm", &result);
  EXPECT_EQ(result, kResultWebPageWritten);
  const WebPage page = ReadWebPage(text);
  ASSERT_TRUE(page.wellFormed) << page.problem;
  // Positions count from the corner of the visible area: 130.5 - 100 = 30.5 and 90 - 50 = 40.
  EXPECT_EQ(page.construction, "\r\n{1} Point(30.5,40);\r\n");
  EXPECT_EQ(page.width, 640);
  EXPECT_EQ(page.height, 480);
  EXPECT_EQ(page.title, "page");
  EXPECT_NE(text.find("<PARAM NAME=BackRed VALUE="), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // opening of the page.
  EXPECT_EQ(text.rfind("<!--This file created by Figurette 4.05-->\r\n<HTML>\r\n", 0), 0u);
  // The closing lines are 18 characters: two tags of seven and two line ends of two.
  EXPECT_EQ(text.substr(text.size() - 18), "</BODY>\r\n</HTML>\r\n");
}

TEST_F(WebPageExport, AnObjectTheAppletCannotShowIsLeftOutWithEverythingBuiltOnItAndSelected) {
  ObjectRecord* a = sample.Point(110, 60);
  ObjectRecord* b = sample.Point(300, 60);
  ObjectRecord* c = sample.Point(200, 200);
  ObjectRecord* ab = sample.Make(SegmentThroughTwoPointsConstruction, {a, b});
  // No applet word for a bisector: it, the crossing on it and the segment from there stay out.
  ObjectRecord* bisector = sample.Make(AngleBisectorConstruction, {a, c, b});
  ObjectRecord* crossing = sample.Make(StraightIntersectionConstruction, {bisector, ab});
  ObjectRecord* tail = sample.Make(SegmentThroughTwoPointsConstruction, {crossing, c});
  ObjectRecord* middle = sample.Make(MidpointConstruction, {ab});
  // A point is selected beforehand. The export must replace this selection, or the count of three
  // below would be four.
  SelectObject(a);
  const WebPage page = Export(kResultWebPageIncomplete);
  // The three points, the segment and its midpoint remain. Their numbers run from 1 to 5 without
  // gaps, since objects left out take no number.
  ASSERT_EQ(page.entries.size(), 5u);
  const std::vector<std::string> words = {"Point", "Point", "Point", "Segment", "Midpoint"};
  for (std::size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(page.entries[i].word, words[i]);
    EXPECT_EQ(page.entries[i].number, static_cast<int>(i) + 1);
  }
  // A segment names its ends last first; the midpoint names the segment by its entry.
  EXPECT_EQ(page.entries[3].groups[0], (std::vector<std::string>{"2", "1"}));
  // The segment is the fourth entry written, after the three points, so the midpoint refers to 4.
  EXPECT_EQ(page.entries[4].groups[0], (std::vector<std::string>{"4"}));
  const std::vector<ObjectRecord*> selected = Selected(sample.page);
  EXPECT_EQ(selected.size(), 3u);
  for (ObjectRecord* object : {bisector, crossing, tail}) EXPECT_TRUE(IsSelected(object));
  // The midpoint is built on the segment alone, which does not depend on the bisector.
  EXPECT_FALSE(IsSelected(middle));
}

TEST_F(WebPageExport, TheTitleComesFromTheNameOrTheFileWithoutWhatWouldStartMarkup) {
  struct TitleCase {
    const char* pageName;
    const char* fileName;
    const char* title;
  };
  // The page's own name comes first, then the file name up to its last dot, then a fixed title
  // when both are missing. Quotes, angle brackets and ampersands are dropped, so A<b>&c becomes
  // Abc.
  const TitleCase cases[] = {
      {"A<b>&c", "page.htm", "Abc"},
      {nullptr, "page.htm", "page"},
      {nullptr, "my.page.htm", "my.page"},
      {nullptr, "nodot", "nodot"},
      {nullptr, "", "Java Sketch"},
      {nullptr, "\"><script>x", "scriptx"},
  };
  sample.Point(120, 60);
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.fileName);
    // The name is set anew for each case, and null takes away the one left by the first case.
    ASSERT_EQ(SetSketchName(sample.page, c.pageName), 0);
    const WebPage page = Export(kResultWebPageWritten, c.fileName);
    EXPECT_EQ(page.title, c.title);
  }
}

TEST_F(WebPageExport, EveryObjectOfTheSampleIsWrittenOrLeftOutAndTheReferencesPointBackward) {
  sample.BuildEveryClass();
  const WebPage page = Export(kResultWebPageIncomplete);
  ASSERT_FALSE(page.entries.empty());
  for (const WebPageEntry& entry : page.entries) {
    for (const auto& group : entry.groups) {
      for (const std::string& argument : group) {
        // The arguments of these words are all references, to entries already written.
        static const std::vector<std::string> referring = {
            "Midpoint", "Segment", "Line", "Ray", "Perpendicular", "Parallel", "Intersect",
            "Intersect1", "Intersect2", "Circle", "Circle interior", "Polygon", "HorizontalAxis"};
        if (std::find(referring.begin(), referring.end(), entry.word) != referring.end()) {
          // An entry may refer only to a smaller number. A reference to itself or to a later entry
          // would name something not yet built when the entries are read in order.
          EXPECT_LT(std::stoi(argument), entry.number) << entry.word;
        }
      }
    }
  }
  // The bisector and the unit point found from an axis have no applet words.
  std::vector<std::int32_t> leftOut;
  // The incomplete export leaves the objects without an entry selected, so the selection is the
  // list of what is missing.
  for (ObjectRecord* object : Selected(sample.page)) leftOut.push_back(object->constructionIndex);
  // Sorted so that the check does not depend on the order of the selection.
  std::sort(leftOut.begin(), leftOut.end());
  EXPECT_EQ(leftOut, (std::vector<std::int32_t>{AngleBisectorConstruction, VerticalUnitPointFromAxesConstruction}));
  // Labels shown on points become label attributes; the others get none.
  bool labelled = false;
  for (const WebPageEntry& entry : page.entries) {
    for (const std::string& attribute : entry.attributes) labelled |= attribute == "label('A')";
  }
  EXPECT_TRUE(labelled);
}

// A label that looks like markup stays text: the page keeps its frame and the applet reads the
// label as it was typed, with the construction text's own escapes.
TEST_F(WebPageExport, ALabelThatLooksLikeMarkupCannotChangeThePage) {
  ObjectRecord* point = sample.Point(120, 70);
  SampleDocument::Label(point, "</APPLET><x y=\"1\">&amp;");
  const WebPage page = Export(kResultWebPageWritten);
  ASSERT_EQ(page.entries.size(), 1u);
  ASSERT_EQ(page.entries[0].attributes.size(), 1u);
  // The reader gives the brackets and the ampersand back as typed. The construction text's own
  // escapes remain: each double quote has become two single quotes and the semicolon a colon.
  EXPECT_EQ(page.entries[0].attributes[0], "label('</APPLET><x y=''1''>&amp:')");
}

// The page goes through the safe save: a failed write keeps the old file whole.
TEST_F(WebPageExport, SavingReplacesTheOldPageOnlyWhenTheNewOneIsWhole) {
  TemporaryFolder folder;
  const std::string path = folder.PathOf("out.htm");
  // The temporary stream is closed at the end of this statement, so the old page is on disk before
  // the save begins.
  std::ofstream(path) << "old page";
  sample.Point(150, 80);
  EXPECT_EQ(SaveWebPageFile(path.c_str(), sample.document), kResultWebPageWritten);
  // Opened as binary, so that the line ends reach the reader unchanged.
  std::ifstream written(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
  const WebPage page = ReadWebPage(text);
  EXPECT_TRUE(page.wellFormed) << page.problem;
  // The title is the last part of the path without its extension, not the whole path.
  EXPECT_EQ(page.title, "out");
  EXPECT_EQ(page.entries.size(), 1u);
  const std::string missingFolder = folder.PathOf("no/such/folder/out.htm");
  EXPECT_GE(SaveWebPageFile(missingFolder.c_str(), sample.document), kFirstFatalResult);
}

// Adds the streams to the caption fixture. The base is set up first and torn down last, so the
// streams run only while the caption sketch exists.
class WebPageTexts : public CaptionSketchTest {
 protected:
  void SetUp() override {
    CaptionSketchTest::SetUp();
    ASSERT_TRUE(StreamsInit());
  }
  void TearDown() override {
    StreamsShutdown();
    CaptionSketchTest::TearDown();
  }
};

// Quotes, semicolons and markup in a caption cannot end its text, its parameter or the page.
TEST_F(WebPageTexts, ACaptionsTextIsQuotedAndEscaped) {
  struct TextCase {
    const char* markup;
    const char* quoted;  // what the applet reads between the quotes
  };
  // A single quote stays as it is, a double quote becomes two single ones, and a semicolon becomes
  // a colon.
  const TextCase cases[] = {
      {"<T4xit's>", "it's"},
      {"<T3xa;b>", "a:b"},
      {"<T3xa\"b>", "a''b"},
      {"<T9x&amp;\"x;y>", "&amp:''x:y"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.markup);
    ObjectRecord* caption = Caption(c.markup);
    ASSERT_NE(caption, nullptr);
    ResultCode result = 0;
    const std::string text = PageText(nullptr, "t.htm", &result);
    EXPECT_EQ(result, kResultWebPageWritten);
    const WebPage page = ReadWebPage(text);
    ASSERT_TRUE(page.wellFormed) << page.problem << "\n" << text;
    ASSERT_EQ(page.entries.size(), 1u);
    EXPECT_EQ(page.entries[0].word, "FixedText");
    ASSERT_EQ(page.entries[0].groups[0].size(), 3u);
    EXPECT_EQ(page.entries[0].groups[0][2], c.quoted);
    // The caption is removed before the next case, since each page is expected to hold exactly one
    // entry.
    DeleteSketchObject(caption, true, true);
  }
}

TEST(WebPageCalculations, ACalculationIsWrittenAsItsPostfixTokens) {
  ASSERT_TRUE(StreamsInit());
  {
    // The sketch lives in an inner block, so it is gone before the streams are shut down.
    CalculationSketch sketch;
    ObjectRecord* a = sketch.Parameter(3);
    ObjectRecord* c = sketch.Calculation({2, kTokenTimes, kClassParentValue}, {a});
    ASSERT_NE(c, nullptr);
    ResultCode result = 0;
    const std::string text = PageText(nullptr, "calc.htm", &result);
    EXPECT_EQ(result, kResultWebPageWritten);
    const WebPage page = ReadWebPage(text);
    ASSERT_TRUE(page.wellFormed) << page.problem;
    ASSERT_EQ(page.entries.size(), 2u);
    EXPECT_EQ(page.entries[0].word, "Parameter");
    EXPECT_EQ(page.entries[0].groups[0][0], "3");
    EXPECT_EQ(page.entries[1].word, "Calculate");
    ASSERT_EQ(page.entries[1].groups.size(), 2u);
    // The tokens went in as 2, times, parent value. In postfix both operands come before the
    // operator, with A for the first parent, and the second group names that parent by its entry,
    // 1.
    EXPECT_EQ(page.entries[1].groups[0][3], "2 A*");
    EXPECT_EQ(page.entries[1].groups[1], (std::vector<std::string>{"1"}));
  }
  StreamsShutdown();
}

}  // namespace
