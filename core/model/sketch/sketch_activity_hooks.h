// What the drawing passes, the content extent and the sketch tick ask of the subsystems built
// over the model: the motion engine, the in-place text editor, the action-button queue, the
// object labels and the documents. Each subsystem installs its routine when it starts; a
// routine that is not installed counts as having nothing to move, show or draw.
#pragma once

#include <cstdint>

struct DrawingPort;
struct TextEditorRecord;
struct ObjectRecord;
struct ShortRect;
struct SketchRecord;

struct SketchActivityHooks {
  // One step of the current sketch's motions and drags; non-zero while something still moves.
  std::int32_t (*animationTick)();
  // Stops every motion of the current sketch.
  void (*stopAllMotion)();
  // The caret step of the current sketch's in-place editor.
  void (*blinkEditorCaret)(TextEditorRecord* editor);
  // The area of an in-place editor; false when it has none.
  bool (*editorRect)(const TextEditorRecord* editor, ShortRect* rect);
  // Runs the action buttons waiting in the current sketch's queue.
  void (*serviceButtonQueue)();
  // Draws an object's shown label.
  void (*drawLabel)(DrawingPort* port, ObjectRecord* object);
  // The sketch's document has a change that no undo step holds (a label shown, hidden or moved).
  void (*sketchModified)(SketchRecord* sketch);
};

extern SketchActivityHooks ActivityHooks;
