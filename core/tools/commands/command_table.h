// The command table: one row per core menu command, naming its state function (which decides the
// item's text, enabling and action), its command group (the unit of lazy menu refresh) and its
// flags. Menu descriptions name commands by number; the number map turns them into rows.
#pragma once

#include "core/model/sketch/command_groups.h"
#include <cstddef>
#include <cstdint>

#include "core/tools/commands/command_actions.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/commands/menu_condition_programs.h"
#include "core/tools/commands/menu_texts.h"

enum StateFunction : std::uint8_t {
  kStatePlain = 0,
  kStateCondition = 1,
  kStateUndoRedo = 2,
  kStateSplitMerge = 3,
  kStateMotion = 4,
  kStateToolbox = 5,
  kStateSelectAll = 6,
  kStateGridForm = 7,
  kStateGrid = 8,
  kStateShowAllHidden = 9,
  kStateEraseTraces = 10,
  kStateSnapPoints = 11,
  kStateTextPalette = 12,
  kStateSketchCommand = 13,
  kStateSave = 14,
  kStateSaveAs = 15,
  kStateClose = 16,
  kStatePreferences = 17,
  kStatePaste = 18,
  kStateFunctionCount = 19,
};

// CommandRowFlags.
inline constexpr std::uint8_t kRowLowMemory = 0x01;      // allowed while memory is low
inline constexpr std::uint8_t kRowObjectMenu = 0x02;     // listed in the right-click menu of an object
inline constexpr std::uint8_t kRowEmptyMenu = 0x04;      // listed in the right-click menu of blank space
inline constexpr std::uint8_t kRowParamContexts = 0x08;  // the contexts come from the action param
inline constexpr std::uint8_t kRowWhileDragging = 0x10;  // allowed while a drag state is set
inline constexpr std::uint8_t kRowKeepsEditor = 0x20;    // does not end in-place text editing

// Context bits of a resolved action param.
inline constexpr std::uint32_t kResolvedObjectContext = 1u << 30;
inline constexpr std::uint32_t kResolvedEmptyContext = 1u << 31;

struct CommandRow {
  std::uint16_t param;  // condition rows: program offset; plain rows: text << 8 | action
  std::uint8_t group;
  std::uint8_t state;
  std::uint8_t flags;
};

constexpr std::uint16_t Plain(int text, int action) { return static_cast<std::uint16_t>(text << 8 | action); }
constexpr CommandRow Cond(int row, int group, int flags) {
  return {ConditionOffset(row), static_cast<std::uint8_t>(group), kStateCondition, static_cast<std::uint8_t>(flags)};
}

// CommandTable.
//                                            param                               group              state                flags
inline constexpr CommandRow kCommandTable[] = {
    /*   0 Point On Object     row */ Cond(0, kGroupSelection, kRowObjectMenu),
    /*   1 Midpoint            row */ Cond(1, kGroupSelection, kRowObjectMenu),
    /*   2 Intersection        row */ Cond(2, kGroupSelection, kRowObjectMenu),
    /*   3 Segment             row */ Cond(3, kGroupSelection, 0),
    /*   4 Parallel Line       row */ Cond(4, kGroupSelection, 0),
    /*   5 Perpendicular Line  row */ Cond(5, kGroupSelection, 0),
    /*   6 Angle Bisector      row */ Cond(6, kGroupSelection, 0),
    /*   7 Circle By C+P       row */ Cond(7, kGroupSelection, 0),
    /*   8 Circle By C+R       row */ Cond(8, kGroupSelection, 0),
    /*   9 Interior            row */ Cond(9, kGroupSelection, kRowObjectMenu),
    /*  10 Translate           row */ Cond(10, kGroupSelection, 0),
    /*  11 Rotate              row */ Cond(11, kGroupSelection, 0),
    /*  12 Dilate              row */ Cond(12, kGroupSelection, 0),
    /*  13 Reflect             row */ Cond(13, kGroupSelection, 0),
    /*  14 Mark                row */ Cond(14, kGroupSelection, kRowObjectMenu),
    /*  15 Quit                row */ {Plain(kTextQuit, kActionQuit),                kGroupFixed,       kStatePlain,         kRowLowMemory | kRowWhileDragging},
    /*  16 Open                row */ {Plain(kTextOpen, kActionFileOpen),            kGroupFixed,       kStatePlain,         0},
    /*  17 Save                row */ {0,                                             kGroupDocument,    kStateSave,          kRowLowMemory},
    /*  18 Save As             row */ {0,                                             kGroupShift,       kStateSaveAs,        kRowLowMemory},
    /*  19 Locus               row */ Cond(19, kGroupSelection, 0),
    /*  20 Hide                row */ Cond(20, kGroupSelection, kRowLowMemory | kRowObjectMenu),
    /*  21 Show All Hidden     row */ {0,                                             kGroupSelection,   kStateShowAllHidden, kRowEmptyMenu},
    /*  22 New Sketch          row */ {Plain(kTextNewSketch, kActionFileNew),        kGroupFixed,       kStatePlain,         0},
    /*  23 Undo                row */ {0,                                             kGroupUndo,        kStateUndoRedo,      kRowLowMemory | kRowEmptyMenu | kRowKeepsEditor},
    /*  24 Redo                row */ {1,                                             kGroupUndo,        kStateUndoRedo,      kRowLowMemory | kRowKeepsEditor},
    /*  25 Split/Merge         row */ {0,                                             kGroupMotionShift, kStateSplitMerge,    kRowObjectMenu},
    /*  26 Animate             row */ Cond(26, kGroupMotion, kRowParamContexts | kRowWhileDragging),
    /*  27 Trace               row */ Cond(27, kGroupSelection, kRowLowMemory | kRowObjectMenu | kRowWhileDragging),
    /*  28 Increase Speed      row */ Cond(28, kGroupMotion, kRowLowMemory | kRowParamContexts | kRowWhileDragging),
    /*  29 Decrease Speed      row */ Cond(29, kGroupMotion, kRowLowMemory | kRowParamContexts | kRowWhileDragging),
    /*  30 Delete              row */ Cond(30, kGroupSelection, kRowLowMemory | kRowObjectMenu),
    /*  31 About               row */ {Plain(kTextAbout, kActionNothing),            kGroupFixed,       kStatePlain,         kRowLowMemory},
    /*  32 Length              row */ Cond(32, kGroupSelection, 0),
    /*  33 Distance            row */ Cond(33, kGroupSelection, 0),
    /*  34 Perimeter           row */ Cond(34, kGroupSelection, 0),
    /*  35 Circumference       row */ Cond(35, kGroupSelection, 0),
    /*  36 Angle               row */ Cond(36, kGroupSelection, 0),
    /*  37 Area                row */ Cond(37, kGroupSelection, 0),
    /*  38 Arc Angle           row */ Cond(38, kGroupSelection, 0),
    /*  39 Arc Length          row */ Cond(39, kGroupSelection, 0),
    /*  40 Geometric Slope     row */ Cond(40, kGroupSelection, 0),
    /*  41 Radius              row */ Cond(41, kGroupSelection, 0),
    /*  42 Ratio               row */ Cond(42, kGroupSelection, 0),
    /*  43 Calculate           row */ Cond(43, kGroupDocument, kRowParamContexts),
    /*  44 Coordinates         row */ Cond(44, kGroupSelection, 0),
    /*  45 Equation            row */ Cond(45, kGroupSelection, 0),
    /*  46 Select All          row */ {0,                                             kGroupTool,        kStateSelectAll,     kRowLowMemory | kRowEmptyMenu | kRowKeepsEditor},
    /*  47 Select Parents      row */ Cond(47, kGroupSelection, kRowLowMemory | kRowObjectMenu),
    /*  48 Select Children     row */ Cond(48, kGroupSelection, kRowLowMemory | kRowObjectMenu),
    /*  49 Hide/Show button    row */ Cond(49, kGroupSelection, 0),
    /*  50 Animation button    row */ Cond(50, kGroupSelection, 0),
    /*  51 Movement button     row */ Cond(51, kGroupSelection, 0),
    /*  52 Link button         row */ {Plain(kTextLink, kActionActionButton),        kGroupDocument,    kStateSketchCommand, 0},
    /*  53 Scroll button       row */ Cond(53, kGroupSelection, 0),
    /*  54 Define Coord System row */ Cond(54, kGroupSelection, 0),
    /*  55 Mark Coord System   row */ Cond(55, kGroupSelection, 0),
    /*  56 Show/Hide Grid      row */ {0,                                             kGroupGrid,        kStateGrid,          kRowEmptyMenu},
    /*  57 Snap Points         row */ {0,                                             kGroupSnapping,    kStateSnapPoints,    0},
    /*  58 Plot                row */ Cond(58, kGroupSelection, kRowParamContexts),
    /*  59 Plot Function       row */ Cond(59, kGroupSelection, kRowParamContexts),
    /*  60 Polar Grid          row */ {0,                                             kGroupSnapping,    kStateGridForm,      0},
    /*  61 Square Grid         row */ {1,                                             kGroupSnapping,    kStateGridForm,      0},
    /*  62 Rectangular Grid    row */ {2,                                             kGroupSnapping,    kStateGridForm,      0},
    /*  63 Line                row */ Cond(63, kGroupSelection, 0),
    /*  64 Ray                 row */ Cond(64, kGroupSelection, 0),
    /*  65 Erase Traces        row */ {0,                                             kGroupTraces,      kStateEraseTraces,   kRowLowMemory | kRowEmptyMenu | kRowWhileDragging},
    /*  66 Stop Animation      row */ Cond(66, kGroupMotionShift, kRowLowMemory | kRowParamContexts | kRowWhileDragging),
    /*  67 Show/Hide Labels    row */ Cond(67, kGroupTextStyle, kRowObjectMenu),
    /*  68 Mark Center         row */ Cond(68, kGroupSelection, 0),
    /*  69 Mark Mirror         row */ Cond(69, kGroupSelection, 0),
    /*  70 Mark Angle          row */ Cond(70, kGroupSelection, 0),
    /*  71 Mark Ratio          row */ Cond(71, kGroupSelection, 0),
    /*  72 Mark Distance       row */ Cond(72, kGroupSelection, 0),
    /*  73 Mark Vector         row */ Cond(73, kGroupSelection, 0),
    /*  74 Preferences         row */ {0,                                             kGroupShift,       kStatePreferences,   kRowLowMemory},
    /*  75 Properties          row */ Cond(75, kGroupSelection, kRowObjectMenu),
    /*  76 Show/Hide Toolbox   row */ {0,                                             kGroupToolbox,     kStateToolbox,       kRowLowMemory | kRowWhileDragging},
    /*  77 Abscissa            row */ Cond(77, kGroupSelection, 0),
    /*  78 Ordinate            row */ Cond(78, kGroupSelection, 0),
    /*  79 Length/Distance     row */ Cond(79, kGroupSelection, 0),
    /*  80 Perimeter/Circumf.  row */ Cond(80, kGroupSelection, 0),
    /*  81 Dashed              row */ Cond(81, kGroupMotionShift, kRowObjectMenu),
    /*  82 Thin                row */ Cond(82, kGroupMotionShift, kRowObjectMenu),
    /*  83 Thick               row */ Cond(83, kGroupMotionShift, kRowObjectMenu),
    /*  84 Text Style          row */ Cond(84, kGroupTextStyle, kRowKeepsEditor),
    /*  85 Show/Hide Palette   row */ {0,                                             kGroupTextPalette, kStateTextPalette,   kRowLowMemory | kRowKeepsEditor},
    /*  86 Angle/Arc Angle     row */ Cond(86, kGroupSelection, 0),
    /*  87 Close               row */ {0,                                             kGroupDocument,    kStateClose,         kRowLowMemory},
    /*  88 Presentation button row */ Cond(88, kGroupSelection, 0),
    /*  89 Parametric colour   row */ Cond(89, kGroupSelection, 0),
    /*  90 Other colour        row */ Cond(90, kGroupMotionShift, kRowObjectMenu | kRowKeepsEditor),
    /*  91 Motion Controller   row */ Cond(91, kGroupMotion, kRowLowMemory | kRowWhileDragging),
    /*  92 New Function        row */ Cond(92, kGroupDocument, kRowParamContexts),
    /*  93 Document Options    row */ {Plain(kTextDocumentOptions, kActionDocumentOptions), kGroupDocument, kStateSketchCommand, 0},
    /*  94 Page Setup          row */ {Plain(kTextPageSetup, kActionPrintSetup),     kGroupDocument,    kStateSketchCommand, 0},
    /*  95 Print Preview       row */ {Plain(kTextPrintPreview, kActionPrintPreview), kGroupDocument,   kStateSketchCommand, 0},
    /*  96 Print               row */ {Plain(kTextPrint, kActionPrint),              kGroupDocument,    kStateSketchCommand, 0},
    /*  97 Cut                 row */ Cond(97, kGroupSelection, kRowObjectMenu | kRowKeepsEditor),
    /*  98 Copy                row */ Cond(98, kGroupSelection, kRowLowMemory | kRowObjectMenu | kRowKeepsEditor),
    /*  99 Paste               row */ {0,                                             kGroupClipboard,   kStatePaste,         kRowEmptyMenu | kRowKeepsEditor},
    /* 100 Clear               row */ Cond(100, kGroupSelection, kRowLowMemory | kRowKeepsEditor),
    /* 101 Arc On Circle       row */ Cond(101, kGroupSelection, 0),
    /* 102 Arc Through 3 Pts   row */ Cond(102, kGroupSelection, 0),
    /* 103 Derivative          row */ Cond(103, kGroupSelection, kRowParamContexts),
    /* 104 Iterate             row */ Cond(104, kGroupMotionShift, 0),
    /* 105 Edit Definition     row */ Cond(105, kGroupSelection, kRowParamContexts),
    /* 106 Coordinate Distance row */ Cond(106, kGroupSelection, 0),
    /* 107 Slope               row */ Cond(107, kGroupSelection, 0),
    /* 108 New Parameter       row */ {Plain(kTextNewParameter, kActionNewParameter), kGroupDocument,   kStateSketchCommand, kRowEmptyMenu},
    /* 109 Label               row */ Cond(109, kGroupTextStyle, kRowObjectMenu),
    /* 110 Tabulate            row */ Cond(110, kGroupSelection, 0),
    /* 111 Add Table Data      row */ Cond(111, kGroupSelection, 0),
    /* 112 Remove Table Data   row */ Cond(112, kGroupSelection, 0),
};
static_assert(std::size(kCommandTable) == kCommandRowCount, "CommandTable has one row per command");

inline constexpr int kMotionControllerRow = 91;
inline constexpr int kDeleteRow = 30;
inline constexpr int kClearRow = 100;
inline constexpr int kNoCommandRow = kCommandRowCount;

// CommandNumberMap: menu description command numbers to rows (kNoCommandRow: none).
inline constexpr int kCommandNumberCount = 116;
inline constexpr std::uint8_t kCommandNumberMap[kCommandNumberCount] = {
    /*   0- 83 */ 0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,
    21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,
    44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,
    67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,
    /*  84- 86 */ 113, 113, 113,
    /*  87-105 */ 84, 86, 87, 88, 89, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104,
    /* 106-115 */ 90, 105, 85, 106, 107, 108, 110, 111, 112, 109,
};

// The row's item state: the row's state function run for a binding.
MenuConditionResult EvaluateCommandRow(int binding, int row);
