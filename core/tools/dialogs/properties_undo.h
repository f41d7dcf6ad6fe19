// One undoable step for everything a Properties sheet changed on an object: the state the sheet
// can change is captured when it opens, and on OK, when anything differs, kept in one chunk
// whose replay exchanges it with the object's state, which lets one chunk do both undo and redo. Cancel
// puts the captured state back, undoing whatever the sheet applied while it was open.
#pragma once

#include <cstdint>

#include "core/expr/calculation_objects.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"
#include "core/foundation/text_style.h"
#include "core/model/objects/curves.h"
#include "core/model/sketch/label_record.h"

struct MarkupNode;
struct ObjectRecord;

inline constexpr std::uint8_t kUndoProperties = 18;

// What a Properties sheet can change on one object; the snapshot owns its label text, its copy
// of the data list, its link address and its custom caption.
struct PropertiesSnapshot {
  ObjectRecord* object;
  LabelRecord label;
  TextStyle textStyle;
  std::int16_t hidden;
  std::uint8_t selectable;
  bool hasValue;  // a measurement or calculation
  std::int32_t precision;
  std::int32_t captionMode;
  MarkupNode* customCaption;
  bool isParameter;
  double parameterValue;
  ParameterSettings parameterSettings;
  bool isButton;
  std::int32_t action;
  std::uint16_t buttonParameter;
  std::uint16_t buttonSecondParameter;
  std::uint16_t linkPage;
  char* linkAddress;  // owned copy, null for none
  PointerList data;
  bool isTable;
  std::uint8_t tracksLastRow;
  bool isCurve;
  CurveDomain curveDomain;
  ObjectRecord* iterationRule;  // the rule an iteration page changes, or null
  std::int32_t depth;
  std::uint32_t finalOnly;
  std::uint32_t randomLocations;
  std::uint32_t seed;
};

// False, with nothing to free, when memory is short.
[[nodiscard]] bool CapturePropertiesSnapshot(ObjectRecord* object, PropertiesSnapshot* snapshot);
// Gives the object the captured state; the snapshot keeps what it owns.
void RestorePropertiesSnapshot(const PropertiesSnapshot* snapshot);
void FreePropertiesSnapshot(PropertiesSnapshot* snapshot);
// Commits the step from before to the object's present state, named "Properties"; nothing when
// they do not differ. Before passes to the record (or is freed). 100 when out of memory: the
// object is given the state of before again, since a change without its step could not be
// taken back.
[[nodiscard]] ResultCode RecordPropertiesUndo(PropertiesSnapshot* before);

// A copy of a list (0 for an empty one); false when memory is short.
[[nodiscard]] bool CopyPointerList(PointerList source, PointerList* copy);

// A curve of point samples drawn as separate points or joined, moved to the drawing layer of
// that display.
void ShowCurveDiscretely(ObjectRecord* curve, bool discrete);
// Gives a curve another sample count and domain; the curve and what depends on it follow.
void SetCurveSamplesAndDomain(ObjectRecord* curve, const CurveDomain& domain);
