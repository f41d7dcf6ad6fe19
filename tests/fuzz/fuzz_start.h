// What the fuzz targets share: the core started as the program starts it (the preferences read
// from a file that does not exist, so the machine's own settings stay out), and the fuzzed bytes
// as a memory stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/files/streams.h"

// Starts the core once; later calls, one for each input, reset the test doubles.
void StartFuzzedCore();
// A memory stream over a copy of the bytes; the caller frees it with StreamFree. 0 when memory or
// a stream slot runs out.
StreamHandle FuzzedStream(const std::uint8_t* data, std::size_t size);
