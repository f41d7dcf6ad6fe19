// Iterations: a rule (class 14) that applies one or more maps to its pre-images level by level,
// and the iterated images (class 15) that keep one compact sample record of a dependent object
// per level and branch. This file holds the class data, the image counts and depth limits, the
// rule's stored record, the walk over an image's records (the whole orbit, or only the last
// level) and the slots that need nothing above the object tables. The recompute moves objects
// and updates chains, so it lives above the graph and is installed at start-up.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"

struct DrawingPort;
struct ObjectRecord;
struct TransferBlock;

// The first six fields of the rule's class data: what a new rule is made from and what its
// stored record holds.
struct IterationSettings {
  std::uint16_t preImageCount;
  std::uint16_t mapCount;
  std::int32_t depth;
  std::uint32_t finalOnly;
  std::uint32_t randomLocations;
  std::uint32_t seed;
};

struct IterationRecord {
  std::uint16_t preImageCount;  // n
  std::uint16_t mapCount;       // m, at least 1
  std::int32_t depth;
  std::uint32_t finalOnly;        // 1: images show only the last level
  std::uint32_t randomLocations;  // 1: points on iterated paths move to random places each level
  std::uint32_t seed;             // built from two draws, the earlier one in the upper half
  std::uint32_t imageCount;       // records per iterated image
  std::uint8_t* pathParameters;   // owned; saved path parameters for those images that are points on paths
  std::uint32_t pathParametersSize;
  // Property batches and failed resizes.
  std::uint32_t batchOpen;
  std::uint32_t batchRecompute;
  std::uint32_t batchRedraw;
  std::uint32_t resizeFailures;
};

// Writes one record at the cursor for the source object; the sample record table's makers.
using IterationSampleMaker = std::uint8_t* (*)(ObjectRecord* source, std::uint8_t* cursor, double parameter);

struct IteratedImageRecord {
  std::uint32_t perSampleColour;  // a copy of the source's colour comes after every record
  std::uint32_t hasImage;         // some level recorded a defined source
  ShortRect imageBounds;
  std::uint32_t stale;            // the rule recomputed and the image has not taken the result yet
  std::uint32_t terminalDefined;  // single-map point images: the point after the last level
  double terminalX;
  double terminalY;
  std::uint32_t recordCount;
  std::uint8_t* records;  // owned: recordCount records of recordSize bytes
  std::uint32_t recordSize;
  std::uint8_t samplerState[8];  // the sample row's header
  IterationSampleMaker sampler;
  std::uint8_t* cursor;          // where the recompute writes the next record
};

IterationRecord* IterationData(ObjectRecord* rule);
const IterationRecord* IterationData(const ObjectRecord* rule);
IteratedImageRecord* IteratedImageData(ObjectRecord* image);
const IteratedImageRecord* IteratedImageData(const ObjectRecord* image);

// Images per iterated image: depth for one map, else m + m^2 + ... + m^depth, counted in 64 bits
// and saturated at the largest u32, so that no depth or preference wraps it round.
std::uint32_t IterationImageCount(std::int32_t depth, std::int32_t mapCount);
// Multi-map iterations keep at most this many levels.
inline constexpr std::int32_t kMostMultiMapLevels = 20;
// The most pre-images (and maps) a rule takes: its stored record counts them in 16 bits.
inline constexpr std::int32_t kMostIterationPreImages = 0xFFFF;
// The preference "Maximum Number of Iteration Samples" (at least 1).
std::int32_t IterationSampleMaximum();
// The depth a new rule keeps: one map, at most the maximum; several, at most 20 and lowered
// until the number of images fits the maximum (stopping at 1). Never below 0.
std::int32_t LimitIterationDepth(std::int32_t depth, std::int32_t mapCount);
// The depth a parameter's value gives: 0 when it is not a finite number of at least 0, else its
// integer part, at most the maximum, and at most 20 with several maps.
std::int32_t IterationDepthFromValue(bool defined, double value, std::int32_t mapCount);

// Parents of a rule: [depth parameter], n pre-images, m × n first images, then the chain.
std::uint32_t IterationLeadingParents(const ObjectRecord* rule);
// The slot rule of constructions 16 and 17: value (28) for the depth, anything (1) in the chain,
// point (4) or value (28) for pre-images and images by what stands in the slot.
std::int32_t IterationParentCategory(const ObjectRecord* rule, std::int32_t slot);

// The walk over the records an image shows: the whole orbit, or with final-only display the last
// level (one record for one map; for m maps the m^depth leaves of the pre-order tree, m at a time).
// visit answers false to stop; n is the record's index for the orbit and for the single last
// record, and the count handed out before it in the walk over the last level.
using IterationRecordVisit = bool (*)(void* user, const std::uint8_t* record, std::uint32_t n);
void ForEachIterationRecord(ObjectRecord* image, IterationRecordVisit visit, void* user);
// The same walk in the form the sample record table's tests take (a datum that is the image; visit
// answers true to stop); answers whether it was stopped.
bool WalkIteratedImageRecords(void* image, bool (*visit)(const std::uint8_t* record, void* state), void* state);

// The rule's class slots.
bool InitIteration(ObjectRecord* rule, void* settings);
void FreeIterationPathParameters(ObjectRecord* rule);
// The stored record: 24 bytes, see iterations.cpp; 35 when shorter, 4 when longer.
inline constexpr std::uint32_t kIterationRecordSize = 24;
void EncodeIterationRecord(const IterationSettings& settings, std::uint8_t* record);
[[nodiscard]] ResultCode DecodeIterationRecord(const std::uint8_t* record, std::uint32_t available,
                                               IterationSettings* settings);
[[nodiscard]] ResultCode TransferIterationRecord(TransferBlock* block);

// The image's class slots and the update of construction 18.
void FreeIteratedImage(ObjectRecord* image);
// Room for count records (at least one byte); false, with the old buffer kept, when memory runs
// out.
bool ResizeIteratedImage(ObjectRecord* image, std::uint32_t count);
void TakeIterationResult(ObjectRecord* image, ObjectRecord** parents);
bool IsSingleMapPointImage(const ObjectRecord* image);
// Construction 19: the image's point after the last level.
void UpdateIterationTerminalPoint(ObjectRecord* point, ObjectRecord** parents);

// What the layer above installs: the recompute and the slots that read the sample record table.
struct IterationClassRoutines {
  void (*recompute)(ObjectRecord* rule, ObjectRecord** parents);
  void (*recomputeFromParameter)(ObjectRecord* rule, ObjectRecord** parents);
  bool (*initImage)(ObjectRecord* image, void* settings);
  bool (*hitTest)(ShortPoint probe, ObjectRecord* image);
  bool (*inRect)(const ShortRect* rect, ObjectRecord* image);
  void (*scaledDraw)(DrawingPort* port, ObjectRecord* image);
};
const IterationClassRoutines* SetIterationClassRoutines(const IterationClassRoutines* routines);

void RecomputeIterationRule(ObjectRecord* rule, ObjectRecord** parents);
void UpdateIterationDepthFromParameter(ObjectRecord* rule, ObjectRecord** parents);
bool InitIteratedImage(ObjectRecord* image, void* settings);
bool HitTestIteratedImage(ShortPoint probe, ObjectRecord* image);
bool IteratedImageInRect(const ShortRect* rect, ObjectRecord* image);
void ScaledDrawIteratedImage(DrawingPort* port, ObjectRecord* image);
