// The values the Translate, Rotate and Dilate dialogs keep in each sketch: their defaults, and
// the by-marked choices that follow the sketch's marks.
#pragma once

#include <cstdint>

#include "core/model/sketch/transform_dialog_settings.h"

// The values of TransformDialogSettings.
inline constexpr int kTransformKind = 0;          // 0 translate, 1 rotate, 2 dilate
inline constexpr int kTranslateForm = 1;          // 0 polar, 1 rectangular, 2 marked vector
inline constexpr int kPolarAngleMarked = 2;
inline constexpr int kPolarAngle = 3;             // radians
inline constexpr int kFirstDistanceMarked = 4;
inline constexpr int kSecondDistanceMarked = 5;
inline constexpr int kFirstDistance = 6;          // pixels
inline constexpr int kSecondDistance = 7;
inline constexpr int kRotationAngleMarked = 8;
inline constexpr int kRotationAngle = 9;          // radians
inline constexpr int kRatioMarked = 10;
inline constexpr int kRatioNumerator = 11;
inline constexpr int kRatioDenominator = 12;
inline constexpr int kTransformUnused = 13;

// Right angles, a ratio of 1 to 2, and distances of one unit of the preferences' length unit
// (100 pixels when that unit is pixels).
void InitTransformDialogDefaults(TransformDialogSettings* settings);
// Tells the dialogs that a mark role of the current sketch changed: state is kMarkSet, kMarkEmpty,
// or kMarkOutForUndo / kMarkOutForRedo while its object is out of the sketch.
void SyncTransformDialogMarks(std::int32_t role, std::int32_t state);
