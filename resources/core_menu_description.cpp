#include "resources/core_menu_description.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::uint16_t kEnd = 0;      // ends a record's tags
constexpr std::uint16_t kNoTitle = 0;  // an empty title with its pad byte
constexpr std::uint16_t kLength = 0;   // filled in by FillRecordLengths
constexpr std::uint16_t kSep = kMenuItemSeparator;
constexpr std::uint16_t kSub = kMenuItemSubmenu;
constexpr std::uint16_t C(std::uint16_t number) { return static_cast<std::uint16_t>(kMenuItemCommand + number); }

// The words, with each record's length left 0. Commands are named by their command number; the
// comment gives the command row where the two differ.
constexpr std::uint16_t kWords[] = {
    0, 11, 146,
    // The menu bar.
    kLength, 7, 0, 0, kNoTitle, kEnd,
    kSub, kLength, 14, 0, 0, kNoTitle, 1, kEnd,  // File
        C(22), C(16), kSep, C(17), C(18), C(89) /* row 87 Close */, kSep, C(94) /* row 93 Document Options */,
        kSep, C(95) /* row 94 Page Setup */, C(96) /* row 95 Print Preview */, C(97) /* row 96 Print */, kSep, C(15),
    kSub, kLength, 20, 0, 0, kNoTitle, 2, kEnd,  // Edit
        C(23), C(24), kSep, C(98) /* row 97 Cut */, C(99) /* row 98 Copy */, C(100) /* row 99 Paste */,
        C(101) /* row 100 Clear */, kSep,
        kSub, kLength, 7, 0, 0, kNoTitle, 9, kEnd,  // Action Buttons
            C(49), C(50), C(51), C(90) /* row 88 Presentation */, kSep, C(52), C(53),
        kSep, C(46), C(47), C(48), kSep, C(25), C(107) /* row 105 Edit Parameter */, kSep, C(75), kSep, C(74),
    kSub, kLength, 21, 0, 0, kNoTitle, 3, kEnd,  // Display
        kSub, kLength, 3, 0, 0, kNoTitle, 14, kEnd,  // Line Width
            C(81), C(82), C(83),
        kSub, kLength, 3, 0, 0, kNoTitle, 20, kMenuTagColorMenu, 0, kEnd,  // Color
            kSep, C(91) /* row 89 Parametric */, C(106) /* row 90 Other */,
        C(87) /* row 84 Text Style */, kSep, C(20), C(21), kSep, C(67), C(115) /* row 109 Label */, kSep, C(27),
        C(65), kSep, C(26), C(28), C(29), C(66), kSep, C(108) /* row 85 Text Palette */,
        C(92) /* row 91 Motion Controller */, C(76),
    kSub, kLength, 19, 0, 0, kNoTitle, 4, kEnd,  // Construct
        C(0), C(1), C(2), kSep, C(3), C(64), C(63), C(4), C(5), C(6), kSep, C(7), C(8),
        C(102) /* row 101 Arc On Circle */, C(103) /* row 102 Arc Through 3 Points */, kSep, C(9), kSep, C(19),
    kSub, kLength, 13, 0, 0, kNoTitle, 5, kEnd,  // Transform
        C(68), C(69), C(70), C(71), C(73), C(72), kSep, C(10), C(11), C(12), C(13), kSep,
        C(105) /* row 104 Iterate */,
    kSub, kLength, 19, 0, 0, kNoTitle, 6, kEnd,  // Measure
        C(32), C(33), C(34), C(35), C(36), C(37), C(38), C(39), C(41), C(42), kSep, C(43), kSep, C(44), C(77),
        C(78), C(109) /* row 106 Coordinate Distance */, C(110) /* row 107 Slope */, C(45),
    kSub, kLength, 19, 0, 0, kNoTitle, 7, kEnd,  // Graph
        C(54), C(55),
        kSub, kLength, 3, 0, 0, kNoTitle, 10, kEnd,  // Grid Form
            C(60), C(61), C(62),
        kSep, C(56), C(57), kSep, C(58), kSep, C(111) /* row 108 New Parameter */, kSep,
        C(93) /* row 92 New Function */, C(59), kSep, C(104) /* row 103 Derivative */, kSep,
        C(112) /* row 110 Tabulate */, C(113) /* row 111 Add Table Data */, C(114) /* row 112 Remove Table Data */,
    157,
};
constexpr std::size_t kWordCount = std::size(kWords);

// Fills the length word of the record at `at` and of every record nested in it; answers the
// index just past the record.
constexpr std::size_t FillRecordLengths(std::array<std::uint16_t, kWordCount>& words, std::size_t at) {
  const std::size_t start = at;
  const std::uint16_t items = words[at + 1];
  at += 5;  // length, item count, two reserved words, the empty title
  while (words[at] != kEnd) {
    at += words[at] >= kMenuTagFirstWithData ? 2 + (words[at + 1] + 1) / 2 : 1;
  }
  ++at;
  for (std::uint16_t i = 0; i < items; ++i) {
    const std::uint16_t item = words[at++];
    if (item == kSub) at = FillRecordLengths(words, at);
  }
  words[start] = static_cast<std::uint16_t>((at - start) * 2);
  return at;
}

constexpr std::array<std::uint8_t, kWordCount * 2> Bytes() {
  std::array<std::uint16_t, kWordCount> words{};
  for (std::size_t i = 0; i < kWordCount; ++i) words[i] = kWords[i];
  const std::size_t end = FillRecordLengths(words, 3);
  std::array<std::uint8_t, kWordCount * 2> bytes{};
  for (std::size_t i = 0; i < kWordCount; ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(words[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
  }
  // The check word follows the menu bar's record at once.
  if (end != kWordCount - 1) bytes[0] = 0xFF;
  return bytes;
}

constexpr std::array<std::uint8_t, kWordCount * 2> kBytes = Bytes();
static_assert(kBytes[0] == 0, "the menu bar's record must end just before the check word");
static_assert(kWords[kWordCount - 1] == kWords[1] + kWords[2], "check word = menus + bindings");

}  // namespace

const std::uint8_t* DefaultCoreMenuDescription() { return kBytes.data(); }
std::size_t DefaultCoreMenuDescriptionSize() { return kBytes.size(); }
