// The Translate, Rotate and Dilate commands: the dialog edits the sketch's transform settings,
// the images of the selection follow every change as a preview that is taken away again
// without a trace, and OK builds them for real as one undoable step. A request gathers, from
// the settings and the sketch's marks, the image construction, its parents after the pre-image
// and the typed numbers the image keeps.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/services/dialogs.h"

struct ObjectRecord;
struct TransformDialogSettings;

inline constexpr std::int32_t kTranslateTransform = 0;
inline constexpr std::int32_t kRotateTransform = 1;
inline constexpr std::int32_t kDilateTransform = 2;

// Drawn as a preview: an image that exists only while its dialog is open.
inline constexpr std::uint8_t kDrawFlagPreview = 0x04;

inline constexpr std::int32_t kMostTransformParents = 5;  // after the pre-image
inline constexpr std::int32_t kMostTransformDataBytes = 64;

struct TransformRequest {
  std::int32_t construction;
  ObjectRecord* parents[kMostTransformParents];
  std::int32_t parentCount;
  std::uint8_t data[kMostTransformDataBytes];  // the live stored block
  std::int32_t dataBytes;
  bool preview;
};

// The image construction the settings ask for (the settings hold the transformation in value 0).
std::int32_t TransformConstructionFor(const TransformDialogSettings* settings);
// Settings in display units (the sketch's angle and length units) into a request. False when an
// input is refused: a marked object that is not there, or, unless previewing, a value that makes
// no image or a warning about an undefined mark answered No. A typed value that makes no image
// (a zero angle or ratio, a ratio over zero) is told to the person, or, with typedValueRefused,
// handed back there unsaid.
bool BuildTransformRequest(const TransformDialogSettings* settings, TransformRequest* request, bool preview,
                           ResultCode* typedValueRefused = nullptr);
// The images of the selected objects, one undoable step unless previewing; the last image made,
// null when none could be made.
ObjectRecord* ConstructTransformImages(const TransformRequest* request);
// Between stored units (radians, pixels) and display units, for the dialog of the transformation.
void ConvertTransformSettings(std::int32_t transformation, TransformDialogSettings* settings, bool toDisplay);
// The dialogs' apply callback: the old preview goes, and while previewing a new one is built.
std::int32_t TransformPreview(TransformDialogSettings* settings);
// Runs the dialog of the kind for the transformation over the selection; OK builds the images.
[[nodiscard]] ResultCode RunTransformDialog(const DialogKind<TransformDialogSettings>& dialogKind,
                                            std::int32_t transformation);
