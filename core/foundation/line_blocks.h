// Cache-line-aligned blocks for records that are made and freed in great numbers (the sketch's
// object records). Asking the system for each aligned block leaves a small fragment beside every
// one, and the system allocator then spends longer on each request the more records there are.
// These blocks are cut one after another from slabs, whatever their size, so that records made
// in turn lie in turn; the slabs come from regions that grow geometrically (or at once by what a
// caller reserves), and a freed block is kept for the next block of its size. The regions stay
// for the program's lifetime.
#pragma once

#include <cstddef>

inline constexpr std::size_t kLargestLineBlock = 8192;

// A block of size bytes (at most kLargestLineBlock) on a line of its own, null when memory is
// short or the size is larger; its bytes are not set.
void* AllocLineBlock(std::size_t size);
// Gives back a block of AllocLineBlock (null does nothing).
void FreeLineBlock(void* block);
// Makes room for count more blocks of size bytes without asking the system again; false when
// memory is short (the blocks are then still made, region by region). It never gives up the
// low-memory cushion.
bool ReserveLineBlocks(std::size_t count, std::size_t size);
