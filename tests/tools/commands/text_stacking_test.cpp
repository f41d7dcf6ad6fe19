// Shift+Enter's stacking of the selected texts: a column under the oldest selected text in
// selection order, 2 pixels apart after a slide; on a column already, one pixel more at once;
// Escape skips to the end; one undoable step that puts the texts and the selection back.
#include "core/tools/commands/text_stacking.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/foundation/text_style.h"
#include "core/model/graph/selection.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/motion/animation_engine.h"
#include "core/tools/undo/undo_command.h"
#include "tests/support/abort_key_double.h"
#include "tests/support/caption_sketch.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_alerts.h"
#include "tests/support/settable_clock.h"

namespace {

class TextStacking : public CaptionSketchTest {
 protected:
  void SetUp() override {
    CaptionSketchTest::SetUp();
    InstallMotionEngine();  // the undo step is a move record
  }
  ObjectRecord* At(std::int16_t h, std::int16_t v) {
    TextStyle style{};
    TextStyleInit(&style, 0);
    return NewTestCaption("<T2xhi>", style, h, v);
  }
  static void SelectInOrder(const std::vector<ObjectRecord*>& objects) {
    DeselectAll();
    for (ObjectRecord* object : objects) SelectObject(object);
  }
  SettableClock clock_;
  // Each text's left edge, and the gaps between one's bottom and the next one's top.
  static void ExpectColumn(const std::vector<ObjectRecord*>& texts, std::int16_t left, std::int32_t gap) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(texts[i]->bounds.left, left);
      if (i > 0) {
        EXPECT_EQ(texts[i]->bounds.top - texts[i - 1]->bounds.bottom, gap);
      }
    }
  }
};

TEST_F(TextStacking, TheSelectedTextsSlideIntoAColumnAndAgainWidenItsGapsAtOnce) {
  ObjectRecord* first = At(40, 30);
  ObjectRecord* second = At(300, 250);
  ObjectRecord* third = At(150, 100);
  ASSERT_TRUE(first != nullptr && second != nullptr && third != nullptr);
  const ShortRect firstAt = first->bounds;
  const ShortRect secondAt = second->bounds;
  // Selected first, third, second: that is the order of the column.
  SelectInOrder({first, third, second});

  AbortKey = AbortKeyDouble{};
  ASSERT_TRUE(StackTextObjects());
  EXPECT_GT(AbortKey.polls, 0) << "the slide waited between its steps";
  EXPECT_TRUE(first->bounds == firstAt) << "the top stays where it was";
  ExpectColumn({first, third, second}, firstAt.left, 2);
  SelectionList selected;
  ASSERT_TRUE(SelectionOldestFirst(CurrentSketch, &selected));
  EXPECT_EQ(selected, (SelectionList{first, third, second}));

  AbortKey = AbortKeyDouble{};
  ASSERT_TRUE(StackTextObjects());
  EXPECT_EQ(AbortKey.polls, 0) << "widening is one step without waiting";
  ExpectColumn({first, third, second}, firstAt.left, 3);

  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  ExpectColumn({first, third, second}, firstAt.left, 2);
  ASSERT_EQ(UndoCommand(0), kResultSuccess);
  EXPECT_TRUE(second->bounds == secondAt);
  ASSERT_EQ(UndoCommand(kUndoCommandRedo), kResultSuccess);
  ExpectColumn({first, third, second}, firstAt.left, 2);
}

TEST_F(TextStacking, EscapeEndsTheSlideWhereItWouldHaveEnded) {
  ObjectRecord* first = At(40, 30);
  ObjectRecord* second = At(300, 250);
  SelectInOrder({first, second});
  AbortKey = AbortKeyDouble{};
  AbortKey.escapeAtPoll = 1;
  ASSERT_TRUE(StackTextObjects());
  EXPECT_EQ(AbortKey.polls, 1);
  ExpectColumn({first, second}, first->bounds.left, 2);
  AbortKey = AbortKeyDouble{};
}

// Without memory for the step or for bringing up to date what follows the texts, nothing moves
// and the person is told; once memory suffices the stacking is one step as ever.
TEST_F(TextStacking, WithoutMemoryNothingMovesAndThePersonIsTold) {
  ObjectRecord* first = At(40, 30);
  ObjectRecord* second = At(300, 250);
  const ShortRect secondAt = second->bounds;
  bool completed = false;
  int refused = 0;
  for (int failing = 1; failing < 200 && !completed; ++failing) {
    SCOPED_TRACE(failing);
    SelectInOrder({first, second});
    UndoRecord* before = CurrentSketch->undoHead;
    AbortKey = AbortKeyDouble{};
    AbortKey.escapeAtPoll = 1;
    RecordingAlerts alerts;
    {
      FailingAllocator allocator;
      allocator.FailFromRequest(failing);
      EXPECT_TRUE(StackTextObjects());
      completed = allocator.Failures() == 0;
    }
    if (CurrentSketch->undoHead == before) {
      ++refused;
      EXPECT_TRUE(second->bounds == secondAt) << "nothing moved";
      ASSERT_EQ(alerts.Calls().size(), 1u);
      EXPECT_EQ(alerts.Calls()[0].code, kResultOutOfMemory);
    } else {
      EXPECT_TRUE(completed) << "a stacking that moved met no failure on its way";
      EXPECT_TRUE(alerts.Calls().empty());
      ExpectColumn({first, second}, first->bounds.left, 2);
      ASSERT_EQ(UndoCommand(0), kResultSuccess);
      EXPECT_TRUE(second->bounds == secondAt);
    }
  }
  AbortKey = AbortKeyDouble{};
  EXPECT_TRUE(completed);
  EXPECT_GT(refused, 1) << "both the plan and the step ask for memory";
}

TEST_F(TextStacking, FewerThanTwoFreeTextsStackNothing) {
  ObjectRecord* only = At(40, 30);
  ObjectRecord* point = Point(200, 200);
  const ShortRect before = only->bounds;
  for (const std::vector<ObjectRecord*>& selection :
       {std::vector<ObjectRecord*>{}, std::vector<ObjectRecord*>{only}, std::vector<ObjectRecord*>{point, only}}) {
    SCOPED_TRACE(selection.size());
    SelectInOrder(selection);
    EXPECT_FALSE(StackTextObjects());
    EXPECT_TRUE(only->bounds == before);
  }
}

}  // namespace
