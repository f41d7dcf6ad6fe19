// The system colours the platform code reads, as 0x00BBGGRR values like every colour of the core.
// The desktop's palette answers them; tests set them through a double.
#pragma once

#include <cstdint>

namespace winapi {

inline constexpr int COLOR_WINDOW = 5;

std::uint32_t GetSysColor(int index);

}  // namespace winapi
