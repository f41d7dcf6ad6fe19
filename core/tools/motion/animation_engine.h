// The animation engine. Motion drivers and the mouse drag both step on the sketch's tick, so a
// single recompute per tick serves them together.
// The engine keeps a plan per sketch (which objects to recompute after the movers moved, each
// with its MotionRole, in object order), rebuilt lazily whenever it goes stale; a drag applies the
// whole offset to the states saved at the press on every tick, so rounding never accumulates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/geometry/geometry_math.h"
#include "core/model/graph/motion_analysis.h"

struct ObjectRecord;
struct SketchRecord;
struct UndoRecord;

// MotionRole values of ObjectRecord::animationState.
inline constexpr std::uint8_t kRoleNotInvolved = 0;
inline constexpr std::uint8_t kRoleFollowsQuietly = 1;  // recomputed; redrawn only when its defined state changes
inline constexpr std::uint8_t kRoleDependent = 2;
inline constexpr std::uint8_t kRoleRigid = 3;
inline constexpr std::uint8_t kRoleDraggedText = 4;
inline constexpr std::uint8_t kRoleMovedConstrained = 5;
inline constexpr std::uint8_t kRoleMoved = 6;
inline constexpr std::uint8_t kRoleParameter = 7;
inline constexpr std::uint8_t kRoleDraggedParameter = 8;

// Undo names of drags (items of string group 8): 22 translate, 23 rotate, 24 dilate.
inline constexpr std::uint16_t kUndoNameRescale = 18;
inline constexpr std::uint16_t kUndoNameAnimate = 21;
inline constexpr std::uint16_t kUndoNameTranslate = 22;

// The one drag of the program.
struct DragMotion {
  bool active;
  bool replan;             // the drag must join the plan at the next tick
  std::uint8_t* snapshot;  // the class data of every directly moved object, saved at the press
  MoveRecord* moves;       // the drag plan: entries flagged kMotionDirect are moved
  UpdatePlanEntry* plan;
  RealPoint press;
  RealPoint current;
  RealPoint centre;
  std::int32_t variant;    // kDragTranslate, kDragRotate or kDragDilate
  std::int32_t snap;       // snap a dragged free point to the grid
  UndoRecord* undoRecord;  // the record made at the press
  SketchRecord* sketch;
  // An axis rescaled by dragging one of its numbers: the number's value and where along the axis
  // the press was, in pixels from the axis's origin.
  ObjectRecord* axis;
  double tickValue;
  double tickOffset;
  // Where the last applied step took the objects: a tick with the same target, no driver moving
  // and the plan unchanged has nothing to recompute or paint.
  bool stepApplied;
  RealPoint applied;
  std::uint32_t appliedSteps;  // steps applied so far
  // The directly moved objects in the moves' order, kept where no move follows another (each
  // takes the drag's own parameters): a step walks this short array rather than every move
  // record. Null: the step walks the moves.
  ObjectRecord** directMoves;
  std::size_t directCount;
};
extern DragMotion Drag;

// One step of the current sketch; true keeps the tick going (an object moved, or drivers wait
// paused); false once nothing is left.
bool AnimationTick();
void InvalidateAnimationPlan();
void EnsureAnimationPlan();
void PlanAnimationRecompute(bool newDriversOnly);
void RecomputeAnimatedObjects();

// Starts the mouse drag of a drag plan (the engine owns moves and plan from here on, and frees
// them even when the start fails) with its undo record. 100 when the record or the saved states
// could not be made, kResultAbandoned when the drag has nothing to do (a press beside the axis's
// numbers, no centre to turn about); nothing moves then. With an axis the plan moves the axis's
// unit point so that the number pressed follows the mouse along the axis; the press must lie on
// one of the axis's numbers.
[[nodiscard]] ResultCode BeginDragMotion(RealPoint press, MoveRecord* moves, UpdatePlanEntry* plan, std::uint16_t undoName,
                     ObjectRecord* axis = nullptr);
// Where the mouse is now; the next tick moves the objects there.
void UpdateDragTarget(RealPoint mouse);
void EndDragMotion();
// Whether the drag plan holds the object (as moved or as recomputed).
bool DragInvolvesObject(const ObjectRecord* object);

// Moves the directly moved objects of a move plan by a translation, each from where it stands, as
// a translating drag moves them; true when one of them is a point kept on a path or axis, which
// may not have followed the whole way.
bool TranslateMovePlan(MoveRecord* moves, RealPoint offset);

// Before an object leaves its sketch: its drivers stop, and a drag that moves it ends; the
// drag's undo record, which names the object, goes with it, since the object may be freed.
void StopMotionActivityOfObject(ObjectRecord* object);

// Installs the engine's hooks into the sketch tick, the mode endings and the undo log.
void InstallMotionEngine();
