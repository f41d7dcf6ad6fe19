// The running program with its untitled document's sketch view, driven as a person drives it:
// tools chosen in the toolbox, mouse events sent to the view at client points.
#pragma once

#include <QEvent>
#include <QPoint>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/shell/shell_fixture.h"

class CFGTView;
class CScribbleDoc;
struct ObjectRecord;
struct SketchRecord;

struct ViewUnderTest {
  using Objects = std::vector<ObjectRecord*>;

  ViewUnderTest();
  void ChooseTool(std::int32_t toolId);
  void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers keys);
  void Click(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton);
  // A core menu command, its item brought up to date and clicked as a person clicks it.
  void Command(int row);
  Objects PageObjects() const;
  Objects Selection() const;
  // A new caption typed at the point, as a person types it; editing ends with a click elsewhere.
  ObjectRecord* TypeCaption(QPoint at, const std::string& text);
  // A drag of the selection by the object at the point, 30 pixels across and 15 down in three
  // moves, with Shift so that the selection moves whole.
  void DragSelection(QPoint from);
  // Free points clicked with the Point tool at each place, then the arrow chosen: the page's
  // objects afterwards.
  Objects PointsClickedAt(const std::vector<QPoint>& places);
  // An Animate button of the selection made from the Edit menu, its Properties sheet accepted as
  // it opens: the button (the selection after), or null when none was made.
  ObjectRecord* AnimationButtonOfSelection();

  RunningProgram program;
  CScribbleDoc* document = nullptr;
  CFGTView* view = nullptr;
  SketchRecord* sketch = nullptr;
};
