/*
 * Checks that change listeners are called in the order they were added, and only if registered for
 * the current sketch or for none.
 */
#include "core/model/drawing/change_listener.h"

#include <gtest/gtest.h>

#include <string>

#include "core/model/sketch/current_sketch.h"

namespace {

struct RecordingListener {
  // Must stay the first member: Record casts the node's address back to the whole listener.
  ChangeListener node;
  char name;
  std::string* calls;
};

void Record(ChangeListener* node, ShortRect, DrawingPort*) {
  auto* listener = reinterpret_cast<RecordingListener*>(node);
  *listener->calls += listener->name;
}

TEST(ChangeListenerTest, CalledOldestFirstAndFilteredByTheCurrentSketch) {
  std::string calls;
  auto* thisSketch = reinterpret_cast<SketchRecord*>(0x1000);
  auto* otherSketch = reinterpret_cast<SketchRecord*>(0x2000);
  RecordingListener a{{}, 'A', &calls}, b{{}, 'B', &calls}, c{{}, 'C', &calls}, d{{}, 'D', &calls};
  AddChangeListener(&a.node, Record, nullptr);
  AddChangeListener(&b.node, Record, thisSketch);
  AddChangeListener(&d.node, Record, otherSketch);
  AddChangeListener(&c.node, Record, nullptr);

  SketchRecord* saved = CurrentSketch;
  CurrentSketch = thisSketch;
  // The result counts registered listeners, not calls: D belongs to otherSketch and stays silent,
  // yet 4 is returned.
  EXPECT_EQ(NotifyChangeListeners(kEmptyShortRect, nullptr), 4);
  EXPECT_EQ(calls, "ABC");

  RemoveChangeListener(&b.node);
  calls.clear();
  EXPECT_EQ(NotifyChangeListeners(kEmptyShortRect, nullptr), 3);
  EXPECT_EQ(calls, "AC");
  CurrentSketch = saved;
  // The nodes live on this stack frame, so they must leave the list before the test returns.
  RemoveChangeListener(&a.node);
  RemoveChangeListener(&c.node);
  RemoveChangeListener(&d.node);
  EXPECT_EQ(NotifyChangeListeners(kEmptyShortRect, nullptr), 0);
}

}  // namespace
