// Split and merge in the running program: points drawn and picked with the mouse in a document's
// view, the Split/Merge item's state for that selection, the commands, and Undo and Redo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <vector>

#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/split_merge/split_merge.h"
#include "core/tools/interaction/toolbox.h"
#include "core/tools/undo/undo_command.h"
#include "shell/document/scribble_doc.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/shell_fixture.h"

namespace {

using Objects = std::vector<ObjectRecord*>;

// Every test drives a program of its own: SetUp starts it and takes the front document's first
// view and its sketch, and the helpers then send Qt events to that view and read the results from
// the sketch.
class SplitMergeInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
    CScribbleDoc* document = OpenScribbleDocs().front();
    view = dynamic_cast<CFGTView*>(document->Views().front());
    sketch = document->GetSketch();
    // Starting does not by itself promise that this sketch is in front, so events are pumped until
    // it is.
    ASSERT_TRUE(PumpUntil([&] { return FrontSketch == sketch; }));
  }

  // A tool missing from the toolbox fails here but ends only this helper; the test itself runs on
  // with the tool chosen before.
  void ChooseTool(std::int32_t toolId) {
    CurrentSketchScope scope(sketch);
    std::int32_t group = 0;
    std::int32_t entry = 0;
    ASSERT_TRUE(FindToolboxEntryOfTool(toolId, &group, &entry));
    ChooseToolboxEntry(group, entry);
  }

  // As in Qt's own events, the release still names the left button as the one that changed but
  // reports no button held. sendEvent delivers at once, so the effects can be checked on return.
  void Click(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::LeftButton, held, keys);
      QApplication::sendEvent(view, &event);
    }
  }

  // The order is that of the selection links from the head, which puts the latest pick first.
  Objects Selection() const {
    Objects objects;
    for (ObjectRecord* o = sketch->selectionHead; o != nullptr; o = o->selectionLink) objects.push_back(o);
    return objects;
  }

  RunningProgram program;
  CFGTView* view = nullptr;
  SketchRecord* sketch = nullptr;
};

TEST_F(SplitMergeInTheProgram, TwoPointsPickedWithTheMouseMergeAndTheMergeUndoes) {
  // The sketch's lists are read while it is current; each mouse event makes it current itself.
  CurrentSketchScope scope(sketch);
  ChooseTool(kToolSegment);
  Click(QPoint(100, 100));
  Click(QPoint(250, 100));
  ChooseTool(kToolPoint);
  Click(QPoint(300, 220));
  ASSERT_EQ(sketch->lastObject->objectClass, kPointClass);
  ObjectRecord* onto = sketch->lastObject;
  // The point was drawn last, so the object just before it in the sketch's list is the segment.
  ObjectRecord* segment = onto->previous;
  ASSERT_EQ(PointerListLength(segment->parents), 2);
  ObjectRecord* merged = ObjectParent(segment, 0);

  ChooseTool(kToolTranslateArrow);
  // The newest of two free points picked is the one merged.
  Click(QPoint(500, 400));
  // A plain click starts the selection and the Shift click adds to it.
  Click(QPoint(300, 220));
  Click(QPoint(100, 100), Qt::ShiftModifier);
  ASSERT_EQ(Selection(), (Objects{merged, onto}));

  std::uint16_t text = 0;
  std::uint16_t variant = 0;
  std::uint16_t action = 0;
  std::uint32_t param = 0;
  EXPECT_NE(SplitMergeMenuState(0, 0, &text, &variant, &action, &param), 0);
  EXPECT_EQ(text, kMergePointsItemText);
  // The param belongs to the action reported with it, so the test stops here unless that action is
  // the merge.
  ASSERT_EQ(action, kMergeAction);
  ASSERT_EQ(MergeCommand(param), kResultSuccess);
  EXPECT_FALSE(IsInSketch(merged));
  EXPECT_EQ(ObjectParent(segment, 0), onto);
  EXPECT_EQ(Selection(), Objects{onto});

  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  // The merged point's record outlives the merge outside the sketch, and Undo puts the same record
  // back.
  EXPECT_TRUE(IsInSketch(merged));
  EXPECT_EQ(ObjectParent(segment, 0), merged);
  EXPECT_DOUBLE_EQ(PointPosition(merged).h, 100);
  ASSERT_EQ(UndoCommand(kUndoCommandRedo), kResultSuccess);
  EXPECT_EQ(ObjectParent(segment, 0), onto);
}

TEST_F(SplitMergeInTheProgram, APointPickedWithTheMouseSplitsBetweenItsTwoSegments) {
  CurrentSketchScope scope(sketch);
  ChooseTool(kToolSegment);
  Click(QPoint(200, 200));
  Click(QPoint(350, 200));
  // Clicking again where the first segment began takes up that point instead of making another, so
  // the two segments share it.
  Click(QPoint(200, 200));
  Click(QPoint(200, 350));
  ChooseTool(kToolTranslateArrow);
  Click(QPoint(200, 200));
  const Objects picked = Selection();
  ASSERT_EQ(picked.size(), 1u);
  ObjectRecord* shared = picked[0];
  ASSERT_EQ(PointerListLength(shared->children), 2);

  std::uint16_t text = 0;
  std::uint16_t variant = 0;
  std::uint16_t action = 0;
  std::uint32_t param = 0;
  EXPECT_NE(SplitMergeMenuState(0, 0, &text, &variant, &action, &param), 0);
  EXPECT_EQ(text, kSplitPointItemText);
  ASSERT_EQ(action, kSplitPointAction);
  ASSERT_EQ(SplitPointCommand(param), kResultSuccess);
  // One segment stays on the old point and the other moves to a new one; both points end up
  // selected.
  EXPECT_EQ(PointerListLength(shared->children), 1);
  EXPECT_EQ(Selection().size(), 2u);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_EQ(PointerListLength(shared->children), 2);
  EXPECT_DOUBLE_EQ(PointPosition(shared).h, 200);
}

}  // namespace
