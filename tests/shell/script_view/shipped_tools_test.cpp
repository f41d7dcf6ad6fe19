// The tools the program ships in its tool folder, used as a person uses them: the program starts
// with the build's tool folder, each tool is chosen from the toolbox's custom tool drop-down and
// its givens are clicked in an empty sketch; the points it constructs stand where geometry puts
// them.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/files/document_file.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/tool_list.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/custom_tools/tool_folder.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/commands/menu_bindings.h"
#include "tests/shell/script_view/custom_tool_drop_down.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/view/sketch_view_driver.h"

namespace {

constexpr char kBuiltToolFolder[] = FIGURETTE_BINARY_DIR "/shell/Tool Folder";

struct Place {
  double h;
  double v;
};

struct ShippedTool {
  const char* item;                // in the drop-down
  std::vector<ShortPoint> clicks;  // the givens, in the order the tool asks for them
  std::vector<Place> constructed;  // the shown points the tool builds, in any order
  std::size_t shownObjects;        // everything the tool shows, the new givens with it
};

Place Weighted(const std::vector<ShortPoint>& p, double a, double b, double c) {
  return {(a * p[0].h + b * p[1].h + c * p[2].h) / (a + b + c), (a * p[0].v + b * p[1].v + c * p[2].v) / (a + b + c)};
}
double Distance(ShortPoint p, ShortPoint q) { return std::hypot(p.h - q.h, p.v - q.v); }

// A triangle with a horizontal base: its circumcenter is (250, 254), its orthocenter (220, 192).
const std::vector<ShortPoint> kTriangle = {{100, 300}, {400, 300}, {220, 100}};

std::vector<ShippedTool> ShippedTools() {
  const std::vector<ShortPoint>& t = kTriangle;
  const Place incenter = Weighted(t, Distance(t[1], t[2]), Distance(t[2], t[0]), Distance(t[0], t[1]));
  std::vector<Place> hexagon;
  for (int i = 1; i < 6; ++i) hexagon.push_back({250 + 120 * std::cos(i * M_PI / 3), 250 - 120 * std::sin(i * M_PI / 3)});
  // From (400, 220) the tangents touch the circle of radius 80 about (200, 220) where the
  // radius makes an angle whose cosine is 80 / 200 with the line to the point.
  const double across = 80 * std::sqrt(1 - 0.4 * 0.4);
  return {
      {"Triangle Centers/Centroid", t, {Weighted(t, 1, 1, 1)}, 3 + 3 + 1},
      {"Triangle Centers/Circumcenter", t, {{250, 254}}, 3 + 1 + 1},
      {"Triangle Centers/Incenter", t, {incenter}, 3 + 1 + 1},
      {"Triangle Centers/Orthocenter", t, {{220, 192}}, 3 + 1},
      {"Polygons on a Segment/Equilateral Triangle", {{150, 300}, {350, 300}}, {{250, 300 - 100 * std::sqrt(3.0)}}, 2 + 3 + 1 + 1},
      {"Polygons on a Segment/Square", {{150, 300}, {350, 300}}, {{350, 100}, {150, 100}}, 2 + 4 + 2 + 1},
      {"Regular Polygons/Regular Hexagon", {{250, 250}, {370, 250}}, hexagon, 2 + 6 + 5 + 1},
      {"Tangents/Tangents from a Point", {{200, 220}, {280, 220}, {400, 220}},
       {{232, 220 - across}, {232, 220 + across}}, 3 + 1 + 2 + 2},
  };
}

// Left to right, then top to bottom; places within a thousandth of a pixel count as in line.
bool Before(const Place& a, const Place& b) {
  const double ah = std::round(a.h * 1000), bh = std::round(b.h * 1000);
  return ah != bh ? ah < bh : a.v < b.v;
}

TEST(ShippedTools, EachToolOfTheToolFolderBuildsItsFigureOnTheGivensClicked) {
  for (const ShippedTool& tool : ShippedTools()) {
    SCOPED_TRACE(tool.item);
    RunningProgram program;
    ASSERT_EQ(program.Start({"-t", kBuiltToolFolder}), CFGTApp::StartResult::kStarted);
    SketchViewDriver view(program);
    view.Move({10, 10});
    ASSERT_TRUE(PumpUntil([] { return !ToolFolderScanRunning(); }));
    EXPECT_TRUE(program.alerts.Alerts().empty()) << "every document of the folder was read";

    (void)UseDropDown(program.app.MainFrame(), tool.item);
    ASSERT_EQ(ToolId, kToolCustomInUse);
    for (const ShortPoint at : tool.clicks) {
      view.Move(at);
      view.Click(at);
    }
    view.ChooseTool(kToolTranslateArrow);

    std::vector<ObjectRecord*> shown;
    for (ObjectRecord* object : view.PageObjects()) {
      if (object->toolPreview == 0 && object->hidden == kShown) shown.push_back(object);
    }
    EXPECT_EQ(shown.size(), tool.shownObjects);
    std::vector<Place> built;
    std::size_t freePoints = 0;
    for (const ObjectRecord* object : shown) {
      if (object->objectClass != kPointClass) continue;
      if (object->constructionIndex == IndependentObjectConstruction) {
        ++freePoints;
        continue;
      }
      ASSERT_EQ(object->defined, 1);
      const RealPoint at = PointPosition(object);
      built.push_back({at.h, at.v});
    }
    EXPECT_EQ(freePoints, tool.clicks.size()) << "each click made one given, and the tool no free point";
    std::vector<Place> expected = tool.constructed;
    std::sort(built.begin(), built.end(), Before);
    std::sort(expected.begin(), expected.end(), Before);
    ASSERT_EQ(built.size(), expected.size());
    for (std::size_t i = 0; i < built.size(); ++i) {
      EXPECT_NEAR(built[i].h, expected[i].h, 1e-6) << "point " << i;
      EXPECT_NEAR(built[i].v, expected[i].v, 1e-6) << "point " << i;
    }
    FreeMenuBindings();  // the bindings the drop-down was chosen through
  }
}

// Each document of the folder also opens whole, as File > Open opens it, without a notice: one
// page for each tool, named after it, with the figure the tool was made from.
TEST(ShippedTools, EachDocumentOfTheToolFolderOpensWithAPageForEachOfItsTools) {
  RunningProgram program;
  ASSERT_EQ(program.Start({}), CFGTApp::StartResult::kStarted);
  const struct {
    const char* file;
    std::vector<std::string> tools;
  } documents[] = {
      {"Triangle Centers.fgt", {"Centroid", "Circumcenter", "Incenter", "Orthocenter"}},
      {"Polygons on a Segment.fgt", {"Equilateral Triangle", "Square"}},
      {"Regular Polygons.fgt", {"Regular Hexagon"}},
      {"Tangents.fgt", {"Tangents from a Point"}},
  };
  for (const auto& expected : documents) {
    SCOPED_TRACE(expected.file);
    const std::string path = std::string(kBuiltToolFolder) + "/" + expected.file;
    DocumentRecord* document = nullptr;
    bool openAsCopy = true;
    ASSERT_EQ(OpenDocumentFile(path.c_str(), &document, &openAsCopy, nullptr, nullptr), kResultSuccess);
    EXPECT_FALSE(openAsCopy);
    std::vector<std::string> tools, pages;
    ToolList* list = DocumentToolList(document);
    for (std::int32_t i = 0; i < ToolListCount(list); ++i) {
      char name[81];
      EXPECT_TRUE(ToolListEntryName(list, i, name, sizeof name));
      tools.push_back(name);
    }
    for (std::uint32_t i = 0; i < DocumentPageCount(document); ++i) {
      const SketchRecord* page = DocumentPages(document)[i];
      pages.push_back(page->name != nullptr ? page->name : "");
      EXPECT_NE(page->firstObject, nullptr) << "the figure stands on its page";
    }
    EXPECT_EQ(tools, expected.tools);
    EXPECT_EQ(pages, expected.tools);
    FreeDocumentRecord(document);
  }
}

}  // namespace
