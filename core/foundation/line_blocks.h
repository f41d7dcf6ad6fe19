// Blocks on half cache lines (kLineBlockUnit bytes) for records that are made and freed in great
// numbers (the sketch's object records). A block's first kLineBlockUnit bytes therefore always lie
// in one cache line, while a record wastes less than one unit on rounding (a whole line would
// cost a simple point a fifth of its size). Asking the system for each aligned block leaves a
// small fragment beside every one, and the system allocator then spends longer on each request
// the more records there are. These blocks are cut one after another from slabs, whatever their
// size, so that records made in turn lie in turn; the slabs come from regions that grow
// geometrically (or at once by what a caller reserves), and a freed block is kept for the next
// block of its size; a slab all of whose blocks came back is cut again from its start, so that
// the records of a sketch made after another was freed lie in turn as well. The regions stay for
// the program's lifetime.
#pragma once

#include <cstddef>

inline constexpr std::size_t kLargestLineBlock = 8192;
inline constexpr std::size_t kLineBlockUnit = 32;

// A block of size bytes (at most kLargestLineBlock) starting a unit, null when memory is short or
// the size is larger; its bytes are not set.
void* AllocLineBlock(std::size_t size);
// Gives back a block of AllocLineBlock, with the size it was asked for (null does nothing).
void FreeLineBlock(void* block, std::size_t size);
// Makes room for count more blocks of size bytes without asking the system again; false when
// memory is short (the blocks are then still made, region by region). It never gives up the
// low-memory cushion.
bool ReserveLineBlocks(std::size_t count, std::size_t size);
