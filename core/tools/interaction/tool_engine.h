// The tool engine: the toolbox's point, compass and straightedges, and custom tools, driven by
// the clicks the mouse layer passes on. A built-in tool builds one object; a custom tool has its
// givens clicked in turn and builds its steps on them (custom_tool_in_use.h). A circle or a
// straight object takes two points, clicked in turn: each reuses the point under the mouse or makes one (on the path under it, at
// the crossing under it, or free), while a rubber-band preview follows the mouse between clicks.
// The finished object and the points made for it form one undo step; a cancelled tool removes
// the points it made that nothing else uses.
//
// A working tool owns the interaction (drag state 9, the tool mode bit on); the release of the
// button counts as a second click, so a press, drag and release builds a segment in one gesture.
// While hovering, the status line says what a click would make (tool_prompt.h); with the sketch's
// Snap Points on, the mouse is taken to a grid point near it, and Shift keeps a path's later
// points to 15-degree steps from the point placed last.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"

struct ObjectRecord;
struct SketchRecord;

inline constexpr ResultCode kResultCoincidentPoints = 202;
inline constexpr ResultCode kResultToolComplete = 203;

// ToolPhase values.
inline constexpr std::int32_t kPhasePoint = 0;
inline constexpr std::int32_t kPhaseFirstPathPoint = 1;
inline constexpr std::int32_t kPhaseNextPathPoint = 2;
inline constexpr std::int32_t kPhaseWholeObject = 3;

// TargetKind values: what a click at the hovered place would give.
inline constexpr std::int32_t kTargetAfterClick = 0;
inline constexpr std::int32_t kTargetExisting = 1;
inline constexpr std::int32_t kTargetPointOnPath = 2;
inline constexpr std::int32_t kTargetIntersection = 3;
inline constexpr std::int32_t kTargetFreePoint = 4;
inline constexpr std::int32_t kTargetNothing = 5;

// Moves closer than this to the last click, on both axes, are ignored until the mouse leaves.
inline constexpr std::int32_t kToolMoveSlop = 7;

// Starts the current toolbox construction tool; 100 when memory is low.
[[nodiscard]] ResultCode PrepareBuiltInTool();
// Starts a custom tool: its assumed givens are matched at once, the others by clicks. 100 when
// memory is low; 203 when the sketch supplied every given and the tool is done.
[[nodiscard]] ResultCode BeginCustomTool(SketchRecord* tool);
void ToolHover(ShortPoint point, bool shift);
// True while the tool goes on after the click.
bool ToolClick(ShortPoint point, bool shift, bool allowConstraint);
void RefreshToolHover();
void EndToolUse(bool discard, bool resetState, bool selectDefault);

// What the engine is doing, for the view and the tests.
struct ToolEngineView {
  std::int32_t phase;
  std::int32_t target;
  ObjectRecord* hover;       // the preview point that follows the mouse
  ObjectRecord* preview;     // the object the given is matched to so far
  std::int32_t placedCount;  // points of a path given placed so far
};
ToolEngineView CurrentToolEngineView();

// The 15-degree constraint relative to an anchor: the minor offset becomes 0, tan 15, tan 30
// or tan 45 degrees times the major one.
ShortPoint ConstrainDragTo15Degrees(ShortPoint point, ShortPoint anchor);

// Called before an object leaves the sketch: a tool that holds it (a placed point, a target,
// its preview) ends soundly.
void ToolObjectLeaving(ObjectRecord* object);
void InstallToolEngine();
