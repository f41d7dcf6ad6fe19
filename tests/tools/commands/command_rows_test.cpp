// Every command row against a set of selections: the text each item shows, whether it is
// enabled and, where it matters, its variant and action. The expectations are the selection
// rules of the rows written out by hand, fixture by fixture.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_actions.h"
#include "core/tools/commands/command_table.h"
#include "core/tools/commands/selection_summary.h"
#include "tests/support/command_sketch.h"

namespace {

// The text of each row when no rule of its own applies.
const char* const kDefaultText[kCommandRowCount] = {
    "&Point On Object", "&Midpoint", "&Intersection", "&Segment", "Parall&el Line", "Perpen&dicular Line",
    "Angle &Bisector", "&Circle By Center+Point", "Circle By Center+&Radius", "I&nterior", "&Translate...",
    "&Rotate...", "&Dilate...", "Re&flect", "&Mark", "&Quit", "&Open...", "&Save...", "Save &As...", "Loc&us",
    "&Hide Objects", "&Show All Hidden", "&New Sketch", "&Undo", "&Redo", "&Split/Merge", "&Animate", "T&race",
    "&Increase Speed", "&Decrease Speed", "&Delete", "&About Figurette...", "&Length", "&Distance", "&Perimeter",
    "&Circumference", "&Angle", "Ar&ea", "Arc An&gle", "Arc &Length", "Geometric &Slope", "&Radius", "Rati&o",
    "Calc&ulate...", "Coordina&tes", "&Equation", "Select &All", "Select Pare&nts", "Select C&hildren",
    "&Hide/Show", "&Animation...", "&Movement...", "&Link...", "&Scroll...", "&Define Coordinate System",
    "&Mark Coordinate System", "Show &Grid", "&Snap Points", "&Plot Points...", "Plot New &Function...",
    "&Polar Grid", "&Square Grid", "&Rectangular Grid", "&Line", "Ra&y", "&Erase Traces", "&Stop Animation",
    "Show &Labels", "Mark &Center", "Mark &Mirror", "Mark &Angle", "Mark Rati&o", "Mark Di&stance", "Mark &Vector",
    "Pre&ferences...", "Pr&operties...", "Show Tool&box", "Abscissa (&x)", "Ordinate (&y)", "&Length/Distance",
    "&Perimeter", "&Dashed", "Thi&n", "Thic&k", "Te&xt Style...", "Show &Text Palette", "&Angle", "&Close",
    "&Presentation...", "&Parametric...", "&Other...", "Show &Motion Controller", "&New Function...",
    "&Document Options...", "Page Set&up...", "Print Pre&view...", "&Print...", "Cu&t", "&Copy", "&Paste", "Cl&ear",
    "&Arc On Circle", "Arc Through &3 Points", "Deri&vative", "&Iterate...", "&Edit Definition...",
    "Coord&inate Distance", "&Slope", "&New Parameter...", "Label...", "&Tabulate", "&Add Table Data...",
    "R&emove Table Data...",
};

// Rows whose state follows the document's saved state rather than the selection.
bool FollowsSavedState(int row) { return row == 17 || row == 87; }

constexpr int kAnyAction = -1;

struct Item {
  const char* text;
  int variant = 0;
  int action = kAnyAction;
};

using Enabled = std::map<int, Item>;

// Enabled in every fixture with a sketch, whatever is selected.
Enabled WithSketch() {
  return {
      {15, {"&Quit", 0, kActionQuit}},     {16, {"&Open...", 0, kActionFileOpen}},
      {18, {"Save &As...", 0, kActionFileSave}}, {22, {"&New Sketch", 0, kActionFileNew}},
      {31, {"&About Figurette..."}},       {43, {"Calc&ulate...", 0, kActionCalculation}},
      {46, {"Select &All", 0, kActionSelectAll}}, {52, {"&Link...", 0, kActionActionButton}},
      {54, {"&Define Coordinate System", 0, kActionDefineCoordinateSystem}},
      {56, {"Show &Grid", 0, kActionGrid}}, {58, {"&Plot Points...", 0, kActionPlotPoints}},
      {59, {"Plot New &Function...", 0, kActionCalculation}}, {60, {"&Polar Grid"}},
      {61, {"&Square Grid"}},              {62, {"&Rectangular Grid"}},
      {74, {"Pre&ferences...", 0, kActionPreferences}}, {76, {"Show Tool&box", 0, kActionToolbox}},
      {85, {"Show &Text Palette", 0, kActionTextPalette}},
      {91, {"Show &Motion Controller", 0, kActionMotionController}},
      {92, {"&New Function...", 0, kActionCalculation}}, {93, {"&Document Options..."}},
      {94, {"Page Set&up..."}},            {95, {"Print Pre&view..."}},
      {96, {"&Print..."}},                 {108, {"&New Parameter..."}},
  };
}

// Enabled for any selection of one or more objects.
void AddAnySelection(Enabled* enabled, bool several) {
  (*enabled)[20] = {"&Hide ^A", 1, kActionHide};
  (*enabled)[30] = {"&Delete ^A", 1, kActionDelete};
  (*enabled)[49] = {"&Hide/Show", 0, kActionActionButton};
  (*enabled)[90] = {"&Other...", 0, kActionColour};
  (*enabled)[97] = {"Cu&t", 0, kActionCut};
  (*enabled)[98] = {"&Copy", 0, kActionCopy};
  (*enabled)[100] = {"Cl&ear ^A", 1, kActionDelete};
  (*enabled)[109] = {"Label ^A...", 1, kActionLabel};
  if (!several) (*enabled)[75] = {"Pr&operties...", 0, kActionProperties};
}

// Enabled for a selection of geometric objects that may be animated, traced and transformed.
void AddGeometric(Enabled* enabled, bool several) {
  AddAnySelection(enabled, several);
  (*enabled)[10] = {"&Translate...", 0, kActionTransform};
  (*enabled)[11] = {"&Rotate...", 0, kActionTransform};
  (*enabled)[12] = {"&Dilate...", 0, kActionTransform};
  (*enabled)[13] = {"Re&flect", 0, kActionTransform};
  (*enabled)[26] = {"&Animate ^A", 1, kActionAnimate};
  (*enabled)[27] = {"&Trace ^A", 1, kActionTrace};
  (*enabled)[50] = {"&Animation...", 0, kActionActionButton};
  (*enabled)[67] = several ? Item{"Show &Labels", 0, kActionLabels} : Item{"Show &Label", 0, kActionLabels};
}

void AddPoints(Enabled* enabled) {
  (*enabled)[14] = {"Mark &Center", 0, kActionMark};
  (*enabled)[68] = {"Mark &Center", 0, kActionMark};
  (*enabled)[44] = {"Coordina&tes", 0, kActionRecipe};
  (*enabled)[77] = {"Abscissa (&x)", 0, kActionRecipe};
  (*enabled)[78] = {"Ordinate (&y)", 0, kActionRecipe};
  (*enabled)[104] = {"&Iterate...", 0, kActionIterate};
}

void AddLineStyles(Enabled* enabled, int checkedStyle) {
  const char* texts[3] = {"&Dashed", "Thi&n", "Thic&k"};
  for (int style = 0; style < 3; ++style) {
    (*enabled)[81 + style] = {texts[style], style == checkedStyle ? 8 : 0, kActionLineStyle};
  }
}

class CommandRows : public ::testing::Test {
 protected:
  void ExpectRows(const Enabled& enabled) {
    for (int row = 0; row < kCommandRowCount; ++row) {
      if (FollowsSavedState(row)) continue;
      SCOPED_TRACE(testing::Message() << "row " << row);
      const MenuConditionResult state = sketch_.State(row);
      const auto found = enabled.find(row);
      if (found == enabled.end()) {
        EXPECT_EQ(state.enable, 0);
        EXPECT_STREQ(CommandSketch::MenuText(state.text), kDefaultText[row]);
        continue;
      }
      EXPECT_NE(state.enable, 0);
      EXPECT_STREQ(CommandSketch::MenuText(state.text), found->second.text);
      EXPECT_EQ(state.variant, found->second.variant);
      if (found->second.action != kAnyAction) {
        EXPECT_EQ(state.action, found->second.action);
      }
    }
  }

  CommandSketch sketch_;
};

TEST_F(CommandRows, WithoutASketchOnlyTheRowsThatNeedNoneAreEnabled) {
  SketchRecord* page = CurrentSketch;
  SketchRecord* front = FrontSketch;
  SetCurrentSketch(nullptr, nullptr);
  FrontSketch = nullptr;
  const Enabled enabled = {
      {15, {"&Quit"}},        {16, {"&Open..."}},          {22, {"&New Sketch"}},
      {31, {"&About Figurette..."}}, {74, {"Pre&ferences..."}}, {76, {"Show Tool&box"}},
      {85, {"Show &Text Palette"}}, {91, {"Show &Motion Controller", 0, kActionMotionController}},
  };
  for (int row : {17, 18, 87}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(sketch_.State(row).enable, 0);
  }
  ExpectRows(enabled);
  FrontSketch = front;
  SetCurrentSketch(page, nullptr);
}

TEST_F(CommandRows, NothingSelected) {
  sketch_.Point(100, 100);
  sketch_.Point(200, 100);
  ExpectRows(WithSketch());
}

TEST_F(CommandRows, OnePoint) {
  ObjectRecord* a = sketch_.Point(100, 100);
  sketch_.Select({a});
  Enabled enabled = WithSketch();
  AddGeometric(&enabled, false);
  AddPoints(&enabled);
  enabled[53] = {"&Scroll...", 0, kActionActionButton};
  enabled[54] = {"&Define Origin", 0, kActionDefineCoordinateSystem};
  ExpectRows(enabled);
}

TEST_F(CommandRows, TwoPoints) {
  ObjectRecord* a = sketch_.Point(100, 100);
  ObjectRecord* b = sketch_.Point(200, 100);
  sketch_.Select({a, b});
  Enabled enabled = WithSketch();
  AddGeometric(&enabled, true);
  AddPoints(&enabled);
  enabled[3] = {"&Segment", 0, kActionSegments};
  enabled[7] = {"&Circle By Center+Point", 0, kActionRecipe};
  enabled[14] = {"Mark &Vector", 0, kActionMark};
  enabled[33] = {"&Distance", 0, kActionRecipe};
  enabled[51] = {"&Movement...", 0, kActionActionButton};
  enabled[63] = {"&Line", 0, kActionSegments};
  enabled[64] = {"Ra&y", 0, kActionSegments};
  enabled[73] = {"Mark &Vector", 0, kActionMark};
  enabled[79] = {"&Distance", 0, kActionRecipe};
  enabled[106] = {"Coord&inate Distance", 0, kActionRecipe};
  enabled[25] = {"&Merge Points", 0, kActionMerge};
  ExpectRows(enabled);
}

TEST_F(CommandRows, TwoPointsAtOnePlaceMakeNoSegment) {
  ObjectRecord* a = sketch_.Point(100, 100);
  ObjectRecord* b = sketch_.Point(100, 100);
  sketch_.Select({a, b});
  for (int row : {3, 7, 63, 64}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(sketch_.State(row).enable, 0);
  }
}

TEST_F(CommandRows, ASegment) {
  ObjectRecord* a = sketch_.Point(100, 100);
  ObjectRecord* b = sketch_.Point(200, 100);
  ObjectRecord* s = sketch_.Build(SegmentThroughTwoPointsConstruction, {a, b});
  sketch_.Select({s});
  Enabled enabled = WithSketch();
  AddGeometric(&enabled, false);
  enabled[0] = {"&Point On ^A", 1, kActionPointsOnObjects};
  enabled[1] = {"&Midpoint", 0, kActionRecipe};
  enabled[14] = {"Mark &Mirror", 0, kActionMark};
  enabled[32] = {"&Length", 0, kActionRecipe};
  enabled[40] = {"Geometric &Slope", 0, kActionRecipe};
  enabled[47] = {"Select Pare&nts", 0, kActionSelectRelatives};
  enabled[54] = {"&Define Unit Distance", 0, kActionDefineCoordinateSystem};
  enabled[69] = {"Mark &Mirror", 0, kActionMark};
  enabled[79] = {"&Length", 0, kActionRecipe};
  enabled[107] = {"&Slope", 0, kActionRecipe};
  AddLineStyles(&enabled, s->style);
  ExpectRows(enabled);
}

TEST_F(CommandRows, ACircleAndAPoint) {
  ObjectRecord* c = sketch_.Point(100, 100);
  ObjectRecord* p = sketch_.Point(150, 100);
  ObjectRecord* circle = sketch_.Build(CircleByCentreAndPointConstruction, {c, p});
  ObjectRecord* q = sketch_.Point(400, 400);
  sketch_.Select({circle, q});
  Enabled enabled = WithSketch();
  AddGeometric(&enabled, true);
  enabled[14] = {"Mark &Center", 0, kActionMark};
  enabled[68] = {"Mark &Center", 0, kActionMark};
  enabled[47] = {"Select Pare&nts", 0, kActionSelectRelatives};
  // The free point goes onto the circle: the text names the point and the path.
  enabled[25] = {"&Merge ^A To ^B", 6, kActionMerge};
  AddLineStyles(&enabled, circle->style);
  ExpectRows(enabled);
}

TEST_F(CommandRows, ThreePoints) {
  ObjectRecord* a = sketch_.Point(100, 100);
  ObjectRecord* b = sketch_.Point(200, 100);
  ObjectRecord* c = sketch_.Point(170, 260);
  sketch_.Select({a, b, c});
  Enabled enabled = WithSketch();
  AddGeometric(&enabled, true);
  AddPoints(&enabled);
  enabled[3] = {"&Segments", 0, kActionSegments};
  enabled[6] = {"Angle &Bisector", 0, kActionRecipe};
  enabled[9] = {"^A I&nterior", 7, kActionRecipe};
  enabled[14] = {"Mark &Angle", 0, kActionMark};
  enabled[36] = {"&Angle", 0, kActionRecipe};
  enabled[63] = {"&Lines", 0, kActionSegments};
  enabled[64] = {"&Rays", 0, kActionSegments};
  enabled[70] = {"Mark &Angle", 0, kActionMark};
  enabled[73] = {"Mark &Vector", 0, kActionMark};
  enabled[86] = {"&Angle", 0, kActionRecipe};
  enabled[102] = {"Arc Through &3 Points", 0, kActionRecipe};
  ExpectRows(enabled);
}

TEST_F(CommandRows, ThreeCollinearPointsMarkARatio) {
  ObjectRecord* a = sketch_.Point(100, 100);
  ObjectRecord* b = sketch_.Point(200, 100);
  ObjectRecord* c = sketch_.Point(300, 100);
  sketch_.Select({a, b, c});
  struct Case {
    int row;
    const char* text;
    bool enabled;
  };
  const Case cases[] = {
      {14, "Mark Rati&o", true},  {71, "Mark Rati&o", true},       {42, "Rati&o", true},
      {6, "Angle &Bisector", false}, {102, "Arc Through &3 Points", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.row);
    const MenuConditionResult state = sketch_.State(k.row);
    EXPECT_STREQ(CommandSketch::MenuText(state.text), k.text);
    EXPECT_EQ(state.enable != 0, k.enabled);
  }
}

TEST_F(CommandRows, AMeasurement) {
  ObjectRecord* a = sketch_.Point(100, 100);
  ObjectRecord* b = sketch_.Point(200, 100);
  ObjectRecord* d = sketch_.Build(MeasureDistanceConstruction, {a, b});
  ASSERT_NE(d, nullptr);
  sketch_.Select({d});
  Enabled enabled = WithSketch();
  AddAnySelection(&enabled, false);
  enabled[14] = {"Mark Di&stance", 0, kActionMark};
  enabled[47] = {"Select Pare&nts", 0, kActionSelectRelatives};
  enabled[54] = {"&Define Unit Distance", 0, kActionDefineCoordinateSystem};
  enabled[72] = {"Mark Di&stance", 0, kActionMark};
  enabled[84] = {"Te&xt Style...", 10, kActionTextStyle};
  enabled[110] = {"&Tabulate", 0, kActionRecipe};
  ExpectRows(enabled);
}

TEST_F(CommandRows, AFunction) {
  ObjectRecord* f = sketch_.Function();
  ASSERT_NE(f, nullptr);
  sketch_.Select({f});
  Enabled enabled = WithSketch();
  AddAnySelection(&enabled, false);
  enabled[59] = {"Plot &Function", 0, kActionPlotFunction};
  enabled[103] = {"Deri&vative", 0, kActionDerivative};
  enabled[84] = {"Te&xt Style...", 10, kActionTextStyle};
  enabled[105] = {"&Edit Function...", 0, kActionCalculation};
  enabled[110] = {"&Tabulate", 0, kActionRecipe};
  ExpectRows(enabled);
}

TEST_F(CommandRows, APointASegmentAndACircle) {
  ObjectRecord* a = sketch_.Point(100, 100);
  ObjectRecord* b = sketch_.Point(200, 100);
  ObjectRecord* s = sketch_.Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* circle = sketch_.Build(CircleByCentreAndPointConstruction, {a, b});
  ObjectRecord* p = sketch_.Point(400, 300);
  sketch_.Select({p, s, circle});
  Enabled enabled = WithSketch();
  AddGeometric(&enabled, true);
  enabled[14] = {"Mark &Center", 0, kActionMark};
  enabled[68] = {"Mark &Center", 0, kActionMark};
  enabled[69] = {"Mark &Mirror", 0, kActionMark};
  enabled[47] = {"Select Pare&nts", 0, kActionSelectRelatives};
  enabled[19] = {"Loc&us", 0, kActionLocus};
  ASSERT_EQ(s->style, circle->style);
  AddLineStyles(&enabled, s->style);
  ExpectRows(enabled);
}

TEST_F(CommandRows, SaveAndCloseAskForADialogOnceThereIsSomethingToSave) {
  ObjectRecord* a = sketch_.Point(100, 100);
  ObjectRecord* b = sketch_.Point(200, 100);
  sketch_.Select({a, b});
  ASSERT_EQ(sketch_.Run(3), 0);
  const MenuConditionResult save = sketch_.State(17);
  EXPECT_NE(save.enable, 0);
  // No file of its own yet: saving asks for one.
  EXPECT_STREQ(CommandSketch::MenuText(save.text), "&Save...");
  const MenuConditionResult close = sketch_.State(87);
  EXPECT_NE(close.enable, 0);
  EXPECT_STREQ(CommandSketch::MenuText(close.text), "&Close...");
}

TEST_F(CommandRows, ContextParamsBecomeTheItemsContexts) {
  // With nothing selected the Calculate and Plot Points items are offered over empty space.
  for (int row : {43, 58, 92}) {
    SCOPED_TRACE(row);
    const MenuConditionResult state = sketch_.State(row);
    EXPECT_EQ(state.param & kResolvedEmptyContext, kResolvedEmptyContext);
    EXPECT_EQ(state.param & kResolvedObjectContext, 0u);
  }
}

TEST(CommandNumbers, MapToRowsAsTheMenuDescriptionNamesThem) {
  struct Case {
    int number;
    bool found;
    int row;
  };
  const Case cases[] = {{0, true, 0},    {83, true, 83},   {84, false, 0},  {86, false, 0},   {87, true, 84},
                        {88, true, 86},  {92, true, 91},   {105, true, 104}, {106, true, 90}, {108, true, 85},
                        {114, true, 112}, {115, true, 109}, {116, false, 0}, {-1, false, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.number);
    int row = -7;
    EXPECT_EQ(CommandNumberToRow(k.number, &row), k.found);
    if (k.found) {
      EXPECT_EQ(row, k.row);
    }
  }
}

}  // namespace
