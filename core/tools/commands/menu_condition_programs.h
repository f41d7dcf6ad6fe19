// The menu condition of every command row that decides its item from the selection; rows with
// another state function hold an empty program. Categories and flags are named; texts are string
// group 1 items; the actions' parameters are recipes, mark roles, flags or contexts.
#pragma once

#include "core/tools/commands/command_actions.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/commands/construction_recipes.h"
#include "core/tools/commands/menu_conditions.h"
#include "core/tools/commands/menu_predicates.h"
#include "core/tools/commands/menu_texts.h"
#include "core/tools/commands/selection_summary.h"

namespace menu_programs {

// Zero bytes: the row keeps its place in the offsets and names but adds nothing to the joined
// area.
inline constexpr ProgramBytes<0> kNone{};

// A row's program with the row's name.
template <std::size_t N>
struct RowProgram {
  // The name takes no part in the condition itself; it is kept so that the build can compare it
  // with the program's position.
  CommandRowName row;
  ProgramBytes<N> bytes;
};
// Deduces the length from the program, so that programs of different sizes can stand in one list.
template <std::size_t N>
constexpr RowProgram<N> Row(CommandRowName row, const ProgramBytes<N>& bytes) {
  return {row, bytes};
}
// Drops the names and joins the bytes in argument order, the same order in which RowProgramOffsets
// and RowProgramNames list their entries.
template <std::size_t... N>
constexpr auto JoinRowPrograms(const RowProgram<N>&... rows) {
  return JoinBytes(rows.bytes...);
}
template <std::size_t... N>
constexpr auto RowProgramOffsets(const RowProgram<N>&... rows) {
  return ProgramOffsets(rows.bytes...);
}
// Gives the names as integers in list order, so entry 0 must be the row numbered 0;
// EachProgramAtItsRow relies on this.
template <std::size_t... N>
constexpr std::array<int, sizeof...(N)> RowProgramNames(const RowProgram<N>&... rows) {
  return {rows.row...};
}
// Shorthand for a Give whose action is kActionRecipe; the recipe travels in the parameter, so one
// action serves every construction and measurement made this way. The size is fixed at the 7 bytes
// of one Give.
constexpr ProgramBytes<7> Recipe(int text, int variant, RecipeId recipe) {
  return Give(text, variant, kActionRecipe, RecipeParam(recipe));
}

// Clauses are tried in order and the first one whose conditions all hold decides, with Default as
// the last resort. One path object gives the singular text and two or more the plural; a path
// object together with something that is not one matches neither clause and falls to the default.
inline constexpr auto kPointOnObject = JoinBytes(
    Clause(Selected(1), Has(kPathObjectCategory, 1), Give(kTextPointOnA, 1, kActionPointsOnObjects, 0)),
    Clause(HasAtLeast(kPathObjectCategory, 2), Only(kPathObjectCategory),
           Give(kTextPointsOnA, 1, kActionPointsOnObjects, 0)),
    Default(kTextPointOnObject));
// The second clause also accepts one segment, but the first has already taken that case, so the
// plural text means two or more.
inline constexpr auto kMidpoint = JoinBytes(
    Clause(Selected(1), Has(kSegmentCategory, 1), Recipe(kTextMidpoint, 0, kRecipeMidpoints)),
    Clause(HasAtLeast(kSegmentCategory, 1), Only(kSegmentCategory), Recipe(kTextMidpoints, 0, kRecipeMidpoints)),
    Default(kTextMidpoint));
// Two straight objects go by recipe and need the meeting predicate. A pair with at least one curve
// goes through its own action, and OnlyOf limits the pair to straight objects, circles and arcs;
// Relation(1) leads to the singular text and Relation(2) to the plural. A pair for which none of
// these holds falls to the default.
inline constexpr auto kIntersection = JoinBytes(
    Clause(Selected(2), Has(kStraightObjectCategory, 2), Predicate(kPredicateStraightsMeet),
           Recipe(kTextIntersection, 0, kRecipeStraightIntersection)),
    Clause(Selected(2), HasAtLeast(kCurveCategory, 1), OnlyOf(kStraightObjectCategory, kCircleCategory, kArcCategory),
           Relation(1), Give(kTextIntersection, 0, kActionIntersection, 0)),
    Clause(Selected(2), HasAtLeast(kCurveCategory, 1), OnlyOf(kStraightObjectCategory, kCircleCategory, kArcCategory),
           Relation(2), Give(kTextIntersections, 0, kActionIntersection, 0)),
    Default(kTextIntersection));
// Segments, lines and rays between the selected points.
constexpr auto Joined(int one, int several, int construction) {
  // Exactly two points must be distinct, while three or more are checked only for being points.
  // Two coinciding points therefore match neither clause and leave the default with the singular
  // text. The construction goes to the action as its parameter, which is how segments, lines and
  // rays share this program.
  return JoinBytes(Clause(Flag(kFlagTwoDistinctPoints), Give(one, 0, kActionSegments, construction)),
                   Clause(HasAtLeast(kPointCategory, 3), Only(kPointCategory), Give(several, 0, kActionSegments, construction)),
                   Default(one));
}
inline constexpr auto kSegment = Joined(kTextSegment, kTextSegments, SegmentThroughTwoPointsConstruction);
// Parallels and perpendiculars: to each straight object through one point, or through each point.
constexpr auto Through(int one, int several, RecipeId toEach, RecipeId throughEach) {
  // One point and one straight object give the singular text. For more, exactly one side may be
  // single: a point with three lines passes AllButOne for straight objects and uses toEach, and
  // four points with one line pass AllButOne for points and use throughEach. Two points with two
  // lines match nothing and take the default.
  return JoinBytes(
      Clause(Selected(2), Has(kPointCategory, 1), Has(kStraightObjectCategory, 1), Recipe(one, 0, toEach)),
      Clause(Has(kPointCategory, 1), HasAtLeast(kStraightObjectCategory, 1), AllButOne(kStraightObjectCategory),
             Recipe(several, 0, toEach)),
      Clause(HasAtLeast(kPointCategory, 1), Has(kStraightObjectCategory, 1), AllButOne(kPointCategory),
             Recipe(several, 0, throughEach)),
      Default(one));
}
inline constexpr auto kParallel =
    Through(kTextParallelLine, kTextParallelLines, kRecipeParallelsToEach, kRecipeParallelsThroughEach);
inline constexpr auto kPerpendicular = Through(kTextPerpendicularLine, kTextPerpendicularLines,
                                               kRecipePerpendicularsToEach, kRecipePerpendicularsThroughEach);
// The bisected angle needs exactly three points, and the predicate turns down those that form a
// straight angle.
inline constexpr auto kAngleBisector = JoinBytes(
    Clause(Selected(3), Has(kPointCategory, 3), NotPredicate(kPredicateStraightAngle),
           Recipe(kTextAngleBisector, 0, kRecipeAngleBisector)),
    Default(kTextAngleBisector));
// Needs distinct points, as coinciding ones would give a radius of zero.
inline constexpr auto kCircleByCenterPoint = JoinBytes(
    Clause(Flag(kFlagTwoDistinctPoints), Recipe(kTextCircleByCenterPoint, 0, kRecipeCircleByCenterPoint)),
    Default(kTextCircleByCenterPoint));
// Either one centre with many radii or many centres with one radius. A point with two segments
// takes the second clause, and three points with one segment the third; two points with two
// segments fit none. The first two clauses use the same recipe and differ only in text, so the
// pair must be tested before the larger selection. Where a distance measurement can supply the
// radius, the measurements must be defined.
inline constexpr auto kCircleByCenterRadius = JoinBytes(
    Clause(Selected(2), Has(kPointCategory, 1),
           OnlyOf(kPointCategory, kSegmentCategory, kDistanceMeasurementCategory), Flag(kFlagMeasurementsDefined),
           Recipe(kTextCircleByCenterRadius, 0, kRecipeCirclesByRadii)),
    Clause(SelectedAtLeast(2), Has(kPointCategory, 1),
           OnlyOf(kPointCategory, kSegmentCategory, kDistanceMeasurementCategory), Flag(kFlagMeasurementsDefined),
           Recipe(kTextCirclesByCenterRadii, 0, kRecipeCirclesByRadii)),
    Clause(HasAtLeast(kPointCategory, 1), Has(kSegmentCategory, 1), AllButOne(kPointCategory),
           Recipe(kTextCirclesByCentersRadius, 0, kRecipeCirclesByCenters)),
    Clause(HasAtLeast(kPointCategory, 1), Has(kDistanceMeasurementCategory, 1), AllButOne(kPointCategory),
           Flag(kFlagMeasurementsDefined), Recipe(kTextCirclesByCentersRadius, 0, kRecipeCirclesByCenters)),
    Default(kTextCircleByCenterRadius));
// The clause for seven or more points must stay ahead of the one for three or more, which would
// also accept them: five points get variant 7 of the shorter text, eight get the general polygon
// text. Circles and arcs are not mixed, so one of each falls to the default. Arcs go through their
// own action instead of a recipe.
inline constexpr auto kInterior = JoinBytes(
    Clause(Only(kPointCategory), HasAtLeast(kPointCategory, 7), Recipe(kTextPolygonInterior, 0, kRecipePolygonInterior)),
    Clause(Only(kPointCategory), HasAtLeast(kPointCategory, 3), Recipe(kTextAInterior, 7, kRecipePolygonInterior)),
    Clause(Has(kCircleCategory, 1), Selected(1), Recipe(kTextCircleInterior, 0, kRecipeCircleInteriors)),
    Clause(Only(kCircleCategory), HasAtLeast(kCircleCategory, 2), Recipe(kTextCircleInteriors, 0, kRecipeCircleInteriors)),
    Clause(Has(kArcCategory, 1), Selected(1), Give(kTextArcInterior, 11, kActionArcInterior, 0)),
    Clause(Only(kArcCategory), HasAtLeast(kArcCategory, 2), Give(kTextArcInteriors, 11, kActionArcInterior, 0)),
    Default(kTextInterior));
// One flag over the whole selection decides, so a single object that cannot be transformed
// disables the command. The type tells the shared action which transformation is meant: 0
// translate, 1 rotate, 2 dilate and 3 reflect, as the row list passes them.
constexpr auto Transform(int text, int type) {
  return JoinBytes(Clause(Flag(kFlagAllTransformable), Give(text, 0, kActionTransform, type)), Default(text));
}
// Mark roles.
inline constexpr int kRoleCenter = 0, kRoleMirror = 1, kRoleVector = 3, kRoleAngle = 6, kRoleMeasuredAngle = 9,
                     kRoleScaleFactor = 10, kRoleSegmentRatio = 12, kRoleRatio = 15, kRoleDistance = 19,
                     kRoleCoordinateSystem = 20;
// Finds one role for the selection, so the exact shapes come before the loose ones. Two points
// mark a vector, three collinear points a ratio and three others an angle; four points, or a point
// with a line, fall through to the centre. Two segments mark a ratio before the mirror clause can
// take them as straight objects. Moving the centre clause up would hide the vector, ratio and
// angle roles of points.
inline constexpr auto kMark = JoinBytes(
    Clause(Selected(2), Has(kPointCategory, 2), Give(kTextMarkVector, 0, kActionMark, kRoleVector)),
    Clause(Selected(2), Has(kSegmentCategory, 2), Give(kTextMarkSegmentRatio, 0, kActionMark, kRoleSegmentRatio)),
    Clause(Selected(3), Has(kPointCategory, 3), Predicate(kPredicateCollinear),
           Give(kTextMarkRatio, 0, kActionMark, kRoleRatio)),
    Clause(Selected(3), Has(kPointCategory, 3), Give(kTextMarkAngle, 0, kActionMark, kRoleAngle)),
    Clause(HasAtLeast(kPointCategory, 1), Give(kTextMarkCenter, 0, kActionMark, kRoleCenter)),
    Clause(HasAtLeast(kStraightObjectCategory, 1), Give(kTextMarkMirror, 0, kActionMark, kRoleMirror)),
    Clause(Selected(1), Has(kPlainMeasurementCategory, 1), Flag(kFlagMeasurementsDefined),
           Give(kTextMarkScaleFactor, 0, kActionMark, kRoleScaleFactor)),
    Clause(Selected(1), Has(kDistanceMeasurementCategory, 1), Flag(kFlagMeasurementsDefined),
           Give(kTextMarkDistance, 0, kActionMark, kRoleDistance)),
    Clause(Selected(1), Has(kAngleMeasurementCategory, 1), Flag(kFlagMeasurementsDefined),
           Give(kTextMarkAngle, 0, kActionMark, kRoleMeasuredAngle)),
    Default(kTextMark));
// The first two clauses look at counts, categories and kPredicateAlways, so they can enable the
// item for a selection that has no locus; the failure hook of the background search greys it later
// in that case. The last clause accepts a single point that passes the driver predicate and tells
// the action so with parameter 1.
inline constexpr auto kLocus = JoinBytes(
    Clause(Selected(2), Has(kGeometricObjectCategory, 2), HasAtLeast(kPointOnPathCategory, 1),
           Predicate(kPredicateAlways), Give(kTextLocus, 0, kActionLocus, 0)),
    Clause(Selected(3), Has(kGeometricObjectCategory, 3), HasAtLeast(kPointCategory, 1),
           HasAtLeast(kPathObjectCategory, 1), Predicate(kPredicateAlways), Give(kTextLocus, 0, kActionLocus, 0)),
    Clause(Selected(1), Has(kPointCategory, 1), Predicate(kPredicateLocusDriver), Give(kTextLocus, 0, kActionLocus, 1)),
    Default(kTextLocus));
// Any selection will do; the default carries a different text, one that names no particular
// object.
inline constexpr auto kHide =
    JoinBytes(Clause(SelectedAtLeast(1), Give(kTextHideA, 1, kActionHide, 0)), Default(kTextHideObjects));
// A paused motion comes first, so resuming is offered whatever is selected. Pausing is offered
// only with nothing selected; with an object selected while motion runs, the test moves on to the
// animate clause, which is refused once everything selected is already animated whole. The context
// bits follow the same split: pause and resume over empty space, animate over an object.
inline constexpr auto kAnimate = JoinBytes(
    Clause(Flag(kFlagMotionPaused), Give(kTextResumeAnimation, 0, kActionPauseMotion, 1 | kParamEmptyContext)),
    Clause(Flag(kFlagMotionRunning), Selected(0),
           Give(kTextPauseAnimation, 0, kActionPauseMotion, kParamEmptyContext)),
    Clause(Flag(kFlagAnimatable), NotFlag(kFlagAllAnimatedWhole),
           Give(kTextAnimateA, 1, kActionAnimate, kParamObjectContext)),
    Default(kTextAnimate));
// The order does the sorting. Once the first clause has removed selections with nothing traceable,
// the next three handle those with some untraceable objects, using variants 0, 9 and 8 for none,
// some and all traced. What is left is fully traceable and uses the other text with variants 1, 3
// and 2. Three traceable objects of which one is traced pass the first five clauses by and get
// variant 3.
inline constexpr auto kTrace = JoinBytes(
    Clause(NotFlag(kFlagSomeTraceable), Disabled(kTextTrace)),
    Clause(Flag(kFlagSomeNotTraceable), NotFlag(kFlagSomeTraced), Give(kTextTrace, 0, kActionTrace, 0)),
    Clause(Flag(kFlagSomeNotTraceable), NotFlag(kFlagAllTraced), Give(kTextTrace, 9, kActionTrace, 0)),
    Clause(Flag(kFlagSomeNotTraceable), Give(kTextTrace, 8, kActionTrace, 0)),
    Clause(NotFlag(kFlagSomeTraced), Give(kTextTraceA, 1, kActionTrace, 0)),
    Clause(NotFlag(kFlagAllTraced), Give(kTextTraceA, 3, kActionTrace, 0)),
    Clause(HasAtLeast(kGeometricObjectCategory, 1), Give(kTextTraceA, 2, kActionTrace, 0)),
    Default(kTextTrace));
// Selected animated objects are changed alone; with nothing selected but motion running, all of
// them are. Selecting only objects that are not animated gives neither. While motion is paused
// both clauses fail and the item stays at its default.
constexpr auto Speed(int one, int all, std::uint32_t selectionParam, std::uint32_t allParam) {
  return JoinBytes(
      Clause(NotFlag(kFlagMotionPaused), Flag(kFlagSomeAnimated),
             Give(one, 0, kActionChangeSpeed, selectionParam | kParamObjectContext)),
      Clause(NotFlag(kFlagMotionPaused), Flag(kFlagMotionRunning), Selected(0),
             Give(all, 0, kActionChangeSpeed, allParam | kParamEmptyContext)),
      Default(one));
}
inline constexpr auto kDelete =
    JoinBytes(Clause(SelectedAtLeast(1), Give(kTextDeleteA, 1, kActionDelete, 0)), Default(kTextDelete));
// Accepts any number of objects of one category with the same text. The count of at least one
// keeps an empty selection from qualifying.
constexpr auto EachSelected(int text, int category, RecipeId recipe) {
  return JoinBytes(Clause(HasAtLeast(category, 1), Only(category), Recipe(text, 0, recipe)), Default(text));
}
// A bare clause without a default, so that callers can chain it with others and add their own
// ending. Unlike EachSelected it allows a mixture: circles and circle interiors may be measured
// together.
template <typename... C>
constexpr auto AnyOf(int text, RecipeId recipe, C... categories) {
  return Clause(SelectedAtLeast(1), OnlyOf(categories...), Recipe(text, 0, recipe));
}
// Has no default because kLengthDistance continues with further clauses; a default here would end
// the test too early.
inline constexpr auto kDistancesClauses = JoinBytes(
    Clause(Selected(2), Has(kPointCategory, 2), Recipe(kTextDistance, 0, kRecipeDistance)),
    Clause(Selected(2), Has(kPointCategory, 1), Has(kStraightObjectCategory, 1),
           Recipe(kTextDistance, 0, kRecipePointLineDistance)));
inline constexpr auto kDistance = JoinBytes(kDistancesClauses, Default(kTextDistance));
inline constexpr auto kPerimeter = JoinBytes(
    AnyOf(kTextPerimeter, kRecipePerimeters, kPolygonInteriorCategory, kArcInteriorCategory), Default(kTextPerimeter));
// Shared with kPerimeterCircumference, so a change here alters both commands.
inline constexpr auto kCircumferenceClause =
    AnyOf(kTextCircumference, kRecipeCircumferences, kCircleCategory, kCircleInteriorCategory);
inline constexpr auto kCircumference = JoinBytes(kCircumferenceClause, Default(kTextCircumference));
// Shared with kAngleOrArcAngle, which adds the circle cases after it.
inline constexpr auto kAngleClause =
    Clause(Selected(3), Has(kPointCategory, 3), Recipe(kTextAngle, 0, kRecipeAngle));
inline constexpr auto kAngle = JoinBytes(kAngleClause, Default(kTextAngle));
// Circles are accepted themselves as well as interiors, so the area needs no interior to be
// constructed first.
inline constexpr auto kArea = JoinBytes(
    AnyOf(kTextArea, kRecipeAreas, kInteriorCategory, kArcInteriorCategory, kCircleCategory), Default(kTextArea));
// Arc measures of arcs, or of a circle and the points on it.
constexpr auto OnCircle(int text, RecipeId recipe) {
  // Selected counts the circle too: circle and two points make 3, circle and three points make 4.
  // The predicate then checks the points against the circle. There is no default, so users must
  // add one.
  return JoinBytes(Clause(Selected(3), Has(kCircleCategory, 1), Has(kPointCategory, 2), Predicate(kPredicateOnCircle),
                          Recipe(text, 0, recipe)),
                   Clause(Selected(4), Has(kCircleCategory, 1), Has(kPointCategory, 3), Predicate(kPredicateOnCircle),
                          Recipe(text, 0, recipe)));
}
// Any number of arcs can be measured at once, but the circle form handles a single circle with its
// points and uses a different recipe.
inline constexpr auto kArcAngle =
    JoinBytes(Clause(HasAtLeast(kArcFamilyCategory, 1), Only(kArcFamilyCategory), Recipe(kTextArcAngle, 0, kRecipeArcAngles)),
              OnCircle(kTextArcAngle, kRecipeArcAngleOnCircle), Default(kTextArcAngle));
// Built like kArcAngle, with the length recipes; the two should accept the same selections.
inline constexpr auto kArcLength = JoinBytes(
    Clause(HasAtLeast(kArcFamilyCategory, 1), Only(kArcFamilyCategory), Recipe(kTextArcLength, 0, kRecipeArcLengths)),
    OnCircle(kTextArcLength, kRecipeArcLengthOnCircle), Default(kTextArcLength));
inline constexpr auto kGeometricSlope = EachSelected(kTextGeometricSlope, kStraightObjectCategory, kRecipeSlopes);
// Also a part of kLengthDistance, where its place before the circle clauses matters.
inline constexpr auto kRadiusClause =
    AnyOf(kTextRadius, kRecipeRadii, kCircleCategory, kCircleInteriorCategory, kArcFamilyCategory);
inline constexpr auto kRadius = JoinBytes(kRadiusClause, Default(kTextRadius));
// Both forms share one recipe, which receives either two segments or three collinear points.
inline constexpr auto kRatio = JoinBytes(
    Clause(Selected(2), Has(kSegmentCategory, 2), Recipe(kTextRatio, 0, kRecipeRatio)),
    Clause(Selected(3), Has(kPointCategory, 3), Predicate(kPredicateCollinear), Recipe(kTextRatio, 0, kRecipeRatio)),
    Default(kTextRatio));
// Holds for every selection, so no default follows.
inline constexpr auto kCalculate = Always(kTextCalculate, 0, kActionCalculation, kParamEmptyContext);
// The second clause carries no predicate of its own: it is reached when the system is polar,
// because the first has taken every other case. Swapping them would give polar coordinates in all
// systems.
inline constexpr auto kCoordinates = JoinBytes(
    Clause(HasAtLeast(kPointCategory, 1), Only(kPointCategory), Predicate(kPredicateSystemNotPolar),
           Recipe(kTextCoordinates, 0, kRecipeCoordinates)),
    Clause(HasAtLeast(kPointCategory, 1), Only(kPointCategory), Recipe(kTextCoordinates, 0, kRecipePolarCoordinates)),
    Default(kTextCoordinates));
// Lines and circles may be mixed; the two clauses differ only in singular and plural text.
inline constexpr auto kEquation = JoinBytes(
    Clause(Selected(1), OnlyOf(kLineCategory, kCircleCategory), Give(kTextEquation, 0, kActionEquation, 0)),
    Clause(SelectedAtLeast(2), OnlyOf(kLineCategory, kCircleCategory), Give(kTextEquations, 0, kActionEquation, 0)),
    Default(kTextEquation));
// For rows that one flag settles. Selecting parents and selecting children use it with the same
// action and parameters 0 and 1.
constexpr auto WithFlag(int flag, int text, int action, std::uint32_t param) {
  return JoinBytes(Clause(Flag(flag), Give(text, 0, action, param)), Default(text));
}
// The button type is 0 here, and any selection is enough.
inline constexpr auto kHideShow = JoinBytes(Clause(SelectedAtLeast(1), Give(kTextHideShow, 0, kActionActionButton, 0)),
                                            Default(kTextHideShow));
// Action button types.
inline constexpr int kButtonAnimation = 2, kButtonMovement = 3, kButtonScroll = 4, kButtonPresentation = 7;
// Points are taken in pairs, so the count must be even: four points pass, five fall to the
// default.
inline constexpr auto kMovement = JoinBytes(
    Clause(Only(kPointCategory), HasAtLeast(kPointCategory, 2), Predicate(kPredicateEvenCount),
           Give(kTextMovement, 0, kActionActionButton, kButtonMovement)),
    Default(kTextMovement));
// Exactly one point, and nothing else in the selection.
inline constexpr auto kScroll = JoinBytes(
    Clause(Only(kPointCategory), Has(kPointCategory, 1), Give(kTextScroll, 0, kActionActionButton, kButtonScroll)),
    Default(kTextScroll));
// The parameters add up: 1 for a point, 2 for one distance and 6 for two, so a point with one
// distance gives 3 and with two distances 7; a circle has its own value, 8. In the clauses with a
// point, Has(kPointCategory, 1) makes sure the remaining objects are segments or distances. A
// selection that fits none of these can still create a whole system with parameter 0, as long as
// none is defined yet.
inline constexpr auto kDefineCoordinateSystem = JoinBytes(
    Clause(Has(kPointCategory, 1), Selected(1), Give(kTextDefineOrigin, 0, kActionDefineCoordinateSystem, 1)),
    Clause(Selected(1), Has(kCircleCategory, 1), Give(kTextDefineUnitCircle, 0, kActionDefineCoordinateSystem, 8)),
    Clause(Selected(1), OnlyOf(kSegmentCategory, kDistanceMeasurementCategory), Flag(kFlagMeasurementsDefined),
           Give(kTextDefineUnitDistance, 0, kActionDefineCoordinateSystem, 2)),
    Clause(Selected(2), Has(kPointCategory, 1), OnlyOf(kSegmentCategory, kDistanceMeasurementCategory, kPointCategory),
           Flag(kFlagMeasurementsDefined), Give(kTextDefineUnitDistance, 0, kActionDefineCoordinateSystem, 3)),
    Clause(Selected(2), OnlyOf(kSegmentCategory, kDistanceMeasurementCategory), Flag(kFlagMeasurementsDefined),
           Give(kTextDefineUnitDistances, 0, kActionDefineCoordinateSystem, 6)),
    Clause(Selected(3), Has(kPointCategory, 1), OnlyOf(kSegmentCategory, kDistanceMeasurementCategory, kPointCategory),
           Flag(kFlagMeasurementsDefined), Give(kTextDefineUnitDistances, 0, kActionDefineCoordinateSystem, 7)),
    Clause(NotPredicate(kPredicateSystemDefined), Give(kTextDefineCoordinateSystem, 0, kActionDefineCoordinateSystem, 0)),
    Default(kTextDefineCoordinateSystem));
// The four kinds of object are alternatives, as just one may be selected; the predicate must then
// accept it before its system can be marked.
inline constexpr auto kMarkCoordinateSystem = JoinBytes(
    Clause(Selected(1), OnlyOf(kAxisCategory, kPointCategory, kCoordinateSystemCategory, kCircleCategory),
           Predicate(kPredicateOneSystem), Give(kTextMarkCoordinateSystem, 0, kActionMark, kRoleCoordinateSystem)),
    Default(kTextMarkCoordinateSystem));
// Two defined measurements are plotted as x and y, or as polar values when the first clause was
// refused because the system is polar. A table offers its data. Everything else, including two
// measurements that are undefined, ends in the last entry, which always holds and so replaces a
// default.
inline constexpr auto kPlot = JoinBytes(
    Clause(Has(kMeasurementCategory, 2), Selected(2), Predicate(kPredicateSystemNotPolar),
           Flag(kFlagMeasurementsDefined), Recipe(kTextPlotAsXY, 0, kRecipePlotXY)),
    Clause(Has(kMeasurementCategory, 2), Selected(2), Flag(kFlagMeasurementsDefined),
           Recipe(kTextPlotAsPolar, 0, kRecipePlotPolar)),
    Clause(Has(kTableFamilyCategory, 1), Selected(1),
           Give(kTextPlotTableData, 0, kActionPlotTableData, kParamObjectContext)),
    Always(kTextPlotPoints, 0, kActionPlotPoints, kParamEmptyContext));
// Selected functions are plotted, and without any function the item offers to create one, through
// the calculation action. A function together with another object fits none of the clauses: it is
// not alone, not one of several functions, and the count is not 0. That case ends in the default.
inline constexpr auto kPlotFunction = JoinBytes(
    Clause(Has(kFunctionCategory, 1), Selected(1), Give(kTextPlotFunction, 0, kActionPlotFunction, kParamObjectContext)),
    Clause(HasAtLeast(kFunctionCategory, 2), Only(kFunctionCategory),
           Give(kTextPlotFunctions, 0, kActionPlotFunction, kParamObjectContext)),
    Clause(Has(kFunctionCategory, 0), Give(kTextPlotNewFunction, 0, kActionCalculation, 5 | kParamEmptyContext)),
    Default(kTextPlotNewFunction));
// Lines and rays accept the same points as segments; only the texts and the construction differ.
inline constexpr auto kLine = Joined(kTextLine, kTextLines, LineThroughTwoPointsConstruction);
inline constexpr auto kRay = Joined(kTextRay, kTextRays, RayThroughTwoPointsConstruction);
// With Shift, motion in another document wins over anything in this sketch, so this clause stands
// first and does not ask whether this sketch is paused. After that, selected animated objects are
// stopped with parameter 2, and with nothing selected all motions are stopped with 0 plus the
// context bit.
inline constexpr auto kStop = JoinBytes(
    Clause(Flag(kFlagShiftVariant), Flag(kFlagOtherDocumentMotion), Give(kTextStopAllSketches, 0, kActionStopAllDocuments, 0)),
    Clause(NotFlag(kFlagMotionPaused), Flag(kFlagSomeAnimated),
           Give(kTextStopAnimation, 0, kActionStopMotion, 2 | kParamObjectContext)),
    Clause(NotFlag(kFlagMotionPaused), Flag(kFlagMotionRunning), Selected(0),
           Give(kTextStopAllMotions, 0, kActionStopMotion, kParamEmptyContext)),
    Default(kTextStopAnimation));
// Hiding (parameter 0) is offered only when all labels are shown; a mixture counts as not shown,
// so three objects with one label hidden get the plural show text and parameter 1. In each pair
// the plural clause needs two geometric objects and must come first, since the singular one after
// it does not look at the number.
inline constexpr auto kLabels = JoinBytes(
    Clause(Flag(kFlagSomeLabelAllowed), Flag(kFlagAllLabelsShown), HasAtLeast(kGeometricObjectCategory, 2),
           Give(kTextHideLabels, 0, kActionLabels, 0)),
    Clause(Flag(kFlagSomeLabelAllowed), Flag(kFlagAllLabelsShown), Give(kTextHideLabel, 0, kActionLabels, 0)),
    Clause(Flag(kFlagSomeLabelAllowed), HasAtLeast(kGeometricObjectCategory, 2),
           Give(kTextShowLabels, 0, kActionLabels, 1)),
    Clause(Flag(kFlagSomeLabelAllowed), Give(kTextShowLabel, 0, kActionLabels, 1)), Default(kTextShowLabels));
// Sets no limit on what else is selected, so other objects alongside the points do not stop the
// command.
constexpr auto AtLeastPoints(int n, int text, int role) {
  return Clause(HasAtLeast(kPointCategory, n), Give(text, 0, kActionMark, role));
}
inline constexpr auto kMarkCenter = JoinBytes(AtLeastPoints(1, kTextMarkCenter, kRoleCenter), Default(kTextMarkCenter));
// One straight object is enough, even with points selected, whereas kMark would choose the centre
// in that case.
inline constexpr auto kMarkMirror =
    JoinBytes(Clause(HasAtLeast(kStraightObjectCategory, 1), Give(kTextMarkMirror, 0, kActionMark, kRoleMirror)),
              Default(kTextMarkMirror));
// Points have priority: with three points and an angle measurement the points' role is used. The
// measurement has a role of its own, 9 instead of 6, although the text is the same.
inline constexpr auto kMarkAngle = JoinBytes(
    AtLeastPoints(3, kTextMarkAngle, kRoleAngle),
    Clause(HasAtLeast(kAngleMeasurementCategory, 1), Flag(kFlagMeasurementsDefined),
           Give(kTextMarkAngle, 0, kActionMark, kRoleMeasuredAngle)),
    Default(kTextMarkAngle));
// Segments and measurements only need a minimum number, but the point form needs exactly three
// collinear points and nothing else. Two segments selected along with a measurement mark the
// segment ratio, since that clause comes first.
inline constexpr auto kMarkRatio = JoinBytes(
    Clause(HasAtLeast(kSegmentCategory, 2), Give(kTextMarkSegmentRatio, 0, kActionMark, kRoleSegmentRatio)),
    Clause(Has(kPointCategory, 3), Selected(3), Predicate(kPredicateCollinear),
           Give(kTextMarkRatio, 0, kActionMark, kRoleRatio)),
    Clause(HasAtLeast(kPlainMeasurementCategory, 1), Flag(kFlagMeasurementsDefined),
           Give(kTextMarkScaleFactor, 0, kActionMark, kRoleScaleFactor)),
    Default(kTextMarkRatio));
// An undefined measurement has no value to mark, so the flag is needed besides the category.
inline constexpr auto kMarkDistance = JoinBytes(
    Clause(HasAtLeast(kDistanceMeasurementCategory, 1), Flag(kFlagMeasurementsDefined),
           Give(kTextMarkDistance, 0, kActionMark, kRoleDistance)),
    Default(kTextMarkDistance));
inline constexpr auto kMarkVector = JoinBytes(AtLeastPoints(2, kTextMarkVector, kRoleVector), Default(kTextMarkVector));
// Works on one object at a time, whatever its kind.
inline constexpr auto kProperties =
    JoinBytes(Clause(Selected(1), Give(kTextProperties, 0, kActionProperties, 0)), Default(kTextProperties));
inline constexpr auto kAbscissa = EachSelected(kTextAbscissa, kPointCategory, kRecipeAbscissas);
inline constexpr auto kOrdinate = EachSelected(kTextOrdinate, kPointCategory, kRecipeOrdinates);
// Tries each reading of a length in turn and changes the item's text to match. Arcs selected alone
// are caught by the radius clause, so the arc length appears only for a circle with points on it,
// a mixture that the radius clause refuses.
inline constexpr auto kLengthDistance = JoinBytes(
    kDistancesClauses,
    Clause(HasAtLeast(kSegmentCategory, 1), Only(kSegmentCategory), Recipe(kTextLength, 0, kRecipeLengths)),
    kRadiusClause, OnCircle(kTextArcLength, kRecipeArcLengthOnCircle), Default(kTextLengthDistance));
// The polygon clause takes polygon interiors only, while kPerimeter also takes arc interiors;
// circles and their interiors then get the circumference text.
inline constexpr auto kPerimeterCircumference = JoinBytes(
    Clause(HasAtLeast(kPolygonInteriorCategory, 1), Only(kPolygonInteriorCategory),
           Recipe(kTextPerimeter, 0, kRecipePerimeters)),
    kCircumferenceClause, Default(kTextPerimeter));
// One program stands at the dashed, thin and thick rows, so it cannot name a style itself;
// EvaluateCommandRow is given the row as well. It has no condition and therefore needs no default.
inline constexpr auto kLineStyle = Clause(LineStyleResult(kFlagShiftVariant));
// Shift is tested first because the second clause would accept the same selection; the only
// difference is parameter 1 instead of 0. When the selection has no common text style, an open
// editor still enables the item.
inline constexpr auto kTextStyle = JoinBytes(
    Clause(Flag(kFlagShiftVariant), Flag(kFlagCommonTextStyle), Give(kTextTextStyle, 10, kActionTextStyle, 1)),
    Clause(Flag(kFlagCommonTextStyle), Give(kTextTextStyle, 10, kActionTextStyle, 0)),
    Clause(Predicate(kPredicateEditorOpen), Give(kTextTextStyle, 10, kActionTextStyle, 0)), Default(kTextTextStyle));
// Arcs selected alone are not accepted here, unlike in kArcAngle: the clauses cover three points,
// or one circle with its points.
inline constexpr auto kAngleOrArcAngle =
    JoinBytes(kAngleClause, OnCircle(kTextArcAngle, kRecipeArcAngleOnCircle), Default(kTextAngle));
// Nothing but action buttons may be selected, as they are what the new button works on.
inline constexpr auto kPresentation = JoinBytes(
    Clause(HasAtLeast(kActionButtonCategory, 1), Only(kActionButtonCategory),
           Give(kTextPresentation, 0, kActionActionButton, kButtonPresentation)),
    Default(kTextPresentation));
// The counts are exact and must agree for both categories: 1 and 1 give parameter 0, 3 and 3 give
// parameter 1, and two measurements match neither. At least one transformable object must be
// selected as well.
inline constexpr auto kParametric = JoinBytes(
    Clause(Has(kMeasurementCategory, 1), Has(kTextCategory, 1), Flag(kFlagSomeTransformable),
           Give(kTextParametric, 0, kActionParametricColour, 0)),
    Clause(Has(kMeasurementCategory, 3), Has(kTextCategory, 3), Flag(kFlagSomeTransformable),
           Give(kTextParametric, 0, kActionParametricColour, 1)),
    Default(kTextParametric));
// Parameter 1 is used with Shift and also when nothing is selected but the editor is open; a plain
// selection gives 0. The selection comes before the editor, so the editor clause decides only when
// nothing is selected.
inline constexpr auto kOtherColour = JoinBytes(
    Clause(Flag(kFlagShiftVariant), SelectedAtLeast(1), Give(kTextOtherColor, 0, kActionColour, 1)),
    Clause(SelectedAtLeast(1), Give(kTextOtherColor, 0, kActionColour, 0)),
    Clause(Predicate(kPredicateEditorOpen), Give(kTextOtherColor, 0, kActionColour, 1)), Default(kTextOtherColor));
// Hiding needs both the flag and the predicate; if either fails, the item offers to show the
// controller, so it is never disabled.
inline constexpr auto kMotionController = JoinBytes(
    Clause(Flag(kFlagMotionControllerShown), Predicate(kPredicateMotionController),
           Give(kTextHideMotionController, 0, kActionMotionController, 0)),
    Always(kTextShowMotionController, 0, kActionMotionController, 1));
inline constexpr auto kNewFunction = Always(kTextNewFunction, 0, kActionCalculation, 1 | kParamEmptyContext);
// Selected objects take precedence over a selection in the text editor. Clear uses the separate
// text and variant for objects, while Cut and Copy pass the same text twice, so their item looks
// alike in both cases.
constexpr auto SelectionOrEditor(int text, int textA, int variantA, int action) {
  return JoinBytes(Clause(SelectedAtLeast(1), Give(textA, variantA, action, 0)),
                   Clause(Predicate(kPredicateEditorSelection), Give(text, 0, action, 0)), Default(text));
}
// Two shapes of selection with different recipes: a circle with two points, or three points
// without a circle. Both have to satisfy the same predicate.
inline constexpr auto kArcOnCircle = JoinBytes(
    Clause(Has(kCircleCategory, 1), Has(kPointCategory, 2), Selected(3), Predicate(kPredicateOnCircle),
           Recipe(kTextArcOnCircle, 0, kRecipeArcOnCircle)),
    Clause(Has(kPointCategory, 3), Selected(3), Predicate(kPredicateOnCircle), Recipe(kTextArcOnCircle, 0, kRecipeArcByCenter)),
    Default(kTextArcOnCircle));
// Collinear points are refused because no circle passes through three of them.
inline constexpr auto kArcThroughPoints = JoinBytes(
    Clause(Has(kPointCategory, 3), Selected(3), NotPredicate(kPredicateCollinear),
           Recipe(kTextArcThrough3Points, 0, kRecipeArcThroughPoints)),
    Default(kTextArcThrough3Points));
inline constexpr std::uint32_t kDerivativeParam = kParamObjectContext;
// One function or several, but no mixture with other objects, as in kPlotFunction.
inline constexpr auto kDerivative = JoinBytes(
    Clause(Has(kFunctionCategory, 1), Selected(1), Give(kTextDerivative, 0, kActionDerivative, kDerivativeParam)),
    Clause(HasAtLeast(kFunctionCategory, 2), Only(kFunctionCategory),
           Give(kTextDerivatives, 0, kActionDerivative, kDerivativeParam)),
    Default(kTextDerivative));
inline constexpr std::uint32_t kIterateToDepth = 0x100;
// With Shift, iterating to a depth is tried first; if its conditions fail, the plain iteration can
// still be offered. Iterated images then turn the item into the terminal point command. The
// Disabled clause near the end keeps the to-depth text on the greyed item while Shift is held, so
// it must stay before the default with the plain text.
inline constexpr auto kIterate = JoinBytes(
    Clause(Flag(kFlagShiftVariant), HasAtLeast(kMeasurementCategory, 1), SelectedAtLeast(2),
           Predicate(kPredicateMeasurementOfFree), Predicate(kPredicatePreImagesFit),
           Give(kTextIterateToDepth, 0, kActionIterate, kIterateToDepth)),
    Clause(Flag(kFlagAllFreeGivens), Predicate(kPredicatePreImagesFit), Give(kTextIterate, 0, kActionIterate, 0)),
    Clause(Has(kIteratedImageCategory, 1), Selected(1), Predicate(kPredicateIteratedPoints),
           Recipe(kTextTerminalPoint, 0, kRecipeTerminalPoints)),
    Clause(HasAtLeast(kIteratedImageCategory, 1), Only(kIteratedImageCategory), Predicate(kPredicateIteratedPoints),
           Recipe(kTextTerminalPoints, 0, kRecipeTerminalPoints)),
    Clause(Flag(kFlagShiftVariant), Disabled(kTextIterateToDepth)), Default(kTextIterate));
// Calculation command flags of the edit entries, offered over an object.
inline constexpr std::uint32_t kEditParameter = 0x400A, kEditCalculation = 0x4002, kEditFunction = 0x4003,
                               kEditPlottedPoint = 0x4001;
// The three parameter clauses come before the measurement clause, so that a parameter that is also
// counted as a measurement gets the parameter text and edit flags. A function of the derivative
// family is refused, since the count of that category must be 0. A plotted point goes to the
// plotting action instead of the calculation.
inline constexpr auto kEditDefinition = JoinBytes(
    Clause(Has(kParameterCategory, 1), Flag(kFlagOneCalculation),
           Give(kTextEditParameter, 0, kActionCalculation, kEditParameter)),
    Clause(Has(kAngleParameterCategory, 1), Flag(kFlagOneCalculation),
           Give(kTextEditParameter, 0, kActionCalculation, kEditParameter)),
    Clause(Has(kDistanceParameterCategory, 1), Flag(kFlagOneCalculation),
           Give(kTextEditParameter, 0, kActionCalculation, kEditParameter)),
    Clause(Has(kMeasurementCategory, 1), Selected(1), Flag(kFlagOneCalculation),
           Give(kTextEditCalculation, 0, kActionCalculation, kEditCalculation)),
    Clause(Has(kFunctionCategory, 1), Selected(1), Has(kDerivativeFamilyCategory, 0),
           Give(kTextEditFunction, 0, kActionCalculation, kEditFunction)),
    Clause(Has(kPlottedPointCategory, 1), Selected(1), Predicate(kPredicatePlottedPoint),
           Give(kTextEditPlottedPoint, 0, kActionPlotPoints, kEditPlottedPoint)),
    Default(kTextEditDefinition));
inline constexpr auto kCoordinateDistance = JoinBytes(
    Clause(Selected(2), Has(kPointCategory, 2), Recipe(kTextCoordinateDistance, 0, kRecipeCoordinateDistance)),
    Default(kTextCoordinateDistance));
// Accepts the same objects as kGeometricSlope but measures with the coordinate recipe.
inline constexpr auto kSlope = EachSelected(kTextSlope, kStraightObjectCategory, kRecipeCoordinateSlopes);
// A selection alone is not enough: the properties flag must hold too.
inline constexpr auto kLabel = JoinBytes(
    Clause(SelectedAtLeast(1), Flag(kFlagPropertiesApply), Give(kTextLabelA, 1, kActionLabel, 0)), Default(kTextLabel));
// Measurements, analytic measures and merged texts may be mixed in one table.
inline constexpr auto kTabulate = JoinBytes(
    AnyOf(kTextTabulate, kRecipeTable, kMeasurementCategory, kAnalyticMeasureCategory, kMergedTextCategory),
    Default(kTextTabulate));
inline constexpr auto kAddTableData = JoinBytes(
    Clause(Has(kValueTableCategory, 1), Selected(1), Give(kTextAddTableData, 0, kActionAddTableData, 0)),
    Default(kTextAddTableData));
// Besides a single table, the predicate must find an entry that can be removed, a condition
// kAddTableData does not have.
inline constexpr auto kRemoveTableData = JoinBytes(
    Clause(Has(kValueTableCategory, 1), Selected(1), Predicate(kPredicateRemovableTableEntry),
           Give(kTextRemoveTableData, 0, kActionRemoveTableData, 0)),
    Default(kTextRemoveTableData));

// One program per row, beside the row's name; a compile-time check below holds each at the position
// its name gives.
#define FGT_ROW_PROGRAMS \
    Row(kPointOnObjectRow, kPointOnObject), \
    Row(kMidpointRow, kMidpoint), \
    Row(kIntersectionRow, kIntersection), \
    Row(kSegmentRow, kSegment), \
    Row(kParallelRow, kParallel), \
    Row(kPerpendicularRow, kPerpendicular), \
    Row(kAngleBisectorRow, kAngleBisector), \
    Row(kCircleByCentreAndPointRow, kCircleByCenterPoint), \
    Row(kCircleByCentreAndRadiusRow, kCircleByCenterRadius), \
    Row(kInteriorRow, kInterior), \
    Row(kTranslateRow, Transform(kTextTranslate, 0)), \
    Row(kRotateRow, Transform(kTextRotate, 1)), \
    Row(kDilateRow, Transform(kTextDilate, 2)), \
    Row(kReflectRow, Transform(kTextReflect, 3)), \
    Row(kMarkRow, kMark), \
    Row(kQuitRow, kNone), \
    Row(kOpenRow, kNone), \
    Row(kSaveRow, kNone), \
    Row(kSaveAsRow, kNone), \
    Row(kLocusRow, kLocus), \
    Row(kHideRow, kHide), \
    Row(kShowAllHiddenRow, kNone), \
    Row(kNewSketchRow, kNone), \
    Row(kUndoRow, kNone), \
    Row(kRedoRow, kNone), \
    Row(kSplitMergeRow, kNone), \
    Row(kAnimateRow, kAnimate), \
    Row(kTraceRow, kTrace), \
    Row(kIncreaseSpeedRow, Speed(kTextIncreaseSpeed, kTextIncreaseAllSpeeds, kSpeedFaster | kSpeedSelectionOnly, kSpeedFaster)), \
    Row(kDecreaseSpeedRow, Speed(kTextDecreaseSpeed, kTextDecreaseAllSpeeds, kSpeedSelectionOnly, 0)), \
    Row(kDeleteRow, kDelete), \
    Row(kAboutRow, kNone), \
    Row(kLengthRow, EachSelected(kTextLength, kSegmentCategory, kRecipeLengths)), \
    Row(kDistanceRow, kDistance), \
    Row(kPerimeterRow, kPerimeter), \
    Row(kCircumferenceRow, kCircumference), \
    Row(kAngleRow, kAngle), \
    Row(kAreaRow, kArea), \
    Row(kArcAngleRow, kArcAngle), \
    Row(kArcLengthRow, kArcLength), \
    Row(kGeometricSlopeRow, kGeometricSlope), \
    Row(kRadiusRow, kRadius), \
    Row(kRatioRow, kRatio), \
    Row(kCalculateRow, kCalculate), \
    Row(kCoordinatesRow, kCoordinates), \
    Row(kEquationRow, kEquation), \
    Row(kSelectAllRow, kNone), \
    Row(kSelectParentsRow, WithFlag(kFlagSomeHasParents, kTextSelectParents, kActionSelectRelatives, 0)), \
    Row(kSelectChildrenRow, WithFlag(kFlagSomeHasChildren, kTextSelectChildren, kActionSelectRelatives, 1)), \
    Row(kHideShowButtonRow, kHideShow), \
    Row(kAnimationButtonRow, WithFlag(kFlagAnimatable, kTextAnimationButton, kActionActionButton, kButtonAnimation)), \
    Row(kMovementButtonRow, kMovement), \
    Row(kLinkButtonRow, kNone), \
    Row(kScrollButtonRow, kScroll), \
    Row(kDefineCoordSystemRow, kDefineCoordinateSystem), \
    Row(kMarkCoordSystemRow, kMarkCoordinateSystem), \
    Row(kGridRow, kNone), \
    Row(kSnapPointsRow, kNone), \
    Row(kPlotRow, kPlot), \
    Row(kPlotFunctionRow, kPlotFunction), \
    Row(kPolarGridRow, kNone), \
    Row(kSquareGridRow, kNone), \
    Row(kRectangularGridRow, kNone), \
    Row(kLineRow, kLine), \
    Row(kRayRow, kRay), \
    Row(kEraseTracesRow, kNone), \
    Row(kStopAnimationRow, kStop), \
    Row(kShowLabelsRow, kLabels), \
    Row(kMarkCentreRow, kMarkCenter), \
    Row(kMarkMirrorRow, kMarkMirror), \
    Row(kMarkAngleRow, kMarkAngle), \
    Row(kMarkRatioRow, kMarkRatio), \
    Row(kMarkDistanceRow, kMarkDistance), \
    Row(kMarkVectorRow, kMarkVector), \
    Row(kPreferencesRow, kNone), \
    Row(kPropertiesRow, kProperties), \
    Row(kToolboxRow, kNone), \
    Row(kAbscissaRow, kAbscissa), \
    Row(kOrdinateRow, kOrdinate), \
    Row(kLengthOrDistanceRow, kLengthDistance), \
    Row(kPerimeterOrCircumferenceRow, kPerimeterCircumference), \
    Row(kDashedRow, kLineStyle), \
    Row(kThinRow, kLineStyle), \
    Row(kThickRow, kLineStyle), \
    Row(kTextStyleRow, kTextStyle), \
    Row(kTextPaletteRow, kNone), \
    Row(kAngleOrArcAngleRow, kAngleOrArcAngle), \
    Row(kCloseRow, kNone), \
    Row(kPresentationButtonRow, kPresentation), \
    Row(kParametricColourRow, kParametric), \
    Row(kOtherColourRow, kOtherColour), \
    Row(kMotionControllerRow, kMotionController), \
    Row(kNewFunctionRow, kNewFunction), \
    Row(kDocumentOptionsRow, kNone), \
    Row(kPageSetupRow, kNone), \
    Row(kPrintPreviewRow, kNone), \
    Row(kPrintRow, kNone), \
    Row(kCutRow, SelectionOrEditor(kTextCut, kTextCut, 0, kActionCut)), \
    Row(kCopyRow, SelectionOrEditor(kTextCopy, kTextCopy, 0, kActionCopy)), \
    Row(kPasteRow, kNone), \
    Row(kClearRow, SelectionOrEditor(kTextClear, kTextClearA, 1, kActionDelete)), \
    Row(kArcOnCircleRow, kArcOnCircle), \
    Row(kArcThroughThreePointsRow, kArcThroughPoints), \
    Row(kDerivativeRow, kDerivative), \
    Row(kIterateRow, kIterate), \
    Row(kEditDefinitionRow, kEditDefinition), \
    Row(kCoordinateDistanceRow, kCoordinateDistance), \
    Row(kSlopeRow, kSlope), \
    Row(kNewParameterRow, kNone), \
    Row(kLabelRow, kLabel), \
    Row(kTabulateRow, kTabulate), \
    Row(kAddTableDataRow, kAddTableData), \
    Row(kRemoveTableDataRow, kRemoveTableData)

// The row list is expanded three times, here and in the next two constants, so bytes, offsets and
// names cannot get out of step with one another.
inline constexpr auto kConditionArea = JoinRowPrograms(FGT_ROW_PROGRAMS);
inline constexpr auto kConditionOffsets = RowProgramOffsets(FGT_ROW_PROGRAMS);
inline constexpr auto kConditionRowNames = RowProgramNames(FGT_ROW_PROGRAMS);
#undef FGT_ROW_PROGRAMS

}  // namespace menu_programs

// Must hold for the check below to mean anything: with the size equal to the row count, the loop
// covers every program and stays inside the arrays.
static_assert(menu_programs::kConditionOffsets.size() == kCommandRowCount, "one condition program per command row");
// Every program stands at the row its name gives, so a program added, removed or moved out of step
// with CommandRowName stops the build.
consteval bool EachProgramAtItsRow() {
  // If the programs of rows 3 and 4 were swapped, the name at position 3 would be 4 and the build
  // would stop.
  for (int row = 0; row < kCommandRowCount; ++row) {
    if (menu_programs::kConditionRowNames[row] != row) return false;
  }
  return true;
}
static_assert(EachProgramAtItsRow(), "each condition program stands at the row its name gives");
inline constexpr const auto& kConditionArea = menu_programs::kConditionArea;
// The row is not checked here, so callers must pass one from 0 to kCommandRowCount - 1.
constexpr std::uint16_t ConditionOffset(int row) { return menu_programs::kConditionOffsets[row]; }
