// The command table: one row per core menu command, naming its state function (which decides the
// item's text, enabling and action), its command group (the unit of lazy menu refresh) and its
// flags. Menu descriptions name commands by number; the number map turns them into rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/tools/commands/command_actions.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/commands/menu_condition_programs.h"
#include "core/tools/commands/menu_texts.h"

// Command groups: what a row's item state depends on.
enum CommandGroup : std::uint8_t {
  kGroupFixed = 0,          // never changes
  kGroupSelection = 1,
  kGroupFixedToo = 2,
  kGroupShift = 3,          // the Shift variant
  kGroupDocument = 4,       // saved state, the current document
  kGroupClipboard = 5,
  kGroupUndo = 6,           // undo and the Shift variant
  kGroupMotionShift = 7,    // motion, the selection and the Shift variant
  kGroupMotion = 8,
  kGroupToolbox = 9,
  kGroupTool = 10,
  kGroupSnapping = 11,
  kGroupGrid = 12,          // the grid and the Shift variant
  kGroupTraces = 13,
  kGroupTextStyle = 14,     // text styles and labels
  kGroupTextPalette = 15,
};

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
inline constexpr std::uint8_t kRowObjectMenu = 0x02;     // offered in the context menu over an object
inline constexpr std::uint8_t kRowEmptyMenu = 0x04;      // offered in the context menu over empty space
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
    /*   0 Point On Object     */ Cond(0, kGroupSelection, kRowObjectMenu),
    /*   1 Midpoint            */ Cond(1, kGroupSelection, kRowObjectMenu),
    /*   2 Intersection        */ Cond(2, kGroupSelection, kRowObjectMenu),
    /*   3 Segment             */ Cond(3, kGroupSelection, 0),
    /*   4 Parallel Line       */ Cond(4, kGroupSelection, 0),
    /*   5 Perpendicular Line  */ Cond(5, kGroupSelection, 0),
    /*   6 Angle Bisector      */ Cond(6, kGroupSelection, 0),
    /*   7 Circle By C+P       */ Cond(7, kGroupSelection, 0),
    /*   8 Circle By C+R       */ Cond(8, kGroupSelection, 0),
    /*   9 Interior            */ Cond(9, kGroupSelection, kRowObjectMenu),
    /*  10 Translate           */ Cond(10, kGroupSelection, 0),
    /*  11 Rotate              */ Cond(11, kGroupSelection, 0),
    /*  12 Dilate              */ Cond(12, kGroupSelection, 0),
    /*  13 Reflect             */ Cond(13, kGroupSelection, 0),
    /*  14 Mark                */ Cond(14, kGroupSelection, kRowObjectMenu),
    /*  15 Quit                */ {Plain(kTextQuit, kActionQuit),                kGroupFixed,       kStatePlain,         kRowLowMemory | kRowWhileDragging},
    /*  16 Open                */ {Plain(kTextOpen, kActionFileOpen),            kGroupFixed,       kStatePlain,         0},
    /*  17 Save                */ {0,                                             kGroupDocument,    kStateSave,          kRowLowMemory},
    /*  18 Save As             */ {0,                                             kGroupShift,       kStateSaveAs,        kRowLowMemory},
    /*  19 Locus               */ Cond(19, kGroupSelection, 0),
    /*  20 Hide                */ Cond(20, kGroupSelection, kRowLowMemory | kRowObjectMenu),
    /*  21 Show All Hidden     */ {0,                                             kGroupSelection,   kStateShowAllHidden, kRowEmptyMenu},
    /*  22 New Sketch          */ {Plain(kTextNewSketch, kActionFileNew),        kGroupFixed,       kStatePlain,         0},
    /*  23 Undo                */ {0,                                             kGroupUndo,        kStateUndoRedo,      kRowLowMemory | kRowEmptyMenu | kRowKeepsEditor},
    /*  24 Redo                */ {1,                                             kGroupUndo,        kStateUndoRedo,      kRowLowMemory | kRowKeepsEditor},
    /*  25 Split/Merge         */ {0,                                             kGroupMotionShift, kStateSplitMerge,    kRowObjectMenu},
    /*  26 Animate             */ Cond(26, kGroupMotion, kRowParamContexts | kRowWhileDragging),
    /*  27 Trace               */ Cond(27, kGroupSelection, kRowLowMemory | kRowObjectMenu | kRowWhileDragging),
    /*  28 Increase Speed      */ Cond(28, kGroupMotion, kRowLowMemory | kRowParamContexts | kRowWhileDragging),
    /*  29 Decrease Speed      */ Cond(29, kGroupMotion, kRowLowMemory | kRowParamContexts | kRowWhileDragging),
    /*  30 Delete              */ Cond(30, kGroupSelection, kRowLowMemory | kRowObjectMenu),
    /*  31 About               */ {Plain(kTextAbout, kActionNothing),            kGroupFixed,       kStatePlain,         kRowLowMemory},
    /*  32 Length              */ Cond(32, kGroupSelection, 0),
    /*  33 Distance            */ Cond(33, kGroupSelection, 0),
    /*  34 Perimeter           */ Cond(34, kGroupSelection, 0),
    /*  35 Circumference       */ Cond(35, kGroupSelection, 0),
    /*  36 Angle               */ Cond(36, kGroupSelection, 0),
    /*  37 Area                */ Cond(37, kGroupSelection, 0),
    /*  38 Arc Angle           */ Cond(38, kGroupSelection, 0),
    /*  39 Arc Length          */ Cond(39, kGroupSelection, 0),
    /*  40 Geometric Slope     */ Cond(40, kGroupSelection, 0),
    /*  41 Radius              */ Cond(41, kGroupSelection, 0),
    /*  42 Ratio               */ Cond(42, kGroupSelection, 0),
    /*  43 Calculate           */ Cond(43, kGroupFixed, kRowParamContexts),
    /*  44 Coordinates         */ Cond(44, kGroupSelection, 0),
    /*  45 Equation            */ Cond(45, kGroupSelection, 0),
    /*  46 Select All          */ {0,                                             kGroupTool,        kStateSelectAll,     kRowLowMemory | kRowEmptyMenu | kRowKeepsEditor},
    /*  47 Select Parents      */ Cond(47, kGroupSelection, kRowLowMemory | kRowObjectMenu),
    /*  48 Select Children     */ Cond(48, kGroupSelection, kRowLowMemory | kRowObjectMenu),
    /*  49 Hide/Show button    */ Cond(49, kGroupSelection, 0),
    /*  50 Animation button    */ Cond(50, kGroupSelection, 0),
    /*  51 Movement button     */ Cond(51, kGroupSelection, 0),
    /*  52 Link button         */ {Plain(kTextLink, kActionActionButton),        kGroupDocument,    kStateSketchCommand, 0},
    /*  53 Scroll button       */ Cond(53, kGroupSelection, 0),
    /*  54 Define Coord System */ Cond(54, kGroupSelection, 0),
    /*  55 Mark Coord System   */ Cond(55, kGroupSelection, 0),
    /*  56 Show/Hide Grid      */ {0,                                             kGroupGrid,        kStateGrid,          kRowEmptyMenu},
    /*  57 Snap Points         */ {0,                                             kGroupSnapping,    kStateSnapPoints,    0},
    /*  58 Plot                */ Cond(58, kGroupSelection, kRowParamContexts),
    /*  59 Plot Function       */ Cond(59, kGroupSelection, kRowParamContexts),
    /*  60 Polar Grid          */ {0,                                             kGroupSnapping,    kStateGridForm,      0},
    /*  61 Square Grid         */ {1,                                             kGroupSnapping,    kStateGridForm,      0},
    /*  62 Rectangular Grid    */ {2,                                             kGroupSnapping,    kStateGridForm,      0},
    /*  63 Line                */ Cond(63, kGroupSelection, 0),
    /*  64 Ray                 */ Cond(64, kGroupSelection, 0),
    /*  65 Erase Traces        */ {0,                                             kGroupTraces,      kStateEraseTraces,   kRowLowMemory | kRowEmptyMenu | kRowWhileDragging},
    /*  66 Stop Animation      */ Cond(66, kGroupMotionShift, kRowLowMemory | kRowParamContexts | kRowWhileDragging),
    /*  67 Show/Hide Labels    */ Cond(67, kGroupTextStyle, kRowObjectMenu),
    /*  68 Mark Center         */ Cond(68, kGroupSelection, 0),
    /*  69 Mark Mirror         */ Cond(69, kGroupSelection, 0),
    /*  70 Mark Angle          */ Cond(70, kGroupSelection, 0),
    /*  71 Mark Ratio          */ Cond(71, kGroupSelection, 0),
    /*  72 Mark Distance       */ Cond(72, kGroupSelection, 0),
    /*  73 Mark Vector         */ Cond(73, kGroupSelection, 0),
    /*  74 Preferences         */ {0,                                             kGroupShift,       kStatePreferences,   kRowLowMemory},
    /*  75 Properties          */ Cond(75, kGroupSelection, kRowObjectMenu),
    /*  76 Show/Hide Toolbox   */ {0,                                             kGroupToolbox,     kStateToolbox,       kRowLowMemory | kRowWhileDragging},
    /*  77 Abscissa            */ Cond(77, kGroupSelection, 0),
    /*  78 Ordinate            */ Cond(78, kGroupSelection, 0),
    /*  79 Length/Distance     */ Cond(79, kGroupSelection, 0),
    /*  80 Perimeter/Circumf.  */ Cond(80, kGroupSelection, 0),
    /*  81 Dashed              */ Cond(81, kGroupMotionShift, kRowObjectMenu),
    /*  82 Thin                */ Cond(82, kGroupMotionShift, kRowObjectMenu),
    /*  83 Thick               */ Cond(83, kGroupMotionShift, kRowObjectMenu),
    /*  84 Text Style          */ Cond(84, kGroupTextStyle, kRowKeepsEditor),
    /*  85 Show/Hide Palette   */ {0,                                             kGroupTextPalette, kStateTextPalette,   kRowLowMemory | kRowKeepsEditor},
    /*  86 Angle/Arc Angle     */ Cond(86, kGroupSelection, 0),
    /*  87 Close               */ {0,                                             kGroupDocument,    kStateClose,         kRowLowMemory},
    /*  88 Presentation button */ Cond(88, kGroupSelection, 0),
    /*  89 Parametric colour   */ Cond(89, kGroupSelection, 0),
    /*  90 Other colour        */ Cond(90, kGroupMotionShift, kRowObjectMenu | kRowKeepsEditor),
    /*  91 Motion Controller   */ Cond(91, kGroupMotion, kRowLowMemory | kRowWhileDragging),
    /*  92 New Function        */ Cond(92, kGroupFixed, kRowParamContexts),
    /*  93 Document Options    */ {Plain(kTextDocumentOptions, kActionDocumentOptions), kGroupDocument, kStateSketchCommand, 0},
    /*  94 Page Setup          */ {Plain(kTextPageSetup, kActionPrintSetup),     kGroupDocument,    kStateSketchCommand, 0},
    /*  95 Print Preview       */ {Plain(kTextPrintPreview, kActionPrintPreview), kGroupDocument,   kStateSketchCommand, 0},
    /*  96 Print               */ {Plain(kTextPrint, kActionPrint),              kGroupDocument,    kStateSketchCommand, 0},
    /*  97 Cut                 */ Cond(97, kGroupSelection, kRowObjectMenu | kRowKeepsEditor),
    /*  98 Copy                */ Cond(98, kGroupSelection, kRowLowMemory | kRowObjectMenu | kRowKeepsEditor),
    /*  99 Paste               */ {0,                                             kGroupClipboard,   kStatePaste,         kRowEmptyMenu | kRowKeepsEditor},
    /* 100 Clear               */ Cond(100, kGroupSelection, kRowLowMemory | kRowKeepsEditor),
    /* 101 Arc On Circle       */ Cond(101, kGroupSelection, 0),
    /* 102 Arc Through 3 Pts   */ Cond(102, kGroupSelection, 0),
    /* 103 Derivative          */ Cond(103, kGroupSelection, kRowParamContexts),
    /* 104 Iterate             */ Cond(104, kGroupMotionShift, 0),
    /* 105 Edit Definition     */ Cond(105, kGroupSelection, kRowParamContexts),
    /* 106 Coordinate Distance */ Cond(106, kGroupSelection, 0),
    /* 107 Slope               */ Cond(107, kGroupSelection, 0),
    /* 108 New Parameter       */ {Plain(kTextNewParameter, kActionNewParameter), kGroupDocument,   kStateSketchCommand, kRowEmptyMenu},
    /* 109 Label               */ Cond(109, kGroupTextStyle, kRowObjectMenu),
    /* 110 Tabulate            */ Cond(110, kGroupSelection, 0),
    /* 111 Add Table Data      */ Cond(111, kGroupSelection, 0),
    /* 112 Remove Table Data   */ Cond(112, kGroupSelection, 0),
};
static_assert(std::size(kCommandTable) == kCommandRowCount, "CommandTable has one row per command");

inline constexpr int kMotionControllerRow = 91;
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
