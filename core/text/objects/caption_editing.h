// Editing a caption in the sketch: opens the in-place editor on a copy of a caption's text where
// the caption is drawn (the caption itself hides meanwhile), keeps the editor's frame on screen,
// and when editing ends installs the edited text as one undoable step, or deletes a caption left
// empty. The text style and colour commands go to the open editor's selection, or else to the
// selected objects. One caption is edited at a time in the whole program.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/foundation/text_style.h"
#include "core/foundation/colours.h"

struct ObjectRecord;
struct TextEditorRecord;

// The frame is the editor's box grown by these on each side.
inline constexpr std::int32_t kEditorFrameH = 5;
inline constexpr std::int32_t kEditorFrameV = 3;
inline constexpr std::int32_t kEditorFrameHandle = 5;
// The caret is kept this far inside the visible area.
inline constexpr std::int32_t kCaretScrollMargin = 10;

// 0 opened (or already open on the object), 100 no memory to copy it, 101 no editor, or
// what the editor port answered.
[[nodiscard]] ResultCode BeginCaptionEdit(ObjectRecord* object, bool isNew, std::int32_t minimumHeight);
// The editor's finish routine: commit installs the text, else it is dropped.
void EndCaptionEdit(TextEditorRecord* editor, std::int32_t commit);

// The open editor, the caption it edits, and whether that caption is new.
TextEditorRecord* OpenCaptionEditor();
ObjectRecord* CaptionBeingEdited();
bool HitTextEditorFrame(ShortPoint point, bool* onHandle);
// The frame around the editor's box.
bool TextEditorFrame(const TextEditorRecord* editor, ShortRect* frame);

void TextObjectPosition(const ObjectRecord* object, ShortRect* rect);

// The object side of the style commands, which the command layer installs; without it the
// commands reach only the editor.
struct SelectionTextStyleRoutines {
  bool (*selectionStyle)(TextStyle* style);
  void (*applyToSelection)(const TextStyle* change, std::int32_t sizeStep, bool objectsOnly);
  void (*setSelectionColor)(PackedColor colour, bool remember);
};
const SelectionTextStyleRoutines* SetSelectionTextStyleRoutines(const SelectionTextStyleRoutines* routines);

bool CurrentTextStyle(TextStyle* style);
void ApplyTextStyle(const TextStyle* change, std::int32_t sizeStep, bool objectsOnly);
void ApplyTextColor(PackedColor colour, bool remember);
bool ToggleTextStyleField(std::int32_t index, std::int16_t value, bool objectsOnly);
// Nonzero when the sketch scrolled to bring the caret into view.
std::int32_t ScrollCaretIntoView();

// The editor's seams (the text-editing mode's ender, the caret step and the editor's area), the
// replay of the caption and merge steps, and the merged texts' reference routines.
void InstallCaptionEditing();
