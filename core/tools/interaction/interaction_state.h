// The core's single interaction state, shared by the mouse handling, the toolbox and the tool
// engine: the current tool, the DragState with its button-down flag, the cursor kind the view is
// asked to show, and the modifier bits of every mouse entry.
#pragma once

#include <cstdint>

// ToolId values.
inline constexpr std::int32_t kToolTranslateArrow = 1;
inline constexpr std::int32_t kToolRotateArrow = 2;
inline constexpr std::int32_t kToolDilateArrow = 3;
inline constexpr std::int32_t kToolPoint = 4;
inline constexpr std::int32_t kToolCompass = 5;
inline constexpr std::int32_t kToolSegment = 6;
inline constexpr std::int32_t kToolRay = 7;
inline constexpr std::int32_t kToolLine = 8;
inline constexpr std::int32_t kToolInformation = 9;
inline constexpr std::int32_t kToolText = 10;
inline constexpr std::int32_t kToolCustomEntry = 11;
inline constexpr std::int32_t kToolCustomInUse = 13;
extern std::int32_t ToolId;

// MouseFlags: the view sets both Shift bits; the core tests kMouseShift.
inline constexpr std::uint32_t kMouseShiftBits = 3;
inline constexpr std::uint32_t kMouseShift = 2;
inline constexpr std::uint32_t kMouseSecondary = 4;
inline constexpr std::uint32_t kMouseAlt = 0x10;

// DragState values.
enum DragStateValue : std::int32_t {
  kDragStateNone = 0,
  kDragStatePressed = 1,       // pressed on an object, not yet dragging
  kDragStateDragging = 2,      // the animation engine moves the objects
  kDragStateButton = 3,
  kDragStateLabel = 4,
  kDragStateMarquee = 5,
  kDragStateScrolling = 6,     // Alt held
  kDragStateDomainHandle = 7,
  kDragStatePictureCorner = 8,
  kDragStateToolInUse = 9,     // owned by the tool engine
  kDragStateTextPressed = 10,
  kDragStateTextBox = 11,
  kDragStateCaptionWidth = 12,
};
std::int32_t GetDragState(bool* buttonDown);
void SetDragState(std::int32_t state);
void SetButtonDown(bool down);

// CursorKind values the core sets.
inline constexpr std::int32_t kCursorPointer = 0;
inline constexpr std::int32_t kCursorOverObject = 1;
inline constexpr std::int32_t kCursorStretch = 2;
inline constexpr std::int32_t kCursorActionButton = 3;
inline constexpr std::int32_t kCursorRightButton = 4;
inline constexpr std::int32_t kCursorRightButtonOverObject = 5;
inline constexpr std::int32_t kCursorToolTarget = 9;
inline constexpr std::int32_t kCursorTextBox = 10;
inline constexpr std::int32_t kCursorToggleLabel = 11;
inline constexpr std::int32_t kCursorOverLabel = 12;
inline constexpr std::int32_t kCursorEditText = 13;
inline constexpr std::int32_t kCursorOpenHand = 14;
inline constexpr std::int32_t kCursorScrollingHand = 15;
inline constexpr std::int32_t kCursorResizeHorizontal = 16;
inline constexpr std::int32_t kCursorResizeVertical = 17;
extern std::int32_t CursorKind;
