// Converts texts saved by the other platform's build of this program: that platform
// stores text in its own character set and ends lines with a bare carriage return. A table per
// (source, target) pair of platforms replaces the characters 0x80 to 0xFF and makes up to two
// multi-character substitutions, which are tried first.
#pragma once

#include <cstdint>

// Platform numbers as documents record their writer.
inline constexpr std::int32_t kPlatformOtherEdition = 2;
inline constexpr std::int32_t kPlatformThisEdition = 3;
inline constexpr std::int32_t kPlatformCount = 4;

bool HasPlatformTextTable(std::int32_t source, std::int32_t target);

// Translates length bytes of text into output and returns the resulting length; a null output
// just measures. changed (may be null) tells whether the translation differs from the text.
// Without a table between the platforms the text is copied unchanged.
std::int32_t TranslatePlatformText(char* output, std::int32_t target, const char* text, std::int32_t length,
                                   std::int32_t source, bool* changed);

// Translates a text the caller allocated. Only if translation changes it does *text become a fresh
// AllocCoreMemory block (NUL-terminated when addNul) and the old block get freed. Returns 1 on
// success, translated or not; 0 if out of memory, leaving text and length as they were.
std::int32_t TranslateAllocatedText(char** text, std::int32_t length, bool addNul, std::int32_t* newLength,
                                    std::int32_t source, std::int32_t target, std::uint32_t flags);
