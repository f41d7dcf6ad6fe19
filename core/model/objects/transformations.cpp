/*
 * Works out where an image lies from its pre-image. The construction index selects a table row,
 * the row's flags say which parents and stored fields to read, and the gathered parameters go with
 * a point function to the mapping routine of the pre-image's class. Updating an image and taking a
 * drag back share the same gathering step. Parents and stored fields are each consumed in
 * sequence, so the order of the flag tests must match the order in which they are kept. A missing
 * or unusable input makes the image undefined.
 */
#include "core/model/objects/transformations.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "core/foundation/pointer_list.h"
#include "core/model/objects/arcs.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/default_class_routines.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/object_record.h"
#include "core/model/objects/object_values.h"
#include "core/model/objects/points.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/units.h"

// TransformKindTable, one row per transform subtype of the construction descriptors. Columns:
// the construction, the point function, the parameter flags, the parents with the pre-image, the
// live stored block and the version-1 stored block in 4-byte words.
//            construction  function            flags    parents live v1
constexpr TransformKindRow TransformKindTable[] = {
    /*  0 */ {20, kTranslateFunction, 0x00400, 3,  0, 0},  // by vector
    /*  1 */ {21, kTranslateFunction, 0x06000, 1, 12, 4},  // fixed rectangular
    /*  2 */ {22, kTranslateFunction, 0x02100, 2,  6, 2},  // fixed horizontal, measured vertical
    /*  3 */ {23, kTranslateFunction, 0x04080, 2,  6, 2},  // measured horizontal, fixed vertical
    /*  4 */ {24, kTranslateFunction, 0x00180, 3,  0, 0},  // measured rectangular
    /*  5 */ {25, kTranslateFunction, 0x0A800, 1, 14, 6},  // fixed polar
    /*  6 */ {26, kTranslateFunction, 0x0A008, 4,  6, 2},  // fixed distance, marked angle
    /*  7 */ {27, kTranslateFunction, 0x0A004, 2,  6, 2},  // fixed distance, measured angle
    /*  8 */ {28, kTranslateFunction, 0x08880, 2,  8, 4},  // measured distance, fixed angle
    /*  9 */ {29, kTranslateFunction, 0x08088, 5,  0, 0},  // measured distance, marked angle
    /* 10 */ {30, kTranslateFunction, 0x08084, 3,  0, 0},  // measured polar
    /* 11 */ {31, kRotateFunction,    0x00801, 2,  8, 4},  // fixed angle
    /* 12 */ {32, kRotateFunction,    0x00009, 5,  0, 0},  // marked angle
    /* 13 */ {33, kRotateFunction,    0x00005, 3,  0, 0},  // measured angle
    /* 14 */ {34, kDilateFunction,    0x01001, 2,  2, 2},  // fixed factor
    /* 15 */ {35, kDilateFunction,    0x00041, 4,  0, 0},  // ratio of two segments
    /* 16 */ {36, kDilateFunction,    0x00021, 5,  0, 0},  // ratio of three points
    /* 17 */ {37, kDilateFunction,    0x00011, 3,  0, 0},  // measured factor
    /* 18 */ {38, kReflectFunction,   0x00002, 2,  0, 0},  // in a mirror
    /* 19 */ {58, kRotateFunction,    0x10000, 0,  2, 2},  // unit point on the other axis
    /* 20 */ {79, kCopyFunction,      0x00000, 0,  0, 0},  // parametric colour
};
// A kind indexes the table after a check against kTransformKindCount alone, so the two must agree;
// adding a row means raising the count as well.
static_assert(std::size(TransformKindTable) == kTransformKindCount);

namespace {

// Inline here: every image in a chain reads its centre.
bool AllPoints(ObjectRecord* const* objects, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (objects[i]->objectClass != kPointClass) return false;
  }
  return true;
}

// Reads the point's class data without a check, so callers first establish the class through
// AllPoints or IsPointObject.
RealPoint At(const ObjectRecord* point) { return ObjectClassData<PointData>(point)->position; }

// NaN and infinity count as no value, so they stop the gathering instead of spreading into the
// image's coordinates.
bool UsableValue(const ObjectRecord* object, double* value) {
  return object != nullptr && GetObjectValue(object, value) && std::isfinite(*value);
}

// The stored fields in the image's data handle, read in order.
class StoredFields {
 public:
  // Only kinds with stored fields look at the data handle.
  StoredFields(const ObjectRecord* object, std::uint32_t flags) {
    // With no stored bits or no data handle, bytes_ stays null and Take refuses every read.
    if ((flags & kStoredBits) != 0 && object->data != 0) {
      bytes_ = reinterpret_cast<const std::uint8_t*>(PointerListData(object->data));
      length_ = static_cast<std::uint32_t>(PointerListLength(object->data) * sizeof(PoolWord));
    }
  }
  // The field's first doubles, or false when the block does not hold the field.
  bool Take(std::uint32_t fieldSize, double* values, std::uint32_t count) {
    // The whole field has to fit, not just the doubles asked for. A fixed polar block is 14 words,
    // or 56 bytes: the angle takes bytes 0 to 31 and the distance 32 to 55.
    if (bytes_ == nullptr || at_ + fieldSize > length_) return false;
    std::memcpy(values, bytes_ + at_, count * sizeof(double));
    // Steps over the rest of the field too: a distance yields one double of 8 bytes but moves the
    // offset by 24, past its value and unit.
    at_ += fieldSize;
    return true;
  }

 private:
  const std::uint8_t* bytes_ = nullptr;
  std::uint32_t length_ = 0;
  std::uint32_t at_ = 0;
};

// Reduces the mirror to two points on its line. For an object that is neither straight, an axis
// nor a straightened arc it returns false and leaves params alone.
bool MirrorOf(const ObjectRecord* mirror, TransformParams* params) {
  double ends[4];
  if (mirror->objectClass == kStraightObjectClass || mirror->objectClass == kAxisClass) {
    const StraightGeometry& g = ObjectClassData<StraightData>(mirror)->geometry;
    ends[0] = g.h1, ends[1] = g.v1, ends[2] = g.h2, ends[3] = g.v2;
  } else if (IsArcObject(mirror) && IsStraightArc(mirror)) {
    const StraightGeometry g = StraightArcGeometry(mirror);
    ends[0] = g.h1, ends[1] = g.v1, ends[2] = g.h2, ends[3] = g.v2;
  } else {
    return false;
  }
  params->mirrorA = RealPoint{ends[0], ends[1]};
  params->mirrorB = RealPoint{ends[2], ends[3]};
  return true;
}

// Leaves the root to the caller, which can then take a single root of a quotient. The object must
// be of the straight class, since its data is read unchecked.
double SquaredLength(const ObjectRecord* segment) {
  const StraightGeometry& g = ObjectClassData<StraightData>(segment)->geometry;
  return g.dh * g.dh + g.dv * g.dv;
}

}  // namespace

// A negative kind in the descriptor table is passed on as it is, so callers test for kind < 0
// rather than for -1.
std::int32_t TransformKindOf(std::int32_t construction) {
  if (!IsConstructionIndex(construction)) return -1;
  const std::int32_t kind = ConstructionDescriptorTable[construction].transformKind;
  return kind < kTransformKindCount ? kind : -1;
}

namespace {

// Starts from neutral values and lets each flag replace its own parameter. For polar kinds the
// sine, cosine and dx are only intermediate results, rewritten near the end.
std::int32_t GatherParameters(ObjectRecord* object, ObjectRecord** parents, const TransformKindRow& row,
                              TransformParams* params) {
  *params = TransformParams{0, 0, 0, 1, 1, {0, 0}, {0, 0}, {0, 0}};
  const std::uint32_t parentCount = PointerListLength(object->parents);
  // Parent 0 is the pre-image, so taking starts at 1. For a rotation by a marked angle, with 5
  // parents, the centre is parent 1 and the three angle points are parents 2 to 4.
  std::uint32_t next = 1;
  // The next n parents after those taken, or null when the object has fewer.
  const auto take = [&](std::uint32_t n) -> ObjectRecord** {
    if (next + n > parentCount) return nullptr;
    ObjectRecord** at = parents + next;
    next += n;
    return at;
  };
  const auto points = [&](std::uint32_t n) -> ObjectRecord** {
    ObjectRecord** at = take(n);
    return at != nullptr && AllPoints(at, n) ? at : nullptr;
  };
  const std::uint32_t flags = row.flags;
  StoredFields stored(object, flags);
  const bool polar = (flags & kPolar) != 0;
  double value = 0;

  // The centre is the pre-image's own first parent, not one of the image's. Cosine 0 with sine 1
  // or -1 is a quarter turn, and -1 turns counter-clockwise on the screen.
  if ((flags & kOtherAxisTurn) != 0) {
    const ObjectRecord* first = parentCount > 0 ? ObjectParent(parents[0], 0) : nullptr;
    if (!IsPointObject(first)) return 0;
    params->centre = At(first);
    params->cosine = 0;
    params->sine = parents[0]->constructionIndex == HorizontalUnitPointConstruction ? -1 : 1;
  }
  if ((flags & kCentrePoint) != 0) {
    ObjectRecord** centre = points(1);
    if (centre == nullptr) return 0;
    params->centre = At(centre[0]);
  }
  if ((flags & kMirrorObject) != 0) {
    ObjectRecord** mirror = take(1);
    if (mirror == nullptr || !MirrorOf(mirror[0], params)) return 0;
  }
  if ((flags & kMeasuredAngle) != 0) {
    ObjectRecord** angle = take(1);
    if (angle == nullptr || !UsableValue(angle[0], &value)) return 0;
    const double a = AngleToRadians(value, SketchAngleUnit());
    // A displayed angle turns counter-clockwise: its screen sine has the other sign.
    params->sine = -std::sin(a);
    // An angle of 30 degrees gives a sine of -0.5 and a cosine of about 0.866.
    params->cosine = std::cos(a);
  }
  if ((flags & kMarkedAngle) != 0) {
    ObjectRecord** p = points(3);
    if (p == nullptr || !LinePointRelation(At(p[0]), At(p[1]), At(p[2]), nullptr,
                                           nullptr, &params->cosine, &params->sine, nullptr)) {
      return 0;
    }
  }
  if ((flags & kMeasuredRatio) != 0) {
    ObjectRecord** ratio = take(1);
    if (ratio == nullptr || !UsableValue(ratio[0], &params->ratio)) return 0;
  }
  if ((flags & kThreePointRatio) != 0) {
    ObjectRecord** p = points(3);
    // The first two points are passed in the opposite order to the marked angle's call, so the two
    // argument lists must not be made alike.
    if (p == nullptr || !LinePointRelation(At(p[1]), At(p[0]), At(p[2]), nullptr,
                                           &params->ratio, nullptr, nullptr, nullptr)) {
      return 0;
    }
  }
  if ((flags & kSegmentRatio) != 0) {
    ObjectRecord** s = take(2);
    if (s == nullptr || s[0]->objectClass != kStraightObjectClass || s[1]->objectClass != kStraightObjectClass) return 0;
    const double second = SquaredLength(s[1]);
    if (second == 0) return 0;
    // Working with squares needs only one root: segments (3, 4) and (6, 8) give 25 / 100, and the
    // ratio is 0.5. The test above keeps a second segment of no length from dividing by zero.
    params->ratio = std::sqrt(SquaredLength(s[0]) / second);
  }
  if ((flags & kMeasuredHorizontal) != 0) {
    ObjectRecord** distance = take(1);
    if (distance == nullptr || !UsableValue(distance[0], &value)) return 0;
    // For polar kinds dx holds the whole distance along the angle until the last step splits it.
    params->dx = LengthToPixels(value, SketchLengthUnit());
  }
  if ((flags & kMeasuredVertical) != 0) {
    ObjectRecord** distance = take(1);
    if (distance == nullptr || !UsableValue(distance[0], &value)) return 0;
    // Distances upward on the screen are positive to the user.
    const double pixels = LengthToPixels(value, SketchLengthUnit());
    params->dy = polar ? pixels : -pixels;
  }
  if ((flags & kVectorPoints) != 0) {
    ObjectRecord** p = points(2);
    if (p == nullptr) return 0;
    const RealPoint from = At(p[0]);
    const RealPoint to = At(p[1]);
    params->dx = to.h - from.h;
    params->dy = to.v - from.v;
  }
  double field[2];
  if ((flags & kStoredAngle) != 0) {
    if (!stored.Take(kStoredAngleSize, field, 2)) return 0;
    // The block keeps the sine before the cosine, and its sign is used unchanged, unlike that of a
    // measured angle.
    params->sine = field[0];
    params->cosine = field[1];
  }
  if ((flags & kStoredRatio) != 0) {
    if (!stored.Take(kStoredRatioSize, field, 1)) return 0;
    params->ratio = field[0];
  }
  if ((flags & kStoredHorizontal) != 0) {
    if (!stored.Take(kStoredDistanceSize, field, 1)) return 0;
    // Only the pixel length is read; the value and unit stored behind it play no part in placing
    // the image.
    params->dx = field[0];
  }
  if ((flags & kStoredVertical) != 0) {
    if (!stored.Take(kStoredDistanceSize, field, 1)) return 0;
    // Outside the polar kinds the stored distance counts upward, so 40 in the block gives dy =
    // -40.
    params->dy = polar ? field[0] : -field[0];
  }
  if (polar) {
    // The angle gave the direction of the distance; the translation itself turns nothing.
    params->dy = params->dx * params->sine;
    // Must come after dy, which needs the full distance still in dx. A distance of 100 with sine
    // -0.5 and cosine 0.866 gives dy = -50 and dx of about 86.6.
    params->dx = params->dx * params->cosine;
    params->sine = 0;
    params->cosine = 1;
  }
  // A ratio of 0 shrinks everything onto the centre. A point is still a point there, but an image
  // of another class becomes undefined.
  if (row.function == kDilateFunction && params->ratio == 0 && object->objectClass != kPointClass) return 0;
  return 1;
}

}  // namespace

std::int32_t ComputeTransformParameters(ObjectRecord* object, ObjectRecord** parents, TransformParams* params) {
  const std::int32_t kind = TransformKindOf(object->constructionIndex);
  if (kind < 0) {
    *params = TransformParams{0, 0, 0, 1, 1, {0, 0}, {0, 0}, {0, 0}};
    return 0;
  }
  return GatherParameters(object, parents, TransformKindTable[kind], params);
}

// Clears defined on failure but does not set it on success.
void UpdateTransformedObject(ObjectRecord* object, ObjectRecord** parents) {
  TransformParams params;
  const std::int32_t kind = TransformKindOf(object->constructionIndex);
  ObjectRecord* preImage = parents[0];
  // The tests run left to right: the kind and the class index are checked before they index a
  // table, and the parameters are gathered last.
  if (kind < 0 || !IsObjectClass(preImage->objectClass) ||
      ObjectClassTable[preImage->objectClass].imageClass != object->objectClass ||
      !GatherParameters(object, parents, TransformKindTable[kind], &params)) {
    object->defined = 0;
    return;
  }
  const TransformFunction function = TransformFunctionTable[TransformKindTable[kind].function];
  const ObjectClassRow& row = ObjectClassTable[preImage->objectClass];
  if (row.mapPoints != nullptr) {
    row.mapPoints(preImage, object, function, &params);
  } else if (row.textLike != 0) {
    MapBoundsByCentre(preImage, object, function, &params);
  } else {
    object->defined = 0;
  }
}

// Changes drag in place. When the parameters cannot be gathered, the image is marked undefined and
// drag stays as it was.
void ApplyInverseTransformation(std::int32_t mode, ObjectRecord* image, ObjectRecord** parents, TransformParams* drag) {
  TransformParams params;
  const std::int32_t kind = TransformKindOf(image->constructionIndex);
  if (kind < 0 || !ComputeTransformParameters(image, parents, &params)) {
    image->defined = 0;
    return;
  }
  const std::int32_t function = TransformKindTable[kind].function;
  // A ratio of 0 gets this far only for a dilated point; 1 replaces it so that the reciprocal
  // below stays finite.
  const double ratio = params.ratio != 0 ? params.ratio : 1;
  TransformParams inverse = params;
  // The same cosine with the opposite sine is the opposite turn. Only sine and ratio are inverted:
  // dx and dy stay forward, and a reflection undoes itself.
  inverse.sine = -params.sine;
  inverse.ratio = 1 / ratio;
  if (mode == kTranslateFunction) {
    // A vector: only the linear part of the transformation acts on it.
    inverse.centre = RealPoint{0, 0};
    inverse.mirrorA = RealPoint{0, 0};
    // Shifts the mirror line to pass through the origin. A mirror from (10, 20) to (10, 50)
    // becomes (0, 0) to (0, 30), and a drag of (5, 3) comes back as (-5, 3).
    inverse.mirrorB = RealPoint{params.mirrorB.h - params.mirrorA.h, params.mirrorB.v - params.mirrorA.v};
    RealPoint vector{drag->dx, drag->dy};
    switch (function) {
      case kRotateFunction: RotatePoints(&vector, &vector, 1, &inverse); break;
      case kDilateFunction: DilatePoints(&vector, &vector, 1, &inverse); break;
      case kReflectFunction: ReflectPoints(&vector, &vector, 1, &inverse); break;
      // A translation does not alter a vector, so the drag passes through unchanged.
      default: break;
    }
    drag->dx = vector.h;
    drag->dy = vector.v;
    return;
  }
  if (mode != kRotateFunction && mode != kDilateFunction) return;
  // The size of a turn and the ratio of a dilation are the same for the pre-image, so mainly the
  // centre has to be taken back.
  RealPoint centre = drag->centre;
  switch (function) {
    // Subtracts the forward distances: a centre of (100, 80) with dx 30 and dy -20 goes back to
    // (70, 100).
    case kTranslateFunction: centre = RealPoint{centre.h - params.dx, centre.v - params.dy}; break;
    case kRotateFunction: RotatePoints(&centre, &centre, 1, &inverse); break;
    case kDilateFunction: DilatePoints(&centre, &centre, 1, &inverse); break;
    case kReflectFunction:
      ReflectPoints(&centre, &centre, 1, &inverse);
      // A mirror reverses the sense of turning: 30 degrees on the image is -30 on the pre-image,
      // with the same cosine.
      drag->sine = -drag->sine;
      break;
    default: break;
  }
  drag->centre = centre;
}
