// The version record that opens every section of a document file (chunk 902): the section's kind,
// the versions needed to read it fully (A) and at all (B), the notice a reader gives when it does
// not know the kind, is older than B, or is older than A, and a text for each of the three.
#pragma once

#include <cstdint>

#include "core/files/sketch_stream_tags.h"
#include "core/files/streams.h"

inline constexpr std::int32_t kSectionKeptBlock = 3;
inline constexpr std::uint32_t kVersionTextLimit = 255;

// Notice codes of version records.
inline constexpr std::int32_t kNoticeEssential = 1;
inline constexpr std::int32_t kNoticeCopyWithoutName = 2;
inline constexpr std::int32_t kNoticeCopy = 3;
inline constexpr std::int32_t kNoticeTextOnly = 4;
inline constexpr std::int32_t kNoticeNone = 5;

struct VersionRecord {
  std::int32_t kind;
  std::int32_t fullVersion;   // A
  std::int32_t leastVersion;  // B
  std::int32_t notices[3];    // N1 unknown kind, N2 older than B, N3 older than A
  const char* texts[3];       // null or empty: none
};

[[nodiscard]] ResultCode WriteVersionRecord(StreamHandle stream, const VersionRecord& record);

// Reads a version record: 0 when the section is to be read (its kind and version go into the
// context), 11 when it was skipped, 34 when the document cannot be read, 35 when damaged, or the
// stream's error. noticeCode gets the notice the reader takes; *text (when not null) a new copy of
// the text that goes with it, or null.
[[nodiscard]] ResultCode ReadVersionRecord(StreamHandle stream, std::int32_t* kind, std::int32_t* noticeCode,
                                           StreamContext* context, char** text);

// Reads and drops chunks until the next one is 903, which is left for the caller.
[[nodiscard]] ResultCode SkipSection(StreamHandle stream);
// Skips chunks until it has consumed the next 903.
[[nodiscard]] ResultCode SkipPastSectionEnd(StreamHandle stream);
