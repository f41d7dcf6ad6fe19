// A caption typed in the running program and a measured distance merged into one text: the value
// stands on the same baseline as the caption's words, in the fonts the program draws with.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <algorithm>
#include <string>

#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/merged_texts.h"
#include "core/tools/commands/command_rows.h"
#include "core/tools/interaction/interaction_state.h"
#include "shell/view/fgt_view.h"
#include "tests/shell/core_command_choice.h"
#include "tests/shell/view_under_test.h"

namespace {


// Merges a typed caption with a measured distance and checks the result in two ways: by the rows
// its dark pixels reach in a picture of the view, and by the plain text its markup gives. The
// measurement has to be made first, because making it selects all that is on the page. The caption
// is then typed, both are selected with the caption first, and the merged object is found by its
// construction index. One test calls the merge command itself, the other goes through the
// command's menu row.
struct MergingProgram : ViewUnderTest {
  // Selects each object on the page before measuring, so the page should hold nothing but the two
  // new points. Returns nullptr when the command is refused or leaves no distance measurement
  // behind.
  ObjectRecord* MeasureDistance(QPoint first, QPoint second) {
    ChooseTool(kToolPoint);
    Click(first);
    Click(second);
    ChooseTool(kToolTranslateArrow);
    {
      CurrentSketchScope scope(sketch);
      DeselectAll();
      for (ObjectRecord* object : PageObjects()) (void)SelectObject(object);
    }
    if (ChooseCoreCommand(kDistanceRow) != 0) return nullptr;
    for (ObjectRecord* object : PageObjects()) {
      if (object->category == kDistanceMeasurementCategory) return object;
    }
    return nullptr;
  }
};

// The lowest row of dark pixels between two columns, within the band of rows.
int LowestInk(const QImage& picture, int left, int right, int top, int bottom) {
  // Rows grow downwards, so the last row stored is the lowest. The result stays -1 when the area
  // is empty or has no pixel darker than half gray.
  int lowest = -1;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      if (qGray(picture.pixel(x, y)) < 128) lowest = y;
    }
  }
  return lowest;
}

TEST(MergedCaption, TheValueMergedIntoACaptionStandsOnTheBaselineOfItsWords) {
  MergingProgram t;
  ObjectRecord* distance = t.MeasureDistance(QPoint(100, 300), QPoint(300, 300));
  ASSERT_NE(distance, nullptr);
  // Neither the words nor the value reach below their baseline.
  ObjectRecord* caption = t.TypeCaption(QPoint(100, 100), "Side");
  ASSERT_NE(caption, nullptr);
  ObjectRecord* merged = nullptr;
  {
    CurrentSketchScope scope(t.sketch);
    DeselectAll();
    (void)SelectObject(caption);
    (void)SelectObject(distance);
    MergeTextCommand(false);
    DeselectAll();
    for (ObjectRecord* object : t.PageObjects()) {
      if (object->constructionIndex == MergedTextConstruction) merged = object;
    }
  }
  ASSERT_NE(merged, nullptr);
  const MarkupNode* root = TextData(merged)->markup;
  ASSERT_NE(root, nullptr);
  // The merged markup is a sequence with the caption's words as first child and the value after
  // them. No part may carry a vertical offset of its own; the pixels then show whether the drawing
  // agrees.
  ASSERT_EQ(root->kind, kMarkupSequence);
  const MarkupNode* words = root->firstChild;
  ASSERT_NE(words, nullptr);
  ASSERT_NE(words->next, nullptr);
  for (const MarkupNode* part = words; part != nullptr; part = part->next) EXPECT_EQ(part->offsetV, 0);

  PumpEvents(20);
  const QImage picture = t.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // QRect counts its right and bottom edges as inside: bounds from 100 to 160 give a width of 60
  // and a right() of 159, so the loops with <= stop just before the bounds' own edge.
  const QRect text(merged->bounds.left, merged->bounds.top, merged->bounds.right - merged->bounds.left,
                   merged->bounds.bottom - merged->bounds.top);
  ASSERT_TRUE(picture.rect().contains(text));
  // Starts one past the last column, which stands for no ink found and is what the assertion after
  // the loops tests.
  int left = picture.width();
  for (int y = text.top(); y <= text.bottom(); ++y) {
    for (int x = text.left(); x <= text.right(); ++x) {
      if (qGray(picture.pixel(x, y)) < 128) left = std::min(left, x);
    }
  }
  ASSERT_LT(left, picture.width()) << "the text is drawn";
  // The border between words and value is the first dark column plus the measured width of the
  // words. Two columns on either side of it are left out, so that a stroke reaching over the
  // border isn't counted for the wrong part.
  const int wordsEnd = left + words->metrics.width;
  const int wordsBottom = LowestInk(picture, left, wordsEnd - 2, text.top(), text.bottom());
  const int valueBottom = LowestInk(picture, wordsEnd + 2, text.right(), text.top(), text.bottom());
  ASSERT_GE(wordsBottom, 0);
  ASSERT_GE(valueBottom, 0);
  EXPECT_LE(std::abs(valueBottom - wordsBottom), 1) << "words end at row " << wordsBottom << ", the value at " << valueBottom;
}

}  // namespace
namespace {

std::string PlainTextOf(const ObjectRecord* object) {
  const MarkupWriteOptions plain{nullptr, nullptr, static_cast<std::uint16_t>(kMarkupWritePlainText | kMarkupWriteChosenOnly)};
  // The first call has no buffer and gives just the length; the second fills a buffer with one
  // byte to spare, which is cut off again. "Side5.29 cm" has 11 characters, so the buffer takes
  // 12. A negative length becomes a readable text that fails the comparison.
  const std::int32_t length = MarkupSerialize(TextData(object)->markup, nullptr, &plain);
  if (length < 0) return "(no text)";
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  MarkupSerialize(TextData(object)->markup, text.data(), &plain);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Merged side by side, a caption and a value read as one text with nothing put between them:
// the separator is the caption's own, a trailing space typed into it included.
TEST(MergedCaption, ACaptionAndAValueMergedSideBySideKeepTheCaptionsOwnSeparator) {
  // The points are 200 pixels apart, and 200 / 96 * 2.54 is 5.29 to two places, the length in
  // centimetres at 96 pixels to the inch.
  const struct {
    const char* typed;
    const char* reads;
  } cases[] = {{"Side", "Side5.29 cm"}, {"Side ", "Side 5.29 cm"}, {"Side = ", "Side = 5.29 cm"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case gets a program of its own, so the page holds no merged text from the case before.
    MergingProgram t;
    ObjectRecord* distance = t.MeasureDistance(QPoint(100, 300), QPoint(300, 300));
    ASSERT_NE(distance, nullptr);
    ObjectRecord* caption = t.TypeCaption(QPoint(100, 100), c.typed);
    ASSERT_NE(caption, nullptr);
    {
      CurrentSketchScope scope(t.sketch);
      DeselectAll();
      (void)SelectObject(caption);
      (void)SelectObject(distance);
    }
    ASSERT_EQ(ChooseCoreCommand(kSplitMergeRow), 0) << "Edit > Merge Text";
    CurrentSketchScope scope(t.sketch);
    ObjectRecord* merged = nullptr;
    for (ObjectRecord* object : t.PageObjects()) {
      if (object->constructionIndex == MergedTextConstruction) merged = object;
    }
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(PlainTextOf(merged), c.reads);
  }
}

}  // namespace
