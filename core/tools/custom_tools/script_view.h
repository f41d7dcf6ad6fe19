// The Script View: one custom tool shown as rows (a header and the givens, a blank row, a header
// and the steps) with a comment. It tells the user what to select next, matches the front
// sketch's selection, oldest first, to the givens, and applies the tool to it one step at a time
// or all at once. Whatever one application makes is taken back by a single undo.
//
// The bar that shows all this installs hooks; the model calls them when what it shows changes.
#pragma once

#include <cstdint>
#include <string>

#include "core/foundation/result_code.h"

struct DocumentRecord;
struct MarkupNode;
struct ObjectRecord;
struct SketchRecord;

// ScriptViewState values.
inline constexpr std::int32_t kScriptViewToolInUse = 0;
inline constexpr std::int32_t kScriptViewStepping = 1;
inline constexpr std::int32_t kScriptViewMatching = 2;

// Row kinds and row states.
inline constexpr std::int32_t kRowText = 0;
inline constexpr std::int32_t kRowBlank = 1;
inline constexpr std::int32_t kRowPlain = 0;
inline constexpr std::int32_t kRowCurrent = 1;
inline constexpr std::int32_t kRowDone = 2;

struct ScriptViewBarHooks {
  void (*changed)();           // rows, prompt or title changed
  void (*show)(bool visible);  // show or hide the bar
  bool (*visible)();
};
void SetScriptViewBarHooks(const ScriptViewBarHooks* hooks);
bool IsScriptViewVisible();
void ShowScriptView(bool visible);

// Shows the tool (null: none) of the document (null: the tool folder's); stepping stops first.
void ShowToolInScriptView(SketchRecord* tool, DocumentRecord* owner);
// A tool sketch that is freed is let go of by itself.
SketchRecord* GetScriptViewTool(DocumentRecord** owner);
// The shown tool was renamed.
void UpdateScriptViewTitle();

std::int32_t ScriptViewRowCount();
struct ScriptViewRow {
  std::int32_t kind = kRowBlank;
  std::int32_t state = kRowPlain;
  std::string text;              // plain text of the row
  ObjectRecord* object = nullptr;  // the given's or step's object in the tool sketch
};
// Row from 1.
bool DescribeScriptViewRow(std::int32_t row, ScriptViewRow* out);
// The row's text as markup, a new tree the caller frees (null for a blank row or none), with the
// rest of the row's description (its text left empty).
MarkupNode* ScriptViewRowMarkup(std::int32_t row, ScriptViewRow* out);
std::string ScriptViewTitle();
std::string ScriptViewComment();
// The bar's comment text; the default text is not stored. A document's tool marks the document
// changed; a tool folder tool's change is not saved, which the user is told once per tool.
void SetScriptViewComment(const char* text);

// Moves a given to another place among the givens (indexes from 0); the tool counts as edited.
// False when either index is not a given's or the tool is being stepped.
bool MoveScriptViewGiven(std::int32_t from, std::int32_t to);
// The row of a given (from 1), and the given of a row (-1 for another row).
std::int32_t ScriptViewRowOfGiven(std::int32_t given);
std::int32_t ScriptViewGivenCount();
std::int32_t ScriptViewGivenOfRow(std::int32_t row);

// The tool is in use in the sketch and the given (from 0) is the one to click; -1 returns to
// matching the selection. With clickOrConstruct the prompt asks to click or construct it.
void SetScriptViewStep(const SketchRecord* tool, std::int32_t given, bool clickOrConstruct);

// Matches the front sketch's selection to the givens; answers the current given (-1 when
// selected objects are left over, the given count when every given matched).
std::int32_t UpdateScriptViewMatching();
// Whether Next Step and All Steps can run, and otherwise the prompt.
bool ScriptViewPromptText(std::string* text);

// Applies the next step (all: every remaining step) to the front sketch, which must be current.
// Starting needs every given matched. A failed step is reported and ends the application.
[[nodiscard]] ResultCode ApplyToolSteps(bool all);
// Ends stepping: records what was made as one undoable step, and with select selects the
// results that are shown.
void FinishToolStepping(bool select);
void StopToolStepping();
// Before the selection of the stepped page is deleted: the user is asked, and Yes ends stepping
// (what was made stays, as one step). False when the user keeps the stepping.
bool ConfirmDeleteWhileStepping();
// Before an object leaves a sketch: stepping forgets it (a step built on it then fails).
void ScriptViewObjectLeaving(ObjectRecord* object);

// What a row's context menu may change of its object: only the steps' own objects have any.
struct ScriptViewMenuInfo {
  bool colour = false;
  bool lineStyle = false;
  bool trace = false;
  bool properties = false;
};
ScriptViewMenuInfo ScriptViewRowMenuInfo(const ObjectRecord* object);
// While stepping: the object of the stepped sketch that the tool object stands for is drawn
// highlighted (null: none is); false when it stands for none yet.
bool HighlightStepObject(const ObjectRecord* toolObject);
// An object of the shown tool was changed from the bar: its document is marked changed, or for
// a tool folder tool the user is told once that the change is not kept.
void ScriptViewToolEdited();
