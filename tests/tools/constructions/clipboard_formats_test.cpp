// The clipboard's formats as the platform hands them over: kept for the Paste item, which reads
// "Paste Picture" when only a picture waits, and a change (only a change) marks the clipboard's
// command group for a refresh.
#include <gtest/gtest.h>

#include "core/model/objects/construction_tables.h"
#include "core/model/graph/selection.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/startup/core_state.h"
#include "core/tools/constructions/clipboard_commands.h"
#include "core/tools/constructions/clipboard_formats.h"
#include "tests/support/construction_clipboard_double.h"
#include "tests/support/sample_documents.h"

namespace {

constexpr std::uint16_t kClipboardGroupBit = 1u << kGroupClipboard;

TEST(ClipboardFormats, AChangeMarksTheClipboardGroupAndTheSameFlagsDoNot) {
  FlushCommandStates();
  const ClipboardFormatFlags picture{false, false, false, true};
  SyncClipboardFormats(picture);
  EXPECT_EQ(DirtyCommandGroups() & kClipboardGroupBit, kClipboardGroupBit);
  EXPECT_TRUE(PasteTakesPicture());
  FlushCommandStates();
  SyncClipboardFormats(picture);
  EXPECT_EQ(DirtyCommandGroups() & kClipboardGroupBit, 0u);

  struct Case {
    ClipboardFormatFlags flags;
    bool takesPicture;
  };
  const Case cases[] = {
      {{true, false, false, true}, false},  // a construction beside a picture is pasted first
      {{false, true, false, true}, true},   // a picture beside text
      {{false, true, true, false}, false},  // text alone
      {{false, false, false, false}, false},
  };
  for (const Case& c : cases) {
    FlushCommandStates();
    SyncClipboardFormats(c.flags);
    EXPECT_EQ(DirtyCommandGroups() & kClipboardGroupBit, kClipboardGroupBit);
    EXPECT_EQ(PasteTakesPicture(), c.takesPicture);
  }
}

TEST(ClipboardFormats, TheResetForgetsWhatTheClipboardHeld) {
  SyncClipboardFormats(ClipboardFormatFlags{true, true, true, true});
  ResetCoreState();
  const ClipboardFormatFlags& held = CachedClipboardFormats();
  EXPECT_FALSE(held.construction || held.plainText || held.markupText || held.picture);
}

}  // namespace

// Cut and Copy when the clipboard takes nothing: nothing is deleted and the command reports
// failure; with a clipboard that takes the copy, Cut deletes what it copied.
TEST(ClipboardCommandsOnTheCore, ACutTheClipboardRefusesDeletesNothing) {
  for (const bool refuses : {true, false}) {
    SCOPED_TRACE(refuses ? "the clipboard refuses" : "the clipboard takes the copy");
    SampleDocument sample;
    SketchRecord* const savedFront = FrontSketch;
    FrontSketch = sample.page;
    ObjectRecord* a = sample.Point(100, 100);
    ObjectRecord* b = sample.Point(200, 100);
    ObjectRecord* segment = sample.Make(SegmentThroughTwoPointsConstruction, {a, b});
    for (ObjectRecord* each : {a, b, segment}) SelectObject(each);
    ClipboardDouble().refusesCopies = refuses;
    EXPECT_EQ(CopyCommand(0), refuses ? 0 : 1);
    EXPECT_EQ(CutCommand(0), refuses ? 0 : 1);
    EXPECT_EQ(PageObjects(sample.page).size(), refuses ? 3u : 0u);
    EXPECT_EQ(ClipboardDouble().hasScript, !refuses);
    ResetClipboardDouble();
    FrontSketch = savedFront;
  }
}
