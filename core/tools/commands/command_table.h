// The command table: one row per core menu command, naming its state function (which decides the
// item's text, enabling and action), its command group (the unit of lazy menu refresh) and its
// flags. Menu descriptions name commands by number; the number map turns them into rows.
#pragma once

#include "core/model/sketch/command_groups.h"
#include <cstddef>
#include <cstdint>

#include "core/tools/commands/command_actions.h"
#include "core/tools/commands/command_rows.h"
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
  std::uint8_t name;    // the row's CommandRowName, checked against its position below
  std::uint16_t param;  // condition rows: program offset; plain rows: text << 8 | action
  std::uint8_t group;
  std::uint8_t state;
  std::uint8_t flags;
};

constexpr std::uint16_t Plain(int text, int action) { return static_cast<std::uint16_t>(text << 8 | action); }
constexpr CommandRow Cond(CommandRowName row, int group, int flags) {
  return {static_cast<std::uint8_t>(row), ConditionOffset(row), static_cast<std::uint8_t>(group), kStateCondition,
          static_cast<std::uint8_t>(flags)};
}

// CommandTable.
//                                            param                               group              state                flags
inline constexpr CommandRow kCommandTable[] = {
    /*   0 Point On Object     row */ Cond(kPointOnObjectRow, kGroupSelection, kRowObjectMenu),
    /*   1 Midpoint            row */ Cond(kMidpointRow, kGroupSelection, kRowObjectMenu),
    /*   2 Intersection        row */ Cond(kIntersectionRow, kGroupSelection, kRowObjectMenu),
    /*   3 Segment             row */ Cond(kSegmentRow, kGroupSelection, 0),
    /*   4 Parallel Line       row */ Cond(kParallelRow, kGroupSelection, 0),
    /*   5 Perpendicular Line  row */ Cond(kPerpendicularRow, kGroupSelection, 0),
    /*   6 Angle Bisector      row */ Cond(kAngleBisectorRow, kGroupSelection, 0),
    /*   7 Circle By C+P       row */ Cond(kCircleByCentreAndPointRow, kGroupSelection, 0),
    /*   8 Circle By C+R       row */ Cond(kCircleByCentreAndRadiusRow, kGroupSelection, 0),
    /*   9 Interior            row */ Cond(kInteriorRow, kGroupSelection, kRowObjectMenu),
    /*  10 Translate           row */ Cond(kTranslateRow, kGroupSelection, 0),
    /*  11 Rotate              row */ Cond(kRotateRow, kGroupSelection, 0),
    /*  12 Dilate              row */ Cond(kDilateRow, kGroupSelection, 0),
    /*  13 Reflect             row */ Cond(kReflectRow, kGroupSelection, 0),
    /*  14 Mark                row */ Cond(kMarkRow, kGroupSelection, kRowObjectMenu),
    /*  15 Quit                row */ {kQuitRow, Plain(kTextQuit, kActionQuit),                kGroupFixed,       kStatePlain,         kRowLowMemory | kRowWhileDragging},
    /*  16 Open                row */ {kOpenRow, Plain(kTextOpen, kActionFileOpen),            kGroupFixed,       kStatePlain,         0},
    /*  17 Save                row */ {kSaveRow, 0,                                             kGroupDocument,    kStateSave,          kRowLowMemory},
    /*  18 Save As             row */ {kSaveAsRow, 0,                                             kGroupShift,       kStateSaveAs,        kRowLowMemory},
    /*  19 Locus               row */ Cond(kLocusRow, kGroupSelection, 0),
    /*  20 Hide                row */ Cond(kHideRow, kGroupSelection, kRowLowMemory | kRowObjectMenu),
    /*  21 Show All Hidden     row */ {kShowAllHiddenRow, 0,                                             kGroupSelection,   kStateShowAllHidden, kRowEmptyMenu},
    /*  22 New Sketch          row */ {kNewSketchRow, Plain(kTextNewSketch, kActionFileNew),        kGroupFixed,       kStatePlain,         0},
    /*  23 Undo                row */ {kUndoRow, 0,                                             kGroupUndo,        kStateUndoRedo,      kRowLowMemory | kRowEmptyMenu | kRowKeepsEditor},
    /*  24 Redo                row */ {kRedoRow, 1,                                             kGroupUndo,        kStateUndoRedo,      kRowLowMemory | kRowKeepsEditor},
    /*  25 Split/Merge         row */ {kSplitMergeRow, 0,                                             kGroupMotionShift, kStateSplitMerge,    kRowObjectMenu},
    /*  26 Animate             row */ Cond(kAnimateRow, kGroupMotion, kRowParamContexts | kRowWhileDragging),
    /*  27 Trace               row */ Cond(kTraceRow, kGroupSelection, kRowLowMemory | kRowObjectMenu | kRowWhileDragging),
    /*  28 Increase Speed      row */ Cond(kIncreaseSpeedRow, kGroupMotion, kRowLowMemory | kRowParamContexts | kRowWhileDragging),
    /*  29 Decrease Speed      row */ Cond(kDecreaseSpeedRow, kGroupMotion, kRowLowMemory | kRowParamContexts | kRowWhileDragging),
    /*  30 Delete              row */ Cond(kDeleteRow, kGroupSelection, kRowLowMemory | kRowObjectMenu),
    /*  31 About               row */ {kAboutRow, Plain(kTextAbout, kActionNothing),            kGroupFixed,       kStatePlain,         kRowLowMemory},
    /*  32 Length              row */ Cond(kLengthRow, kGroupSelection, 0),
    /*  33 Distance            row */ Cond(kDistanceRow, kGroupSelection, 0),
    /*  34 Perimeter           row */ Cond(kPerimeterRow, kGroupSelection, 0),
    /*  35 Circumference       row */ Cond(kCircumferenceRow, kGroupSelection, 0),
    /*  36 Angle               row */ Cond(kAngleRow, kGroupSelection, 0),
    /*  37 Area                row */ Cond(kAreaRow, kGroupSelection, 0),
    /*  38 Arc Angle           row */ Cond(kArcAngleRow, kGroupSelection, 0),
    /*  39 Arc Length          row */ Cond(kArcLengthRow, kGroupSelection, 0),
    /*  40 Geometric Slope     row */ Cond(kGeometricSlopeRow, kGroupSelection, 0),
    /*  41 Radius              row */ Cond(kRadiusRow, kGroupSelection, 0),
    /*  42 Ratio               row */ Cond(kRatioRow, kGroupSelection, 0),
    /*  43 Calculate           row */ Cond(kCalculateRow, kGroupDocument, kRowParamContexts),
    /*  44 Coordinates         row */ Cond(kCoordinatesRow, kGroupSelection, 0),
    /*  45 Equation            row */ Cond(kEquationRow, kGroupSelection, 0),
    /*  46 Select All          row */ {kSelectAllRow, 0,                                             kGroupTool,        kStateSelectAll,     kRowLowMemory | kRowEmptyMenu | kRowKeepsEditor},
    /*  47 Select Parents      row */ Cond(kSelectParentsRow, kGroupSelection, kRowLowMemory | kRowObjectMenu),
    /*  48 Select Children     row */ Cond(kSelectChildrenRow, kGroupSelection, kRowLowMemory | kRowObjectMenu),
    /*  49 Hide/Show button    row */ Cond(kHideShowButtonRow, kGroupSelection, 0),
    /*  50 Animation button    row */ Cond(kAnimationButtonRow, kGroupSelection, 0),
    /*  51 Movement button     row */ Cond(kMovementButtonRow, kGroupSelection, 0),
    /*  52 Link button         row */ {kLinkButtonRow, Plain(kTextLink, kActionActionButton),        kGroupDocument,    kStateSketchCommand, 0},
    /*  53 Scroll button       row */ Cond(kScrollButtonRow, kGroupSelection, 0),
    /*  54 Define Coord System row */ Cond(kDefineCoordSystemRow, kGroupSelection, 0),
    /*  55 Mark Coord System   row */ Cond(kMarkCoordSystemRow, kGroupSelection, 0),
    /*  56 Show/Hide Grid      row */ {kGridRow, 0,                                             kGroupGrid,        kStateGrid,          kRowEmptyMenu},
    /*  57 Snap Points         row */ {kSnapPointsRow, 0,                                             kGroupSnapping,    kStateSnapPoints,    0},
    /*  58 Plot                row */ Cond(kPlotRow, kGroupSelection, kRowParamContexts),
    /*  59 Plot Function       row */ Cond(kPlotFunctionRow, kGroupSelection, kRowParamContexts),
    /*  60 Polar Grid          row */ {kPolarGridRow, 0,                                             kGroupSnapping,    kStateGridForm,      0},
    /*  61 Square Grid         row */ {kSquareGridRow, 1,                                             kGroupSnapping,    kStateGridForm,      0},
    /*  62 Rectangular Grid    row */ {kRectangularGridRow, 2,                                             kGroupSnapping,    kStateGridForm,      0},
    /*  63 Line                row */ Cond(kLineRow, kGroupSelection, 0),
    /*  64 Ray                 row */ Cond(kRayRow, kGroupSelection, 0),
    /*  65 Erase Traces        row */ {kEraseTracesRow, 0,                                             kGroupTraces,      kStateEraseTraces,   kRowLowMemory | kRowEmptyMenu | kRowWhileDragging},
    /*  66 Stop Animation      row */ Cond(kStopAnimationRow, kGroupMotionShift, kRowLowMemory | kRowParamContexts | kRowWhileDragging),
    /*  67 Show/Hide Labels    row */ Cond(kShowLabelsRow, kGroupTextStyle, kRowObjectMenu),
    /*  68 Mark Center         row */ Cond(kMarkCentreRow, kGroupSelection, 0),
    /*  69 Mark Mirror         row */ Cond(kMarkMirrorRow, kGroupSelection, 0),
    /*  70 Mark Angle          row */ Cond(kMarkAngleRow, kGroupSelection, 0),
    /*  71 Mark Ratio          row */ Cond(kMarkRatioRow, kGroupSelection, 0),
    /*  72 Mark Distance       row */ Cond(kMarkDistanceRow, kGroupSelection, 0),
    /*  73 Mark Vector         row */ Cond(kMarkVectorRow, kGroupSelection, 0),
    /*  74 Preferences         row */ {kPreferencesRow, 0,                                             kGroupShift,       kStatePreferences,   kRowLowMemory},
    /*  75 Properties          row */ Cond(kPropertiesRow, kGroupSelection, kRowObjectMenu),
    /*  76 Show/Hide Toolbox   row */ {kToolboxRow, 0,                                             kGroupToolbox,     kStateToolbox,       kRowLowMemory | kRowWhileDragging},
    /*  77 Abscissa            row */ Cond(kAbscissaRow, kGroupSelection, 0),
    /*  78 Ordinate            row */ Cond(kOrdinateRow, kGroupSelection, 0),
    /*  79 Length/Distance     row */ Cond(kLengthOrDistanceRow, kGroupSelection, 0),
    /*  80 Perimeter/Circumf.  row */ Cond(kPerimeterOrCircumferenceRow, kGroupSelection, 0),
    /*  81 Dashed              row */ Cond(kDashedRow, kGroupMotionShift, kRowObjectMenu),
    /*  82 Thin                row */ Cond(kThinRow, kGroupMotionShift, kRowObjectMenu),
    /*  83 Thick               row */ Cond(kThickRow, kGroupMotionShift, kRowObjectMenu),
    /*  84 Text Style          row */ Cond(kTextStyleRow, kGroupTextStyle, kRowKeepsEditor),
    /*  85 Show/Hide Palette   row */ {kTextPaletteRow, 0,                                             kGroupTextPalette, kStateTextPalette,   kRowLowMemory | kRowKeepsEditor},
    /*  86 Angle/Arc Angle     row */ Cond(kAngleOrArcAngleRow, kGroupSelection, 0),
    /*  87 Close               row */ {kCloseRow, 0,                                             kGroupDocument,    kStateClose,         kRowLowMemory},
    /*  88 Presentation button row */ Cond(kPresentationButtonRow, kGroupSelection, 0),
    /*  89 Parametric colour   row */ Cond(kParametricColourRow, kGroupSelection, 0),
    /*  90 Other colour        row */ Cond(kOtherColourRow, kGroupMotionShift, kRowObjectMenu | kRowKeepsEditor),
    /*  91 Motion Controller   row */ Cond(kMotionControllerRow, kGroupMotion, kRowLowMemory | kRowWhileDragging),
    /*  92 New Function        row */ Cond(kNewFunctionRow, kGroupDocument, kRowParamContexts),
    /*  93 Document Options    row */ {kDocumentOptionsRow, Plain(kTextDocumentOptions, kActionDocumentOptions), kGroupDocument, kStateSketchCommand, 0},
    /*  94 Page Setup          row */ {kPageSetupRow, Plain(kTextPageSetup, kActionPrintSetup),     kGroupDocument,    kStateSketchCommand, 0},
    /*  95 Print Preview       row */ {kPrintPreviewRow, Plain(kTextPrintPreview, kActionPrintPreview), kGroupDocument,   kStateSketchCommand, 0},
    /*  96 Print               row */ {kPrintRow, Plain(kTextPrint, kActionPrint),              kGroupDocument,    kStateSketchCommand, 0},
    /*  97 Cut                 row */ Cond(kCutRow, kGroupSelection, kRowObjectMenu | kRowKeepsEditor),
    /*  98 Copy                row */ Cond(kCopyRow, kGroupSelection, kRowLowMemory | kRowObjectMenu | kRowKeepsEditor),
    /*  99 Paste               row */ {kPasteRow, 0,                                             kGroupClipboard,   kStatePaste,         kRowEmptyMenu | kRowKeepsEditor},
    /* 100 Clear               row */ Cond(kClearRow, kGroupSelection, kRowLowMemory | kRowKeepsEditor),
    /* 101 Arc On Circle       row */ Cond(kArcOnCircleRow, kGroupSelection, 0),
    /* 102 Arc Through 3 Pts   row */ Cond(kArcThroughThreePointsRow, kGroupSelection, 0),
    /* 103 Derivative          row */ Cond(kDerivativeRow, kGroupSelection, kRowParamContexts),
    /* 104 Iterate             row */ Cond(kIterateRow, kGroupMotionShift, 0),
    /* 105 Edit Definition     row */ Cond(kEditDefinitionRow, kGroupSelection, kRowParamContexts),
    /* 106 Coordinate Distance row */ Cond(kCoordinateDistanceRow, kGroupSelection, 0),
    /* 107 Slope               row */ Cond(kSlopeRow, kGroupSelection, 0),
    /* 108 New Parameter       row */ {kNewParameterRow, Plain(kTextNewParameter, kActionNewParameter), kGroupDocument,   kStateSketchCommand, kRowEmptyMenu},
    /* 109 Label               row */ Cond(kLabelRow, kGroupTextStyle, kRowObjectMenu),
    /* 110 Tabulate            row */ Cond(kTabulateRow, kGroupSelection, 0),
    /* 111 Add Table Data      row */ Cond(kAddTableDataRow, kGroupSelection, 0),
    /* 112 Remove Table Data   row */ Cond(kRemoveTableDataRow, kGroupSelection, 0),
};
static_assert(std::size(kCommandTable) == kCommandRowCount, "CommandTable has one row per command");

// Every entry stands at the position its name gives, so a row added, removed or moved out of
// step with CommandRowName stops the build.
consteval bool EachRowAtItsName() {
  for (int row = 0; row < kCommandRowCount; ++row) {
    if (kCommandTable[row].name != row) return false;
  }
  return true;
}
static_assert(EachRowAtItsName(), "each CommandTable entry stands at the row its name gives");

inline constexpr int kNoCommandRow = kCommandRowCount;

// CommandNumberMap: menu description command numbers to rows (kNoCommandRow: none). Numbers 0 to 83
// name the row of the same number.
inline constexpr int kCommandNumberCount = 116;
inline constexpr std::uint8_t kCommandNumberMap[kCommandNumberCount] = {
    /*   0- 83 */ 0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,
    21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,
    44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,
    67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,
    /*  84- 86 */ kNoCommandRow, kNoCommandRow, kNoCommandRow,
    /*  87-105 */ kTextStyleRow, kAngleOrArcAngleRow, kCloseRow, kPresentationButtonRow, kParametricColourRow,
    kMotionControllerRow, kNewFunctionRow, kDocumentOptionsRow, kPageSetupRow, kPrintPreviewRow, kPrintRow, kCutRow,
    kCopyRow, kPasteRow, kClearRow, kArcOnCircleRow, kArcThroughThreePointsRow, kDerivativeRow, kIterateRow,
    /* 106-115 */ kOtherColourRow, kEditDefinitionRow, kTextPaletteRow, kCoordinateDistanceRow, kSlopeRow,
    kNewParameterRow, kTabulateRow, kAddTableDataRow, kRemoveTableDataRow, kLabelRow,
};

// The row's item state: the row's state function run for a binding.
MenuConditionResult EvaluateCommandRow(int binding, int row);
