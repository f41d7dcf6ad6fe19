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
bool FollowsSavedState(int row) { return row == kSaveRow || row == kCloseRow; }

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
      {kQuitRow, {"&Quit", 0, kActionQuit}},     {kOpenRow, {"&Open...", 0, kActionFileOpen}},
      {kSaveAsRow, {"Save &As...", 0, kActionFileSave}}, {kNewSketchRow, {"&New Sketch", 0, kActionFileNew}},
      {kAboutRow, {"&About Figurette..."}},       {kCalculateRow, {"Calc&ulate...", 0, kActionCalculation}},
      {kSelectAllRow, {"Select &All", 0, kActionSelectAll}}, {kLinkButtonRow, {"&Link...", 0, kActionActionButton}},
      {kDefineCoordSystemRow, {"&Define Coordinate System", 0, kActionDefineCoordinateSystem}},
      {kGridRow, {"Show &Grid", 0, kActionGrid}}, {kPlotRow, {"&Plot Points...", 0, kActionPlotPoints}},
      {kPlotFunctionRow, {"Plot New &Function...", 0, kActionCalculation}}, {kPolarGridRow, {"&Polar Grid"}},
      {kSquareGridRow, {"&Square Grid"}},              {kRectangularGridRow, {"&Rectangular Grid"}},
      {kPreferencesRow, {"Pre&ferences...", 0, kActionPreferences}},
      {kToolboxRow, {"Show Tool&box", 0, kActionToolbox}},
      {kTextPaletteRow, {"Show &Text Palette", 0, kActionTextPalette}},
      {kMotionControllerRow, {"Show &Motion Controller", 0, kActionMotionController}},
      {kNewFunctionRow, {"&New Function...", 0, kActionCalculation}}, {kDocumentOptionsRow, {"&Document Options..."}},
      {kPageSetupRow, {"Page Set&up..."}},            {kPrintPreviewRow, {"Print Pre&view..."}},
      {kPrintRow, {"&Print..."}},                 {kNewParameterRow, {"&New Parameter..."}},
  };
}

// Enabled for any selection of one or more objects.
void AddAnySelection(Enabled* enabled, bool several) {
  (*enabled)[kHideRow] = {"&Hide ^A", 1, kActionHide};
  (*enabled)[kDeleteRow] = {"&Delete ^A", 1, kActionDelete};
  (*enabled)[kHideShowButtonRow] = {"&Hide/Show", 0, kActionActionButton};
  (*enabled)[kOtherColourRow] = {"&Other...", 0, kActionColour};
  (*enabled)[kCutRow] = {"Cu&t", 0, kActionCut};
  (*enabled)[kCopyRow] = {"&Copy", 0, kActionCopy};
  (*enabled)[kClearRow] = {"Cl&ear ^A", 1, kActionDelete};
  (*enabled)[kLabelRow] = {"Label ^A...", 1, kActionLabel};
  if (!several) (*enabled)[kPropertiesRow] = {"Pr&operties...", 0, kActionProperties};
}

// Enabled for a selection of geometric objects that may be animated, traced and transformed.
void AddGeometric(Enabled* enabled, bool several) {
  AddAnySelection(enabled, several);
  (*enabled)[kTranslateRow] = {"&Translate...", 0, kActionTransform};
  (*enabled)[kRotateRow] = {"&Rotate...", 0, kActionTransform};
  (*enabled)[kDilateRow] = {"&Dilate...", 0, kActionTransform};
  (*enabled)[kReflectRow] = {"Re&flect", 0, kActionTransform};
  (*enabled)[kAnimateRow] = {"&Animate ^A", 1, kActionAnimate};
  (*enabled)[kTraceRow] = {"&Trace ^A", 1, kActionTrace};
  (*enabled)[kAnimationButtonRow] = {"&Animation...", 0, kActionActionButton};
  (*enabled)[kShowLabelsRow] = several ? Item{"Show &Labels", 0, kActionLabels} : Item{"Show &Label", 0, kActionLabels};
}

void AddPoints(Enabled* enabled) {
  (*enabled)[kMarkRow] = {"Mark &Center", 0, kActionMark};
  (*enabled)[kMarkCentreRow] = {"Mark &Center", 0, kActionMark};
  (*enabled)[kCoordinatesRow] = {"Coordina&tes", 0, kActionRecipe};
  (*enabled)[kAbscissaRow] = {"Abscissa (&x)", 0, kActionRecipe};
  (*enabled)[kOrdinateRow] = {"Ordinate (&y)", 0, kActionRecipe};
  (*enabled)[kIterateRow] = {"&Iterate...", 0, kActionIterate};
}

void AddLineStyles(Enabled* enabled, int checkedStyle) {
  const char* texts[3] = {"&Dashed", "Thi&n", "Thic&k"};
  for (int style = 0; style < 3; ++style) {
    (*enabled)[kDashedRow + style] = {texts[style], style == checkedStyle ? 8 : 0, kActionLineStyle};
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
      {kQuitRow, {"&Quit"}},        {kOpenRow, {"&Open..."}},          {kNewSketchRow, {"&New Sketch"}},
      {kAboutRow, {"&About Figurette..."}}, {kPreferencesRow, {"Pre&ferences..."}}, {kToolboxRow, {"Show Tool&box"}},
      {kTextPaletteRow, {"Show &Text Palette"}},
      {kMotionControllerRow, {"Show &Motion Controller", 0, kActionMotionController}},
  };
  for (int row : {kSaveRow, kSaveAsRow, kCloseRow}) {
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
  enabled[kScrollButtonRow] = {"&Scroll...", 0, kActionActionButton};
  enabled[kDefineCoordSystemRow] = {"&Define Origin", 0, kActionDefineCoordinateSystem};
  ExpectRows(enabled);
}

TEST_F(CommandRows, TwoPoints) {
  ObjectRecord* a = sketch_.Point(100, 100);
  ObjectRecord* b = sketch_.Point(200, 100);
  sketch_.Select({a, b});
  Enabled enabled = WithSketch();
  AddGeometric(&enabled, true);
  AddPoints(&enabled);
  enabled[kSegmentRow] = {"&Segment", 0, kActionSegments};
  enabled[kCircleByCentreAndPointRow] = {"&Circle By Center+Point", 0, kActionRecipe};
  enabled[kMarkRow] = {"Mark &Vector", 0, kActionMark};
  enabled[kDistanceRow] = {"&Distance", 0, kActionRecipe};
  enabled[kMovementButtonRow] = {"&Movement...", 0, kActionActionButton};
  enabled[kLineRow] = {"&Line", 0, kActionSegments};
  enabled[kRayRow] = {"Ra&y", 0, kActionSegments};
  enabled[kMarkVectorRow] = {"Mark &Vector", 0, kActionMark};
  enabled[kLengthOrDistanceRow] = {"&Distance", 0, kActionRecipe};
  enabled[kCoordinateDistanceRow] = {"Coord&inate Distance", 0, kActionRecipe};
  enabled[kSplitMergeRow] = {"&Merge Points", 0, kActionMerge};
  ExpectRows(enabled);
}

TEST_F(CommandRows, TwoPointsAtOnePlaceMakeNoSegment) {
  ObjectRecord* a = sketch_.Point(100, 100);
  ObjectRecord* b = sketch_.Point(100, 100);
  sketch_.Select({a, b});
  for (int row : {kSegmentRow, kCircleByCentreAndPointRow, kLineRow, kRayRow}) {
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
  enabled[kPointOnObjectRow] = {"&Point On ^A", 1, kActionPointsOnObjects};
  enabled[kMidpointRow] = {"&Midpoint", 0, kActionRecipe};
  enabled[kMarkRow] = {"Mark &Mirror", 0, kActionMark};
  enabled[kLengthRow] = {"&Length", 0, kActionRecipe};
  enabled[kGeometricSlopeRow] = {"Geometric &Slope", 0, kActionRecipe};
  enabled[kSelectParentsRow] = {"Select Pare&nts", 0, kActionSelectRelatives};
  enabled[kDefineCoordSystemRow] = {"&Define Unit Distance", 0, kActionDefineCoordinateSystem};
  enabled[kMarkMirrorRow] = {"Mark &Mirror", 0, kActionMark};
  enabled[kLengthOrDistanceRow] = {"&Length", 0, kActionRecipe};
  enabled[kSlopeRow] = {"&Slope", 0, kActionRecipe};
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
  enabled[kMarkRow] = {"Mark &Center", 0, kActionMark};
  enabled[kMarkCentreRow] = {"Mark &Center", 0, kActionMark};
  enabled[kSelectParentsRow] = {"Select Pare&nts", 0, kActionSelectRelatives};
  // The free point goes onto the circle: the text names the point and the path.
  enabled[kSplitMergeRow] = {"&Merge ^A To ^B", 6, kActionMerge};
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
  enabled[kSegmentRow] = {"&Segments", 0, kActionSegments};
  enabled[kAngleBisectorRow] = {"Angle &Bisector", 0, kActionRecipe};
  enabled[kInteriorRow] = {"^A I&nterior", 7, kActionRecipe};
  enabled[kMarkRow] = {"Mark &Angle", 0, kActionMark};
  enabled[kAngleRow] = {"&Angle", 0, kActionRecipe};
  enabled[kLineRow] = {"&Lines", 0, kActionSegments};
  enabled[kRayRow] = {"&Rays", 0, kActionSegments};
  enabled[kMarkAngleRow] = {"Mark &Angle", 0, kActionMark};
  enabled[kMarkVectorRow] = {"Mark &Vector", 0, kActionMark};
  enabled[kAngleOrArcAngleRow] = {"&Angle", 0, kActionRecipe};
  enabled[kArcThroughThreePointsRow] = {"Arc Through &3 Points", 0, kActionRecipe};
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
      {kMarkRow, "Mark Rati&o", true},  {kMarkRatioRow, "Mark Rati&o", true},       {kRatioRow, "Rati&o", true},
      {kAngleBisectorRow, "Angle &Bisector", false}, {kArcThroughThreePointsRow, "Arc Through &3 Points", false},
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
  enabled[kMarkRow] = {"Mark Di&stance", 0, kActionMark};
  enabled[kSelectParentsRow] = {"Select Pare&nts", 0, kActionSelectRelatives};
  enabled[kDefineCoordSystemRow] = {"&Define Unit Distance", 0, kActionDefineCoordinateSystem};
  enabled[kMarkDistanceRow] = {"Mark Di&stance", 0, kActionMark};
  enabled[kTextStyleRow] = {"Te&xt Style...", 10, kActionTextStyle};
  enabled[kTabulateRow] = {"&Tabulate", 0, kActionRecipe};
  ExpectRows(enabled);
}

TEST_F(CommandRows, AFunction) {
  ObjectRecord* f = sketch_.Function();
  ASSERT_NE(f, nullptr);
  sketch_.Select({f});
  Enabled enabled = WithSketch();
  AddAnySelection(&enabled, false);
  enabled[kPlotFunctionRow] = {"Plot &Function", 0, kActionPlotFunction};
  enabled[kDerivativeRow] = {"Deri&vative", 0, kActionDerivative};
  enabled[kTextStyleRow] = {"Te&xt Style...", 10, kActionTextStyle};
  enabled[kEditDefinitionRow] = {"&Edit Function...", 0, kActionCalculation};
  enabled[kTabulateRow] = {"&Tabulate", 0, kActionRecipe};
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
  enabled[kMarkRow] = {"Mark &Center", 0, kActionMark};
  enabled[kMarkCentreRow] = {"Mark &Center", 0, kActionMark};
  enabled[kMarkMirrorRow] = {"Mark &Mirror", 0, kActionMark};
  enabled[kSelectParentsRow] = {"Select Pare&nts", 0, kActionSelectRelatives};
  enabled[kLocusRow] = {"Loc&us", 0, kActionLocus};
  ASSERT_EQ(s->style, circle->style);
  AddLineStyles(&enabled, s->style);
  ExpectRows(enabled);
}

TEST_F(CommandRows, SaveAndCloseAskForADialogOnceThereIsSomethingToSave) {
  ObjectRecord* a = sketch_.Point(100, 100);
  ObjectRecord* b = sketch_.Point(200, 100);
  sketch_.Select({a, b});
  ASSERT_EQ(sketch_.Run(kSegmentRow), 0);
  const MenuConditionResult save = sketch_.State(kSaveRow);
  EXPECT_NE(save.enable, 0);
  // No file of its own yet: saving asks for one.
  EXPECT_STREQ(CommandSketch::MenuText(save.text), "&Save...");
  const MenuConditionResult close = sketch_.State(kCloseRow);
  EXPECT_NE(close.enable, 0);
  EXPECT_STREQ(CommandSketch::MenuText(close.text), "&Close...");
}

TEST_F(CommandRows, ContextParamsBecomeTheItemsContexts) {
  // With nothing selected the Calculate and Plot Points items are offered over empty space.
  for (int row : {kCalculateRow, kPlotRow, kNewFunctionRow}) {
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
  const Case cases[] = {
      {0, true, kPointOnObjectRow},     {83, true, kThickRow},           {84, false, 0},
      {86, false, 0},                   {87, true, kTextStyleRow},       {88, true, kAngleOrArcAngleRow},
      {92, true, kMotionControllerRow}, {105, true, kIterateRow},        {106, true, kOtherColourRow},
      {108, true, kTextPaletteRow},     {114, true, kRemoveTableDataRow}, {115, true, kLabelRow},
      {116, false, 0},                  {-1, false, 0}};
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
