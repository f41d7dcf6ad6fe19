// Normalizing reaches a fixed point: the text of a normalized tree, read back and normalized
// again, is the same text, and normalizing a fresh copy of a normalized tree changes nothing.
#include "core/text/markup/markup_normalize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "core/text/markup/stack.h"
#include "core/text/markup/style_span.h"
#include "core/text/markup/text_run.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/markup_fixtures.h"

namespace {

TextStyle Inherited(std::int32_t field, std::int16_t value) {
  TextStyle style;
  TextStyleInit(&style, 0);
  if (field >= 0) style.fields[field] = value;
  return style;
}

// Normalizes text with the style and checks that the result is a fixed point, both through its
// text and in memory. Texts that do not parse are passed over.
void ExpectFixedPoint(const std::string& text, const TextStyle& style) {
  MarkupTree parsed = ParseMarkup(text.c_str());
  if (parsed.get() == nullptr) return;
  MarkupTree once(MarkupNormalize(parsed.release(), &style));
  const std::string first = SerializeMarkup(once.get());

  ResultCode result = 99;
  MarkupTree reread = ParseMarkup(first.c_str(), &result);
  ASSERT_NE(reread.get(), nullptr) << text << " -> " << first;
  EXPECT_EQ(result, kMarkupParseOk) << text << " -> " << first;
  MarkupTree twice(MarkupNormalize(reread.release(), &style));
  EXPECT_EQ(SerializeMarkup(twice.get()), first) << text;

  // A copy's nodes are all new, so every one of them is normalized again.
  MarkupTree copy(MarkupCopyTree(once.get()));
  ASSERT_NE(copy.get(), nullptr) << text;
  MarkupTree again(MarkupNormalize(copy.release(), &style));
  EXPECT_EQ(SerializeMarkup(again.get()), first) << text;
}

// Shapes of the other markup tests, and the ones that were once no fixed point.
const char* const kShapes[] = {
    // stacks with line-break records
    "<VL<T1xa><F18xx64x1x8x>>",  // one line: the record sets no break between lines
    "<VL<T1xa><T1xb><F18xx64x1x4x>>",  // a break only past the last line
    "<VL<T1xa><T1xb><F18xx64x1x8x>>",
    "<VL<F18xx64x1x8x><T1xa><T1xb>>",
    "<VL<T1xa><T1xb><F18xx64x0x8x>>",  // a record of hard breaks
    "<VL<T1xa><T1xb><T1xc><F19xx64x20x4x<F18xx64x1x8x>>>",
    "<VL<T3xone><T3xtwo><T5xthree><F19xx64x20x4x<F18xx64x1x8x>>>",
    "<VL<T1xa><T1xb><T1xc><T1xd><T1xe><F18xx64x1x1x<F19xx64x20xAx>>>",
    "<VL<T1xa><T1xb><T1xc><T1xd><T1xe><T1xf><F1Axx64x20xa8x>>",
    "<VL<T7xaaa bbb><T7xccc ddd><T3xeee><F19xx3Cx20xCx>>",
    "<SW2<VL<T1xa><F18xx64x1x8x>>>",
    "<VL<VL<T1xa><F18xx64x1x8x>><T1xb>>",
    "<VL<T1xa><VL<T1xb><T1xc><F18xx64x1x8x>>>",
    "<VL<T1xa><SW2<VL<T1xb><T1xc><F18xx64x1x8x>>>>",
    "<H<T1xa><VL<T1xb><F18xx64x1x8x>><T1xc>>",
    "<H<T'a'><F18xx64x1x8x><T'b'>>",
    "<F18xx64x1x8x>",
    "<(<VL<T1xa><F18xx64x1x8x>>>",
    // sequences, runs and spans
    "<H<T'ab'><T'cd'>>",
    "<H<T'a'><Tx><0><T'b'>>",
    "<H<H<T'a'><!1>><T'b'>>",
    "<H<SW2<T'a'>><SW2<T'b'>>>",
    "<S<T'a'>>",
    "<SW2<SS2<T'a'>>>",
    "<H<0><0>>",
    "<H<H><0>>",
    "<H<Tx><0><Tx>>",
    "<H<0><H<0><Tx>><0>>",
    "<H<0><T1xa><0>>",
    "<H>",
    "<H<S><S>>",
    "<H<T9xDistance ><SW2<H<!102><T2xab>>><?1<T1xa><0>><VL<T1xa><T1xb><F18xx64x1x8x>>>",
    // structures
    "</<SW2<T1x1>><SW2<T1x2>>>",
    "<-<T1xx><0>>",
    "<+<T1xa><0><0>>",
    "<(<H<0><0>>>",
    "<(<S>>",
    "<R<S>>",
    "</<S><S>>",
    "</<SW2><SW2<T1xa>>>",
    "<+<S><S>>",
    "<-<SW2<T1xa>><SW2>>",
    "<(<SW2<T'a'>>>",
    "<H<T'x'><-<T'y'><0>>>",
    "<VL<T1xa><VL<T1xb><T1xc>>>",
    "<H<T1xa><VL<T1xb><T1xc>><T1xd>>",
    "<VL<T1xa><SW2<VL<T1xb><T1xc>>>>",
    "<VL<T1xa><H<0><0>><T1xb>>",
    "<VL<S><S>>",
    "<VL<T'a'>>",
    "<VL>",
    "<?1<T1xa><0>>",
    "<?0<T2xab>>",
};

TEST(MarkupNormalizeTest, NormalizingIsAFixedPointForKnownShapes) {
  for (const char* shape : kShapes) {
    ExpectFixedPoint(shape, Inherited(-1, 0));
    ExpectFixedPoint(shape, Inherited(kStyleBold, kStyleOn));
  }
}

// A record gives its stack a wrap width, and a stack of one line with a wrap width stays a stack
// when normalized. Its text keeps a record that marks no line, and so does the text of a stack
// whose lines all end in hard breaks: the wrap width comes back when the text is read. (A width
// read without being kept is written as all ones.)
TEST(MarkupNormalizeTest, AStackOfOneLineWithAWrapWidthIsKept) {
  struct Case {
    const char* text;
    const char* normalized;
  };
  const Case cases[] = {
      {"<VL<T1xa><F18xx64x1x8x>>", "<VL<T1xa><F1DxxFFFFFFFFx1xx>>"},
      {"<VL<T1xa><F19xx64x20x8x>>", "<VL<T1xa><F1DxxFFFFFFFFx1xx>>"},
      {"<VL<T1xa><T1xb><F18xx64x1x4x>>", "<VL<T1xa><T1xb><F1ExxFFFFFFFFx1x0x>>"},  // a break only past the last line
      {"<VL<T1xa><T1xb><F18xx64x0x8x>>", "<VL<T1xa><T1xb><F1ExxFFFFFFFFx1x0x>>"},  // hard breaks only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResultCode result = 99;
    MarkupTree tree = ParseMarkup(c.text, &result);
    ASSERT_NE(tree.get(), nullptr);
    EXPECT_EQ(result, kMarkupParseOk);
    EXPECT_EQ(MarkupWrapWidth(tree.get(), nullptr), -1);
    MarkupTree normalized(MarkupNormalize(tree.release(), nullptr));
    EXPECT_EQ(SerializeMarkup(normalized.get()), c.normalized);
    EXPECT_EQ(MarkupWrapWidth(normalized.get(), nullptr), -1) << "the wrap width stays";
    MarkupTree reread = ParseMarkup(c.normalized, &result);
    ASSERT_NE(reread.get(), nullptr);
    EXPECT_EQ(result, kMarkupParseOk);
    EXPECT_NE(MarkupWrapWidth(reread.get(), nullptr), 0) << "and comes back with the text";
  }
}

// Random texts built of every kind, records and styles among them.
TEST(MarkupNormalizeTest, NormalizingIsAFixedPointForRandomShapes) {
  const char* parts[] = {"<H", "<VL", "<VC", "<VR", "</", "<+", "<-", "<(", "<[", "<|", "<R", "<SW2", "<SS2", "<S#18",
                         "<S", "<?1", "<?0", "<T2xab>", "<T3xa b>", "<T1x >", "<!70>", "<!100>", "<0>", "<Tx>",
                         "<F18xx64x1x8x>", "<F18xx64x1x4x>", "<F19xx64x20xCx>", ">", ">", ">", ">"};
  std::uint32_t seed = 11;
  for (int round = 0; round < 3000; ++round) {
    const std::string text = RandomMarkupText(parts, std::size(parts), 14, &seed);
    ExpectFixedPoint(text, Inherited(-1, 0));
    ExpectFixedPoint(text, Inherited(kStyleBold, kStyleOn));
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace

namespace {

// A wrapping stack of lines "w0" to "w31" whose breaks alternate soft (a space) and hard, its
// table full, with line 5 replaced by a stack of its own of "x" and "y" under a span when asked.
MarkupNode* WrappedStackWithANestedOne(bool underSpan) {
  MarkupNode* outer = MarkupNodeNew(kMarkupStack, nullptr, 0);
  if (outer == nullptr) return nullptr;
  constexpr std::int32_t kLines = kBreakTableMinimum;
  for (std::int32_t line = 0; line < kLines; ++line) {
    const std::string text = "w" + std::to_string(line);
    if (NewTextRun(text.c_str(), static_cast<std::int32_t>(text.size()), outer) == nullptr) return outer;
  }
  MarkupSetWrapWidth(&outer, 500, 0);
  for (std::int32_t line = 0; line < kLines; ++line) {
    if (!SetLineBreakValue(outer, line, line % 2 != 0 ? ' ' : kHardBreak)) return outer;
  }
  MarkupNode* fifth = MarkupChildAt(outer, 5);
  MarkupNode* inner = NewStackOfTwoLines(NewTextRun("x", 1, nullptr), NewTextRun("y", 1, nullptr), kAlignLeft);
  MarkupNode* line = inner;
  if (underSpan) {
    TextStyle bold;
    TextStyleInit(&bold, 0);
    bold.fields[kStyleBold] = 2;
    line = WrapInStyleSpan(inner, &bold);
  }
  MarkupReplaceChild(outer, fifth, line);
  MarkupNodeFree(fifth);
  return outer;
}

}  // namespace

// The lines of a stack nested in a wrapping one are taken in with the breaks between them, and
// every break after them stays with its line. Without memory for the room that needs (the
// breaks' table, the spans the lines keep), the stack stays as it was, still marked, and a later
// run with memory takes the lines in.
TEST(MarkupNormalizeTest, ANestedStackIsTakenInWholeOrLeftAsItWas) {
  for (const bool underSpan : {false, true}) {
    SCOPED_TRACE(underSpan ? "under a span" : "bare");
    MarkupTree reference(WrappedStackWithANestedOne(underSpan));
    ASSERT_EQ(LineBreakValueCount(reference.get()), kBreakTableMinimum) << "the table is full";
    // The breaks as they were, the nested lines' own hard break between "x" and "y".
    std::string expected;
    for (std::int32_t line = 0; line < kBreakTableMinimum; ++line) {
      expected += line == 5 ? "x\r\ny" : "w" + std::to_string(line);
      if (line + 1 < kBreakTableMinimum) expected += line % 2 != 0 ? " " : "\r\n";
    }
    MarkupTree whole(MarkupNormalize(reference.release(), nullptr));
    EXPECT_EQ(whole->needsNormalize, 0);
    EXPECT_EQ(PlainText(whole.get()), expected);
    for (int request = 1;; ++request) {
      SCOPED_TRACE("request " + std::to_string(request) + " fails");
      MarkupTree tree(WrappedStackWithANestedOne(underSpan));
      const std::string markupBefore = SerializeMarkup(tree.get());
      MarkupNode* root = nullptr;
      {
        FailingAllocator allocator;
        allocator.FailFromRequest(request);
        root = MarkupNormalize(tree.release(), nullptr);
      }
      tree.reset(root);
      if (root->needsNormalize == 0) {
        EXPECT_EQ(SerializeMarkup(root), SerializeMarkup(whole.get())) << "taken in whole";
        break;
      }
      EXPECT_EQ(SerializeMarkup(root), markupBefore) << "left as it was";
      tree.reset(MarkupNormalize(tree.release(), nullptr));
      EXPECT_EQ(tree->needsNormalize, 0);
      EXPECT_EQ(SerializeMarkup(tree.get()), SerializeMarkup(whole.get())) << "taken in by a later run";
    }
  }
}
