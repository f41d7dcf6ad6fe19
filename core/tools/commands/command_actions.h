// The actions the command rows run: one entry per action number, each taking the 32-bit
// parameter its row's state gives and answering 0 or a result code.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

// Gives menu actions their numbers, one shared function signature and the parameter bits that vary
// them. A plain command row packs the number into the low byte of its 16-bit param, with the text
// number above it, so the values must stay below 256: text 3 with kActionQuit would give 3 << 8 |
// 6 = 774. RunCommandAction takes the number together with a separate 32-bit parameter.
enum CommandAction : std::uint8_t {
  kActionRecipe = 0,
  kActionSegments = 1,
  kActionIntersection = 2,
  kActionPointsOnObjects = 3,
  kActionTransform = 4,
  kActionMark = 5,
  kActionQuit = 6,
  kActionFileOpen = 7,
  kActionFileSave = 8,
  kActionLocus = 9,
  kActionHide = 10,
  kActionShowAllHidden = 11,
  kActionFileNew = 12,
  kActionUndo = 13,
  kActionSplitPoint = 14,
  kActionMerge = 15,
  kActionSplitMergedText = 16,
  kActionMergeText = 17,
  kActionAnimate = 18,
  kActionTrace = 19,
  kActionChangeSpeed = 20,
  kActionDelete = 21,
  kActionNothing = 22,
  kActionSelectAll = 23,
  kActionSelectRelatives = 24,
  kActionActionButton = 25,
  kActionDefineCoordinateSystem = 26,
  kActionGrid = 27,
  kActionSnapPoints = 28,
  kActionPlotPoints = 29,
  kActionGridForm = 30,
  kActionEraseTraces = 31,
  kActionStopMotion = 32,
  kActionPauseMotion = 33,
  kActionLabels = 34,
  kActionPreferences = 35,
  kActionProperties = 36,
  kActionToolbox = 37,
  kActionLineStyle = 38,
  kActionCalculation = 39,
  kActionEquation = 40,
  kActionDocumentOptions = 41,
  kActionTextStyle = 42,
  kActionTextPalette = 43,
  kActionStopAllDocuments = 44,
  kActionClose = 45,
  kActionParametricColour = 46,
  kActionColour = 47,
  kActionMotionController = 48,
  kActionPlotFunction = 49,
  kActionDerivative = 50,
  kActionArcInterior = 51,
  kActionCut = 52,
  kActionCopy = 53,
  kActionPaste = 54,
  kActionClear = 55,
  kActionPrint = 56,
  kActionPrintPreview = 57,
  kActionPrintSetup = 58,
  kActionNewParameter = 59,
  kActionIterate = 60,
  kActionAddTableData = 61,
  kActionRemoveTableData = 62,
  kActionPlotTableData = 63,
  kActionLabel = 64,
  kCommandActionCount = 65,
};

using CommandActionFunction = ResultCode (*)(std::uint32_t param);
// The number sits beside its function, so an entry can be checked against its position.
struct NamedCommandAction {
  CommandAction name;
  CommandActionFunction run;
};

// Runs action n with its parameter; an action number out of range does nothing (0).
ResultCode RunCommandAction(int action, std::uint32_t param);

// Parameters.
inline constexpr std::uint32_t kSpeedFaster = 2;
// A different bit from kSpeedFaster, so one parameter can carry both: 2 | 1 = 3.
inline constexpr std::uint32_t kSpeedSelectionOnly = 1;
// Bit 7, which leaves the values 0 to 127 below it free for the style itself.
inline constexpr std::uint32_t kLineStyleNotDefault = 0x80;
inline constexpr std::uint32_t kAlsoTheDefault = 1;
// Keeps the low 14 bits, so the largest offset is 16383.
inline constexpr std::uint32_t kRecipeOffsetMask = 0x3FFF;
