// Pasting the clipboard's picture as one undoable step: anchored on the one selected point or
// stretched between the two selected points, else free at the place new pictures take.
#pragma once

struct ObjectRecord;

inline constexpr int kUndoNamePastePicture = 120;

// The new picture, selected; null when the clipboard holds no picture or it could not be made.
ObjectRecord* PastePicture();
