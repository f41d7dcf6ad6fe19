// Compile-time building of the small byte programs of the command rows (menu conditions and
// construction recipes): pieces are byte arrays joined in order, and an area of programs knows
// where each one begins.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

template <std::size_t N>
using ProgramBytes = std::array<std::uint8_t, N>;

template <typename... B>
constexpr ProgramBytes<sizeof...(B)> Bytes(B... bytes) {
  return {static_cast<std::uint8_t>(bytes)...};
}

template <std::size_t... N>
constexpr ProgramBytes<(N + ... + 0)> JoinBytes(const ProgramBytes<N>&... parts) {
  ProgramBytes<(N + ... + 0)> joined{};
  std::size_t at = 0;
  ((
       [&] {
         for (std::size_t i = 0; i < N; ++i) joined[at + i] = parts[i];
         at += N;
       }()),
   ...);
  return joined;
}

// Where each part begins once the parts are joined.
template <std::size_t... N>
constexpr std::array<std::uint16_t, sizeof...(N)> ProgramOffsets(const ProgramBytes<N>&...) {
  std::array<std::uint16_t, sizeof...(N)> offsets{};
  std::size_t at = 0;
  std::size_t index = 0;
  ((offsets[index++] = static_cast<std::uint16_t>(at), at += N), ...);
  return offsets;
}
