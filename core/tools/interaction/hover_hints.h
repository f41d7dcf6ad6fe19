// What the status line says while the mouse rests over the sketch with no press under way: a
// fixed hint of the tool-hint group, the prompt that names the object under an arrow and what a
// drag or click would do with it, or the line that names the selection over empty space. The two
// built prompts are expanded only when the status line asks for their text.
#pragma once

#include <cstdint>

struct ObjectRecord;
struct SketchRecord;

// Fixed hints of the tool-hint group (kToolHintGroup) the mouse shows; the numbers are the
// items of that group.
inline constexpr std::int32_t kHintDomainHandle = 2;
inline constexpr std::int32_t kHintPressButton = 3;
inline constexpr std::int32_t kHintRightButton = 4;
inline constexpr std::int32_t kHintRightButtonOverObject = 5;
inline constexpr std::int32_t kHintNewCaption = 10;
inline constexpr std::int32_t kHintToggleLabel = 11;
inline constexpr std::int32_t kHintDragLabel = 12;
inline constexpr std::int32_t kHintBeginScrolling = 14;
inline constexpr std::int32_t kHintScrolling = 15;
inline constexpr std::int32_t kHintEditText = 16;
inline constexpr std::int32_t kHintStopEditing = 17;
inline constexpr std::int32_t kHintTextNotEditable = 18;
inline constexpr std::int32_t kHintStopButton = 24;
inline constexpr std::int32_t kHintResizePicture = 39;
inline constexpr std::int32_t kHintRescaleAxis = 40;
inline constexpr std::int32_t kHintResizeCaption = 41;

// Shows the fixed hint; 0 clears the status line, once.
void ShowHoverHint(std::int32_t hint);
// The prompt over an object under an arrow tool: the crossing's intersection, or a drag of the
// object or of the selection with a click that selects or deselects. selectedUnder is the first
// selected object under the mouse, null when none. The object is the sketch's.
void SetObjectHoverPrompt(SketchRecord* sketch, ObjectRecord* object, ObjectRecord* selectedUnder, bool crossing);
// "Selected: ..." naming the sketch's selection: its number and common category, or the one
// selected object; nothing without a selection.
void SetSelectionSummaryPrompt(SketchRecord* sketch);
// After the sketch's selection changed: a status line that names its selection, or that the
// hover left empty over empty space, names the new one.
void FollowSelectionInSummaryPrompt(SketchRecord* sketch);
