// Construction recipes: small byte programs, one per command that builds from the selection,
// that say how the selected objects become the parents of one or several new objects.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/tools/commands/byte_programs.h"

// Recipe ops.
inline constexpr std::uint8_t kRecipeBuild = 0;          // c: one object of construction c from all parents
// Only the first match moves, and the order of the others is kept.
inline constexpr std::uint8_t kRecipeToFront = 1;        // k: first parent of class k to the front
// The other parents are shared by every object built, and each match takes the first match's
// position. This op ends the recipe, as op 0 does.
inline constexpr std::uint8_t kRecipeEachOfClass = 2;    // k, c: builds c once per parent whose class is k
inline constexpr std::uint8_t kRecipeEachOfCategory = 3; // k, c: as above, by category
// Goes after the selected objects, so a later split op repeats it as a shared parent for each
// object built.
inline constexpr std::uint8_t kRecipeAppendSystem = 4;   // the sketch's coordinate system
inline constexpr std::uint8_t kRecipeAppendMeasuredSystem = 5;  // a system scaled by the two measurements

// Operands are stored as single bytes, so construction, class and category numbers used in recipes
// must fit in 0 to 255.
constexpr ProgramBytes<2> Build(int construction) { return Bytes(kRecipeBuild, construction); }
constexpr ProgramBytes<2> ToFront(int objectClass) { return Bytes(kRecipeToFront, objectClass); }
constexpr ProgramBytes<3> EachOfClass(int objectClass, int construction) {
  return Bytes(kRecipeEachOfClass, objectClass, construction);
}
constexpr ProgramBytes<3> EachOf(int category, int construction) {
  return Bytes(kRecipeEachOfCategory, category, construction);
}
constexpr ProgramBytes<1> AppendSystem() { return Bytes(kRecipeAppendSystem); }
constexpr ProgramBytes<1> AppendMeasuredSystem() { return Bytes(kRecipeAppendMeasuredSystem); }

// The recipes, in the order of the recipe area.
enum RecipeId : int {
  // The ids index kRecipeOffsets, so a new recipe needs its id and its entry in FGT_RECIPE_PARTS
  // at the same position.
  kRecipeMidpoints,
  kRecipeStraightIntersection,
  kRecipeParallelsToEach,
  kRecipeParallelsThroughEach,
  kRecipePerpendicularsToEach,
  kRecipePerpendicularsThroughEach,
  kRecipeAngleBisector,
  kRecipeCircleByCenterPoint,
  kRecipeCirclesByRadii,
  kRecipeCirclesByCenters,
  kRecipePolygonInterior,
  kRecipeCircleInteriors,
  kRecipeLengths,
  kRecipeDistance,
  kRecipePointLineDistance,
  kRecipePerimeters,
  kRecipeCircumferences,
  kRecipeAngle,
  kRecipeAreas,
  kRecipeArcAngles,
  kRecipeArcAngleOnCircle,
  kRecipeArcLengths,
  kRecipeArcLengthOnCircle,
  kRecipeSlopes,
  kRecipeRadii,
  kRecipeRatio,
  kRecipeCoordinates,
  kRecipePolarCoordinates,
  kRecipePlotXY,
  kRecipePlotPolar,
  kRecipeAbscissas,
  kRecipeOrdinates,
  kRecipeArcOnCircle,
  kRecipeArcByCenter,
  kRecipeArcThroughPoints,
  kRecipeTerminalPoints,
  kRecipeCoordinateDistance,
  kRecipeCoordinateSlopes,
  kRecipeTable,
  kRecipeArcSectors,
  kRecipeArcSegments,
  // Stays last: it is the number of recipes, not a recipe, and is not a valid argument for
  // RecipeParam.
  kRecipeCount
};

namespace recipe_parts {
// Two matching objects give two midpoints as one undo step; a single one gives one.
inline constexpr auto kMidpoints = EachOfClass(kStraightObjectClass, MidpointConstruction);
inline constexpr auto kStraightIntersection = Build(StraightIntersectionConstruction);
// Selecting lines L, M and then point P gives P, L, M after the move, and the split builds from P,
// L and from P, M. The point comes first however the user selected.
inline constexpr auto kParallelsToEach = JoinBytes(ToFront(kPointClass), EachOf(kStraightObjectCategory, ParallelLineConstruction));
// The mirror case: L, P, Q becomes P, L, Q, and splitting on points builds from P, L and from Q,
// L. The move puts the point slot ahead of the line; without it the parents would be L, P and L,
// Q.
inline constexpr auto kParallelsThroughEach = JoinBytes(ToFront(kPointClass), EachOfClass(kPointClass, ParallelLineConstruction));
inline constexpr auto kPerpendicularsToEach =
    JoinBytes(ToFront(kPointClass), EachOf(kStraightObjectCategory, PerpendicularLineConstruction));
inline constexpr auto kPerpendicularsThroughEach =
    JoinBytes(ToFront(kPointClass), EachOfClass(kPointClass, PerpendicularLineConstruction));
// No reordering happens here, so the order of selection decides which parent is which.
inline constexpr auto kAngleBisector = Build(AngleBisectorConstruction);
// The point selected first is also the first parent; swapping the two clicks swaps the parents.
inline constexpr auto kCircleByCenterPoint = Build(CircleByCentreAndPointConstruction);
// One point with distances r and s builds from P, r and from P, s.
inline constexpr auto kCirclesByRadii =
    JoinBytes(ToFront(kPointClass), EachOf(kDistanceUnionCategory, CircleByCentreAndRadiusConstruction));
// One distance with several points: r, P, Q becomes P, r, Q and builds from P, r and from Q, r.
inline constexpr auto kCirclesByCenters =
    JoinBytes(ToFront(kPointClass), EachOfClass(kPointClass, CircleByCentreAndRadiusConstruction));
inline constexpr auto kPolygonInterior = Build(PolygonInteriorConstruction);
inline constexpr auto kCircleInteriors = EachOfClass(kCircleClass, CircleInteriorConstruction);
inline constexpr auto kLengths = EachOfClass(kStraightObjectClass, MeasureLengthConstruction);
inline constexpr auto kDistance = Build(MeasureDistanceConstruction);
// Makes a single measurement from the whole selection, with the point first whichever was selected
// first.
inline constexpr auto kPointLineDistance = JoinBytes(ToFront(kPointClass), Build(MeasurePerpendicularDistanceConstruction));
// Matches by category instead of exact class, so objects of different classes within the category
// each get their own measurement.
inline constexpr auto kPerimeters = EachOf(kPerimeteredInteriorCategory, MeasurePerimeterConstruction);
inline constexpr auto kCircumferences = EachOf(kObjectCategory, MeasureCircumferenceConstruction);
inline constexpr auto kAngle = Build(MeasureAngleConstruction);
inline constexpr auto kAreas = EachOf(kObjectCategory, MeasureAreaConstruction);
inline constexpr auto kArcAngles = EachOf(kObjectCategory, MeasureArcAngleConstruction);
// Unlike kArcAngles, this makes one measurement from the circle and the other parents together.
// The circle moves to the front and the rest keep their selected order: P, C, Q becomes C, P, Q.
inline constexpr auto kArcAngleOnCircle = JoinBytes(ToFront(kCircleClass), Build(MeasureArcAngleConstruction));
inline constexpr auto kArcLengths = EachOf(kObjectCategory, MeasureArcLengthConstruction);
inline constexpr auto kArcLengthOnCircle = JoinBytes(ToFront(kCircleClass), Build(MeasureArcLengthConstruction));
inline constexpr auto kSlopes = EachOf(kObjectCategory, MeasureSlopeConstruction);
inline constexpr auto kRadii = EachOf(kObjectCategory, MeasureRadiusConstruction);
inline constexpr auto kRatio = Build(MeasureRatioConstruction);
// Points P and Q with the appended system S form P, Q, S; the split builds from P, S and from Q,
// S.
inline constexpr auto kCoordinates = JoinBytes(AppendSystem(), EachOfClass(kPointClass, MeasureCoordinatesConstruction));
inline constexpr auto kPolarCoordinates =
    JoinBytes(AppendSystem(), EachOfClass(kPointClass, MeasurePolarCoordinatesConstruction));
// The system must be appended before the build op, which ends the recipe; it thus follows the two
// measurements, which stay in selected order.
inline constexpr auto kPlotXY = JoinBytes(AppendMeasuredSystem(), Build(PlotPointFromMeasuresRectangularConstruction));
inline constexpr auto kPlotPolar = JoinBytes(AppendMeasuredSystem(), Build(PlotPointFromMeasuresPolarConstruction));
// The move comes after the append, so a point leads the list and the system stays behind it; P, Q,
// S gives P, S and Q, S.
inline constexpr auto kAbscissas =
    JoinBytes(AppendSystem(), ToFront(kPointClass), EachOfClass(kPointClass, MeasureAbscissaConstruction));
inline constexpr auto kOrdinates =
    JoinBytes(AppendSystem(), ToFront(kPointClass), EachOfClass(kPointClass, MeasureOrdinateConstruction));
// The circle goes first, and the points after it keep the order in which they were selected.
inline constexpr auto kArcOnCircle = JoinBytes(ToFront(kCircleClass), Build(ArcOnCircleConstruction));
inline constexpr auto kArcByCenter = Build(ArcByCentreAndTwoPointsConstruction);
inline constexpr auto kArcThroughPoints = Build(ArcThroughThreePointsConstruction);
inline constexpr auto kTerminalPoints = EachOfClass(kIteratedImageClass, IterationTerminalPointConstruction);
// One measurement from all selected objects, with the system as the last parent.
inline constexpr auto kCoordinateDistance = JoinBytes(AppendSystem(), Build(MeasureCoordinateDistanceConstruction));
// Each straight object is paired with the same appended system: L, M, S builds from L, S and from
// M, S.
inline constexpr auto kCoordinateSlopes =
    JoinBytes(AppendSystem(), EachOf(kStraightObjectCategory, MeasureCoordinateSlopeConstruction));
inline constexpr auto kTable = Build(ValueTableConstruction);
// Takes the same parents as kArcSegments and differs only in the construction;
// ConstructArcInteriorCommand chooses between the two.
inline constexpr auto kArcSectors = EachOfClass(kArcClass, ArcSectorConstruction);
inline constexpr auto kArcSegments = EachOfClass(kArcClass, ArcSegmentConstruction);
}  // namespace recipe_parts

// The list is written once and expanded twice below, so the area and its offsets cannot differ in
// order. It must follow RecipeId entry by entry.
#define FGT_RECIPE_PARTS                                                                                            \
  recipe_parts::kMidpoints, recipe_parts::kStraightIntersection, recipe_parts::kParallelsToEach,                   \
      recipe_parts::kParallelsThroughEach, recipe_parts::kPerpendicularsToEach,                                    \
      recipe_parts::kPerpendicularsThroughEach, recipe_parts::kAngleBisector, recipe_parts::kCircleByCenterPoint,  \
      recipe_parts::kCirclesByRadii, recipe_parts::kCirclesByCenters, recipe_parts::kPolygonInterior,              \
      recipe_parts::kCircleInteriors, recipe_parts::kLengths, recipe_parts::kDistance,                             \
      recipe_parts::kPointLineDistance, recipe_parts::kPerimeters, recipe_parts::kCircumferences,                  \
      recipe_parts::kAngle, recipe_parts::kAreas, recipe_parts::kArcAngles, recipe_parts::kArcAngleOnCircle,        \
      recipe_parts::kArcLengths, recipe_parts::kArcLengthOnCircle, recipe_parts::kSlopes, recipe_parts::kRadii,     \
      recipe_parts::kRatio, recipe_parts::kCoordinates, recipe_parts::kPolarCoordinates, recipe_parts::kPlotXY,     \
      recipe_parts::kPlotPolar, recipe_parts::kAbscissas, recipe_parts::kOrdinates, recipe_parts::kArcOnCircle,    \
      recipe_parts::kArcByCenter, recipe_parts::kArcThroughPoints, recipe_parts::kTerminalPoints,                  \
      recipe_parts::kCoordinateDistance, recipe_parts::kCoordinateSlopes, recipe_parts::kTable,      \
      recipe_parts::kArcSectors, recipe_parts::kArcSegments

// The recipes lie back to back without lengths or separators, so each one must end in op 0, 2 or
// 3, or the run would go on into its neighbour.
inline constexpr auto kRecipeArea = JoinBytes(FGT_RECIPE_PARTS);
// Where each recipe starts: the first takes 3 bytes, the second 2 and the third 5, so the offsets
// begin 0, 3, 5, 10.
inline constexpr auto kRecipeOffsets = ProgramOffsets(FGT_RECIPE_PARTS);
#undef FGT_RECIPE_PARTS
// Catches a missing or surplus recipe, but not two entries that are swapped relative to the ids.
static_assert(kRecipeOffsets.size() == kRecipeCount, "one recipe per RecipeId");

// Turns an id into the param that ConstructByRecipe expects. The value shifts when an earlier
// recipe changes length, so it should be computed through this function and not written out as a
// number.
constexpr std::uint32_t RecipeParam(RecipeId recipe) { return kRecipeOffsets[recipe]; }

// Action 0: builds the recipe at the offset from the selection (oldest first) as one undoable
// step; 0 when built, else the result code (nothing is left behind).
inline constexpr std::uint32_t kRecipeOffsetMaskValue = 0x3FFF;
// The param must be the start of a recipe; an offset inside one would read its operands as ops.
// Bits above the mask are ignored, and an offset beyond the area returns kResultParentsDoNotFit
// with nothing run.
ResultCode ConstructByRecipe(std::uint32_t param);
// The interiors of the selected arcs: sectors, or segments once the arc-interior menu chose them.
ResultCode ConstructArcInteriorCommand(std::uint32_t param);
// Only stores the choice for later runs of ConstructArcInteriorCommand; it builds nothing, and
// existing interiors are untouched. Sectors are the initial choice.
void SetArcInteriorSegments(bool segments);
// The same on a recipe given as bytes, for recipes outside the area.
ResultCode ConstructByRecipeBytes(const std::uint8_t* recipe, std::size_t length);
