/*
 * Describes every object class by one row of a constant table: fixed attributes first, then the
 * routines that act on objects of that class. Most routines come from the headers of the separate
 * classes, and the small ClassSlot functions at the end fill slots whose answer is the same for
 * every object of a class. A row is found by its position, so a class number, its row's position
 * and the row's first column have to agree. Stored class codes are turned into classes through a
 * second table and back through that first column, with numbers outside either table caught before
 * the lookup.
 */
#include "core/model/objects/object_classes.h"

#include <iterator>

#include "core/model/objects/action_buttons.h"
#include "core/model/objects/button_face.h"
#include "core/model/objects/arcs.h"
#include "core/model/objects/calculation_slots.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/default_class_routines.h"
#include "core/model/objects/label_translation.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/pictures.h"
#include "core/model/objects/points.h"
#include "core/model/objects/polygons.h"
#include "core/model/objects/scaled_draw.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/objects/tables.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/draw_layers.h"
#include "core/model/sketch/object_record.h"

namespace {

// A class's data joins the header's size when the class's routines fill its row.
constexpr std::uint32_t kHeaderSize = sizeof(ObjectRecord);

}  // namespace

// ObjectClassTable, one row per ObjectClass, filling ObjectClassRow in field order. A row's first
// line holds the attributes under the column names below (cross: 0, or kIntersectable); its
// second line holds the sixteen routine slots, draw first and translateTexts last.
//            class         size sample                  layer text colour image trace line textlike beyond cross caption
constexpr ObjectClassRow ObjectClassTable[] = {
    /*  0 */ {    0, sizeof(ObjectRecord) + sizeof(TextObjectPart),     6,             kTextLayer,   1,     9,    0,    0,   0,       1,     0,    0,      0,
              nullptr, nullptr, ScaledDrawTextObject, RefreshTextObjectText, ClassSlotTrue, ClassSlotTrue, InitTextObject, DestroyTextObject, TransferBoundsData, nullptr, MapBoundsByCentre, TransferTextObjectRecord, ClassSlotFalse, &TextObjectTextProviders, &TextObjectRoutineTable, TranslateTextObjectText},  // TextObject
    /*  1 */ {    1, sizeof(ObjectRecord) + sizeof(PointData),     0,            kPointLayer,   0,     0,    1,    1,   0,       0,     0,    0,      3,
              nullptr, nullptr, ScaledDrawPoint, DefaultTextRefresh, ClassSlotTrue, ClassSlotTrue, nullptr, nullptr, TransferPointData, CopyPointValues, MapPointPositions, nullptr, ClassSlotTrue, nullptr, nullptr, TranslateLabelText},  // Point
    /*  2 */ {    2, sizeof(ObjectRecord) + sizeof(StraightData),     1,          kOutlineLayer,   0,     1,    2,    1,   1,       0,     1,   -1,      3,
              nullptr, nullptr, ScaledDrawStraight, DefaultTextRefresh, StraightHit, StraightInRect, nullptr, nullptr, TransferStraightData, nullptr, MapStraightPoints, nullptr, ClassSlotTrue, nullptr, nullptr, TranslateLabelText},  // StraightObject
    /*  3 */ {    3, sizeof(ObjectRecord) + sizeof(CircleData),     2,          kOutlineLayer,   0,     2,    3,    1,   1,       0,     0,   -1,      3,
              nullptr, nullptr, ScaledDrawCircle, DefaultTextRefresh, CircleOutlineHit, CircleInRect, nullptr, nullptr, TransferCircleData, nullptr, MapCirclePoints, nullptr, ClassSlotTrue, nullptr, nullptr, TranslateLabelText},  // Circle
    /*  4 */ {    4, sizeof(ObjectRecord) + sizeof(PolygonData),     3,         kInteriorLayer,   0,     3,    4,    1,   0,       0,     0,    0,      3,
              nullptr, nullptr, ScaledDrawPolygon, DefaultTextRefresh, PolygonInteriorHit, PolygonInRect, InitPolygon, DestroyPolygon, TransferPolygonData, nullptr, MapPolygonPoints, nullptr, ClassSlotTrue, nullptr, nullptr, TranslateLabelText},  // PolygonInterior
    /*  5 */ {    5, sizeof(ObjectRecord) + sizeof(CircleData),     2,         kInteriorLayer,   0,     3,    5,    1,   0,       0,     0,    0,      3,
              nullptr, nullptr, ScaledDrawCircleInterior, DefaultTextRefresh, DiskHit, CircleInRect, nullptr, nullptr, TransferCircleData, nullptr, MapCirclePoints, nullptr, ClassSlotTrue, nullptr, nullptr, TranslateLabelText},  // CircleInterior
    /*  6 */ {    6, sizeof(ObjectRecord) + sizeof(CurveRecord),     6,        kLayerPerObject,   0,     5,    6,    1,   1,       0,     1,    0,      3,
              nullptr, nullptr, ScaledDrawCurve, DefaultTextRefresh, HitTestCurve, CurveInRect, InitCurve, FreeCurveSamples, nullptr, nullptr, nullptr, TransferCurveRecord, CurveSamplesArePoints, nullptr, nullptr, TranslateLabelText},  // Curve
    /*  7 */ {    7, sizeof(ObjectRecord) + sizeof(MeasurementData),     6,             kTextLayer,   2,     9,    7,    0,   0,       1,     0,    0,      0,
              nullptr, nullptr, ScaledDrawTextObject, RefreshTextObjectText, ClassSlotTrue, ClassSlotTrue, InitMeasurement, DestroyMeasurement, TransferBoundsData, nullptr, MapBoundsByCentre, TransferMeasurementRecord, ClassSlotFalse, nullptr, &TextObjectRoutineTable, TranslateTextObjectText},  // Measurement
    /*  8 */ {    8, sizeof(ObjectRecord) + sizeof(CoordinateSystemData),     6, kCoordinateSystemLayer,   0,     8,    8,    0,   1,       0,     1,    0,      3,
              nullptr, nullptr, ScaledDrawGrid, nullptr, GridHit, nullptr, InitCoordinateSystem, nullptr, nullptr, nullptr, nullptr, TransferCoordinateSystemRecord, ClassSlotFalse, nullptr, nullptr, TranslateLabelText},  // CoordinateSystem
    /*  9 */ {    9, sizeof(ObjectRecord) + sizeof(AxisData),     6,             kAxisLayer,   0,     1,    2,    1,   1,       0,     1,   -1,      3,
              nullptr, nullptr, ScaledDrawAxis, DefaultTextRefresh, StraightHit, StraightInRect, InitAxis, nullptr, nullptr, nullptr, MapStraightPoints, TransferAxisRecord, ClassSlotTrue, nullptr, nullptr, TranslateLabelText},  // Axis
    /* 10 */ {   10, sizeof(ObjectRecord) + sizeof(ActionButtonData),     6,           kButtonLayer,   3,    10,   10,    0,   0,       1,     0,    0,      1,
              nullptr, nullptr, ScaledDrawButton, DefaultTextRefresh, ClassSlotTrue, ClassSlotTrue, InitActionButton, DestroyActionButton, TransferBoundsData, nullptr, MapBoundsByCentre, TransferButtonRecord, ClassSlotFalse, nullptr, nullptr, TranslateLabelText},  // ActionButton
    /* 11 */ {   11, kHeaderSize + kCalculationDataRoom,     6,             kTextLayer,   2,     9,   11,    0,   0,       1,     0,    0,      0,
              nullptr, nullptr, ScaledDrawTextObject, RefreshTextObjectText, ClassSlotTrue, ClassSlotTrue, InitCalculationObject, DestroyCalculationObject, TransferBoundsData, CopyCalculationObjectValue, MapBoundsByCentre, TransferCalculationObjectRecord, ClassSlotFalse, nullptr, &TextObjectRoutineTable, TranslateTextObjectText},  // Calculation
    /* 12 */ {   12, sizeof(ObjectRecord) + sizeof(ArcData),     4,          kOutlineLayer,   0,     2,   12,    1,   1,       0,     0,   -1,      3,
              nullptr, nullptr, ScaledDrawArc, DefaultTextRefresh, HitArc, ArcTouchesRect, nullptr, nullptr, TransferArcData, nullptr, MapArcPoints, nullptr, ClassSlotTrue, nullptr, nullptr, TranslateLabelText},  // Arc
    /* 13 */ {   13, sizeof(ObjectRecord) + sizeof(ArcData),     4,         kInteriorLayer,   0,     3,   13,    1,   0,       0,     0,    0,      3,
              nullptr, nullptr, ScaledDrawArc, DefaultTextRefresh, HitArcInterior, ArcTouchesRect, nullptr, nullptr, TransferArcData, nullptr, MapArcPoints, nullptr, ClassSlotTrue, nullptr, nullptr, TranslateLabelText},  // ArcInterior
    /* 14 */ {   14, sizeof(ObjectRecord) + sizeof(IterationRecord),     6,        kIterationLayer,   7,     9,   14,    0,   0,       0,     0,    0,      3,
              ClassSlotNoOp, nullptr, nullptr, nullptr, ClassSlotFalse, nullptr, InitIteration, FreeIterationPathParameters, nullptr, nullptr, nullptr, TransferIterationRecord, ClassSlotFalse, nullptr, nullptr, TranslateLabelText},  // IterationRule
    /* 15 */ {   15, sizeof(ObjectRecord) + sizeof(IteratedImageRecord),     6,        kLayerPerObject,   7,     9,   15,    1,   1,       0,     1,    0,      3,
              nullptr, nullptr, ScaledDrawIteratedImage, nullptr, HitTestIteratedImage, IteratedImageInRect, InitIteratedImage, FreeIteratedImage, nullptr, nullptr, nullptr, nullptr, ClassSlotFalse, nullptr, nullptr, TranslateLabelText},  // IteratedImage
    /* 16 */ {   16, sizeof(ObjectRecord) + sizeof(PictureData),     6,          kPictureLayer,   7,     9,   16,    0,   0,       0,     0,    0,      1,
              nullptr, nullptr, ScaledDrawPicture, nullptr, ClassSlotTrue, ClassSlotTrue, InitPicture, DestroyPicture, TransferBoundsData, nullptr, MapBoundsByCentre, TransferPictureRecord, ClassSlotFalse, nullptr, nullptr, TranslateLabelText},  // Picture
    /* 17 */ {   17, sizeof(ObjectRecord) + sizeof(TableRecord),     6,            kTableLayer,   4,     9,   17,    0,   0,       1,     0,    0,      0,
              nullptr, nullptr, ScaledDrawTable, TableTextRefresh, ClassSlotTrue, ClassSlotTrue, InitTable, DestroyTable, TransferBoundsData, nullptr, MapBoundsByCentre, TransferTableRecord, ClassSlotFalse, nullptr, &TableTextRoutines, TranslateTableTexts},  // Table
};
// This checks the number of rows, not their order. If rows 12 and 13 changed places, the file
// would still compile, but ObjectClassStoredCode(12) would give 13 and an arc would read back as
// an arc interior. A new class therefore needs its row at the position of its number. Many slots
// are null, so code that calls through a row must test the slot first. One filled slot doesn't
// promise its partner either: coordinate systems and axes have an init routine but no destroy
// routine.
static_assert(std::size(ObjectClassTable) == kObjectClassCount);

// StoredClassMap: stored class code to class.
constexpr std::uint8_t StoredClassMap[] = {
    /*  0- 9 */ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9,
    /* 10-17 */ 10, 11, 12, 13, 14, 15, 16, 17,
};
// The array takes its size from its entries, so a code added to the map without raising
// kStoredClassCodeCount, or the reverse, stops the build. That match is what lets
// StoredClassToObjectClass use the constant as its bound. The map must stay the inverse of the
// table's first column, which nothing here checks.
static_assert(std::size(StoredClassMap) == kStoredClassCodeCount);

// The number is signed, so both ends need a test: -1 would otherwise pass the upper bound and
// index memory before the table. With the 18 rows above, 0 to 17 are accepted and 18 is refused.
bool IsObjectClass(std::int32_t objectClass) {
  return objectClass >= 0 && objectClass < kObjectClassCount;
}

// The code is unsigned, so one comparison covers every bad value: 17 gives class 17, while 18 or a
// negative number converted to unsigned, such as 4294967295, gives kUnknownObjectClass without
// touching the map. Callers have to expect that answer before they use the result as a row number.
std::int32_t StoredClassToObjectClass(std::uint32_t code) {
  return code < kStoredClassCodeCount ? StoredClassMap[code] : kUnknownObjectClass;
}

// The way back from StoredClassToObjectClass: class 11 reads row 11 and gives 11, which the map
// turns into class 11 again. The code comes from the row's first column and not from the argument,
// so changing that column changes what is stored. A number that is no class gives
// kUnknownObjectClass converted to unsigned, and no row is read.
std::uint32_t ObjectClassStoredCode(std::int32_t objectClass) {
  return IsObjectClass(objectClass) ? static_cast<std::uint32_t>(ObjectClassTable[objectClass].classIndex)
                                    : static_cast<std::uint32_t>(kUnknownObjectClass);
}

// The three overloads of this name serve three different slots, and the pointer type of the slot
// picks the one that fits. This one fills the thirteenth slot for points, straight objects,
// circles, polygons, arcs, their interiors and axes. Curves have CurveSamplesArePoints there, so
// their answer can depend on the object.
bool ClassSlotTrue(ObjectRecord*) { return true; }
// Fills the hit slot of classes with no finer test of their own, such as points, texts and
// pictures. It accepts every position, so it can't tell a near point from a far one.
bool ClassSlotTrue(ShortPoint, ObjectRecord*) { return true; }
// The rectangle counterpart of the hit test above, used by the same seven classes. Coordinate
// systems and iteration rules have null in this slot instead, which is not the same as true.
bool ClassSlotTrue(const ShortRect*, ObjectRecord*) { return true; }
// Fills the same slot as the one-argument ClassSlotTrue, for texts, buttons, pictures, tables,
// coordinate systems and iterations.
bool ClassSlotFalse(ObjectRecord*) { return false; }
// Used by the iteration rule alone, so its class test finds no hit at any position.
bool ClassSlotFalse(ShortPoint, ObjectRecord*) { return false; }
// Gives the iteration rule a draw routine that can be called and draws nothing. It is the only row
// with its first slot filled; the others hold null there.
void ClassSlotNoOp(DrawingPort*, ObjectRecord*) {}
