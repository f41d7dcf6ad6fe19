// Hide after an undone Paste of many objects, in the running program: the Hide drops the undone
// paste, whose objects are freed at idle after the Hide; closing the document while some still
// wait frees them with the rest.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <array>

#include "core/model/graph/construction_rules.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/command_rows.h"
#include "shell/app/main_frame.h"
#include "shell/app/shell_rows.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/program_constructions.h"

namespace {

// The program's rules with every object's freeing counted.
const ConstructionRules* ProgramRules = nullptr;
std::array<ClassDestroyRoutine, 256> ClassDestroys{};
int ObjectsFreed = 0;

void CountingDestroy(ObjectRecord* object) {
  ++ObjectsFreed;
  if (ClassDestroys[object->objectClass] != nullptr) ClassDestroys[object->objectClass](object);
}

ClassRow CountingObjectClass(std::int32_t objectClass) {
  ClassRow row = ProgramRules->objectClass(objectClass);
  ClassDestroys[static_cast<std::uint8_t>(objectClass)] = row.destroy;
  row.destroy = CountingDestroy;
  return row;
}

class CountedFrees {
 public:
  CountedFrees() {
    ProgramRules = ActiveRules;
    rules_ = *ActiveRules;
    rules_.objectClass = CountingObjectClass;
    SetConstructionRules(&rules_);
    ObjectsFreed = 0;
  }
  ~CountedFrees() { SetConstructionRules(ProgramRules); }
  CountedFrees(const CountedFrees&) = delete;
  CountedFrees& operator=(const CountedFrees&) = delete;

 private:
  ConstructionRules rules_{};
};

// Triples of two points and their segment: more objects than one slice of frees.
constexpr int kTriples = static_cast<int>(kUndoObjectsFreedPerSlice / 3) + 100;

// One pass of the event loop that waits, as the program's own loop does: its idle routine runs
// as the loop is about to wait.
void WaitingPass() {
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(1);
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Select All, Copy, Deselect, Paste, Undo, Select All, then Hide: the Hide's result.
int PasteUndoThenHide() {
  {
    CurrentSketchScope scope(FrontSketch);
    DeselectAll();
  }
  if (ChooseCoreCommand(kSelectAllRow) < 0 || ChooseCoreCommand(kCopyRow) < 0) return -1;
  {
    CurrentSketchScope scope(FrontSketch);
    DeselectAll();
  }
  if (ChooseCoreCommand(kPasteRow) < 0 || ChooseCoreCommand(kUndoRow) < 0) return -1;
  if (FrontSketch->redoHead == nullptr || ChooseCoreCommand(kSelectAllRow) < 0) return -1;
  // The paste frees what it read the clipboard into: the count starts with the Hide.
  ObjectsFreed = 0;
  return ChooseCoreCommand(kHideRow);
}

TEST(HideAfterAnUndonePaste, ThePasteIsFreedAfterTheHideAndClosingFreesWhatWaits) {
  RunningProgram program;
  ASSERT_EQ(program.Start(), CFGTApp::StartResult::kStarted);
  ASSERT_TRUE(PumpUntil([] { return FrontSketch != nullptr; }));
  QGuiApplication::clipboard()->clear();
  {
    CurrentSketchScope scope(FrontSketch);
    for (int i = 0; i < kTriples; ++i) {
      ObjectRecord* a = ProgramFreePoint(10 + i % 50 * 8, 10 + i / 50 * 8);
      ObjectRecord* b = ProgramFreePoint(14 + i % 50 * 8, 15 + i / 50 * 8);
      ASSERT_NE(ProgramConstruct(SegmentThroughTwoPointsConstruction, {a, b}), nullptr);
    }
  }
  const int objects = 3 * kTriples;
  CountedFrees counted;
  ASSERT_GE(PasteUndoThenHide(), 0);
  EXPECT_EQ(ObjectsFreed, 0);  // the Hide frees nothing itself
  EXPECT_EQ(FrontSketch->redoHead, nullptr);
  EXPECT_EQ(FrontSketch->hiddenCount, static_cast<std::uint32_t>(objects));
  for (int pass = 0; pass < 2000 && ObjectsFreed < objects; ++pass) WaitingPass();
  ASSERT_EQ(ObjectsFreed, objects);
  EXPECT_GE(ChooseCoreCommand(kUndoRow), 0);
  EXPECT_EQ(FrontSketch->hiddenCount, 0u);

  // Again, and the document closes before the idle frees anything.
  ASSERT_GE(PasteUndoThenHide(), 0);
  EXPECT_EQ(ObjectsFreed, 0);
  program.saveAnswers.push_back(SaveAnswer::kNo);
  ASSERT_TRUE(RunShellRow(kShellCloseRow));
  ASSERT_TRUE(PumpUntil([] { return FrontSketch == nullptr; }));
  EXPECT_EQ(ObjectsFreed, 2 * objects);  // the pasted copy, then the document's own
}

}  // namespace
