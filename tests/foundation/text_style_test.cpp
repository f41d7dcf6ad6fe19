/*
 * Checks the operations on a text style, a record of 16-bit fields in which 0 means not set. Merge
 * resolves a child's style against its parent's, Apply lays a change over a style, Intersect keeps
 * what two styles share, and Diff takes out of a change what a base already has. Intersect and
 * Diff treat red, green and blue as one value, while Merge and Apply give the script level rules
 * of its own.
 */
#include "core/foundation/text_style.h"

#include <gtest/gtest.h>

namespace {

// Fields not listed keep what TextStyleInit gave them and count as unset in the tests below.
TextStyle Style(std::initializer_list<std::pair<int, int>> fields) {
  TextStyle style;
  TextStyleInit(&style, 0);
  for (auto [index, value] : fields) style.fields[index] = static_cast<std::int16_t>(value);
  return style;
}

TEST(TextStyleTest, MergeFillsUnsetFieldsFromTheParentAndAddsScriptLevels) {
  TextStyle parent = Style({{kStyleFont, 2}, {kStyleSize, 12}, {kStyleBold, 1}, {kStyleRed, 5}, {kStyleScriptLevel, 1}});
  TextStyle child = Style({{kStyleBold, 2}, {kStyleScriptLevel, 1}});
  TextStyle out;
  TextStyleMerge(&out, &child, &parent);
  EXPECT_EQ(out.fields[kStyleFont], 2);
  EXPECT_EQ(out.fields[kStyleSize], 12);
  EXPECT_EQ(out.fields[kStyleBold], 2);
  EXPECT_EQ(out.fields[kStyleRed], 5);
  // Script levels add up, 1 + 1 = 2, whereas a bold value set in the child replaces the parent's.
  EXPECT_EQ(out.fields[kStyleScriptLevel], 2);
  // Merging into the child's own record gives the same.
  TextStyleMerge(&child, &child, &parent);
  EXPECT_TRUE(TextStyleEqual(&child, &out));
}

TEST(TextStyleTest, ApplyCopiesSetFieldsButNeverTheScriptLevel) {
  TextStyle style = Style({{kStyleSize, 12}, {kStyleScriptLevel, 2}});
  TextStyle change = Style({{kStyleSize, 20}, {kStyleItalic, 2}, {kStyleScriptLevel, 5}});
  TextStyleApply(&style, &change);
  EXPECT_EQ(style.fields[kStyleSize], 20);
  EXPECT_EQ(style.fields[kStyleItalic], 2);
  EXPECT_EQ(style.fields[kStyleScriptLevel], 2);
}

TEST(TextStyleTest, IntersectKeepsEqualFieldsAndTreatsTheColourAsOneValue) {
  TextStyle red = Style({{kStyleSize, 12}, {kStyleBold, 2}, {kStyleRed, 256}, {kStyleGreen, 1}, {kStyleBlue, 1}});
  TextStyle green = Style({{kStyleSize, 12}, {kStyleBold, 1}, {kStyleRed, 1}, {kStyleGreen, 256}, {kStyleBlue, 1}});
  TextStyle common = red;
  TextStyleIntersect(&common, &green, false);
  EXPECT_EQ(common.fields[kStyleSize], 12);
  EXPECT_EQ(common.fields[kStyleBold], 0);
  EXPECT_EQ(common.fields[kStyleRed], 0);
  EXPECT_EQ(common.fields[kStyleGreen], 0);
  EXPECT_EQ(common.fields[kStyleBlue], 0);  // equal in both, cleared with the others
  // With true the first style's old content is dropped and it becomes a copy of the second, which
  // gives a run of intersections its starting value.
  TextStyleIntersect(&common, &green, true);
  EXPECT_TRUE(TextStyleEqual(&common, &green));
}

TEST(TextStyleTest, DiffClearsWhatTheBaseAlreadyHas) {
  struct Case {
    TextStyle change;
    bool nothingLeft;
  };
  const TextStyle base = Style({{kStyleSize, 12}, {kStyleBold, 1}, {kStyleRed, 1}, {kStyleGreen, 1}, {kStyleBlue, 1}});
  // The result is true when no field of the change stays set. Size 12 matches the base and is
  // cleared, bold 2 against 1 stays, and a single differing colour part keeps all three.
  const Case cases[] = {
      {Style({{kStyleSize, 12}}), true},
      {Style({{kStyleSize, 12}, {kStyleBold, 2}}), false},
      {Style({{kStyleRed, 1}, {kStyleGreen, 1}, {kStyleBlue, 1}}), true},
      {Style({{kStyleRed, 1}, {kStyleGreen, 2}, {kStyleBlue, 1}}), false},
      {Style({{kStyleScriptLevel, 1}}), false},
  };
  for (const Case& c : cases) {
    TextStyle change = c.change;
    EXPECT_EQ(TextStyleDiff(&change, &base), c.nothingLeft);
  }
  TextStyle partColour = Style({{kStyleRed, 1}, {kStyleGreen, 2}, {kStyleBlue, 1}});
  TextStyleDiff(&partColour, &base);
  EXPECT_EQ(partColour.fields[kStyleRed], 1);  // the colour stays whole
  EXPECT_EQ(partColour.fields[kStyleGreen], 2);
}

TEST(TextStyleTest, SetFieldSwitchesOffWhatTheTextAlreadyHas) {
  TextStyle current = Style({{kStyleBold, 2}});
  TextStyle change = Style({});
  // The current text already has bold 2, so asking for 2 again records 1 in the change. Italic is
  // unset in current, so there the 2 is recorded as given.
  TextStyleSetField(&current, &change, kStyleBold, 2);
  EXPECT_EQ(change.fields[kStyleBold], 1);
  TextStyleSetField(&current, &change, kStyleItalic, 2);
  EXPECT_EQ(change.fields[kStyleItalic], 2);
}

TEST(TextStyleTest, LettersNameTheFieldsInOrder) {
  EXPECT_EQ(StyleLetterIndex('P'), 0);
  EXPECT_EQ(StyleLetterIndex('#'), 1);
  EXPECT_EQ(StyleLetterIndex('+'), 10);
  // A letter that names no field gives the field count, which is one past the last valid index, so
  // callers must test for it before indexing.
  EXPECT_EQ(StyleLetterIndex('x'), kTextStyleFieldCount);
  EXPECT_EQ(StyleLetter(7), 'R');
  EXPECT_EQ(StyleLetter(11), '\0');
}

}  // namespace
