// A hint that memory will soon be read, for walks over many records whose addresses are known
// ahead (an array of object pointers): the record's lines are on their way while earlier ones
// are worked on. Where the compiler offers no such hint it does nothing.
#pragma once

inline void PrefetchForReading(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address, 0, 3);
#else
  (void)address;
#endif
}
