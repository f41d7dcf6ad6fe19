/*
 * Computes the values of measurement objects from their parents' geometry, and sets up, sizes and
 * frees the data behind them. A recompute finds the measure type from the object's construction,
 * runs that row of the measure table and then has the installed text hook refresh what is shown.
 * The geometric functions work in pixels with v growing downwards and convert to sketch units as
 * they store the result. They report failure by clearing valueDefined, except the segment length,
 * which clears the object's own defined flag. Markup trees move from the settings into the object
 * at initialisation, and whoever holds them then must free them.
 */
#include "core/model/objects/measurements.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "core/foundation/little_endian.h"
#include "core/model/objects/arcs.h"
#include "core/model/objects/calculation_slots.h"
#include "core/model/objects/caption_placement.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/objects/polygons.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/model/transfer/class_data_transfer.h"

namespace {

// Below this squared length two points count as one.
constexpr double kCoincident = 0.0004;

// The old number stays in value, so a reader has to test valueDefined first, as MeasurementValue
// does.
void Undefined(MeasurementData* data) { data->valueDefined = 0; }

void SetValue(MeasurementData* data, double value) {
  data->valueDefined = 1;
  data->value = value;
}

// The geometry of a straight object or an axis; false for anything else.
bool StraightOf(const ObjectRecord* object, StraightGeometry* geometry) {
  StraightKind kind;
  bool isArc;
  return GetStraightGeometry(object, geometry, &kind, &isArc);
}

// The class is checked before the cast, so a parent of another class gives null instead of being
// read as a coordinate system.
const CoordinateSystemData* SystemOf(const ObjectRecord* object) {
  return object->objectClass == kCoordinateSystemClass ? ObjectClassData<CoordinateSystemData>(object) : nullptr;
}

double Length(double dh, double dv) { return std::sqrt(dh * dh + dv * dv); }

double SegmentLength(const ObjectRecord* segment) {
  const StraightGeometry& g = ObjectClassData<StraightData>(segment)->geometry;
  return Length(g.dh, g.dv);
}

// The argument is in radians; the result is in the sketch's angle unit.
double Radians(double value) { return RadiansToSketchAngle(value, false); }

// An arc or arc interior with its lengths brought up to date; null for anything else.
const ArcData* UpdatedArc(ObjectRecord* object) {
  if (!IsArcObject(object)) return nullptr;
  ArcUpdateGeometry(object);
  return ArcOf(object);
}

void MeasureSegmentLength(ObjectRecord* measurement, ObjectRecord** parents, MeasurementData* data) {
  ObjectRecord* segment = parents[0];
  if (segment->objectClass != kStraightObjectClass) {
    measurement->defined = 0;
    return;
  }
  if (segment->defined) {
    SetValue(data, PixelsToSketchLength(SegmentLength(segment)));
    return;
  }
  // A segment through two points is undefined while they coincide; its length is then 0.
  ObjectRecord* a = ObjectParent(segment, 0);
  ObjectRecord* b = ObjectParent(segment, 1);
  // Parents 0 and 1 are the end points only for this construction, hence the test. With both
  // points defined and the segment not, the points are taken to coincide.
  if (segment->constructionIndex == SegmentThroughTwoPointsConstruction && a != nullptr && b != nullptr &&
      a->defined && b->defined) {
    SetValue(data, 0);
    return;
  }
  measurement->defined = 0;
}

// Serves two table rows: the class of the second parent decides between point to point and point
// to line. The line case uses only a point of the line and its slope, so the distance is to the
// whole infinite line, even when the foot of the perpendicular falls outside a segment.
void MeasureDistance(ObjectRecord*, ObjectRecord** parents, MeasurementData* data) {
  const RealPoint p = PointPosition(parents[0]);
  ObjectRecord* other = parents[1];
  if (IsPointObject(other)) {
    const RealPoint q = PointPosition(other);
    SetValue(data, PixelsToSketchLength(Length(p.h - q.h, p.v - q.v)));
    return;
  }
  StraightGeometry g;
  if (!StraightOf(other, &g)) return Undefined(data);
  double distance;
  // A vertical line has no usable slope; the distance is then purely horizontal.
  if (g.dh == 0) {
    distance = std::fabs(p.h - g.h1);
  } else if (std::isfinite(g.slope * g.slope)) {
    // For a line through (0, 0) with slope 0.75 and the point (5, 0), this is 3.75 / 1.25 = 3
    // pixels.
    distance = std::fabs((p.h - g.h1) * g.slope + (g.v1 - p.v)) / std::sqrt(g.slope * g.slope + 1);
  } else {
    // So steep that the square of the slope overflows: the same quotient divided through by it.
    distance = std::fabs((p.h - g.h1) + (g.v1 - p.v) / g.slope) / std::sqrt(1 + 1 / (g.slope * g.slope));
  }
  SetValue(data, PixelsToSketchLength(distance));
}

void MeasurePerimeter(ObjectRecord*, ObjectRecord** parents, MeasurementData* data) {
  ObjectRecord* shape = parents[0];
  if (const ArcData* arc = UpdatedArc(shape)) return SetValue(data, PixelsToSketchLength(arc->boundaryLength));
  if (shape->objectClass != kPolygonInteriorClass) return Undefined(data);
  // Called before the perimeter is read, because the sum is taken from the polygon's class data
  // and is not added up here.
  PolygonEdgeLengths(shape);
  SetValue(data, PixelsToSketchLength(ObjectClassData<PolygonData>(shape)->perimeter));
}

void MeasureCircumference(ObjectRecord*, ObjectRecord** parents, MeasurementData* data) {
  if (!IsCircleOrInterior(parents[0])) return Undefined(data);
  SetValue(data, PixelsToSketchLength(kGeometryTwoPi * ObjectClassData<CircleData>(parents[0])->radius));
}

// The angle is the one at the second parent, from the first to the third, and it keeps its sign.
void MeasureAngle(ObjectRecord*, ObjectRecord** parents, MeasurementData* data) {
  const RealPoint a = PointPosition(parents[0]);
  const RealPoint b = PointPosition(parents[1]);
  const RealPoint c = PointPosition(parents[2]);
  double angle;
  const double dh = a.h - b.h;
  const double dv = a.v - b.v;
  // The limit is a squared length, so a first arm shorter than 0.02 pixels has no direction and
  // gives no angle. Other degenerate cases depend on LinePointRelation answering false.
  if (dh * dh + dv * dv < kCoincident || !LinePointRelation(a, b, c, &angle, nullptr, nullptr, nullptr, nullptr)) {
    return Undefined(data);
  }
  // Negated because screen angles run the other way round from mathematical ones when v grows
  // downwards.
  SetValue(data, Radians(-angle));
}

void MeasureArea(ObjectRecord*, ObjectRecord** parents, MeasurementData* data) {
  ObjectRecord* shape = parents[0];
  if (IsCircleOrInterior(shape)) {
    // The radius is converted before it is squared, so the area comes out in square sketch units.
    const double r = PixelsToSketchLength(ObjectClassData<CircleData>(shape)->radius);
    return SetValue(data, r * r * kGeometryPi);
  }
  if (shape->objectClass == kArcInteriorClass) {
    const ArcData* arc = UpdatedArc(shape);
    const double r = PixelsToSketchLength(arc->radius);
    const double s = arc->sweep;
    const bool segment = IsCategory(shape->category) && ObjectCategoryTable[shape->category].canonical == kArcSegmentCategory;
    // A sector is r²s/2, and a segment is that less the triangle r²·sin(s)/2. With r = 2 and s =
    // π/2 the sector is about 3.14 and the segment about 1.14.
    return SetValue(data, segment ? (r * r * s - r * r * std::sin(s)) / 2 : r * r * s / 2);
  }
  if (shape->objectClass != kPolygonInteriorClass) return Undefined(data);
  const PolygonData* polygon = ObjectClassData<PolygonData>(shape);
  // The shoelace sum, which is twice the signed area. A square with corners (0, 0), (10, 0), (10,
  // 10), (0, 10) adds 0 + 100 + 100 + 0 = 200, hence an area of 100 square pixels. The absolute
  // value below makes the result independent of the direction in which the vertices run.
  double sum = 0;
  for (std::uint32_t i = 0; i < polygon->vertexCount; ++i) {
    const RealPoint& here = polygon->vertices[i];
    // The remainder joins the last vertex back to the first; without it the closing edge would be
    // lost.
    const RealPoint& next = polygon->vertices[(i + 1) % polygon->vertexCount];
    sum += next.v * here.h - next.h * here.v;
  }
  // The sum is in square pixels, so the length of one pixel enters twice.
  const double unit = PixelsToSketchLength(1);
  SetValue(data, unit * unit * std::fabs(sum) / 2);
}

// The angle at a circle's centre from one point to another, in screen terms.
bool CentreAngle(RealPoint centre, RealPoint from, RealPoint to, double* angle) {
  return LinePointRelation(from, centre, to, angle, nullptr, nullptr, nullptr, nullptr);
}

// The signed angle of an arc given on a circle by two or three points.
bool CircleArcAngle(ObjectRecord* measurement, ObjectRecord** parents, double* angle) {
  // The parents array carries no length, so the count comes from the measurement's own parent
  // list. Three parents are a circle and two points, four a circle and three points with the
  // middle one choosing the way round; any other count fails. The result is in radians with the
  // screen sign already reversed, so callers must not negate it again.
  if (!IsCircleOrInterior(parents[0])) return false;
  const RealPoint centre = ObjectClassData<CircleData>(parents[0])->centre;
  const std::uint32_t count = PointerListLength(measurement->parents);
  if (count == 3) {
    double a;
    if (!CentreAngle(centre, PointPosition(parents[1]), PointPosition(parents[2]), &a)) return false;
    *angle = -a;
    return true;
  }
  if (count != 4) return false;
  return ArcAngleOfPoints(centre, PointPosition(parents[1]), PointPosition(parents[2]), PointPosition(parents[3]),
                          angle);
}

void MeasureArcAngle(ObjectRecord* measurement, ObjectRecord** parents, MeasurementData* data) {
  // An arc object carries its own sweep; only without one do the parents have to be a circle with
  // points on it.
  if (const ArcData* arc = UpdatedArc(parents[0])) return SetValue(data, Radians(arc->sweep));
  double angle;
  if (!CircleArcAngle(measurement, parents, &angle)) return Undefined(data);
  SetValue(data, Radians(angle));
}

void MeasureArcLength(ObjectRecord* measurement, ObjectRecord** parents, MeasurementData* data) {
  if (const ArcData* arc = UpdatedArc(parents[0])) return SetValue(data, PixelsToSketchLength(arc->arcLength));
  double angle;
  if (!CircleArcAngle(measurement, parents, &angle)) return Undefined(data);
  // Arc length is radius times angle, and the angle is signed. A radius of 50 pixels and an angle
  // of -π/2 give about 78.5 pixels.
  SetValue(data, PixelsToSketchLength(std::fabs(ObjectClassData<CircleData>(parents[0])->radius * angle)));
}

void MeasureSlope(ObjectRecord*, ObjectRecord** parents, MeasurementData* data) {
  StraightGeometry g;
  if (!StraightOf(parents[0], &g) || g.dh == 0) {
    return Undefined(data);
  }
  // Negated because v grows downwards: a line from (0, 0) to (10, -5) climbs on the screen with a
  // stored slope of -0.5 and measures 0.5.
  SetValue(data, -g.slope);
}

void MeasureRadius(ObjectRecord*, ObjectRecord** parents, MeasurementData* data) {
  if (IsArcObject(parents[0])) {
    const ArcData* arc = ArcOf(parents[0]);
    // A straight arc has an infinite radius, and that still counts as a defined value.
    return SetValue(data, arc->kind == kStraightArc ? std::numeric_limits<double>::infinity()
                                                    : PixelsToSketchLength(arc->radius));
  }
  if (!IsCircleOrInterior(parents[0])) return Undefined(data);
  SetValue(data, PixelsToSketchLength(ObjectClassData<CircleData>(parents[0])->radius));
}

// Two parents give the ratio of two segment lengths, which is never negative. Three points give
// the signed position of the third along the line from the first to the second.
void MeasureRatio(ObjectRecord* measurement, ObjectRecord** parents, MeasurementData* data) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (PointerListLength(measurement->parents) == 2) {
    if (parents[0]->objectClass != kStraightObjectClass || parents[1]->objectClass != kStraightObjectClass) {
      return Undefined(data);
    }
    const StraightGeometry& first = ObjectClassData<StraightData>(parents[0])->geometry;
    const StraightGeometry& second = ObjectClassData<StraightData>(parents[1])->geometry;
    const double second2 = second.dh * second.dh + second.dv * second.dv;
    if (second2 != 0) return SetValue(data, Length(first.dh, first.dv) / std::sqrt(second2));
    // A length divided by zero is shown as infinity, but zero divided by zero has no value.
    if (first.dh != 0 || first.dv != 0) return SetValue(data, kInfinity);
    return Undefined(data);
  }
  const RealPoint a = PointPosition(parents[0]);
  const RealPoint b = PointPosition(parents[1]);
  const RealPoint c = PointPosition(parents[2]);
  const double dh = b.h - a.h;
  const double dv = b.v - a.v;
  const double length2 = dh * dh + dv * dv;
  // The third point is projected on the line from a to b, with a at 0 and b at 1. For a = (0, 0),
  // b = (10, 0) and c = (5, 3) this is 50 / 100 = 0.5; c = (-5, 0) gives -0.5.
  if (length2 >= kCoincident) return SetValue(data, ((c.h - a.h) * dh + (c.v - a.v) * dv) / length2);
  // Too short a base gives infinity only when a and b are equal and c lies elsewhere. Nearly equal
  // points, or all three together, give no value.
  if (!RealPointsEqual(a, b) || RealPointsEqual(c, b)) return Undefined(data);
  SetValue(data, kInfinity);
}

void MeasureAbscissa(ObjectRecord*, ObjectRecord** parents, MeasurementData* data) {
  const CoordinateSystemData* system = SystemOf(parents[1]);
  if (system == nullptr) return Undefined(data);
  SetValue(data, (PointPosition(parents[0]).h - system->origin.h) / system->unitH);
}

void MeasureOrdinate(ObjectRecord*, ObjectRecord** parents, MeasurementData* data) {
  const CoordinateSystemData* system = SystemOf(parents[1]);
  if (system == nullptr) return Undefined(data);
  // The sign turns screen v, which grows downwards, into an ordinate that grows upwards.
  SetValue(data, -(PointPosition(parents[0]).v - system->origin.v) / system->unitV);
}

void MeasureCoordinateDistance(ObjectRecord*, ObjectRecord** parents, MeasurementData* data) {
  const CoordinateSystemData* system = SystemOf(parents[2]);
  if (system == nullptr) return Undefined(data);
  const RealPoint p = PointPosition(parents[0]);
  const RealPoint q = PointPosition(parents[1]);
  // Each axis is scaled by its own unit before the root is taken, so the result counts axis units
  // and needs no length conversion. The direction of v does not matter here because the
  // differences are squared.
  SetValue(data, Length((p.h - q.h) / system->unitH, (p.v - q.v) / system->unitV));
}

void MeasureCoordinateSlope(ObjectRecord*, ObjectRecord** parents, MeasurementData* data) {
  const CoordinateSystemData* system = SystemOf(parents[1]);
  StraightGeometry g;
  if (system == nullptr || !StraightOf(parents[0], &g) ||
      g.dh == 0) {
    return Undefined(data);
  }
  // Scaling rise and run by their own units multiplies the slope by unitH / unitV. With units of
  // 20 across and 10 up, a screen slope of -1 becomes 2.
  SetValue(data, -g.slope * (system->unitH / system->unitV));
}

// A calculation's value comes from its own code.
void MeasureCalculation(ObjectRecord* calculation, ObjectRecord** parents, MeasurementData*) {
  EvaluateCalculationObject(calculation, parents);
}

// Caption templates chosen by construction and parent count.
struct TemplateChoice {
  std::uint32_t construction;
  std::uint16_t parentCount;
  std::int16_t captionTemplate;
};
//              construction               parents  template
constexpr TemplateChoice kTemplateChoices[] = {
    {MeasureArcAngleConstruction,  1,  7},  // an arc's angle
    {MeasureArcAngleConstruction,  3,  8},  // on a circle between two points
    {MeasureArcAngleConstruction,  4,  9},  // on a circle through three points
    {MeasureArcLengthConstruction, 1, 10},
    {MeasureArcLengthConstruction, 3, 11},
    {MeasureArcLengthConstruction, 4, 12},
    {MeasureRatioConstruction,     2, 15},  // of two segments
    {MeasureRatioConstruction,     3, 16},  // of three points
};

// For bytes of at least 0: with a step of 4, 13 becomes 16 and 16 stays 16.
std::int32_t RoundUpTo(std::int32_t bytes, std::int32_t step) { return (bytes + step - 1) / step * step; }

void FreeMarkup(MarkupNode* tree) {
  if (tree != nullptr && TextMarkup().free != nullptr) TextMarkup().free(tree);
}

// Clearing the pointers makes a second release harmless and keeps a freed tree from being taken
// over later.
void ReleaseMeasurementSettings(MeasurementSettings* settings) {
  FreeMarkup(settings->text.markup);
  FreeMarkup(settings->customCaption);
  settings->text.markup = nullptr;
  settings->customCaption = nullptr;
}

// Below the value texts already in the window, where every new value text goes.
void PlaceNewValueText(MeasurementSettings* settings) {
  ShortPoint position{0, 0};
  PlaceNewCaption(&position, kMeasurementClass);
  settings->text.h = position.h;
  settings->text.v = position.v;
}

}  // namespace

// MeasureTable, one row per measure type.
//                       length angle template  function
constexpr MeasureRow MeasureTable[] = {
    /*  0 */ {1, 0,  0, MeasureSegmentLength},
    /*  1 */ {1, 0,  1, MeasureDistance},            // two points
    /*  2 */ {1, 0,  2, MeasureDistance},            // a point and a straight object
    /*  3 */ {1, 0,  3, MeasurePerimeter},
    /*  4 */ {1, 0,  4, MeasureCircumference},
    /*  5 */ {0, 1,  5, MeasureAngle},
    /*  6 */ {2, 0,  6, MeasureArea},
    /*  7 */ {0, 1, 30, MeasureArcAngle},
    /*  8 */ {1, 0, 30, MeasureArcLength},
    /*  9 */ {0, 0, 13, MeasureSlope},
    /* 10 */ {1, 0, 14, MeasureRadius},
    /* 11 */ {0, 0, 30, MeasureRatio},
    /* 12 */ {0, 0, 29, MeasureCalculation},         // dimensions asked of the calculation
    /* 13 */ {0, 0, 27, MeasureAbscissa},
    /* 14 */ {0, 0, 28, MeasureOrdinate},
    /* 15 */ {0, 0, 31, nullptr},                    // a function has no value
    /* 16 */ {0, 0,  1, MeasureCoordinateDistance},
    /* 17 */ {0, 0, 13, MeasureCoordinateSlope},
};
// Measure types index the table directly, so a new type needs its row at the matching position.
// This catches a missing row but not a wrong order.
static_assert(std::size(MeasureTable) == kMeasureTypeCount);

MeasurementData* Measurement(ObjectRecord* object) { return ObjectClassData<MeasurementData>(object); }
const MeasurementData* Measurement(const ObjectRecord* object) { return ObjectClassData<MeasurementData>(object); }

// Only the state of the display is dropped; the value and valueDefined stay as they are.
void ForgetShownValue(ObjectRecord* object) {
  MeasurementData* data = Measurement(object);
  data->shownState = kShownUnknown;
  data->numberPathPlain = 0;
}

std::int32_t MeasureTypeOf(const ObjectRecord* object) {
  if (!IsConstructionIndex(object->constructionIndex)) return kNoMeasureType;
  const std::int32_t type = ConstructionDescriptorTable[object->constructionIndex].measureType;
  // One construction can stand for either a value or a function, so its type cannot be read from
  // the table alone and is settled by asking the object.
  if (type != kIndependentMeasureType) return type;
  return CalculationObjectShowsValue(object) ? kMeasureCalculation : kMeasureFunction;
}

std::int16_t ChooseCaptionTemplate(std::int32_t construction, std::int32_t measureType, std::uint32_t parentCount) {
  if (measureType < 0 || measureType >= kMeasureTypeCount) return kTemplateNone;
  const std::int16_t chosen = MeasureTable[measureType].captionTemplate;
  // The marker kTemplateByParents sends the choice to the list by construction and exact parent
  // count: a ratio of three points gets 16. When no entry fits, the marker itself is returned.
  if (chosen != kTemplateByParents) return chosen;
  for (const TemplateChoice& choice : kTemplateChoices) {
    if (choice.construction == static_cast<std::uint32_t>(construction) && choice.parentCount == parentCount) {
      return choice.captionTemplate;
    }
  }
  return chosen;
}

std::int32_t DefaultPrecisionFor(std::int32_t lengthExponent, std::int32_t angleExponent, bool inconsistent) {
  // The open sketch's own preferences win; the document defaults serve only while no sketch is
  // current.
  const std::int32_t* precisions = CurrentSketch != nullptr ? CurrentSketch->preferences.precisions
                                                           : Preferences.document.precisions;
  // Both exponents zero or both non-zero is neither a plain length nor a plain angle, so the third
  // precision applies. An area (2, 0) takes the first, an angle (0, 1) the second and a slope (0,
  // 0) the third.
  if (inconsistent || (lengthExponent != 0) == (angleExponent != 0)) return precisions[2];
  return lengthExponent != 0 ? precisions[0] : precisions[1];
}

void GetMeasureDimensions(const ObjectRecord* object, std::int32_t* lengthExponent, std::int32_t* angleExponent,
                          bool* inconsistent) {
  const std::int32_t type = MeasureTypeOf(object);
  *inconsistent = false;
  // A calculation's dimensions depend on its expression, so its table row is not used. An unknown
  // type falls through to no dimensions and is not reported as inconsistent.
  if (type == kMeasureCalculation) return GetCalculationObjectUnits(object, lengthExponent, angleExponent, inconsistent);
  if (type < 0 || type >= kMeasureTypeCount) {
    *lengthExponent = 0;
    *angleExponent = 0;
    return;
  }
  *lengthExponent = MeasureTable[type].lengthExponent;
  *angleExponent = MeasureTable[type].angleExponent;
}

void InitMeasurementSettings(MeasurementSettings* settings, std::int32_t measureType) {
  InitUnplacedMeasurementSettings(settings, measureType);
  PlaceNewValueText(settings);
}

void InitUnplacedMeasurementSettings(MeasurementSettings* settings, std::int32_t measureType) {
  // Zeroing leaves both markup pointers null, so these settings can be released even if nothing is
  // ever put in them.
  std::memset(settings, 0, sizeof *settings);
  settings->text.style = Preferences.defaultTextStyles[kTextKindValueBox];
  // The type may be kNoMeasureType, which must not index the table; it is treated as having no
  // dimensions.
  const bool known = measureType >= 0 && measureType < kMeasureTypeCount;
  settings->precision = DefaultPrecisionFor(known ? MeasureTable[measureType].lengthExponent : 0,
                                            known ? MeasureTable[measureType].angleExponent : 0, false);
  settings->captionMode = kCaptionTemplateName;
}

// Takes over the markup trees of the given settings on each path, including failure, so the caller
// must not free them afterwards. A null object means that the settings are only to be released.
bool InitMeasurement(ObjectRecord* object, void* attributes) {
  auto* given = static_cast<MeasurementSettings*>(attributes);
  if (object == nullptr) {
    if (given != nullptr) ReleaseMeasurementSettings(given);
    return true;
  }
  const std::int32_t type = MeasureTypeOf(object);
  MeasurementSettings local;
  MeasurementSettings* settings = given;
  if (settings == nullptr) {
    InitMeasurementSettings(&local, type);
    settings = &local;
  } else if (CurrentSketch != nullptr && CurrentSketch->creationMode == kCreationPlayingTool) {
    // A tool's step goes where a new value text goes, in the object's own style.
    PlaceNewValueText(settings);
    settings->text.style = ObjectTextStyle(object)->style;
  }
  MeasurementData* data = Measurement(object);
  // Cleared before anything can fail, so the markup and caption pointers are null if the reference
  // cache cannot be made.
  std::memset(data, 0, sizeof *data);
  // The reference cache of the construction; a free calculation's follows its category.
  if (!InitTextReferences(object)) {
    ReleaseMeasurementSettings(settings);
    return false;
  }
  data->text.markup = settings->text.markup;
  data->text.style = settings->text.style;
  data->text.styleExtra = settings->text.styleExtra;
  // The tree now belongs to the object; leaving the pointer in the settings would give it two
  // owners.
  settings->text.markup = nullptr;
  object->bounds.left = static_cast<std::int16_t>(settings->text.h);
  object->bounds.top = static_cast<std::int16_t>(settings->text.v);
  data->captionTemplate = ChooseCaptionTemplate(object->constructionIndex, type, PointerListLength(object->parents));
  // Clamped to 0..kMaximumPrecision, since the settings can come from the caller.
  data->precision = settings->precision < 0 ? 0 : (settings->precision > kMaximumPrecision ? kMaximumPrecision
                                                                                             : settings->precision);
  data->captionMode = settings->captionMode;
  // A custom caption is kept only in custom mode. In other modes a tree that came along is freed
  // on the next line, as nothing else would hold it.
  data->customCaption = settings->captionMode == kCaptionCustom ? settings->customCaption : nullptr;
  if (data->customCaption == nullptr) FreeMarkup(settings->customCaption);
  settings->customCaption = nullptr;
  // The units current at creation are recorded with the measurement.
  data->lengthUnit = SketchLengthUnit();
  data->angleUnit = SketchAngleUnit();
  return true;
}

// Pointers are cleared after freeing, so a repeated call does not free the trees twice.
void DestroyMeasurement(ObjectRecord* object) {
  MeasurementData* data = Measurement(object);
  FreeMarkup(data->customCaption);
  FreeMarkup(data->text.markup);
  data->customCaption = nullptr;
  data->text.markup = nullptr;
  PointerListFree(&data->text.references);
}

[[nodiscard]] ResultCode TransferMeasurementRecord(TransferBlock* block) {
  // Without the text layer's routine the record cannot be handled, and this is reported as damage
  // instead of being passed over.
  if (TextMarkup().transferValueRecord == nullptr) return kStoredRecordDamaged;
  return TextMarkup().transferValueRecord(block);
}

// Finds where a stored measurement ends without decoding its value. The end is counted from the
// side's cursor, and it stays 0 on failure. A negative length means that the size is unknown, and
// the bounds checks here are then skipped.
[[nodiscard]] ResultCode MeasurementRecordEnd(const TransferSide* side, std::int32_t* end) {
  // The text record, then the part at the next multiple of 4.
  constexpr std::int32_t kFirstFormatPart = 8;
  constexpr std::int32_t kSecondFormatPart = 10;
  constexpr std::int32_t kPart = 6;
  *end = 0;
  const bool known = side->length >= 0;
  StoredTextRecord text{};
  if (FindStoredTextRecord(side->cursor, side->length, &text) != kResultSuccess) return kStoredRecordDamaged;
  const auto partStart = static_cast<std::int32_t>(text.size);
  std::int32_t partLength = kPart;
  // The part after the text has a fixed size in the handheld format and outside streams. In other
  // streams it begins with its own 16-bit length, which includes those two bytes.
  if (side->kind == kTransferSideStream && side->sectionVersion == kHandheldTransferFormat) {
    partLength = kFirstFormatPart;
  } else if (side->kind == kTransferSideStream) {
    // The two length bytes must lie inside the record before they are read.
    if (known && partStart + 2 > side->length) return kStoredRecordDamaged;
    partLength = GetLittleU16(side->cursor + partStart);
    // A length below the format's minimum is refused, as the part would be too short for its
    // fields.
    if (partLength < (side->sectionVersion == 2 ? kSecondFormatPart : kPart)) return kStoredRecordDamaged;
  }
  // With 20 bytes of text and a part of 10, the end is 30 rounded up to 32. The padding must also
  // fit in the known length.
  const std::int32_t partEnd = RoundUpTo(partStart + partLength, 4);
  if (known && partEnd > side->length) return kStoredRecordDamaged;
  *end = partEnd;
  return kResultSuccess;
}

void RecomputeMeasurement(ObjectRecord* object, ObjectRecord** parents) {
  MeasurementData* data = Measurement(object);
  // While the text is being rebuilt, a nested recompute returns at once and leaves both value and
  // text alone.
  if (data->text.rebuilding) return;
  const std::int32_t type = MeasureTypeOf(object);
  // Functions have a null entry in the table, so they share the path of unknown types and end
  // without a value.
  if (type < 0 || type >= kMeasureTypeCount || MeasureTable[type].measure == nullptr) {
    data->valueDefined = 0;
  } else {
    MeasureTable[type].measure(object, parents, data);
  }
  // Runs after the measure function, since the text is made from its result, and also when there
  // is no value.
  if (TextMarkup().refreshValueText != nullptr) TextMarkup().refreshValueText(object);
}

// Gives the signed angle from p1 to p3 on the way that passes p2. In screen terms d leads to p3
// and f to p2. If both have the same sign and d reaches further, p2 lies on the direct way and d
// stands; otherwise the way round the other side is taken. With d = 90° and f = 45° the answer is
// -90°; with f = -45° it is 90° - 360° = -270°, returned as 270°.
bool ArcAngleOfPoints(RealPoint centre, RealPoint p1, RealPoint p2, RealPoint p3, double* angle) {
  double d;
  double f;
  if (!CentreAngle(centre, p1, p3, &d) || !CentreAngle(centre, p1, p2, &f)) return false;
  double result;
  if ((d < 0) == (f < 0)) {
    // The comparison is strict, so when p2 and p3 lie in the same direction the long way round is
    // taken.
    const bool beyond = d < 0 ? d < f : d > f;
    result = beyond ? d : (d < 0 ? d + kGeometryTwoPi : d - kGeometryTwoPi);
  } else {
    result = d < 0 ? d + kGeometryTwoPi : d - kGeometryTwoPi;
  }
  *angle = -result;
  return true;
}

// A calculation passes only while it shows a value. MeasurementValue then reads its class data as
// MeasurementData, so the two classes must keep that layout in common.
bool HasMeasuredValue(const ObjectRecord* object) {
  return object->objectClass == kMeasurementClass ||
         (object->objectClass == kCalculationClass && CalculationObjectShowsValue(object));
}

// The object, and then its value, must be defined; otherwise value is left untouched. True does
// not promise a finite number, since ratios and the radius of a straight arc can be infinite.
bool MeasurementValue(const ObjectRecord* object, double* value) {
  if (!HasMeasuredValue(object) || !object->defined) return false;
  const MeasurementData* data = Measurement(object);
  if (!data->valueDefined) return false;
  *value = data->value;
  return true;
}
