// Whether the system lets the program draw anti-aliased: a pure rule over the system's version,
// so it can be tested for every system without running on it.
#pragma once

#include <cstdint>
#include <string>

struct SystemVersion {
  std::int32_t major;
  std::int32_t minor;
  std::int32_t platform;     // 1: the 9x family, 2: the NT family
  std::string servicePack;   // the service-pack text, as the system reports it
};

// 4.0 of the 9x family never smooths; 4.0 of the NT family only with exactly "Service Pack 6";
// every other version may.
bool SystemAllowsSmoothing(const SystemVersion& version);
