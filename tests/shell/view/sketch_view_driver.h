// Drives the running program's front sketch view with the mouse as a person would: presses,
// moves and releases at sketch points (the view's scroll origin taken into account), with the
// events reaching the real view over the real core.
//
//   SketchViewDriver view(program);            // the program's only document
//   view.Drag({10, 10}, {60, 40});
#pragma once

#include <QEvent>
#include <QPoint>
#include <vector>

#include "core/foundation/short_geometry.h"

class CFGTView;
class CScribbleDoc;
class RunningProgram;
struct ObjectRecord;
struct SketchRecord;

class SketchViewDriver {
 public:
  // The first open document's view, once its sketch is the front sketch.
  explicit SketchViewDriver(RunningProgram& program);
  // The document's first view, once its sketch is the front sketch.
  SketchViewDriver(RunningProgram& program, CScribbleDoc* document);

  void Press(ShortPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier);
  void Move(ShortPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier);
  void Release(ShortPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier);
  void Click(ShortPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier);
  // A press, moves in a few steps past the drag threshold, and the release at the end.
  void Drag(ShortPoint from, ShortPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier);
  void ChooseTool(std::int32_t toolId);
  std::vector<ObjectRecord*> PageObjects() const;

  CScribbleDoc* document = nullptr;
  CFGTView* view = nullptr;
  SketchRecord* sketch = nullptr;

 private:
  void Send(QEvent::Type type, ShortPoint at, Qt::KeyboardModifiers keys);
};
