// Sample records: how traces, loci, function plots and iterated images keep the successive
// states of a sampled object. One row per geometry kind gives the record size, the maker that
// writes one record per sample, the hit and rectangle tests over a buffer of records, and the
// factors of the default locus sample count. Drawing the buffers belongs to the platform.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"

struct ObjectRecord;

// Rows of the SampleRecordTable; kNoSampleRow marks classes that cannot be sampled.
enum SampleRow : std::int32_t {
  kSamplePoint = 0,
  kSampleStraight = 1,
  kSampleCircle = 2,
  kSamplePolygon = 3,
  kSampleArc = 4,
  kSampleRowCount = 5,
  kNoSampleRow = 6,
};

// Writes one record for the traced object at the cursor and answers the address past it.
using SampleMaker = std::uint8_t* (*)(ObjectRecord* traced, std::uint8_t* cursor, double parameter);

// The caller's walk over a buffer of records: visit is called with each record in order until
// it answers true; the walk answers whether it was stopped.
using SampleVisitor = bool (*)(const std::uint8_t* record, void* state);
using SampleWalk = bool (*)(void* datum, SampleVisitor visit, void* state);

// Whose samples are tested: a curve (locus records) or a traced object (trace records), the
// curve's choice of separate samples, and the buffer's header.
struct SampleOwner {
  bool isCurve;
  bool separateSamples;
  const std::uint8_t* header;
};

struct SampleRecordRow {
  void (*recordSize)(const ObjectRecord* object, bool compact, std::int32_t* headerSize, std::int32_t* recordSize);
  // variant 0 full records (curves), 1 compact records (iterated images); writes the header.
  SampleMaker (*makerFactory)(const ObjectRecord* object, std::int32_t variant, std::uint8_t* header);
  bool (*hitTest)(ShortPoint probe, const SampleOwner* owner, SampleWalk walk, void* datum);
  bool (*rectTest)(const ShortRect* rect, const SampleOwner* owner, SampleWalk walk, void* datum);
  std::uint16_t locusFactor;     // factor of the default locus sample count
  std::int32_t heavyCategory;    // a category that makes a locus heavier (a quarter of the count)
};

const SampleRecordRow* SampleRowOf(std::int32_t row);
// How many samples a fresh locus gets by default, given its sample kind and the category of the
// object it traces.
std::int32_t DefaultLocusSampleCount(std::int32_t sampleKind, std::int32_t category);

// Point samples: a trace sample {f32 h, f32 v, i32 defined} and a locus sample {f32 h, f32 v,
// f64 parameter, i32 state, 4 bytes}; the locus state is 0 undefined, 1 a run starts, 2 joined.
inline constexpr std::int32_t kPointTraceSampleSize = 12;
inline constexpr std::int32_t kPointLocusSampleSize = 24;
inline constexpr std::int32_t kStraightSampleSize = 28;
inline constexpr std::int32_t kCircleSampleSize = 24;

void PointSampleRecordSize(const ObjectRecord* object, bool positionsOnly, std::int32_t* headerSize,
                           std::int32_t* recordSize);
SampleMaker PointSampleMaker(const ObjectRecord* object, std::int32_t form, std::uint8_t* header);
bool HitPointSamples(ShortPoint probe, const SampleOwner* owner, SampleWalk walk, void* datum);
bool PointSamplesInRect(const ShortRect* rect, const SampleOwner* owner, SampleWalk walk, void* datum);

void StraightSampleRecordSize(const ObjectRecord* object, bool compact, std::int32_t* headerSize,
                              std::int32_t* recordSize);
SampleMaker StraightSampleMaker(const ObjectRecord* object, std::int32_t variant, std::uint8_t* header);
bool HitStraightSampleSegments(ShortPoint probe, const SampleOwner* owner, SampleWalk walk, void* datum);
bool HitStraightSamples(const ShortRect* rect, const SampleOwner* owner, SampleWalk walk, void* datum);

void CircleSampleRecordSize(const ObjectRecord* object, bool compact, std::int32_t* headerSize,
                            std::int32_t* recordSize);
SampleMaker CircleSampleMaker(const ObjectRecord* object, std::int32_t variant, std::uint8_t* header);
bool HitCircleSamples(ShortPoint probe, const SampleOwner* owner, SampleWalk walk, void* datum);

void PolygonSampleRecordSize(const ObjectRecord* object, bool compact, std::int32_t* headerSize,
                             std::int32_t* recordSize);
SampleMaker PolygonSampleMaker(const ObjectRecord* object, std::int32_t variant, std::uint8_t* header);
bool HitPolygonSamples(ShortPoint probe, const SampleOwner* owner, SampleWalk walk, void* datum);
