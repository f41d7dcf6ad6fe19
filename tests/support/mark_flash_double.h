// Test double of the mark flash animation: what the core last asked to flash.
#pragma once

#include <cstdint>
#include <vector>

struct ObjectRecord;

struct MarkFlash {
  std::int32_t role = -1;
  std::vector<ObjectRecord*> objects;
  int calls = 0;
};

extern MarkFlash LastMarkFlash;
