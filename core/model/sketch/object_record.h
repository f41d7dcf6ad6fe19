// One construction object: a header shared by all classes, then its class's own data. Each is
// linked into the sketch's object list (dependency order), its selection list and their
// drawing layer's ring; parents, children and parameter numbers are lists of the sketch's pool.
//
// The header's fields are ordered by how often they are read and by size, not by topic: every
// object of a sketch pays for the header (a simple point is five half lines), and recomputing a
// long chain reads little more than its first 64 bytes. What most objects leave at its default,
// the label and the text style, lives in a block of its own that only the objects which need
// it have (object_label_block.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/foundation/short_geometry.h"
#include "core/foundation/text_style.h"
#include "core/model/sketch/label_record.h"

struct MotionAnalysisRecord;

// An object's parameter numbers (its data list) are counted in 4-byte units, as their stored
// records count them; the list holds a pool word for each unit, so it always has room.
inline constexpr std::uint32_t kObjectDataUnit = 4;

// Text style, the platform font picked for it, and the label's box, measured from the top-left
// of the object's bounds (a negative width: not measured yet).
struct TextStyleBlock {
  TextStyle style;
  std::uint16_t fontSlot;
  std::int16_t labelBoxLeft;
  std::int16_t labelBoxTop;
  std::int16_t labelBoxWidth;
  std::int16_t labelBoxHeight;
};

// An object's own label and text style, for an object whose label or text style is not the
// default one (object_label_block.h).
struct ObjectLabelBlock {
  TextStyleBlock textStyle;
  LabelRecord label;
};

// Where an object's label and text style are: null, the defaults; an odd first byte (which an
// address never has), the text of a numbered label, NUL-terminated, whose every other field and
// text style are the defaults; otherwise the object's own block. Most objects of a large sketch
// carry nothing but a numbered name, which so costs no more than the address of a block.
union ObjectLabelSlot {
  ObjectLabelBlock* block;
  char name[sizeof(ObjectLabelBlock*)];
};
static_assert(sizeof(ObjectLabelSlot) == 8, "the slot is one address");

// Values of ObjectRecord::hidden.
inline constexpr std::int16_t kShown = 0;
inline constexpr std::int16_t kHiddenByUser = 1;
// Hidden since a batch construction used it as its first parent and put its image in its place.
inline constexpr std::int16_t kHiddenReplacedByImage = 4;

inline constexpr std::uint32_t kMarkedBit = 0x8000;   // mark bits: holds one of mark slots 0-20
inline constexpr std::int32_t kNoEvaluationOverride = -1;

struct ObjectRecord {
  // What a drawing pass's scan reads of every object, in the first 32 bytes: a record begins half
  // a cache line, so these lie in one line wherever it starts.
  ShortRect bounds;
  std::int16_t hidden;           // kShown, kHiddenByUser, or above 1: kept hidden by a command
  std::uint8_t defined;          // 1 while the object exists
  std::uint8_t objectClass;      // ObjectClass
  std::uint8_t category;         // ObjectCategory
  std::uint8_t traceFlag;
  std::uint8_t toolPreview;      // 1 while the object only previews a tool being used
  std::uint8_t selectable;
  std::uint8_t animationState;   // MotionRole
  std::uint8_t drawFlags;
  std::uint16_t recordSize;      // bytes the record was made with, which freeing it gives back
  std::int32_t constructionIndex;
  std::uint32_t visitStamp;      // compared with the sketch's visit generation by graph walks
  std::uint32_t changeStamp;     // raised by every stamped recomputation
  // With those, the fields every recomputation and graph walk reads, in the first 64 bytes.
  ObjectRecord* next;            // kNotLinked (also in previous): not in a sketch; null ends the list
  ObjectRecord* chainLink;       // temporary chain, owned by whoever built it
  PointerList parents;
  PointerList children;
  PointerList data;              // the construction's parameter numbers
  std::int32_t evaluationOverride;  // step index while instantiated by a tool, else -1

  ObjectRecord* previous;
  ObjectRecord* selectionLink;   // kNotLinked: not selected; null: the oldest selected object
  ObjectRecord* ringNext;        // DrawLayer ring links; kNotLinked when not in a ring
  ObjectRecord* ringPrevious;
  MotionAnalysisRecord* motionScratch;
  ObjectRecord* motionPlanLink;  // the animation engine's planned list; kNotLinked at creation
  std::int32_t style;            // line or point style
  std::uint32_t colour;          // packed colour
  std::uint32_t markBits;        // flag roles in bits 0-5, kMarkedBit
  ShortRect drawnExtent;         // what a class drawn beyond its bounds really covers
  std::uint32_t exportNumber;    // number in the last sketch stream written, 0 when left out

  // Last, so that it lies beside the class data that follows the record: every recomputation
  // reads it to learn whether the label is shown.
  ObjectLabelSlot labelSlot;
};

static_assert(offsetof(ObjectRecord, drawFlags) < 32, "the scanned fields fit half a line");
static_assert(offsetof(ObjectRecord, evaluationOverride) + sizeof(std::int32_t) == 64, "the hot fields fill 64 bytes");
static_assert(sizeof(ObjectRecord) == 144, "every object pays for the header");

// The marker of "not linked" in object references.
inline ObjectRecord* const kNotLinked = reinterpret_cast<ObjectRecord*>(~std::uintptr_t{0});

inline bool IsInSketch(const ObjectRecord* object) { return object->next != kNotLinked; }
inline bool IsSelected(const ObjectRecord* object) { return object->selectionLink != kNotLinked; }

// The class data follows the header.
template <typename T>
T* ObjectClassData(ObjectRecord* object) {
  return reinterpret_cast<T*>(object + 1);
}
template <typename T>
const T* ObjectClassData(const ObjectRecord* object) {
  return reinterpret_cast<const T*>(object + 1);
}

// The record an object creator prepares.
struct ObjectTemplate {
  std::int32_t constructionIndex;
  std::int32_t traceFlag;
  std::int32_t hidden;
  std::int32_t objectClass;  // read only for construction index 0
  std::int32_t style;
  std::int32_t category;     // used only for constructions 0 and 80
  std::uint32_t colour;
};

// Creation status: what a creator got back.
using CreationStatus = std::uint16_t;
inline constexpr CreationStatus kCreatedNew = 0;
inline constexpr CreationStatus kReusedExisting = 1;
inline constexpr CreationStatus kReusedShownAgain = 2;     // bit: the match was hidden and is shown
inline constexpr CreationStatus kReusedReversedParents = 4;  // bit: the match's parents are reversed

// An update plan is an array of entries ended by a null object.
struct UpdatePlanEntry {
  ObjectRecord* object;
  std::uint16_t flags;
};
inline constexpr std::uint16_t kPlanRecompute = 1;
inline constexpr std::uint16_t kPlanRedraw = 4;  // without kPlanRecompute: only redraw

// The parent at an index (null past the end) and the number of parents.
inline ObjectRecord* ObjectParent(const ObjectRecord* object, std::uint32_t index) {
  return static_cast<ObjectRecord*>(PointerListAt(object->parents, index));
}
