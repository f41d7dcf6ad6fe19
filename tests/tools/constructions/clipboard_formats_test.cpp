// The clipboard's formats as the platform hands them over: kept for the Paste item, which reads
// "Paste Picture" when only a picture waits, and a change (only a change) marks the clipboard's
// command group for a refresh.
#include <gtest/gtest.h>

#include "core/model/sketch/command_groups.h"
#include "core/tools/constructions/clipboard_commands.h"
#include "core/tools/constructions/clipboard_formats.h"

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
  ResetClipboardFormats();
  const ClipboardFormatFlags& held = CachedClipboardFormats();
  EXPECT_FALSE(held.construction || held.plainText || held.markupText || held.picture);
}

}  // namespace
