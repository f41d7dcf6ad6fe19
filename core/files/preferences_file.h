// The preferences file: a run of chunks, 20001 first, then the document part (10002-10042, which
// every page stream also carries) and the application part (20002-20020). It lives in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config, then "Figurette/"), unless a path was
// given on the command line. Reading goes over the defaults and stops at the first error, keeping
// what was read; writing goes through the safe save, so a failed write leaves the old file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/files/streams.h"
#include "core/model/sketch/preferences.h"

inline constexpr std::uint32_t kTagPreferencesStart = 20001;
inline constexpr std::uint32_t kTagFirstApplicationPreference = 20000;
inline constexpr std::uint32_t kTagLastApplicationPreference = 21000;

// The file's path, made from the environment unless one was set; false when it does not fit.
bool GetPreferencesFilePath(char* path, std::size_t size);
// A path given on the command line (null or empty: back to the configuration folder).
void SetPreferencesFilePath(const char* path);

// Reads the file over the program's preferences: 0 when the whole file was read (or there is no
// file), else the code that stopped the reading.
[[nodiscard]] ResultCode ReadPreferencesFile();
// 1 on a successful write, 0 otherwise.
std::int32_t WritePreferencesFile();

[[nodiscard]] ResultCode WriteDocumentPreferences(StreamHandle stream, const DocumentPreferences& preferences);
[[nodiscard]] ResultCode WriteApplicationPreferences(StreamHandle stream, const ApplicationPreferences& preferences);
// Read one chunk each; a chunk of a length other than written is read and has no effect. 27 for a
// tag outside the reader's range.
[[nodiscard]] ResultCode ReadDocumentPreferenceChunk(StreamHandle stream, DocumentPreferences* preferences);
[[nodiscard]] ResultCode ReadApplicationPreferenceChunk(StreamHandle stream, ApplicationPreferences* preferences);
