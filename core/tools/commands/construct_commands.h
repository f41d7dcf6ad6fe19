// The Construct and Measure commands that build from the selection without a recipe: segments,
// lines and rays between points, intersections, points on paths, equations, and marks.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct ObjectRecord;

// Construction between consecutive selected points (oldest first): one for two points, a closed
// polygon's worth for more.
ResultCode SegmentsCommand(std::uint32_t construction);
// The intersections of the two selected paths that exist now, as one step.
ResultCode IntersectionCommand(std::uint32_t param);
// A point on each selected path, placed in the visible area, as one step.
ResultCode PointsOnObjectsCommand(std::uint32_t param);
// An equation of each selected line or circle in the sketch's coordinate system, as one step.
ResultCode EquationCommand(std::uint32_t param);
// Marks the selected objects in the role and its group's following roles; role 20 marks the
// coordinate system that the most recently selected object belongs to.
ResultCode MarkCommand(std::uint32_t role);
// The reflections of the selected objects in the marked mirror, as one step; 105 without a mirror,
// 121 when the mirror is all that is selected.
ResultCode ReflectSelection();
inline constexpr int kMessageNoMirror = 105;
inline constexpr int kMessageMirrorOnly = 121;
