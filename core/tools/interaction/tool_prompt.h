// The status-line prompt of a tool in use: what a click at the mouse would do with the given being
// matched ("Construct Segment...", "...to Point on Circle."). The tool engine and a custom tool in
// use fill one record; its text is built from a template of prompts only when the status line asks.
#pragma once

#include <cstdint>

struct ObjectRecord;
struct SketchRecord;

// Prompt codes, one per template of tool prompts.
inline constexpr std::int32_t kToolPromptMatch = 0;         // "^B. Match ^A..."
inline constexpr std::int32_t kToolPromptConstruct = 1;     // "Construct ^A..."
inline constexpr std::int32_t kToolPromptFromPoint = 2;
inline constexpr std::int32_t kToolPromptFromIntersection = 3;
inline constexpr std::int32_t kToolPromptFromPointOn = 4;
inline constexpr std::int32_t kToolPromptToObject = 5;
inline constexpr std::int32_t kToolPromptToIntersection = 6;
inline constexpr std::int32_t kToolPromptToPointOn = 7;
inline constexpr std::int32_t kToolPromptAtPoint = 8;
inline constexpr std::int32_t kToolPromptOfIntersection = 9;
inline constexpr std::int32_t kToolPromptOn = 10;
inline constexpr std::int32_t kToolPromptNone = 12;

// ^A is the category's name for a built-in tool and the given in its tool sketch for a custom
// tool; ^B is the given's number.
struct ToolPrompt {
  std::int32_t code;
  std::int32_t category;  // a built-in tool's given, or the path a new point would lie on
  ObjectRecord* given;    // for custom tools, the given inside the tool's sketch; otherwise null
  SketchRecord* tool;     // the custom tool's sketch, current while the text is built
  std::int32_t number;    // counted from 1
};

// Shows the prompt; null or code 12 clears it. A built-in tool has one given and no number, so
// it says "Construct ^A..." where a custom tool says "^B. Match ^A...".
void SetToolPrompt(const ToolPrompt* prompt);
