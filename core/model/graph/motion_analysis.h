// Motion dependency analysis. Once per gesture (drag, nudge or animation), before its first step,
// it decides which objects simply go along with the moved ones (shifted, turned or scaled the same
// way), which need computing afresh from their parents, and the order of it all. The result is two
// plans replayed at each step of the gesture: the update plan (each affected object once, parents
// ahead of children, with its kind of update) and the move list (rigidly moving objects, each
// tied to the moved object that drives it).
//
// The analysis reads the drag propagation codes of the construction descriptors. It keeps its
// state in program-wide variables, so it cannot be re-entered; outside a gesture there is no
// record and the objects' motion scratch fields all stay null.
#pragma once

#include <cstdint>

#include "core/model/sketch/object_record.h"

// Drag modes: the kind of motion the engine applies.
inline constexpr std::int32_t kDragTranslate = 0;
inline constexpr std::int32_t kDragRotate = 1;
inline constexpr std::int32_t kDragDilate = 2;

// Drag propagation codes: how a motion of a parent affects the object.
inline constexpr std::uint8_t kDragFollows = 0;     // follows when all such parents move alike
inline constexpr std::uint8_t kDragPreImage = 1;    // follows through its transformation group
inline constexpr std::uint8_t kDragSometimes = 2;   // preserved by the motion only in some cases
inline constexpr std::uint8_t kDragCentre = 3;      // a centre or direction the motion changes
inline constexpr std::uint8_t kDragMeasured = 4;    // a measured value used as a parameter
inline constexpr std::uint8_t kDragValue = 5;       // measurements, calculations, texts, tables
inline constexpr std::uint8_t kDragColour = 6;      // ignored by the motion rules
inline constexpr std::uint8_t kDragNone = 7;        // no motion dependency at all

// Flags of update plan entries and move records.
inline constexpr std::uint16_t kMotionDependent = 0x01;     // recomputed as a dependent
inline constexpr std::uint16_t kMotionRigid = 0x02;         // moves rigidly with its group
inline constexpr std::uint16_t kMotionDirect = 0x04;        // moved directly by the gesture
inline constexpr std::uint16_t kMotionCarrier = 0x08;       // drives others: starts a branch of the move list
inline constexpr std::uint16_t kMotionRecomputed = 0x10;    // recomputed from its parents
inline constexpr std::uint16_t kMotionKeepsParents = 0x20;  // recomputed without re-deriving its parents' motion
inline constexpr std::uint16_t kMotionDraggedValue = 0x40;  // a dragged value object

// One object that moves as a whole. The list ends with a null object.
struct MoveRecord {
  ObjectRecord* object;
  std::int32_t follows;        // record index of the moved child driving it; -1 for a carrier
  std::int32_t followerCount;  // records that follow this one
  std::uint16_t flags;
  std::uint16_t groupsDiffer;  // 1 when the followed record lies in another group
  // The drag engine's working space, laid out like a transformation's parameter record.
  double workspace[11];
};

// The code of an object's parent slot in a drag mode.
std::uint8_t DragPropagationCode(const ObjectRecord* object, std::uint32_t slot, std::int32_t mode);
// The code of parent for child: that of the first slot of child holding parent whose code is
// not kDragNone; kDragNone when there is none.
std::uint8_t DragCodeForParent(const ObjectRecord* parent, const ObjectRecord* child, std::int32_t mode);

// roots: the moved objects, chained through their chain links. Answers 1 with plan and moveList
// set to fresh core-memory arrays (the caller frees them), or 0 when memory ran out, with both
// null. The objects' motion scratch fields are cleared in either case.
std::int32_t AnalyzeMotionDependencies(ObjectRecord* roots, std::int32_t mode, MoveRecord** moveList,
                                       UpdatePlanEntry** plan);

// A plan that recomputes, once and in object-list order, some changed objects together with
// everything below them; false when it cannot be allocated. Roots are only redrawn unless another
// root reaches them.
bool PlanDependentUpdate(ObjectRecord* roots, UpdatePlanEntry** plan);

// The analysis takes its records 64 at a time from blocks of core memory.
inline constexpr std::int32_t kMotionRecordsPerBlock = 64;
