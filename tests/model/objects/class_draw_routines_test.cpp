// The draw routines the platform installs reach the graph's class rows; the table's own slots
// stay first, and removing the installation empties the rows again.
#include <gtest/gtest.h>

#include "core/model/graph/construction_rules.h"
#include "core/model/objects/class_draw_routines.h"

namespace {

int Drawn = 0;
int Highlighted = 0;
void CountDraw(DrawingPort*, ObjectRecord*) { ++Drawn; }
void CountHighlight(DrawingPort*, ObjectRecord*) { ++Highlighted; }
void OtherDraw(DrawingPort*, ObjectRecord*) {}

TEST(ClassDrawRoutines, InstalledRoutinesFillTheEmptySlots) {
  ClassDrawRoutines routines[kObjectClassCount] = {};
  for (ClassDrawRoutines& row : routines) row = {CountDraw, CountHighlight};
  const ClassDrawRoutines* previous = InstallClassDrawRoutines(routines);

  const ClassRow point = ActiveRules->objectClass(kPointClass);
  EXPECT_EQ(point.draw, &CountDraw);
  EXPECT_EQ(point.highlight, &CountHighlight);
  EXPECT_EQ(point.hasHighlight, 1);
  // The iteration rule's own empty routine is the table's and stays.
  EXPECT_EQ(ActiveRules->objectClass(kIterationRuleClass).draw, ObjectClassTable[kIterationRuleClass].draw);
  EXPECT_EQ(InstalledClassDrawRoutines(kObjectClassCount).draw, nullptr);

  InstallClassDrawRoutines(previous);
  if (previous == nullptr) {
    EXPECT_EQ(ActiveRules->objectClass(kPointClass).draw, nullptr);
    EXPECT_EQ(ActiveRules->objectClass(kPointClass).hasHighlight, 0);
  }
}

// The rows are kept between installations: each installation is seen at once, even one of a
// table at the same address as the last, filled anew (as a test's table on the stack is).
TEST(ClassDrawRoutines, EachInstallationReachesTheRowsEvenAtTheSameAddress) {
  ClassDrawRoutines routines[kObjectClassCount] = {};
  routines[kPointClass] = {CountDraw, nullptr};
  const ClassDrawRoutines* previous = InstallClassDrawRoutines(routines);
  EXPECT_EQ(ActiveRules->objectClass(kPointClass).draw, &CountDraw);
  EXPECT_EQ(ActiveRules->objectClass(kPointClass).hasHighlight, 0);

  InstallClassDrawRoutines(previous);
  routines[kPointClass] = {OtherDraw, CountHighlight};
  InstallClassDrawRoutines(routines);
  const ClassRow point = ActiveRules->objectClass(kPointClass);
  EXPECT_EQ(point.draw, &OtherDraw);
  EXPECT_EQ(point.highlight, &CountHighlight);
  EXPECT_EQ(point.hasHighlight, 1);
  // A class outside the table reads as a point, from the same installation.
  EXPECT_EQ(ActiveRules->objectClass(kObjectClassCount).draw, &OtherDraw);
  InstallClassDrawRoutines(previous);
}

}  // namespace
