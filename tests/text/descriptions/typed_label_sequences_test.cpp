// Label sequences counted up from a typed first label, and the Label dialog's live example.
#include "core/text/descriptions/typed_label_sequences.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"

namespace {

// NextTypedLabel returns 0 on success and moves the sequence buffer on, so one buffer must live
// across the calls: from A, three calls give A, B, C.
std::vector<std::string> Sequence(const char* typed, int count) {
  char sequence[kLabelSequenceSize] = {};
  // Copying at most one byte less than the zeroed buffer holds keeps the last byte zero, so an
  // overlong text still ends.
  std::strncpy(sequence, typed, kLabelSequenceSize - 1);
  std::vector<std::string> labels;
  for (int i = 0; i < count; ++i) {
    char label[kLabelSequenceSize];
    EXPECT_EQ(NextTypedLabel(sequence, label, sizeof label), 0);
    labels.emplace_back(label);
  }
  return labels;
}

std::string Text(const MarkupNode* root) {
  const MarkupWriteOptions options{nullptr, nullptr, 0};
  // The first call has no destination and only returns the length, which sizes the string the
  // second call fills.
  const std::int32_t length = MarkupSerialize(root, nullptr, &options);
  std::string text(static_cast<std::size_t>(length), '\0');
  MarkupSerialize(root, text.data(), &options);
  return text;
}

TEST(TypedLabelSequences, CountUpFromTheFirstLabel) {
  struct Case {
    const char* typed;
    std::vector<std::string> labels;
  };
  // P8 passes P9 to P10: the whole trailing number counts, not just its last digit. A final z has
  // no next letter, so a number starting at 1 is appended.
  const Case cases[] = {
      {"A", {"A", "B", "C"}},
      {"Y", {"Y", "Z1", "Z2"}},  // the letter after Z is no letter
      {"x", {"x", "y", "z1", "z2"}},
      {"z", {"z1", "z2", "z3"}},
      {"Z1", {"Z1", "Z2", "Z3"}},
      {"P8", {"P8", "P9", "P10", "P11"}},
      {"x[7]", {"x[7]", "x[8]", "x[9]", "x[10]"}},
      {"", {"1", "2", "3"}},
      {"A9", {"A9", "A10"}},
      {"99", {"99", "100", "101"}},
      {"19", {"19", "20"}},
      {"=Q{...}'", {"Q'", "R'", "S'"}},  // typed in the internal form
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sequence(c.typed, static_cast<int>(c.labels.size())), c.labels) << c.typed;
  }
  // From A the whole alphabet runs, then Z takes a number.
  const std::vector<std::string> alphabet = Sequence("A", 27);
  // Indexes start at 0, so 24 is the 25th label; the 26th is already Z1, with no bare Z before it.
  EXPECT_EQ(alphabet[24], "Y");
  EXPECT_EQ(alphabet[25], "Z1");
  EXPECT_EQ(alphabet[26], "Z2");
}

TEST(TypedLabelSequences, TheCounterMarkIsItsLastOccurrence) {
  EXPECT_EQ(FindCounterMark("ab"), nullptr);
  const char* text = "={...}x{...}y";
  // The first mark starts at 1 and takes five characters, x is at 6, so the second starts at 7.
  EXPECT_EQ(FindCounterMark(text), text + 7);
}

TEST(TypedLabelSequences, AnOverlongTypedLabelIsCutAndStillCounts) {
  const std::string typed(200, 'a');
  const std::vector<std::string> labels = Sequence(typed.c_str(), 2);
  // The cut leaves kTypedLabelLimit letters, of which only the last counts up.
  EXPECT_EQ(labels[0], std::string(kTypedLabelLimit, 'a'));
  EXPECT_EQ(labels[1], std::string(kTypedLabelLimit - 1, 'a') + "b");
}

TEST(LabelExample, ShowsTheFirstFiveLabelsWithSubscriptsAndNothingForABlankText) {
  MarkupNode* example = LabelExampleMarkup("A");
  ASSERT_NE(example, nullptr);
  EXPECT_EQ(Text(example), "<H<SW2<T9xExample: >><H<T1xA><T2x, ><T1xB><T2x, ><T1xC><T2x, ><T1xD><T2x, ><T1xE>><T3x...>>");
  MarkupNodeFree(example);
  MarkupNode* subscripts = LabelExampleMarkup("P[1]");
  ASSERT_NE(subscripts, nullptr);
  EXPECT_NE(Text(subscripts).find("<-<T1xP><T1x1>>"), std::string::npos) << Text(subscripts);
  MarkupNodeFree(subscripts);
  MarkupNode* blank = LabelExampleMarkup("   ");
  ASSERT_NE(blank, nullptr);
  // Blank input still gives a node, an empty run, which the caller must free.
  EXPECT_EQ(blank->kind, kMarkupRun);
  EXPECT_EQ(Text(blank), "<Tx>");
  MarkupNodeFree(blank);
}

}  // namespace
