// Resizing a picture by its handles, with its undoable step (chunk 19: the picture and its two
// corners), and the anchors a pasted picture takes from the selection.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"

struct ObjectRecord;

inline constexpr std::uint8_t kUndoPictureResize = 19;
inline constexpr std::uint16_t kUndoNameResizePicture = 19;
// A corner stays this far from the opposite one; a width this close to the natural width snaps to it.
inline constexpr std::int16_t kPictureLeastSize = 12;
inline constexpr std::int16_t kPictureAspectSnap = 6;

void RegisterPictureResizeUndo();

// Starts a resize when the point hits a handle: records the step first; false when the point
// hits none or the step could not be recorded.
[[nodiscard]] ResultCode BeginPictureResize(ObjectRecord* picture, ShortPoint point);
void DragPictureResize(ShortPoint point, bool keepAspect);
void EndPictureResize();
// The picture a resize holds, or null.
ObjectRecord* PictureBeingResized();
[[nodiscard]] ResultCode ReplayPictureResize(bool undo, std::uint32_t length, std::uint8_t* data);

// The construction a pasted picture gets from the selection (0 free, 86 on one point, 87 between
// two) and its anchors.
std::int32_t PastedPictureAnchors(ObjectRecord* anchors[2]);
