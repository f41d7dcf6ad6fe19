// The font and text-style tables of a sketch stream. Writing, every distinct style of the sketch's
// objects is stored once (chunk 1203) and each object refers to it by index (2008); fonts are
// stored as face names (1201) and styles refer to them by index. The handheld form stores no style
// table and gives each object its style inline (2006). Reading builds the same tables back with
// this program's font numbers.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "core/foundation/core_allocator.h"
#include "core/foundation/growing_array.h"
#include "core/files/sketch_stream_tags.h"
#include "core/files/streams.h"
#include "core/foundation/text_style.h"

struct ObjectRecord;

struct SavedStyle {
  TextStyle style;
  std::uint16_t fontIndex;  // in the font table
};

struct SaveStyleTables {
  GrowingArray<std::int16_t> fonts;  // font numbers in order of first use
  // Each font number's index in fonts, looked up by hash as styles and texts name fonts.
  std::unordered_map<std::int16_t, std::uint32_t, std::hash<std::int16_t>, std::equal_to<std::int16_t>,
                     CoreAllocator<std::pair<const std::int16_t, std::uint32_t>>>
      fontIndexes;
  GrowingArray<SavedStyle> styles;
};

struct LoadStyleTables {
  GrowingArray<std::int16_t> fonts;  // this program's font numbers, one per stored font
  GrowingArray<TextStyle> styles;
};

inline constexpr std::uint32_t kNoStyleIndex = 0xFFFFFFFF;
// An object refers to its style by a 16-bit index: a style table holds at most this many styles.
inline constexpr std::uint32_t kMostStoredStyles = 0x10000;

// Enters the style of every object whose class has a text kind below 5 and stores its style
// index in styleIndexes (one per object; kNoStyleIndex for the others); each style is looked up
// by its hash. 100 when memory runs out.
[[nodiscard]] ResultCode BuildStyleTables(SaveStyleTables* tables, ObjectRecord* const* objects, std::uint32_t count,
                                          std::uint32_t* styleIndexes);
[[nodiscard]] ResultCode WriteStyleTables(StreamHandle stream, const SaveStyleTables& tables, bool handheld);
[[nodiscard]] ResultCode WriteObjectStyleIndex(StreamHandle stream, std::uint32_t styleIndex);
[[nodiscard]] ResultCode WriteObjectStyleInline(StreamHandle stream, const SaveStyleTables& tables,
                                                std::uint32_t styleIndex);

// Streams of version 2 and below know font 1 as their font 0.
[[nodiscard]] ResultCode PrepareLoadStyleTables(LoadStyleTables* tables, const StreamContext& context);
// Each reads the run of consecutive chunks of its tag.
[[nodiscard]] ResultCode ReadFontChunks(StreamHandle stream, LoadStyleTables* tables);
[[nodiscard]] ResultCode ReadStyleChunks(StreamHandle stream, LoadStyleTables* tables);
// Each does nothing (0, found false) when the next chunk does not carry its tag.
[[nodiscard]] ResultCode ReadObjectStyleIndex(StreamHandle stream, const LoadStyleTables& tables, TextStyle* style,
                                              bool* found);
[[nodiscard]] ResultCode ReadObjectStyleInline(StreamHandle stream, const LoadStyleTables& tables, TextStyle* style,
                                               bool* found);

// For styled texts that name fonts inside them: the font's index in the tables of the stream being
// written, and the font number of an index in the stream being read; without tables, or for a
// font or index they do not hold, the value itself.
std::int32_t SaveFontIndex(std::int32_t fontNumber);
std::int32_t LoadFontNumber(std::int32_t index);
// The tables those two consult while a stream is written or read (null when none is).
void SetActiveStyleTables(const SaveStyleTables* save, const LoadStyleTables* load);
