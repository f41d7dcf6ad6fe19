/*
 * Sets out, as one constant row each, the ways an object can be made from its parents, and turns a
 * stored construction code into the number of its row. The code goes through
 * ConstructionStreamCode to an index, the index picks a row, and the row supplies the class,
 * category, drag codes, update handler and record hook. Index and stored code are separate
 * numberings that first part at row 16, so one must not be used for the other. The drag codes are
 * parsed and the two numberings compared while compiling, so a mismatch stops the build.
 */
#include "core/model/objects/construction_tables.h"

#include <iterator>

#include "core/model/objects/animation_settings.h"
#include "core/model/objects/arcs.h"
#include "core/model/objects/calculation_slots.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/construction_records.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/coordinate_texts.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/independent_objects.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/merged_text_slots.h"
#include "core/model/objects/object_data_transfer.h"
#include "core/model/objects/parametric_colour.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/pictures.h"
#include "core/model/objects/points.h"
#include "core/model/objects/polygons.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/objects/tables.h"
#include "core/model/objects/transform_records.h"
#include "core/model/objects/transformations.h"

namespace {

// Not constant: naming it in a constant expression stops the build.
void MalformedDragCodes() {}

// Drag codes written as the digits of the three modes, "00000/00000/00000", slots 0-4 left to
// right; anything else stops the build.
consteval DragPropagationCodes Drag(const char (&text)[18]) {
  // Starts with every code at zero, though the loops below write each mode and slot, because
  // constant evaluation may not hand back an object with members left unset.
  DragPropagationCodes result{};
  // Each mode takes six characters, its five digits and the slash after them, so slot s of mode m
  // stands at 6m + s. Mode 0 reads places 0 to 4, mode 1 places 6 to 10 and mode 2 places 12 to
  // 16; place 17 is the closing NUL, which makes up the 18 characters of the parameter. A literal
  // of another length does not match the parameter type and is refused before the loops are
  // reached.
  for (int mode = 0; mode < kDragModeCount; ++mode) {
    for (int slot = 0; slot < kDragSlotCount; ++slot) {
      // In the perpendicular line's row, "02000/00000/02000", place 1 holds '2' and gives mode 0,
      // slot 1 the code 2. Place 7 holds '0', so the same slot has code 0 in mode 1, and place 13
      // holds '2' again for mode 2. The groups are independent, so a construction with the same
      // codes in all modes has to spell its five digits three times.
      const char digit = text[mode * (kDragSlotCount + 1) + slot];
      // Codes run from 0 to 7, and the table uses both ends. The test also catches a slash that
      // has slipped into a digit's place: its character value is 47, one below '0', and the
      // subtraction would make it -1, which as an unsigned code is 4294967295. A code 8 would need
      // this limit raised together with whatever reads the codes.
      if (digit < '0' || digit > '7') MalformedDragCodes();
      // The language guarantees that '0' to '9' have consecutive values, so the difference is the
      // digit's number: '5' - '0' is 5.
      result.codes[mode][slot] = static_cast<std::uint32_t>(digit - '0');
    }
    // Checks the slashes at places 5 and 11. The last mode is left out because place 17, where its
    // slash would be, holds the NUL that ends the literal. Without this check a wrong character
    // between groups, as in "00000-00000/00000", would pass unseen, since the digit loop skips
    // those places.
    if (mode + 1 < kDragModeCount && text[mode * (kDragSlotCount + 1) + kDragSlotCount] != '/') {
      MalformedDragCodes();
    }
  }
  return result;
}

}  // namespace

// One row per ConstructionIndex (the ConstructionDescriptorTable). Class 20 stands for the first
// parent's image class, category 76 for its image category and 77 for the Locus rule; sub 21: not a
// transformation; measure 18: no measure; a template from 107 on is picked by a rule; -1 in the
// reference slot or the live references means there is none, -2 that it is computed.
//            code class  categ dupcheck distinct sig flags  tmpl  sub  meas  cs  ref  text  note  drag codes, modes 0/1/2    update, record hook
constexpr ConstructionDescriptor ConstructionDescriptorTable[] = {
    /*  0 */ {   0,    1,   4,   0,   0x000,   0, 0x00002,  111,  21,   19,  0,  -1,   -2,    0, Drag("00000/00000/00000"), UpdateIndependentObject, nullptr},  // IndependentObjectConstruction
    /*  1 */ {   1,    1,  11,   1,   0x000,   1, 0x01009,    1,  21,   18,  0,  -1,   -1,    1, Drag("00000/00000/00000"), MidpointOfSegment, nullptr},  // MidpointConstruction
    /*  2 */ {   2,    2,  14,   4,   0x0ff,   2, 0x04c11,    2,  21,   18,  0,  -1,   -1,    6, Drag("00000/00000/00000"), StraightThroughTwoPoints, nullptr},  // SegmentThroughTwoPointsConstruction
    /*  3 */ {   3,    3,  22,   1,   0x0ff,   2, 0x04001,    5,  21,   18,  0,  -1,   -1,    6, Drag("00000/00000/00000"), UpdateCircleByCentreAndPoint, nullptr},  // CircleByCentreAndPointConstruction
    /*  4 */ {   4,    3,  22,   1,   0x000,   4, 0x00041,    6,  21,   18,  0,  -1,   -1,    1, Drag("02000/02000/00000"), UpdateCircleByCentreAndRadius, nullptr},  // CircleByCentreAndRadiusConstruction
    /*  5 */ {   5,    2,  42,   1,   0x000,   6, 0x00401,    7,  21,   18,  0,   1,   -1,    1, Drag("02000/00000/02000"), PerpendicularThroughPoint, nullptr},  // PerpendicularLineConstruction
    /*  6 */ {   6,    2,  41,   1,   0x000,   6, 0x00401,    8,  21,   18,  0,   1,   -1,    1, Drag("02000/00000/02000"), ParallelThroughPoint, nullptr},  // ParallelLineConstruction
    /*  7 */ {   7,    2,  39,   1,   0x60c,   2, 0x00801,    9,  21,   18,  0,  -1,   -1,   11, Drag("00000/00000/00000"), UpdateAngleBisector, nullptr},  // AngleBisectorConstruction
    /*  8 */ {   8,    4,  15,   1,   0x001,   2, 0x00001,   10,  21,   18,  0,  -1,   -1,    1, Drag("00000/00000/00000"), PolygonFromPoints, nullptr},  // PolygonInteriorConstruction
    /*  9 */ {   9,    1,  40,   5,   0x0ff,   8, 0x01009,   11,  21,   18,  0,  -1,   -1,    5, Drag("00000/00000/00000"), IntersectionOfStraights, nullptr},  // StraightIntersectionConstruction
    /* 10 */ {  10,    5,  16,   1,   0x000,  10, 0x04001,   12,  21,   18,  0,  -1,   -1,    1, Drag("00000/00000/00000"), UpdateCircleInterior, nullptr},  // CircleInteriorConstruction
    /* 11 */ {  11,    1,  40,   1,   0x000,  11, 0x01009,   11,  21,   18,  0,  -1,   -1,    5, Drag("00000/00000/00000"), IntersectionOfStraightAndCurve, nullptr},  // StraightCircleIntersectionFirstConstruction
    /* 12 */ {  12,    1,  40,   1,   0x000,  11, 0x01009,   11,  21,   18,  0,  -1,   -1,    5, Drag("00000/00000/00000"), IntersectionOfStraightAndCurve, nullptr},  // StraightCircleIntersectionSecondConstruction
    /* 13 */ {  13,    1,  40,   1,   0x0ff,  13, 0x00009,   11,  21,   18,  0,  -1,   -1,    5, Drag("00000/00000/00000"), IntersectionOfCurves, nullptr},  // CircleCircleIntersectionFirstConstruction
    /* 14 */ {  14,    1,  40,   1,   0x0ff,  13, 0x00009,   11,  21,   18,  0,  -1,   -1,    5, Drag("00000/00000/00000"), IntersectionOfCurves, nullptr},  // CircleCircleIntersectionSecondConstruction
    /* 15 */ {  15,    1,  10,   0,   0x000,  15, 0x0100d,   13,  21,   18,  0,  -1,   -1,    7, Drag("20000/20000/20000"), PointOnPath, TransferPointOnPathRecord},  // PointOnObjectConstruction
    /* 16 */ {  76,   14,  51,   0,   0x000, 108, 0x40020,  114,  21,   18,  0,  -1,   -1,    1, Drag("00000/00000/00000"), RecomputeIterationRule, nullptr},  // IterationRuleConstruction
    /* 17 */ {  89,   14,  51,   0,   0x000, 108, 0x40020,  114,  21,   18,  0,  -1,   -1,    1, Drag("40000/40000/40000"), UpdateIterationDepthFromParameter, nullptr},  // IterationRuleToDepthConstruction
    /* 18 */ {  77,   15,  52,   1,   0x000,  50, 0x18100,   18,  21,   18,  0,  -1,   -1,    1, Drag("00000/00000/00000"), TakeIterationResult, nullptr},  // IteratedImageConstruction
    /* 19 */ {  88,    1,   4,   1,   0x000,  50, 0x00108,   19,  21,   18,  0,  -1,   -1,    1, Drag("00000/00000/00000"), UpdateIterationTerminalPoint, nullptr},  // IterationTerminalPointConstruction
    /* 20 */ {  16,   20,  76,   1,   0x006,  16, 0x00101,   20,   0,   18,  0,   0,   -1,    1, Drag("12200/13300/13300"), UpdateTransformedObject, nullptr},  // TranslateByVectorConstruction
    /* 21 */ {  17,   20,  76,   3,   0x000,  19, 0x00101,   21,   1,   18,  0,   0,   -1,    1, Drag("10000/10000/10000"), UpdateTransformedObject, TransferTransformRecord<1>},  // TranslateFixedRectangularConstruction
    /* 22 */ {  18,   20,  76,   2,   0x000,  20, 0x00141,   22,   2,   18,  0,   0,   -1,    4, Drag("14000/14000/14000"), UpdateTransformedObject, TransferTransformRecord<2>},  // TranslateFixedXMeasuredYConstruction
    /* 23 */ {  19,   20,  76,   2,   0x000,  20, 0x00141,   23,   3,   18,  0,   0,   -1,    4, Drag("14000/14000/14000"), UpdateTransformedObject, TransferTransformRecord<3>},  // TranslateMeasuredXFixedYConstruction
    /* 24 */ {  20,   20,  76,   1,   0x000,  20, 0x00141,   24,   4,   18,  0,   0,   -1,    4, Drag("14400/14400/14400"), UpdateTransformedObject, nullptr},  // TranslateMeasuredRectangularConstruction
    /* 25 */ {  21,   20,  76,   3,   0x000,  19, 0x00101,   25,   5,   18,  0,   0,   -1,    1, Drag("10000/10000/10000"), UpdateTransformedObject, TransferTransformRecord<5>},  // TranslateFixedPolarConstruction
    /* 26 */ {  22,   20,  76,   2,   0x00e,  16, 0x00101,   26,   6,   18,  0,   0,   -1,   14, Drag("12220/12220/12220"), UpdateTransformedObject, TransferTransformRecord<6>},  // TranslateFixedDistanceMarkedAngleConstruction
    /* 27 */ {  23,   20,  76,   2,   0x000,  23, 0x00141,   27,   7,   18,  0,   0,   -1,    4, Drag("14000/14000/14000"), UpdateTransformedObject, TransferTransformRecord<7>},  // TranslateFixedDistanceMeasuredAngleConstruction
    /* 28 */ {  24,   20,  76,   2,   0x000,  20, 0x00141,   28,   8,   18,  0,   0,   -1,    4, Drag("14000/14000/14000"), UpdateTransformedObject, TransferTransformRecord<8>},  // TranslateMeasuredDistanceFixedAngleConstruction
    /* 29 */ {  25,   20,  76,   1,   0x01c,  25, 0x00141,   29,   9,   18,  0,   0,   -1,   13, Drag("12224/12224/12224"), UpdateTransformedObject, nullptr},  // TranslateMeasuredDistanceMarkedAngleConstruction
    /* 30 */ {  26,   20,  76,   1,   0x000,  30, 0x00141,   30,  10,   18,  0,   0,   -1,    4, Drag("14400/14400/14400"), UpdateTransformedObject, nullptr},  // TranslateMeasuredPolarConstruction
    /* 31 */ {  27,   20,  76,   6,   0x000,  16, 0x00101,   31,  11,   18,  0,   0,   -1,    1, Drag("13000/13000/13000"), UpdateTransformedObject, TransferTransformRecord<11>},  // RotateByFixedAngleConstruction
    /* 32 */ {  28,   20,  76,   1,   0x038,  16, 0x00101,   32,  12,   18,  0,   0,   -1,   14, Drag("13222/13222/13222"), UpdateTransformedObject, nullptr},  // RotateByMarkedAngleConstruction
    /* 33 */ {  29,   20,  76,   1,   0x000,  33, 0x00141,   33,  13,   18,  0,   0,   -1,    4, Drag("13400/13400/13400"), UpdateTransformedObject, nullptr},  // RotateByMeasuredAngleConstruction
    /* 34 */ {  30,   20,  76,   2,   0x000,  16, 0x00101,   34,  14,   18,  0,   0,   -1,    1, Drag("13000/13000/13000"), UpdateTransformedObject, TransferTransformRecord<14>},  // DilateByFixedFactorConstruction
    /* 35 */ {  31,   20,  76,   1,   0x018,  36, 0x00101,   35,  15,   18,  0,   0,   -1,    1, Drag("13440/13440/13440"), UpdateTransformedObject, nullptr},  // DilateBySegmentRatioConstruction
    /* 36 */ {  32,   20,  76,   1,   0x038,  16, 0x00101,   36,  16,   18,  0,   0,   -1,   15, Drag("13222/13222/13222"), UpdateTransformedObject, nullptr},  // DilateByThreePointRatioConstruction
    /* 37 */ {  33,   20,  76,   1,   0x000,  40, 0x00141,   37,  17,   18,  0,   0,   -1,    4, Drag("13400/13400/13400"), UpdateTransformedObject, nullptr},  // DilateByMeasuredFactorConstruction
    /* 38 */ {  34,   20,  76,   7,   0x000,  43, 0x00101,   38,  18,   18,  0,   0,   -1,    1, Drag("13000/13000/13000"), UpdateTransformedObject, nullptr},  // ReflectInMirrorConstruction
    /* 39 */ {  35,    6,  77,   1,   0x000,  45, 0x00000,   39,  21,   18,  0,  -1,   -1,    1, Drag("02222/02222/02222"), UpdateLocusCurve, nullptr},  // LocusConstruction
    /* 40 */ {  36,    7,  43,  10,   0x000,   1, 0x00000,   40,  21,    0,  0,  -1,    6,    1, Drag("55555/55555/55555"), RecomputeMeasurement, nullptr},  // MeasureLengthConstruction
    /* 41 */ {  37,    7,  43,  10,   0x000,   2, 0x00001,   41,  21,    1,  0,  -1,    6,    1, Drag("55555/55555/55555"), RecomputeMeasurement, nullptr},  // MeasureDistanceConstruction
    /* 42 */ {  38,    7,  43,  10,   0x000,   6, 0x00001,   73,  21,    2,  0,  -1,    6,    1, Drag("55555/55555/55555"), RecomputeMeasurement, nullptr},  // MeasurePerpendicularDistanceConstruction
    /* 43 */ {  39,    7,  43,  10,   0x000,  99, 0x00001,   42,  21,    3,  0,  -1,    6,    1, Drag("55555/55555/55555"), RecomputeMeasurement, nullptr},  // MeasurePerimeterConstruction
    /* 44 */ {  40,    7,  43,  10,   0x000,  80, 0x00001,   43,  21,    4,  0,  -1,    6,    1, Drag("55555/55555/55555"), RecomputeMeasurement, nullptr},  // MeasureCircumferenceConstruction
    /* 45 */ {  41,    7,  44,  10,   0x60c,   2, 0x00001,   44,  21,    5,  0,  -1,    6,    1, Drag("55555/55555/55555"), RecomputeMeasurement, nullptr},  // MeasureAngleConstruction
    /* 46 */ {  42,    7,  45,  10,   0x000, 100, 0x00001,   45,  21,    6,  0,  -1,    6,    1, Drag("55555/55555/55555"), RecomputeMeasurement, nullptr},  // MeasureAreaConstruction
    /* 47 */ {  43,    7,  44,  10,   0x000,  53, 0x00001,  109,  21,    7,  0,  -1,    6,    1, Drag("55555/55555/55555"), RecomputeMeasurement, nullptr},  // MeasureArcAngleConstruction
    /* 48 */ {  44,    7,  43,  10,   0x000,  53, 0x00001,  108,  21,    8,  0,  -1,    6,    1, Drag("55555/55555/55555"), RecomputeMeasurement, nullptr},  // MeasureArcLengthConstruction
    /* 49 */ {  45,    7,  46,  10,   0x000,  60, 0x00001,   50,  21,    9,  0,  -1,    6,    1, Drag("55555/55555/55555"), RecomputeMeasurement, nullptr},  // MeasureSlopeConstruction
    /* 50 */ {  46,    7,  43,  10,   0x000,  98, 0x00001,   51,  21,   10,  0,  -1,    6,    1, Drag("55555/55555/55555"), RecomputeMeasurement, nullptr},  // MeasureRadiusConstruction
    /* 51 */ {  47,    7,  46,  10,   0x000,  73, 0x00001,  107,  21,   11,  0,  -1,    6,    1, Drag("55555/55555/55555"), RecomputeMeasurement, nullptr},  // MeasureRatioConstruction
    /* 52 */ {  48,   11,  28,  11,   0x000,  61, 0x00041,  112,  21,   12,  0,  -1,    6,    1, Drag("55555/55555/55555"), UpdateCalculationObject, nullptr},  // CalculationOfValuesConstruction
    /* 53 */ {  49,    0,  29,   0,   0x000,  65, 0x00001,   55,  21,   18,  2,  -1,    7,    1, Drag("55555/55555/55555"), UpdateCoordinateTextObject, nullptr},  // MeasureCoordinatesConstruction
    /* 54 */ {  50,    0,  31,   0,   0x000,  67, 0x00001,   56,  21,   18,  2,  -1,   13,    1, Drag("55555/55555/55555"), UpdateCoordinateTextObject, nullptr},  // LinearEquationConstruction
    /* 55 */ {  51,    0,  32,   0,   0x000,  69, 0x00001,   56,  21,   18,  2,  -1,   37,    1, Drag("55555/55555/55555"), UpdateCoordinateTextObject, nullptr},  // QuadraticEquationConstruction
    /* 56 */ {  52,    1,  35,   1,   0x000,   2, 0x10005,   57,  21,   18,  0,  -1,   -1,    1, Drag("24444/24444/24444"), UnitPointOnAxis, TransferUnitPointRecord},  // HorizontalUnitPointConstruction
    /* 57 */ {  53,    1,  35,   1,   0x000,   2, 0x10005,   58,  21,   18,  0,  -1,   -1,    1, Drag("24444/24444/24444"), UnitPointOnAxis, TransferUnitPointRecord},  // VerticalUnitPointConstruction
    /* 58 */ {  54,    1,  35,   1,   0x000,   2, 0x08001,   58,  19,   18,  0,  -1,   -1,    1, Drag("14444/14444/14444"), UnitPointOnOtherAxis, TransferUnitPointRecord},  // VerticalUnitPointFromPointsConstruction
    /* 59 */ {  55,    1,  35,   1,   0x000,   2, 0x08005,   58,  21,   18,  0,  -1,   -1,    1, Drag("24444/24444/24444"), UnitPointOnOtherAxis, TransferUnitPointRecord},  // VerticalUnitPointAlongPointsConstruction
    /* 60 */ {  56,    1,  35,   1,   0x000,  71, 0x08001,   58,  21,   18,  0,  -1,   -1,    1, Drag("04444/04444/04444"), UnitPointOnOtherAxis, TransferUnitPointRecord},  // VerticalUnitPointFromAxesConstruction
    /* 61 */ {  57,    1,  35,   1,   0x000,  71, 0x08005,   58,  21,   18,  0,  -1,   -1,    1, Drag("24444/24444/24444"), UnitPointOnOtherAxis, TransferUnitPointRecord},  // VerticalUnitPointAlongAxesConstruction
    /* 62 */ {  58,    9,  33,   0,   0x000,   2, 0x20421,   59,  21,   18,  0,  -1,   -1,    1, Drag("00000/00000/00000"), UpdateAxisThroughOrigin, nullptr},  // AxisThroughOriginConstruction
    /* 63 */ {  59,    9,  33,   0,   0x000,   4, 0x00461,   59,  21,   18,  0,  -1,   -1,    9, Drag("04000/00000/00000"), UpdateAxisWithUnitObject, nullptr},  // AxisWithUnitObjectConstruction
    /* 64 */ {  60,    9,  33,   0,   0x000,  10, 0x00021,   60,  21,   18,  0,  -1,   -1,   10, Drag("00000/00000/00000"), UpdateAxisOfUnitCircle, nullptr},  // AxisOfUnitCircleConstruction
    /* 65 */ {  61,    8,  34,   1,   0x000,  71, 0x08020,   61,  21,   18,  0,  -1,   -1,    1, Drag("00000/00000/00000"), CoordinateSystemFromAxes, nullptr},  // CoordinateSystemOfAxesConstruction
    /* 66 */ {  62,   10,  20,   0,   0x0ff, 108, 0x00000,  110,  21,   18,  0,  -1,   -1,    0, Drag("77777/77777/77777"), nullptr, TransferAnimationSettingsRecord},  // ActionButtonConstruction
    /* 67 */ {  63,    2,  12,   4,   0x0ff,   2, 0x04c11,    4,  21,   18,  0,  -1,   -1,    6, Drag("00000/00000/00000"), StraightThroughTwoPoints, nullptr},  // LineThroughTwoPointsConstruction
    /* 68 */ {  64,    2,  13,   1,   0x0ff,   2, 0x04c01,    3,  21,   18,  0,  -1,   -1,    6, Drag("00000/00000/00000"), StraightThroughTwoPoints, nullptr},  // RayThroughTwoPointsConstruction
    /* 69 */ {  65,    7,  46,  10,   0x000,  65, 0x00001,   62,  21,   13,  2,  -1,    6,    1, Drag("55555/55555/55555"), RecomputeMeasurement, nullptr},  // MeasureAbscissaConstruction
    /* 70 */ {  66,    7,  46,  10,   0x000,  65, 0x00001,   63,  21,   14,  2,  -1,    6,    1, Drag("55555/55555/55555"), RecomputeMeasurement, nullptr},  // MeasureOrdinateConstruction
    /* 71 */ {  67,    1,  53,   3,   0x000,  82, 0x00001,   64,  21,   18,  0,  -1,   -1,    1, Drag("00000/00000/00000"), PlotPoint, TransferPlottedPointRecord},  // PlotPointRectangularConstruction
    /* 72 */ {  68,    1,  53,   3,   0x000,  82, 0x00001,   65,  21,   18,  0,  -1,   -1,    1, Drag("00000/00000/00000"), PlotPoint, TransferPlottedPointRecord},  // PlotPointPolarConstruction
    /* 73 */ {  69,    1,  53,   3,   0x000,  83, 0x00001,   66,  21,   18,  3,  -1,   -1,    4, Drag("44000/44000/44000"), PlotPoint, nullptr},  // PlotPointFromMeasuresRectangularConstruction
    /* 74 */ {  70,    1,  53,   3,   0x000,  83, 0x00041,   67,  21,   18,  3,  -1,   -1,    4, Drag("44000/44000/44000"), PlotPoint, nullptr},  // PlotPointFromMeasuresPolarConstruction
    /* 75 */ {  71,   11,  54,  11,   0x000,  61, 0x00201,   68,  21,   15,  0,  -1,    1,    1, Drag("55555/55555/55555"), UpdateCalculationObject, nullptr},  // FunctionDefinitionConstruction
    /* 76 */ {  72,    6,  55,   1,   0x000,  86, 0x00001,  113,  21,   18,  2,  -1,   -1,    1, Drag("40000/40000/40000"), UpdatePlotCurve, nullptr},  // FunctionPlotConstruction
    /* 77 */ {  73,    0,  56,   0,   0x000,  88, 0x00081,   70,  21,   18,  0,  -1,   -2,    1, Drag("55555/55555/55555"), UpdateMergedTextObject, nullptr},  // MergedTextConstruction
    /* 78 */ {  74,    0,  29,   0,   0x000,  65, 0x00001,   72,  21,   18,  0,  -1,    8,    1, Drag("55555/55555/55555"), UpdateCoordinateTextObject, nullptr},  // MeasurePolarCoordinatesConstruction
    /* 79 */ {  75,   20,  76,   1,   0x000,  90, 0x00101,  115,  20,   18,  0,   0,   -1,    4, Drag("06666/06666/06666"), UpdateParametricColor, TransferColorParameters},  // ParametricColourConstruction
    /* 80 */ {  78,   11,  59,   9,   0x000,  93, 0x00201,   95,  21,   15,  0,  -1,    1,    1, Drag("55555/55555/55555"), UpdateCalculationObject, nullptr},  // DerivativeConstruction
    /* 81 */ {  79,   12,  24,   1,   0x006,  95, 0x06001,   87,  21,   18,  0,  -1,   -1,   10, Drag("00000/00000/00000"), UpdateArcOnCircle, nullptr},  // ArcOnCircleConstruction
    /* 82 */ {  80,   12,  24,   1,   0x00e,   2, 0x06001,   88,  21,   18,  0,  -1,   -1,    1, Drag("00000/00000/00000"), UpdateArcOnCircle, nullptr},  // ArcByCentreAndTwoPointsConstruction
    /* 83 */ {  81,   12,  24,   1,   0x00e,   2, 0x04001,   89,  21,   18,  0,  -1,   -1,   12, Drag("00000/00000/00000"), UpdateArcThroughThreePoints, nullptr},  // ArcThroughThreePointsConstruction
    /* 84 */ {  82,   13,  26,   1,   0x000, 101, 0x04001,   90,  21,   18,  0,  -1,   -1,    8, Drag("00000/00000/00000"), UpdateArcInterior, nullptr},  // ArcSectorConstruction
    /* 85 */ {  83,   13,  27,   1,   0x000, 101, 0x04001,   91,  21,   18,  0,  -1,   -1,    8, Drag("00000/00000/00000"), UpdateArcInterior, nullptr},  // ArcSegmentConstruction
    /* 86 */ {  84,   16,  61,   0,   0x000,   2, 0x00003,   96,  21,   18,  0,  -1,   -1,    1, Drag("00000/00000/00000"), PictureOnPointBounds, nullptr},  // PictureOnPointConstruction
    /* 87 */ {  85,   16,  61,   0,   0x006,   2, 0x00003,   97,  21,   18,  0,  -1,   -1,    6, Drag("00000/00000/00000"), PictureOnTwoPointsBounds, nullptr},  // PictureBetweenPointsConstruction
    /* 88 */ {  86,    7,  46,  10,   0x000, 102, 0x00001,  102,  21,   16,  3,  -1,    6,    1, Drag("55555/55555/55555"), RecomputeMeasurement, nullptr},  // MeasureCoordinateDistanceConstruction
    /* 89 */ {  87,    7,  46,  10,   0x000, 105, 0x00001,  103,  21,   17,  2,  -1,    6,    1, Drag("55555/55555/55555"), RecomputeMeasurement, nullptr},  // MeasureCoordinateSlopeConstruction
    /* 90 */ {  90,    0,  56,   0,   0x000, 107, 0x00081,   71,  21,   18,  0,  -1,    4,    1, Drag("02555/02555/02555"), UpdateTextMergedToPointObject, nullptr},  // TextMergedToPointConstruction
    /* 91 */ {  91,   17,  66,   1,   0x000,  50, 0x00080,  104,  21,   18,  0,  -1,   -1,    0, Drag("55555/55555/55555"), UpdateValueTable, nullptr},  // ValueTableConstruction
    /* 92 */ {  92,   17,  67,   1,   0x000,  50, 0x00080,  105,  21,   18,  0,  -1,   -1,    0, Drag("55555/55555/55555"), UpdateIterationTable, nullptr},  // IterationTableConstruction
};
// The table takes its length from its rows, so a dropped row is caught here; with a fixed length
// it would turn into a row of zeros at the end. Some cells depend on each other: rows 20 to 38
// carry their row number less 20 as sub, and a TransferTransformRecord hook repeats its row's sub
// as the template argument, as 14 does in row 34. Rows 11 and 12 differ only in their code, as do
// 13 and 14. Row 66 has a null update, and many rows have a null hook.
static_assert(std::size(ConstructionDescriptorTable) == kConstructionCount);

// ConstructionStreamCodeTable, stored code to ConstructionIndex.
constexpr std::uint8_t ConstructionStreamCodeTable[] = {
    /*  0- 9 */  0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
    /* 10-19 */ 10, 11, 12, 13, 14, 15, 20, 21, 22, 23,
    /* 20-29 */ 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
    /* 30-39 */ 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    /* 40-49 */ 44, 45, 46, 47, 48, 49, 50, 51, 52, 53,
    /* 50-59 */ 54, 55, 56, 57, 58, 59, 60, 61, 62, 63,
    /* 60-69 */ 64, 65, 66, 67, 68, 69, 70, 71, 72, 73,
    /* 70-79 */ 74, 75, 76, 77, 78, 79, 16, 18, 80, 81,
    /* 80-89 */ 82, 83, 84, 85, 86, 87, 88, 89, 19, 17,
    /* 90-92 */ 90, 91, 92,
};
// The position in this table is the stored code and the entry is the row index. Codes 0 to 15 and
// 90 to 92 map to themselves, 16 to 75 to the code plus 4, and 78 to 87 to the code plus 2; 76,
// 77, 88 and 89 go to rows 16, 18, 19 and 17. The length must equal the count because
// ConstructionStreamCode uses that count as its bound before indexing. An entry is one byte,
// enough for indices up to 255.
static_assert(std::size(ConstructionStreamCodeTable) == kStoredConstructionCodeCount);

// Goes from each row to its stored code and looks whether the stream table leads back to the same
// row. Row 16 has code 76 and entry 76 holds 16, so it passes; row 20 has code 16 and entry 16
// holds 20, so it passes too. Being consteval, it runs only while compiling, and both tables have
// to be constexpr for it to read them.
consteval bool StreamCodesInvertDescriptors() {
  for (std::size_t index = 0; index < kConstructionCount; ++index) {
    const std::uint32_t code = ConstructionDescriptorTable[index].storedCode;
    // The range test stands first so that a code too large is not used as an index. Reading past
    // the end is not allowed in constant evaluation and would stop the build as well, but with an
    // error about the read; this way the assertion below fails with its own message.
    if (code >= kStoredConstructionCodeCount || ConstructionStreamCodeTable[code] != index) {
      // One bad pair is enough. Were the codes of rows 17 and 19 exchanged, row 17 would have code
      // 88, entry 88 holds 19, and the loop would end here. Two rows with the same code end here
      // too, since one entry cannot equal two indices.
      return false;
    }
  }
  // Going from rows to codes covers the other direction as well. Once the loop has passed, no two
  // rows share a code, and there are 93 rows and 93 codes, so the rows use up the codes 0 to 92
  // and no entry of the stream table is left unchecked. That rests on the two counts being equal;
  // with more codes than rows, the spare entries would not be looked at.
  return true;
}
// Rows can be renumbered as long as each keeps its stored code and the entry at that code gets the
// new index; changing a code instead gives another meaning to data already stored with it. A new
// construction needs a row at the end, an entry at the end with its index, and both counts raised
// by one, so the next would be row 93 with code 93. Only the code cell is compared here: the
// class, category and handler of a row have to be checked by eye.
static_assert(StreamCodesInvertDescriptors(), "stored codes and stream codes must be inverse");

// Answers the row index for a stored code, or kUnknownConstruction for a code past the table,
// which a caller must test for before using the result as an index. Code 15 gives 15, 76 gives 16,
// and 93, the first past the end, is unknown.
std::int32_t ConstructionStreamCode(std::uint32_t code) {
  // Only the low 16 bits count as the code, and whatever the upper half holds is dropped:
  // 0x0001004C and 0x4C both come out as 76. A value of all ones becomes 65535 and so is still
  // unknown.
  const std::uint32_t low = code & 0xFFFFu;
  // low is unsigned, so this single comparison covers the whole range and no negative index can
  // arise.
  return low < kStoredConstructionCodeCount ? ConstructionStreamCodeTable[low] : kUnknownConstruction;
}
