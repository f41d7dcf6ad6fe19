// Saved states of moved objects: an object's class data (a point's position, a straight
// object's defining points, ...) copied to memory through its class's data-transfer routine,
// restored from there, or swapped with it. The drag restores its saved states on every step;
// the move undo record swaps them both ways.
#pragma once

#include <cstddef>
#include <cstdint>

struct ObjectRecord;

// Bytes of the object's class data in memory; 0 when its class moves no data.
std::size_t ClassDataSize(ObjectRecord* object);
// Each answers the cursor after the object's data, or null when the transfer failed. Each is
// given the size of the data, ClassDataSize's answer (for a restore, the cursor its save answered
// less the one it was given), which saves asking the class again for every object of a large move.
std::uint8_t* SaveClassData(ObjectRecord* object, std::uint8_t* cursor, std::size_t size);
std::uint8_t* RestoreClassData(ObjectRecord* object, std::uint8_t* cursor, std::size_t size);
std::uint8_t* SwapClassData(ObjectRecord* object, std::uint8_t* cursor, std::size_t size);
