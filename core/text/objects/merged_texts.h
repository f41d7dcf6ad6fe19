// Merged texts: the selected objects' texts combined into one, either placed next to each other
// or laid into a template caption that refers to them by number ("=Area of {1} is {2.1}"), or a text merged to a
// point, which then follows the point. Splitting shows the parts again. Each is one undoable
// step; its chunks exchange hidden values, which lets one chunk do both undo and redo.
#pragma once

#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/foundation/short_geometry.h"
#include "core/foundation/text_style.h"

struct MarkupNode;
struct ObjectRecord;

inline constexpr std::uint8_t kUndoMergeHidden = 5;
inline constexpr std::uint8_t kUndoSplitHidden = 8;
inline constexpr std::uint16_t kUndoNameMergeText = 5;
inline constexpr std::uint16_t kUndoNameSplitText = 8;

// The hidden value of the parts a merge takes over.
inline constexpr std::int16_t kHiddenInMergedText = 4;

// Core messages asked before a split.
inline constexpr std::int32_t kMessageCannotEditMerged = 122;
inline constexpr std::int32_t kMessageCannotEditMergedToPoint = 123;
inline constexpr std::int32_t kMessageSplitLosesTemplateToEdit = 124;
inline constexpr std::int32_t kMessageSplitLosesTemplate = 125;

// Results of MergeTextFromTemplate.
inline constexpr std::int32_t kTemplateMerged = 0;
inline constexpr std::int32_t kNoTemplate = 1;
inline constexpr std::int32_t kTemplateFailed = 2;

// The Merge Text command on the selection (to a point: the selected text onto the selected
// point). The new text becomes the selection.
void MergeTextCommand(bool toPoint);
void MergeTextToPoint(ObjectRecord* text, ObjectRecord* point);
void SplitMergedTextCommand();
void SplitMergedText(ObjectRecord* object);
// The text tool on a merged text: asks, and splits on yes.
void ConfirmSplitMergedText(ObjectRecord* object);

bool MergedTextHasOwnText(const ObjectRecord* object);
// The one measurement or function a chain of merged texts shows.
bool FindValueBehindMergedText(ObjectRecord* object, ObjectRecord** value);

// The side-by-side markup of the parents; the first caption among them gives the position and
// the style. Null on failure.
MarkupNode* MergedTextMarkup(PointerList parents, ShortPoint* position, TextStyle* style);
// With a template caption first among the parents: the merged markup, the caption's style, and
// the parents reduced to the items the template names.
std::int32_t MergeTextFromTemplate(PointerList* parents, MarkupNode** markup, TextStyle* style);
// Mode 1: the merged MarkupText in a new buffer of the core's memory (*text stays null when the
// template has no "="); mode 0: the template's plain text. 0, or 2 on failure.
std::int32_t ExpandMergeTemplate(const MarkupNode* tree, char** text, std::int32_t mode, PointerList* parents,
                                 std::int32_t* length);
// "{n}" or "{n.m}" (without braces "n" or "n.m") into output when given; answers the length.
std::int32_t FormatReferencePlaceholder(char* output, std::int32_t n, std::int32_t m, bool braces);

// Registers the replay of the merge and split chunks with the undo player.
void InstallMergedTextUndo();
