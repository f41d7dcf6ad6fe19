// The Edit menu's Merge Text item over a selection of texts: enabled for two texts, disabled (the
// text kept) for more texts than a reference can name, which the command would refuse.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/model/graph/selection.h"
#include "core/text/objects/live_references.h"
#include "core/tools/commands/command_actions.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/commands/command_table.h"
#include "core/tools/commands/menu_texts.h"
#include "core/tools/commands/selection_summary.h"
#include "tests/support/caption_sketch.h"

namespace {

class MergeTextState : public CaptionSketchTest {
 protected:
  // The Split/Merge row's item for that many captions, all selected.
  MenuConditionResult ItemForCaptions(std::uint32_t count) {
    DeselectAll();
    for (std::uint32_t i = 0; i < count; ++i) {
      ObjectRecord* caption = Caption("<T1xa>");
      if (caption == nullptr) return {};
      SelectObject(caption);
    }
    AnalyzeSelection();
    return EvaluateCommandRow(0, kSplitMergeRow);
  }
};

TEST_F(MergeTextState, MoreTextsThanAReferenceCanNameShowMergeTextDisabled) {
  const struct {
    std::uint32_t texts;
    bool enabled;
  } cases[] = {{2, true}, {kLastReferencedParent, true}, {kLastReferencedParent + 1, false}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.texts);
    const MenuConditionResult item = ItemForCaptions(test.texts);
    EXPECT_EQ(item.text, kTextMergeText);
    EXPECT_EQ(item.action, kActionMergeText);
    EXPECT_EQ(item.enable != 0, test.enabled);
  }
}

}  // namespace
