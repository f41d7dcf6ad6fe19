// Merge Text in the running program while memory runs out. The texts are made as a person makes
// them (captions typed with the text tool, a distance measured from the Measure menu), selected
// with the mouse and merged from the Edit menu on the menu bar, with every request from the
// first on failing, then from the second and so on: each time the person is told once that there
// is not enough memory and the texts are as they were, or the merged text is made as one step
// that Undo takes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/markup/markup_text.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/app/main_frame.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/menu_bar_driver.h"
#include "tests/shell/view_under_test.h"
#include "tests/support/failing_allocator.h"

namespace {

constexpr const char* kOutOfMemoryText = "There's not enough memory available to complete that operation.";

std::string TextOf(const ObjectRecord* object, std::uint16_t flags) {
  const MarkupNode* markup = TextData(object)->markup;
  const MarkupWriteOptions options{nullptr, nullptr, flags};
  const std::int32_t length = MarkupSerialize(markup, nullptr, &options);
  if (length < 0) return "(no text)";
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  MarkupSerialize(markup, text.data(), &options);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::string PlainText(const ObjectRecord* object) {
  return TextOf(object, static_cast<std::uint16_t>(kMarkupWritePlainText | kMarkupWriteChosenOnly));
}

struct ObjectState {
  ObjectRecord* object;
  std::int32_t hidden;
  std::string text;  // the markup of a text object
  bool operator==(const ObjectState&) const = default;
};

struct SketchState {
  std::vector<ObjectState> objects;
  std::vector<ObjectRecord*> selection;  // in address order
  UndoRecord* undoHead;
  bool operator==(const SketchState&) const = default;
};

void PrintTo(const SketchState& state, std::ostream* out) {
  *out << state.objects.size() << " objects (";
  for (const ObjectState& each : state.objects) *out << " hidden " << each.hidden << " '" << each.text << "'";
  *out << "), " << state.selection.size() << " selected, undo head " << state.undoHead;
}

struct MergeProgram : ViewUnderTest {
  CMainFrame* Frame() { return program.app.MainFrame(); }

  bool Choose(int row) {
    const bool chosen = ChooseFromMenuBar(Frame(), Frame()->CoreItemOfRow(row));
    PumpEvents(5);
    return chosen;
  }

  // A click on the object with the arrow, with Shift to add it to the selection; without, on
  // blank paper first so that nothing else stays selected.
  void ClickOn(const ObjectRecord* object, bool add) {
    if (!add) {
      Click(QPoint(500, 400));
      PumpEvents(5);
    }
    const QPoint centre((object->bounds.left + object->bounds.right) / 2, (object->bounds.top + object->bounds.bottom) / 2);
    Click(centre, add ? Qt::ShiftModifier : Qt::NoModifier);
    PumpEvents(5);
  }

  // Two points placed with the point tool, selected with the arrow, and their distance measured
  // from the Measure menu.
  ObjectRecord* MeasureDistance(QPoint first, QPoint second) {
    ChooseTool(kToolPoint);
    Click(first);
    Click(second);
    ChooseTool(kToolTranslateArrow);
    Click(first);
    Click(second, Qt::ShiftModifier);
    PumpEvents(5);
    if (!Choose(kDistanceRow)) return nullptr;
    for (ObjectRecord* object : PageObjects()) {
      if (object->category == kDistanceMeasurementCategory) return object;
    }
    return nullptr;
  }

  SketchState State() {
    SketchState state{{}, Selection(), sketch->undoHead};
    std::sort(state.selection.begin(), state.selection.end());
    CurrentSketchScope scope(sketch);
    for (ObjectRecord* object : PageObjects()) {
      const std::string text = object->objectClass == kTextObjectClass ? TextOf(object, 0) : std::string();
      state.objects.push_back({object, object->hidden, text});
    }
    return state;
  }
};

ObjectRecord* MergedText(MergeProgram& t) {
  for (ObjectRecord* object : t.PageObjects()) {
    if (object->constructionIndex == MergedTextConstruction) return object;
  }
  return nullptr;
}

TEST(MergeTextWithoutMemory, EachMergeIsMadeAsOneStepOrToldAndTheTextsStay) {
  struct Case {
    const char* what;
    // Makes the texts; answers the merged text's reading and the texts in the order they are
    // picked.
    std::function<std::string(MergeProgram&, ViewUnderTest::Objects*)> make;
  };
  const Case cases[] = {
      {"a caption and a distance side by side",
       [](MergeProgram& t, ViewUnderTest::Objects* picked) {
         ObjectRecord* distance = t.MeasureDistance(QPoint(100, 300), QPoint(300, 300));
         ObjectRecord* caption = t.TypeCaption(QPoint(100, 100), "Side ");
         *picked = {caption, distance};
         return std::string("Side 5.29 cm");
       }},
      {"two captions side by side",
       [](MergeProgram& t, ViewUnderTest::Objects* picked) {
         ObjectRecord* first = t.TypeCaption(QPoint(100, 100), "left ");
         ObjectRecord* second = t.TypeCaption(QPoint(100, 200), "right");
         *picked = {first, second};
         return std::string("left right");
       }},
      {"a template caption and a distance",
       [](MergeProgram& t, ViewUnderTest::Objects* picked) {
         ObjectRecord* distance = t.MeasureDistance(QPoint(100, 300), QPoint(300, 300));
         ObjectRecord* caption = t.TypeCaption(QPoint(100, 100), "=Side {1} long");
         *picked = {caption, distance};
         return std::string("Side 5.29 cm long");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MergeProgram t;
    ViewUnderTest::Objects picked;
    const std::string reads = c.make(t, &picked);
    ASSERT_EQ(picked.size(), 2u);
    ASSERT_NE(picked[0], nullptr);
    ASSERT_NE(picked[1], nullptr);
    // The first clicked, the second Shift-clicked.
    const auto pick = [&] {
      t.ClickOn(picked[0], false);
      t.ClickOn(picked[1], true);
    };
    pick();
    ASSERT_EQ(t.Selection().size(), 2u) << "both texts are selected";
    QAction* item = t.Frame()->CoreItemOfRow(kSplitMergeRow);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(OpenMenusDownTo(t.Frame(), item), nullptr);
    EXPECT_EQ(item->text().toStdString(), "&Merge Text");
    EXPECT_TRUE(item->isEnabled());
    CloseMenus();
    const SketchState before = t.State();
    int refused = 0;
    for (int request = 1;; ++request) {
      SCOPED_TRACE("request " + std::to_string(request) + " fails");
      t.program.alerts.Clear();
      bool chosen = false;
      const bool metFailure = MeetsFailureFrom(request, [&] {
        chosen = ChooseFromMenuBar(t.Frame(), item);
        PumpEvents(5);
      });
      PumpEvents(5);
      ASSERT_TRUE(chosen) << "Edit > Merge Text";
      if (t.sketch->undoHead != before.undoHead) {
        // Made as one step, whether a failure was in its way or not.
        for (const RecordedAlert& alert : t.program.alerts.Alerts()) ADD_FAILURE() << alert.code << " " << alert.text;
        ObjectRecord* merged = MergedText(t);
        ASSERT_NE(merged, nullptr) << "the merged text is there";
        EXPECT_EQ(PlainText(merged), reads);
        EXPECT_EQ(t.Selection(), ViewUnderTest::Objects{merged}) << "the merged text is selected";
        ASSERT_TRUE(t.Choose(kUndoRow));
        const SketchState undone = t.State();
        EXPECT_EQ(undone.undoHead, before.undoHead) << "Undo reaches the step before the merge";
        EXPECT_EQ(undone.objects, before.objects) << "Undo takes the merge back";
        if (!metFailure) break;  // every request the merge makes was tried
        pick();
        continue;
      }
      ASSERT_TRUE(metFailure) << "the merge did nothing without a failure";
      ++refused;
      ASSERT_EQ(t.program.alerts.Alerts().size(), 1u) << "a refusal is told, once";
      EXPECT_EQ(t.program.alerts.Alerts()[0].text, kOutOfMemoryText);
      const SketchState after = t.State();
      EXPECT_EQ(after, before) << "the texts are as they were";
      if (!(after == before)) break;
    }
    EXPECT_GT(refused, 0) << "the merge asked for memory";
  }
}

}  // namespace
