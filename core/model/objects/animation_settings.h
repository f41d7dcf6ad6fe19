// What an animate button stores for each of its targets, inside the button's data block: one record of eight
// 32-bit words per target, in target order. Streams of version 3 and older hold a compact form,
// one word per target, which a button expands when it is built.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/geometry/packed_real.h"

struct ObjectRecord;
struct TransferBlock;

// Flag bits of word 0.
inline constexpr std::uint32_t kAnimateOnceOnly = 0x80000000u;
inline constexpr int kAnimateDirectionShift = 28;
inline constexpr std::uint32_t kAnimateDirectionMask = 0x70000000u;
inline constexpr std::uint32_t kAnimateDiscrete = 0x08000000u;
inline constexpr int kAnimateUnitShift = 25;
inline constexpr std::uint32_t kAnimateUnitMask = 0x06000000u;
inline constexpr std::uint32_t kAnimateCustomSpeed = 0x01000000u;
// Directions.
inline constexpr std::uint32_t kAnimateForward = 0;
inline constexpr std::uint32_t kAnimateBackward = 1;
inline constexpr std::uint32_t kAnimateBidirectional = 2;
inline constexpr std::uint32_t kAnimateRandom = 3;
inline constexpr std::uint32_t kAnimateRandomOnPlane = 4;
// Unit kinds.
inline constexpr std::uint32_t kAnimateUnitNone = 0;
inline constexpr std::uint32_t kAnimateUnitDistance = 1;
inline constexpr std::uint32_t kAnimateUnitAngle = 2;

inline constexpr std::uint32_t kAnimationSettingsWords = 8;
inline constexpr std::uint32_t kAnimationSettingsBytes = 4 * kAnimationSettingsWords;

struct AnimationSettingsRecord {
  std::uint32_t flags;
  PackedReal speed;  // 1 slow, 3 medium, 5 fast; other values are custom speeds
  PackedReal step;   // of a discrete change
  PackedReal rangeLow;
  PackedReal rangeHigh;
  std::uint32_t reserved[3];
};
static_assert(sizeof(AnimationSettingsRecord) == kAnimationSettingsBytes);

AnimationSettingsRecord DefaultAnimationSettings();
// The full record of one compact word.
AnimationSettingsRecord ExpandCompactAnimationSettings(std::uint32_t word);
// The compact word of a record: its flag bits 28-31 and the index of the nearest of 1, 3, 5.
std::uint32_t CompactAnimationSettings(const AnimationSettingsRecord& record);

// The button's records: makes one per target, expanding a compact block or making defaults.
// False when memory ran out (the button keeps what it had).
bool InitAnimationSettings(ObjectRecord* button);

// The settings a parameter target starts with come from the parameter's own motion settings;
// the parameters install the routine that reads them (until then a parameter gets the defaults).
using ParameterAnimationSource = void (*)(AnimationSettingsRecord* record, const ObjectRecord* parameter);
void SetParameterAnimationSource(ParameterAnimationSource source);
bool HasParameterAnimationSource();
// Record n of an animate button, null when it has none.
AnimationSettingsRecord* AnimationSettingsOf(ObjectRecord* button, std::uint32_t n);
// Rebuilds parameter records whose unit kind no longer matches and drops once-only from
// bidirectional records.
void ValidateAnimationSettings(ObjectRecord* button);

// The construction-record hook of action buttons: the settings block, in the compact form in
// streams of version 3 and older, where every target must be a point (10 otherwise).
[[nodiscard]] ResultCode TransferAnimationSettingsRecord(TransferBlock* block);
