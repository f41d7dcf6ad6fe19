/*
 * Turns sketch points into left-button mouse events and sends them to the document's first view.
 * Press, Move and Release all go through Send; Click and Drag are built from those three. The
 * constructor waits until the document's sketch is the front one, so a driver is made before any
 * input is sent.
 */
#include "tests/shell/view/sketch_view_driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/toolbox.h"
#include "shell/document/scribble_doc.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/shell_fixture.h"

SketchViewDriver::SketchViewDriver(RunningProgram& program) : SketchViewDriver(program, OpenScribbleDocs().front()) {}

SketchViewDriver::SketchViewDriver(RunningProgram&, CScribbleDoc* shown) {
  document = shown;
  view = dynamic_cast<CFGTView*>(document->Views().front());
  sketch = document->GetSketch();
  // A gtest ASSERT cannot be used in a constructor, so a failed wait is recorded and construction
  // goes on.
  EXPECT_TRUE(PumpUntil([&] { return FrontSketch == sketch; }));
  // Laid out and drawn once, so that texts and button faces have their sizes.
  PumpEvents(50);
}

void SketchViewDriver::Send(QEvent::Type type, ShortPoint at, Qt::KeyboardModifiers keys) {
  // Asked anew for each event, so a scroll in mid-drag is followed: with the origin at h 100, a
  // point at h 130 lands at client x 30.
  const ShortPoint origin = view->ClientPointToSketch(QPoint(0, 0));
  const QPointF client(at.h - origin.h, at.v - origin.v);
  // Qt leaves the released button out of the held ones, and a move names no button of its own.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, client, view->mapToGlobal(client), button, held, keys);
  QApplication::sendEvent(view, &event);
}

void SketchViewDriver::Press(ShortPoint at, Qt::KeyboardModifiers keys) { Send(QEvent::MouseButtonPress, at, keys); }
void SketchViewDriver::Move(ShortPoint to, Qt::KeyboardModifiers keys) { Send(QEvent::MouseMove, to, keys); }
void SketchViewDriver::Release(ShortPoint at, Qt::KeyboardModifiers keys) {
  Send(QEvent::MouseButtonRelease, at, keys);
}

void SketchViewDriver::Click(ShortPoint at, Qt::KeyboardModifiers keys) {
  Press(at, keys);
  Release(at, keys);
}

void SketchViewDriver::Drag(ShortPoint from, ShortPoint to, Qt::KeyboardModifiers keys) {
  Press(from, keys);
  constexpr int kSteps = 4;
  for (int step = 1; step <= kSteps; ++step) {
    // Multiplying before dividing makes the last step land exactly on the end: from 10 to 60 gives
    // 22, 35, 47, 60.
    const ShortPoint at{static_cast<std::int16_t>(from.h + (to.h - from.h) * step / kSteps),
                        static_cast<std::int16_t>(from.v + (to.v - from.v) * step / kSteps)};
    Move(at, keys);
    PumpEvents(20);
  }
  Release(to, keys);
  PumpEvents(20);
}

void SketchViewDriver::ChooseTool(std::int32_t toolId) {
  CurrentSketchScope scope(sketch);
  std::int32_t group = 0;
  std::int32_t entry = 0;
  // A failure here leaves only this method; the caller runs on with the tool unchanged.
  ASSERT_TRUE(FindToolboxEntryOfTool(toolId, &group, &entry));
  ChooseToolboxEntry(group, entry);
}

std::vector<ObjectRecord*> SketchViewDriver::PageObjects() const {
  std::vector<ObjectRecord*> objects;
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) objects.push_back(object);
  return objects;
}
