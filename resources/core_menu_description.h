// The built-in description of the core's menus: which commands stand in which menu, in what
// order. It is a run of 16-bit little-endian words: a header (0, the number of menus, the
// number of bindings to reserve), one menu record for the menu bar holding the others, and a
// check word, the sum of the two counts. A menu record is its byte length, its item count, two
// reserved words, its title (bytes with a NUL, padded to an even size), tag words up to a 0
// word, then one word an item: 0 a separator, 1 a submenu (its record follows at once), 0x8000
// plus a command number.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint16_t kMenuItemSeparator = 0;
inline constexpr std::uint16_t kMenuItemSubmenu = 1;
inline constexpr std::uint16_t kMenuItemCommand = 0x8000;
// Tags 1 to 20 name the title (an item of the menu titles' string group); tags from 256 carry a
// length word and that many bytes; kMenuTagColorMenu marks the colour menu.
inline constexpr std::uint16_t kMenuTagLastTitle = 20;
inline constexpr std::uint16_t kMenuTagFirstWithData = 256;
inline constexpr std::uint16_t kMenuTagColorMenu = 260;

const std::uint8_t* DefaultCoreMenuDescription();
std::size_t DefaultCoreMenuDescriptionSize();
