// Presentations of presentations: the order in which nested all-at-once and one-after-another
// presentations start, stop and finish their targets, and chains of presentation buttons each
// presenting the next, far deeper than the call stack could nest them, run, stop and finish.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/buttons/button_actions.h"
#include "tests/support/settable_clock.h"
#include "tests/support/small_stack.h"
#include "tests/support/test_constructions.h"

namespace {

// A stand-in motion engine: a Move button whose first parameter is 1 keeps running until it is
// pressed again; any other ends at once. Each start and stop is written to the trace by the
// button's index.
std::vector<ObjectRecord*> Buttons;
std::string Trace;

std::string NameOf(const ObjectRecord* button) {
  for (std::size_t i = 0; i < Buttons.size(); ++i) {
    if (Buttons[i] == button) return std::to_string(i);
  }
  return "?";
}

// What a row of a test does while a move starts: to the queue, to the clock.
void (*WhileStarting)(ObjectRecord* button) = nullptr;

ResultCode StartMove(ObjectRecord* button, std::int32_t speed, bool, bool* running) {
  Trace += "+" + NameOf(button) + " ";
  *running = speed == 1;
  if (WhileStarting != nullptr) WhileStarting(button);
  return kResultSuccess;
}

void StopMove(ObjectRecord* button) {
  Trace += "-" + NameOf(button) + " ";
  ButtonLeaveRunning(button);
}

void StopAllMoves() {
  const std::vector<ObjectRecord*> buttons = Buttons;
  for (ObjectRecord* each : buttons) {
    if (ButtonData(each)->action == kButtonMove && IsButtonRunning(each)) StopMove(each);
  }
}

constexpr std::uint16_t kKeepsRunning = 1;
constexpr std::uint16_t kEndsAtOnce = 0;
constexpr std::uint16_t kEndAfterFirst = 0x10;
constexpr std::uint16_t kEndAfterTime = 0x20;

class NestedPresentations : public ::testing::Test {
 protected:
  void SetUp() override {
    InitDisplayMetrics();
    std::tie(document_, page_) = NewDocumentWithPage();
    services_.startMove = StartMove;
    services_.stopButtonMotion = StopMove;
    services_.stopAllMotions = StopAllMoves;
    previous_ = SetButtonActionServices(&services_);
    Buttons.clear();
    Trace.clear();
    WhileStarting = nullptr;
  }
  void TearDown() override {
    WhileStarting = nullptr;
    SetButtonActionServices(previous_);
    Buttons.clear();
    SetCurrentSketch(nullptr, nullptr);
    FreeDocumentRecord(document_);
  }

  static ObjectRecord* Button(std::int32_t action, std::uint16_t parameter, std::uint16_t second,
                              const std::vector<ObjectRecord*>& targets) {
    ButtonAttributes attributes{};
    attributes.action = action;
    attributes.parameter = parameter;
    attributes.secondParameter = second;
    ObjectRecord* button = ConstructButton(attributes, targets);
    Buttons.push_back(button);
    return button;
  }
  static ObjectRecord* Move(std::uint16_t keeps) { return Button(kButtonMove, keeps, 0, {}); }
  static ObjectRecord* Together(std::uint16_t end, std::initializer_list<ObjectRecord*> targets, std::uint16_t time = 0) {
    return Button(kButtonPresent, end, time, targets);
  }
  static ObjectRecord* Sequence(std::initializer_list<ObjectRecord*> targets, std::uint16_t pause = 0) {
    return Button(kButtonPresent, kPresentSequence, pause, targets);
  }
  static std::string Counts() {
    std::string counts;
    for (ObjectRecord* each : Buttons) counts += std::to_string(ButtonData(each)->runningCount);
    return counts;
  }

  ButtonActionServices services_{};
  const ButtonActionServices* previous_ = nullptr;
  DocumentRecord* document_ = nullptr;
  SketchRecord* page_ = nullptr;
};

// Each row drives the same document of nested presentations one way; the traces are those the
// presentations gave when each called the next directly.
TEST_F(NestedPresentations, StartAndStopInTheOrderOfTheirTargets) {
  SettableClock clock(1000);
  ObjectRecord* m0 = Move(kKeepsRunning);
  ObjectRecord* m1 = Move(kKeepsRunning);
  ObjectRecord* m2 = Move(kEndsAtOnce);
  ObjectRecord* m3 = Move(kKeepsRunning);
  ObjectRecord* m4 = Move(kKeepsRunning);
  ObjectRecord* m5 = Move(kEndsAtOnce);
  ObjectRecord* inner = Sequence({m2, m3, m4});                       // 6
  ObjectRecord* first = Together(kEndAfterFirst, {m0, inner});        // 7
  ObjectRecord* timed = Together(kEndAfterTime, {m5, m1}, 5);         // 8
  ObjectRecord* top = Sequence({first, m5, timed, inner}, 0);         // 9
  ASSERT_EQ(RunActionButton(top), kResultSuccess);
  EXPECT_EQ(Trace, "+0 +2 +3 ");
  EXPECT_EQ(Counts(), "1001002202");
  Trace.clear();
  // The sequence inside waits on its second target; stopping it runs the third.
  ASSERT_EQ(RunActionButton(m3), kResultSuccess);
  EXPECT_EQ(Trace, "-3 +4 ");
  EXPECT_EQ(Counts(), "1000102202");
  Trace.clear();
  // The first target of an all-at-once presentation that ends after its first action to end
  // finishes it: its other targets stop, and the sequence above runs on.
  ASSERT_EQ(RunActionButton(m0), kResultSuccess);
  EXPECT_EQ(Trace, "-0 -4 +5 +5 +1 ");
  EXPECT_EQ(Counts(), "0100000012");
  Trace.clear();
  // The presentation that ends after a time is queued; when it is due it finishes.
  clock.Advance(500);
  ServiceButtonQueue();
  EXPECT_EQ(Trace, "-1 +2 +3 ");
  EXPECT_EQ(Counts(), "0001002002");
  Trace.clear();
  // Pressing the top again while it runs finishes everything it started.
  ASSERT_EQ(RunActionButton(top), kResultSuccess);
  EXPECT_EQ(Trace, "-3 ");
  EXPECT_EQ(Counts(), "0000000000");
  EXPECT_EQ(page_->buttonQueue, nullptr);
}

// A presentation that stops every motion first lets the sequences those motions held run on
// before it performs its own targets.
TEST_F(NestedPresentations, StoppingEveryMotionFirstLetsWaitingSequencesRunOn) {
  ObjectRecord* held = Move(kKeepsRunning);
  ObjectRecord* after = Move(kEndsAtOnce);
  ObjectRecord* own = Move(kKeepsRunning);
  ObjectRecord* waiting = Sequence({held, after});                              // 3
  ObjectRecord* stopping = Together(kPresentStopMotions, {own, waiting});      // 4
  ASSERT_EQ(RunActionButton(waiting), kResultSuccess);
  EXPECT_EQ(Trace, "+0 ");
  Trace.clear();
  ASSERT_EQ(RunActionButton(stopping), kResultSuccess);
  EXPECT_EQ(Trace, "-0 +1 +2 +0 ");
  EXPECT_EQ(Counts(), "10122");
}

// The queue runs the first due button from its head, and after it the first due from the head
// again: buttons passed over that come due, queue again or leave while another runs take their
// places in that order. Each queued sequence presents one move, which writes its index.
struct QueueCase {
  const char* name;
  void (*whileStarting)(ObjectRecord* button);
  const char* trace;
};

// The clock the rows move, and the buttons they act on: the first queued (passed over, its
// deadline a second away) and the move of the second (the first to run).
SettableClock* RowClock = nullptr;
ObjectRecord* PassedOver = nullptr;
ObjectRecord* FirstToRun = nullptr;

class QueueOrder : public NestedPresentations, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueueOrder, RunsTheFirstDueFromTheHeadAfterEachButton) {
  SettableClock clock(1000);
  RowClock = &clock;
  std::vector<ObjectRecord*> sequences;
  for (int i = 0; i < 3; ++i) sequences.push_back(Sequence({Move(kEndsAtOnce)}));
  PassedOver = sequences[0];
  FirstToRun = Buttons[2];  // each sequence follows its move: moves 0, 2 and 4
  WhileStarting = GetParam().whileStarting;
  QueueButton(sequences[0], 10);  // a second
  QueueButton(sequences[1], 0);   // due at once
  QueueButton(sequences[2], 0);
  ServiceButtonQueue();
  EXPECT_EQ(Trace, GetParam().trace);
  WhileStarting = nullptr;
  RowClock = nullptr;
  for (ObjectRecord* each : sequences) ForgetButtonRun(each);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, QueueOrder,
    ::testing::Values(
        QueueCase{"NothingChanges", nullptr, "+2 +4 "},
        QueueCase{"APassedOverButtonComesDue",
                  [](ObjectRecord* button) {
                    if (button == FirstToRun) RowClock->Advance(1000);
                  },
                  "+2 +0 +4 "},
        QueueCase{"APassedOverButtonQueuesAgainAtTheEnd",
                  [](ObjectRecord* button) {
                    if (button == FirstToRun) QueueButton(PassedOver, 0);
                  },
                  "+2 +4 +0 "},
        QueueCase{"APassedOverButtonLeaves",
                  [](ObjectRecord* button) {
                    if (button == FirstToRun) ForgetButtonRun(PassedOver);
                  },
                  "+2 +4 "},
        QueueCase{"TheQueueIsServedInsideARun",
                  [](ObjectRecord* button) {
                    if (button == FirstToRun) ServiceButtonQueue();
                  },
                  "+2 +4 "}),
    [](const ::testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

// Deadlines the queue has asked about.
std::uint32_t DeadlinesAsked = 0;
bool CountedDeadlinePassed(Deadline deadline) {
  ++DeadlinesAsked;
  return DeadlinePassed(deadline);
}

// Many buttons waiting ahead of many due: one service asks about each waiting button's deadline
// a bounded number of times, not once for each button run after it.
TEST_F(NestedPresentations, OneServiceAsksAboutEachWaitingButtonABoundedNumberOfTimes) {
  SettableClock clock(1000);
  constexpr std::uint32_t kWaiting = 500;
  constexpr std::uint32_t kDue = 500;
  std::vector<ObjectRecord*> waiting;
  for (std::uint32_t i = 0; i < kWaiting; ++i) waiting.push_back(Sequence({Move(kEndsAtOnce)}));
  std::vector<ObjectRecord*> due;
  for (std::uint32_t i = 0; i < kDue; ++i) due.push_back(Sequence({Move(kEndsAtOnce)}));
  for (ObjectRecord* each : waiting) QueueButton(each, 10);
  for (ObjectRecord* each : due) QueueButton(each, 0);
  DeadlinesAsked = 0;
  ServiceButtonQueueBy(CountedDeadlinePassed);
  std::uint32_t ran = 0;
  for (ObjectRecord* each : due) ran += ButtonData(each)->queueLink == kButtonNotQueued ? 1 : 0;
  EXPECT_EQ(ran, kDue);
  EXPECT_LE(DeadlinesAsked, 2 * (kWaiting + kDue) + 1);
  // The waiting ones keep their order at the head.
  ObjectRecord* each = page_->buttonQueue;
  for (std::uint32_t i = 0; i < kWaiting; ++i, each = ButtonData(each)->queueLink) ASSERT_EQ(each, waiting[i]) << i;
  EXPECT_EQ(each, nullptr);
  for (ObjectRecord* button : waiting) ForgetButtonRun(button);
}

// A chain of presentation buttons, each presenting the one made before it, far deeper than the
// small stack the walk runs on could hold a call for each.
constexpr std::uint32_t kDepth = 100000;

struct ChainCase {
  const char* name;
  std::uint16_t parameter;
  const char* started;  // one after another waits on the move that keeps running
};

class DeepPresentations : public NestedPresentations, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(DeepPresentations, RunStopAndFinishWithoutNestingACallForEachLevel) {
  ObjectRecord* bottom = Move(kKeepsRunning);
  ObjectRecord* ending = Move(kEndsAtOnce);
  ObjectRecord* top = Button(kButtonPresent, GetParam().parameter, 0, {bottom, ending});
  for (std::uint32_t i = 1; i < kDepth; ++i) top = Button(kButtonPresent, GetParam().parameter, 0, {top});
  ResultCode result = kResultOutOfMemory;
  OnSmallStack([&result, top] { result = RunActionButton(top); });
  EXPECT_EQ(result, kResultSuccess);
  EXPECT_EQ(Trace, GetParam().started);
  EXPECT_TRUE(IsButtonRunning(top)) << "every level runs while the bottom move runs";
  EXPECT_EQ(ButtonData(Buttons[2])->presenter, Buttons[3]);
  Trace.clear();
  // Pressing the top again finishes every level down to the move, which stops.
  OnSmallStack([&result, top] { result = RunActionButton(top); });
  EXPECT_EQ(result, kResultSuccess);
  EXPECT_EQ(Trace, "-0 ");
  bool anyRunning = false;
  for (ObjectRecord* each : Buttons) anyRunning = anyRunning || IsButtonRunning(each);
  EXPECT_FALSE(anyRunning);
  // Run again, the bottom move stopped by itself ends every level above it.
  OnSmallStack([&result, top] { result = RunActionButton(top); });
  EXPECT_TRUE(IsButtonRunning(top));
  Trace.clear();
  OnSmallStack([bottom] { ButtonLeaveRunning(bottom); });
  EXPECT_FALSE(IsButtonRunning(top));
  EXPECT_FALSE(IsButtonRunning(Buttons[2]));
}

INSTANTIATE_TEST_SUITE_P(Chains, DeepPresentations,
                         ::testing::Values(ChainCase{"AllAtOnce", 0, "+0 +1 "},
                                           ChainCase{"OneAfterAnother", kPresentSequence, "+0 "},
                                           ChainCase{"AllAtOnceEndingAfterTheFirst", kEndAfterFirst, "+0 +1 "}),
                         [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// A ladder of all-at-once presentations that end after their first action, each presenting the
// one below and a move of its own: the bottom move ending finishes the lowest, whose stopped
// move ends the next one up, and so on, each through the motion engine's stop.
TEST_F(NestedPresentations, ALadderOfPresentationsStoppingEachOtherEndsWithoutNesting) {
  ObjectRecord* bottom = Move(kKeepsRunning);
  ObjectRecord* top = Together(kEndAfterFirst, {Move(kKeepsRunning), bottom});
  for (std::uint32_t i = 1; i < kDepth; ++i) top = Together(kEndAfterFirst, {top, Move(kKeepsRunning)});
  ResultCode result = kResultOutOfMemory;
  OnSmallStack([&result, top] { result = RunActionButton(top); });
  EXPECT_EQ(result, kResultSuccess);
  EXPECT_TRUE(IsButtonRunning(top));
  Trace.clear();
  OnSmallStack([&result, bottom] { result = RunActionButton(bottom); });
  EXPECT_EQ(result, kResultSuccess);
  bool anyRunning = false;
  for (ObjectRecord* each : Buttons) anyRunning = anyRunning || IsButtonRunning(each);
  EXPECT_FALSE(anyRunning);
  // Bottom first, then each level's own move from the lowest up.
  EXPECT_EQ(Trace.substr(0, 9), "-0 -1 -3 ");
}

}  // namespace
