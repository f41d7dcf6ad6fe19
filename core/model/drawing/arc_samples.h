// Sample records of arcs and arc interiors, as loci of arcs keep them: one 80-byte record per
// sample, holding the arc's bounds, whether it can be drawn, its kind and the geometry a drawing
// or hit test needs (the ends of a straight arc; the rounded circle, the pseudo-angle range, the
// end points and the angles of a circular one). The buffer's header holds the traced category.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"
#include "core/model/drawing/sample_records.h"

struct ObjectRecord;

inline constexpr std::int32_t kArcSampleHeaderSize = 4;
inline constexpr std::int32_t kArcSampleSize = 80;

void ArcSampleRecordSize(const ObjectRecord* object, bool compact, std::int32_t* headerSize, std::int32_t* recordSize);
SampleMaker ArcSampleMaker(const ObjectRecord* object, std::int32_t variant, std::uint8_t* header);
// Writes the arc's record at the cursor; answers the address past it.
std::uint8_t* ArcSampleFromObject(ObjectRecord* traced, std::uint8_t* cursor, double parameter);
bool HitArcSamples(ShortPoint probe, const SampleOwner* owner, SampleWalk walk, void* datum);
// Whether one record is hit, for the traced category.
bool HitArcSample(const std::uint8_t* record, ShortPoint probe, std::int32_t category);
