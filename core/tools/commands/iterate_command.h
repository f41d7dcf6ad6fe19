// Iterate, and Iterate To Depth when a parameter was selected first: what is selected gets
// iterated. For every selected object the dialog collects, map by map, the object it goes to
// next, taken from clicks in the sketch, and a dimmed rule shows the outcome meanwhile; accepting
// keeps the rule as a single undo step, cancelling throws the dimmed one away.
//
// The dialog's record is an array of DialogValues (kIterateValueCount); value 0 points at the
// IterateDialogData. The mapping table has a row of pre-images, a row of arrows and a row per map
// (newest first; beyond four maps the oldest share one row), and a column per pre-image.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/model/sketch/dialog_value.h"

struct IterateTableLayout;
struct ObjectRecord;

// Values of the dialog's record.
inline constexpr int kIterateDataValue = 0;
inline constexpr int kIterateButtonValue = 1;    // enabled while a preview exists
inline constexpr int kIterateDisplayValue = 2;   // 0 full orbit, 1 final iteration only
inline constexpr int kIterateCreateValue = 3;    // 0 images of every object, 1 skip the images of points
inline constexpr int kIterateTabulateValue = 4;  // 1 on
inline constexpr int kIterateMoveValue = 5;      // 0 same relative location, 1 new random locations
inline constexpr int kIterateAddMapValue = 6;    // a request
inline constexpr int kIterateRemoveMapValue = 7;
inline constexpr int kIterateDepthValue = 8;     // value, limit the maximum, minimum
inline constexpr int kIteratePromptValue = 9;    // pointer to the status text
inline constexpr int kIterateValueCount = 10;

struct IterateDialogRecord {
  DialogValue values[kIterateValueCount];
};

// Actions of the dialog's menus and keys.
enum IterateAction : std::int32_t {
  kIterateAddMap = 0,
  kIterateRemoveMap = 1,
  kIterateAllImages = 2,
  kIterateNonPointImages = 3,
  kIterateTabulate = 4,
  kIterateSameLocations = 5,
  kIterateRandomLocations = 6,
  kIterateIncreaseDepth = 7,
  kIterateDecreaseDepth = 8,
  kIterateFullOrbit = 9,
  kIterateFinalOnly = 10,
  kIteratePreviousColumn = 11,
  kIterateNextColumn = 12,
  kIterateRowUp = 13,
  kIterateRowDown = 14,
  kIterateNextCell = 15,
  kIteratePreviousCell = 16,
  kIterateClearCell = 17,
};

inline constexpr std::int32_t kPointPreImages = 51;
inline constexpr std::int32_t kValuePreImages = 52;
inline constexpr std::int32_t kMixedPreImages = 53;
inline constexpr int kIterateStatusSize = 256;

struct IterateDialogData {
  ObjectRecord** preImages;  // n, oldest selected first
  ObjectRecord** images;     // m rows of n entries (map k at row k - 1); null entries are unset
  std::int32_t preImageCount;
  std::int32_t mapCount;
  std::int32_t preImageKind;
  ObjectRecord* depthParameter;
  std::int32_t currentColumn;  // 0-based
  std::int32_t currentMap;     // 1-based
  bool changed;
  bool skipPreviewOnce;
  char statusText[kIterateStatusSize];
  ObjectRecord* preview;
  bool previewHasNonPointImages;
  bool previewHasPointImages;
  bool previewHasValues;
  bool previewHasPointsOnPaths;
  std::uint32_t seed;
  IterateTableLayout* table;  // the mapping table as last laid out, or null
};

ResultCode RunIterateCommand(std::uint32_t toDepth);
std::int32_t IterateDialogCallback(IterateDialogRecord* record);
void IterateDialogAction(IterateDialogRecord* record, std::int32_t action);
IterateDialogData* IterateDataOf(IterateDialogRecord* record);

// The mapping table: its rows (3 with a single map, m + 2 with m from 2 to 4, 7 with more) and columns (a
// label column and one per pre-image); the map a row shows (0 for the shared row of the oldest
// maps) and the row of a map.
std::int32_t IterateTableRows(const IterateDialogData* data);
std::int32_t IterateMapOfRow(const IterateDialogData* data, std::int32_t row);
std::int32_t IterateRowOfMap(const IterateDialogData* data, std::int32_t map);
bool IsIterateImageCell(const IterateDialogData* data, std::int32_t row, std::int32_t column);
// The object a cell shows: the pre-image (row 1) or the image of a map row; null otherwise.
ObjectRecord* IterateCellObject(const IterateDialogData* data, std::int32_t row, std::int32_t column);
// A click on a cell: an image cell other than the current one becomes current. Without making
// it current, answers whether the cell can be clicked.
bool IterateDialogClickCell(IterateDialogRecord* record, std::int32_t row, std::int32_t column, bool makeCurrent);

// Clicks into the sketch with the dialog showing: whether the object may be the current cell's
// image, and taking it as that image (the cell after it becomes current).
bool IterateAcceptPick(const IterateDialogRecord* record, const ObjectRecord* candidate);
void IteratePicked(IterateDialogRecord* record, ObjectRecord* candidate);
void IterateRefusedPick(IterateDialogRecord* record, const ObjectRecord* candidate);
