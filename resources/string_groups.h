// The string groups: every fixed text of the core is item i of a group g, the string with id
// first(g) + i. The texts themselves are in resources/strings/, one file per group, compiled into
// the string table at build time. Keep in step with kStringGroupCount (StringGroupTable).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

struct StringGroupRange {
  std::uint16_t firstId;
  std::uint16_t lastId;  // inclusive
};

// StringGroupTable, one row per group.
//                                       first   last     items  contents
inline constexpr StringGroupRange kStringGroups[] = {
    /*  0 */ {3072, 3219},  // 148  category names (singular with article, then plural)
    /*  1 */ {3248, 3447},  // 200  menu item texts of the command rows
    /*  2 */ {3472, 3491},  //  20  menu titles
    /*  3 */ {3520, 3568},  //  49  miscellaneous: command keys, tool-list headings, separators
    /*  4 */ {3600, 3712},  // 113  status-bar prompts of commands
    /*  5 */ {3744, 3754},  //  11  About window texts (markup)
    /*  6 */ {3776, 3805},  //  30  measurement caption templates (markup)
    /*  7 */ {3824, 3844},  //  21  unit names and value texts
    /*  8 */ {3872, 3901},  //  30  undo action names
    /*  9 */ {3920, 4063},  // 144  alert captions and texts of the core messages
    /* 10 */ {4080, 4098},  //  19  label letters and label templates
    /* 11 */ {4128, 4233},  // 106  object descriptions
    /* 12 */ {4256, 4271},  //  16  existence explanations
    /* 13 */ {4288, 4416},  // 129  construction step templates (markup)
    /* 14 */ {4448, 4505},  //  58  calculator function names
    /* 15 */ {4528, 4538},  //  11  custom-tool prompts
    /* 16 */ {4560, 4601},  //  42  tool hints for the status bar
    /* 17 */ {4624, 4714},  //  91  speed names and dialog texts
    /* 18 */ {4736, 4768},  //  33  action button labels
    /* 19 */ {4800, 4804},  //   5  progress texts
    /* 20 */ {4832, 4849},  //  18  symbol codes and names, in pairs
    /* 21 */ {4880, 4929},  //  50  help links
    /* 22 */ {4960, 4999},  //  40  pairs of a Help menu item and its link
    /* 23 */ {5024, 5028},  //   5  the Help menu's title and texts, the help folder, the build stamp
};
inline constexpr std::size_t kStringGroupRows = std::size(kStringGroups);
static_assert(kStringGroupRows == 24, "StringGroupTable has 24 groups");

inline constexpr std::int32_t StringGroupItemCount(std::size_t group) {
  return kStringGroups[group].lastId - kStringGroups[group].firstId + 1;
}

// The text of the string with this id, Windows-1252 bytes; null when the table has none.
const char* FindResourceString(std::uint16_t id);
