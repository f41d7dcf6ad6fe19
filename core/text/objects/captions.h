// Captions, the texts a user types into a sketch: a new caption at a click, an edited text
// installed as one undoable step, and the width handle that sets how wide a caption wraps.
// The undo chunks of these steps swap the stored values with the object's, so one chunk serves
// undo and redo alike.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"

struct MarkupNode;
struct ObjectRecord;

// Undo chunk types and names (items of string group 8) of these steps.
inline constexpr std::uint8_t kUndoCaptionText = 15;
inline constexpr std::uint8_t kUndoCaptionWidth = 20;
inline constexpr std::uint16_t kUndoNameEditCaption = 15;
inline constexpr std::uint16_t kUndoNameResizeCaption = 20;

// A wrap width below this is raised to it, for new captions and the handle.
inline constexpr std::int32_t kNarrowestNewCaption = 20;
inline constexpr std::int32_t kNarrowestCaption = 10;
inline constexpr std::int32_t kCaptionHandleSize = 6;

// A new empty caption at (h, v) opened for editing; width 0 lets the visible area choose.
// 100 when it cannot be made, else what opening the editor answers.
[[nodiscard]] ResultCode BeginNewCaption(std::int32_t h, std::int32_t v, std::int32_t wrapWidth,
                                         std::int32_t minimumHeight);
// The width a new caption at h gets in the sketch's visible area.
std::int32_t NewCaptionWidth(std::int32_t h, std::int32_t wrapWidth, const ShortRect* visible);

// Installs the edited tree (taken; freed when no step can be recorded) with the bounds moved
// by the width change.
[[nodiscard]] ResultCode RecordCaptionTextUndo(ObjectRecord* object, MarkupNode* tree, std::int32_t widthChange);
// Recomputes the object and its dependants, and redraws them.
void RefreshObjectAndDependents(ObjectRecord* object);
// The objects chained by their chain links (in the sketch, each once) and everything that depends
// on any of them, recomputed and redrawn in list order in one pass over the list.
void RefreshChainAndDependents(ObjectRecord* chain);

bool CaptionHasResizeHandle(const ObjectRecord* object);
bool HitCaptionResizeHandle(const ObjectRecord* object, ShortPoint point);
[[nodiscard]] ResultCode BeginCaptionResize(ObjectRecord* object, ShortPoint point);
void DragCaptionResize(ShortPoint point);
void EndCaptionResize();
// The caption being resized, null when none.
ObjectRecord* CaptionBeingResized();

// Registers the replay of the caption chunks with the undo player.
void InstallCaptionUndo();
