// A custom tool in the tool engine. The tool's givens are paired in turn with objects
// in the current sketch; every step of the tool is built as soon as the givens it depends on have
// objects. Givens marked for use in tools are matched first and without a click: a coordinate
// system given takes the sketch's system, any other given the object whose label is its label.
// The engine does the clicking; this keeps the mapping and builds, previews, confirms and
// discards the steps that follow each given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/model/sketch/tool_engine_record.h"

struct ObjectRecord;
struct SketchRecord;

// Slot flags: an existing object was matched, and it was hidden and is shown while matched.
inline constexpr std::uint16_t kSlotExisting = 1;
inline constexpr std::uint16_t kSlotShownAgain = 2;

// Starts the tool: maps what the sketch supplies for its assumed givens and builds what they
// complete. 100 when memory is low, 9 when the tool sketch is damaged, or the first step's error.
[[nodiscard]] ResultCode BeginCustomToolUse(SketchRecord* tool);
// The first given without an object and its required category; 203 when every given has one.
[[nodiscard]] ResultCode NextCustomGiven(std::int32_t* category);
// The current given's object in the tool sketch; null when none is being matched.
ObjectRecord* CurrentCustomGivenObject();
// Maps the current given to the object, then builds each step the mapping completes; with preview
// the new steps cannot be clicked until they are confirmed.
[[nodiscard]] ResultCode MatchCustomGiven(ObjectRecord* object, std::uint16_t flags, bool preview);
// Takes back the steps built for the current given (through remove) and unmaps the given; its own
// object is the caller's.
void DiscardCustomSteps(void (*remove)(ObjectRecord* object));
void ConfirmCustomSteps();
// Recomputes the steps built for the current given, after its object moved.
void RecomputeCustomSteps();
// Gives a new object made for the current given the given's label.
void LabelLikeCurrentGiven(ObjectRecord* object);
// Every object mapped so far, givens and steps, in the order they were mapped: how many, and each
// by its place in that order.
std::size_t CustomToolSlotCount();
ToolSlot CustomToolSlotAt(std::size_t index);
// Whether the object is one the tool holds.
bool CustomToolHolds(const ObjectRecord* object);
// An object that is leaving the sketch is no longer mapped.
void ForgetCustomToolObject(const ObjectRecord* object);
// Selects the results: the shown, defined, selectable objects of steps that are shown in the tool.
void SelectCustomToolResults();
// The undo step's name: the tool's name, or "Construction" for a tool without one.
const char* CustomToolUndoName();
// Shows the status-line prompt of the current given: code 0 "n. Match ...", the codes of the
// targets under the mouse, 12 none.
void SetCustomToolPrompt(std::int32_t code);
void EndCustomToolUse();
