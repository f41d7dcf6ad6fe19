// Defining a custom tool from the selection: the selected objects the selection builds on become
// the tool's givens, the selected objects built from them its results, and the unselected
// objects between the two come along hidden. The tool is kept as a sketch of its own, written and
// read back through the same tool stream that copies use.
#pragma once

#include "core/foundation/result_code.h"

struct SketchRecord;

inline constexpr ResultCode kResultNoTool = 200;

// A new tool sketch named "New Tool", or 200 when the selection defines no tool (nothing built on
// the selected objects, or nothing to build on), 100 when memory runs out.
[[nodiscard]] ResultCode DefineToolFromSelection(SketchRecord** tool);
