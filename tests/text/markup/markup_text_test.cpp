/*
 * Checks the text form of markup trees in both directions: parsing, writing back, the shorter
 * plain text, and the options and callbacks that change them. Most tests go through tables of
 * texts and compare the written result with the expected one, since writing a tree shows its whole
 * structure. Writing is often done in two passes, first without a buffer to count and then into a
 * buffer of that size, so both passes have to agree. Later tests cover malformed and very deep
 * input, failing allocations and the records that keep line breaks of wrapped stacks.
 */
#include "core/text/markup/markup_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "core/text/markup/choice.h"
#include "core/text/descriptions/label_markup.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/stack.h"
#include "core/text/markup/style_span.h"
#include "core/text/markup/text_run.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/markup_fixtures.h"

namespace {

// Zero is written as no digits at all, and reading no digits gives zero again, so the two agree. A
// null cursor only counts, and its count has to match the digits really written.
TEST(MarkupHexTest, WritesUpperCaseWithoutLeadingZerosAndNothingForZero) {
  struct Case {
    std::uint32_t value;
    const char* text;
  };
  const Case cases[] = {{0, ""}, {9, "9"}, {0x1F, "1F"}, {0x102, "102"}, {0xFFFFFFFFu, "FFFFFFFF"}};
  for (const Case& c : cases) {
    // Filled with zeros so that the digits end as a string without relying on the writer to add a
    // terminator.
    char buffer[16] = {};
    char* cursor = buffer;
    EXPECT_EQ(MarkupWriteHex(&cursor, c.value), static_cast<std::int32_t>(std::strlen(c.text)));
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(MarkupWriteHex(nullptr, c.value), static_cast<std::int32_t>(std::strlen(c.text)));
  }
  // Both letter cases are accepted, and the cursor stops on the first character that is not a
  // digit, here the x.
  const char* text = "1aFx";
  EXPECT_EQ(MarkupReadHex(&text), 0x1AFu);
  EXPECT_STREQ(text, "x");
  const char* absent = "x";
  EXPECT_EQ(MarkupReadHex(&absent), 0u);
}

// Canonical texts come back byte for byte after parsing, normalizing and writing.
TEST(MarkupTextTest, CanonicalTextsRoundTripByteForByte) {
  const char* texts[] = {
      "<T9xDistance >",
      "<Tx>",
      "<0>",
      "<H<T2xab><!102><T1xc>>",
      "<S#CW2<T2xab>>",
      "<H<T1xa><SR100G1L1<T1xb>>>",
      "<SP3#18WFFFFFFFF<H<T1xa><!70>>>",
      "<S+1<T1x2>>",
      "<VC<T1xa><T1xb>>",
      "<VR<T3xone><0><T3xtwo>>",
      "</<T1x1><T1x2>>",
      "<+<T1xx><T1x2>>",
      "<-<T1xx><T1x1>>",
      "<(<H<T1xa><!2C><T1xb>>>",
      "<[<T1xa>>",
      "<{<T1xa>>",
      "<|<T1xa>>",
      "<R<T1xx>>",
      "<?1<T3xone><T3xtwo>>",
      "<?x5<T1xa>>",
      "<?2x1F<T1xa><H<T1xb><!B0>>>",
  };
  for (const char* text : texts) {
    // A value that is not expected as a result, so a parser that forgets to set it is noticed.
    ResultCode result = 99;
    MarkupTree parsed = ParseMarkup(text, &result);
    ASSERT_NE(parsed.get(), nullptr) << text;
    EXPECT_EQ(result, kMarkupParseOk) << text;
    EXPECT_EQ(SerializeMarkup(parsed.get()), text);
    MarkupTree normalized = ParseNormalized(text);
    EXPECT_EQ(SerializeMarkup(normalized.get()), text);
  }
}

// Other ways of writing the same tree come back in the canonical form.
TEST(MarkupTextTest, EquivalentTextsComeBackCanonical) {
  struct Case {
    const char* input;
    const char* canonical;
  };
  const Case cases[] = {
      {"<T'Distance '>", "<T9xDistance >"},
      {"<T\"it's\">", "<T4xit's>"},
      {"<T0x>", "<Tx>"},
      {"<SW2#C<T1xa>>", "<S#CW2<T1xa>>"},
      {"<S+1L1G1R100<T1xa>>", "<SR100G1L1+1<T1xa>>"},
      {"<Sw2Q5#C<T1xa>>", "<S#C<T1xa>>"},  // unknown letters are dropped
      {"<H<T'ab'><T'cd'>>", "<T4xabcd>"},
      {"<H<T'a'><Tx><0><T'b'>>", "<T2xab>"},
      {"<H<H<T'a'><!1>><T'b'>>", "<H<T1xa><!1><T1xb>>"},
      {"<H<SW2<T'a'>><SW2<T'b'>>>", "<SW2<T2xab>>"},
      {"<S<T'a'>>", "<T1xa>"},
      {"<SW2<SS2<T'a'>>>", "<SW2S2<T1xa>>"},
      {"<H<T'a'><F18xx64x1x8x><T'b'>>", "<T2xab>"},
      {"<VL<T'a'>>", "<T1xa>"},
      {"<H<T'x'><-<T'y'><0>>>", "<T2xxy>"},
      {"<(<SW2<T'a'>>>", "<SW2<(<T1xa>>>"},
      {"<T1xa>trailing text", "<T1xa>"},
      {"<(<T1xa><!70>>", "<(<H<T1xa><!70>>>"},      // surplus parts join the last slot
      {"</<T1xa><T1xb><T1xc>>", "</<T1xa><T2xbc>>"},
  };
  for (const Case& c : cases) {
    MarkupTree tree = ParseNormalized(c.input);
    ASSERT_NE(tree.get(), nullptr) << c.input;
    EXPECT_EQ(SerializeMarkup(tree.get()), c.canonical) << c.input;
  }
}

// Only the parts a structure needs are mended with an empty element: a subscript may stand
// without its script, a superscript may not.
TEST(MarkupTextTest, ASubscriptMayStandWithoutItsScript) {
  struct Case {
    const char* text;
    ResultCode result;
    const char* written;  // as read, and again after normalizing
    const char* plain;
  };
  const Case cases[] = {
      {"<-<T1xa>>", kMarkupParseOk, "<-<T1xa>>", "a"},
      {"<-<H<T1xa><!70>>>", kMarkupParseOk, "<-<H<T1xa><!70>>>", "api"},
      {"<->", kMarkupParseWarning, "<-<0>>", ""},
      {"<+<T1xa>>", kMarkupParseWarning, "<+<T1xa><0>>", "(a^)"},
      {"</<T1xa>>", kMarkupParseWarning, "</<T1xa><0>>", "(a/)"},
  };
  for (const Case& c : cases) {
    ResultCode result = 99;
    MarkupTree tree = ParseMarkup(c.text, &result);
    ASSERT_NE(tree.get(), nullptr) << c.text;
    EXPECT_EQ(result, c.result) << c.text;
    EXPECT_EQ(SerializeMarkup(tree.get()), c.written) << c.text;
    EXPECT_EQ(PlainText(tree.get()), c.plain) << c.text;
  }
  MarkupTree normalized = ParseNormalized("<-<T1xa>>");
  EXPECT_EQ(SerializeMarkup(normalized.get()), "<-<T1xa>>");
}

// Without an expander a reference still yields a tree, only with a warning, so a template can be
// checked for its structure before there are values to fill in.
TEST(MarkupTextTest, TemplatesOfTheSystemParse) {
  const char* templates[] = {
      "<H<T'Distance '><%1><T' to '><%2>>",
      "</<H<T'm '><%1>><H<T'm '><%2>>>",
      "<-<%2xX2><%1>>",
      "<H<T'Length '><SO5<H<%2x12><%3>>><T' on '><%1>>",
      "<H<!102><%>>",
      "<?1<%U>>",
      "<(<H<%1><T', '><%2>>>",
  };
  for (const char* text : templates) {
    ResultCode result = 99;
    MarkupTree tree = ParseMarkup(text, &result);
    EXPECT_NE(tree.get(), nullptr) << text;
    EXPECT_EQ(result, kMarkupParseWarning) << text;  // references without an expander
  }
}

// The context must stay the first member: RecordCode gets a pointer to it and casts that back to
// the whole struct to reach the recorded codes.
struct Expansion {
  MarkupExpandContext context;
  std::string codes;
};

// The code comes with a length, so the string is built from both rather than read up to a
// terminator. Brackets around each code make an empty one visible as []. The new run is handed
// back through the node pointer, and a null run is reported as out of memory.
[[nodiscard]] ResultCode RecordCode(MarkupNode** node, const char* code, std::int32_t length, MarkupNode* parent,
                                    MarkupExpandContext* context) {
  auto* expansion = reinterpret_cast<Expansion*>(context);
  expansion->codes += "[" + std::string(code, static_cast<std::size_t>(length)) + "]";
  *node = NewTextRun(code, length, parent);
  return *node != nullptr ? kMarkupParseOk : kMarkupParseOutOfMemory;
}

TEST(MarkupTextTest, ReferenceCodesReachTheExpanderInEveryForm) {
  struct Case {
    const char* text;
    const char* codes;
  };
  // A code may be quoted, bracketed, given with its length before an x, be a single character, or
  // be absent. The other quote may stand inside a quoted code, as in c'd, and delimiters do not
  // reach the expander.
  const Case cases[] = {
      {"<H<%'ab'><%\"c'd\"><%[x]>>", "[ab][c'd][x]"},
      {"<H<%><%1><%U>>", "[][1][U]"},
      {"<%2x12>", "[12]"},
      {"<-<%2xX2><%1>>", "[X2][1]"},
  };
  for (const Case& c : cases) {
    Expansion expansion{{RecordCode, nullptr, 0}, ""};
    ResultCode result = 99;
    MarkupTree tree = ParseMarkup(c.text, &result, &expansion.context);
    EXPECT_EQ(result, kMarkupParseOk) << c.text;
    EXPECT_EQ(expansion.codes, c.codes) << c.text;
  }
}

[[nodiscard]] ResultCode FailExpansion(MarkupNode**, const char*, std::int32_t, MarkupNode*, MarkupExpandContext*) {
  return kMarkupParseSyntaxError;
}

// The run with a is already built when the expansion fails, yet no partial tree comes back: an
// error result goes with a null tree.
TEST(MarkupTextTest, AFailedExpansionEndsTheParseWithItsResult) {
  MarkupExpandContext context{FailExpansion, nullptr, 0};
  ResultCode result = 0;
  MarkupTree tree = ParseMarkup("<H<T'a'><%1><T'b'>>", &result, &context);
  EXPECT_EQ(result, kMarkupParseSyntaxError);
  EXPECT_EQ(tree.get(), nullptr);
}

std::int16_t DoubleFont(std::int16_t value, MarkupExpandContext*) { return static_cast<std::int16_t>(value * 2); }
std::int16_t HalveFont(std::int16_t value, const MarkupWriteOptions*) { return static_cast<std::int16_t>(value / 2); }

// Reading doubles 3 to 6, which is what the span stores, and writing halves it back to 3. The two
// callbacks have to undo each other or the text would change with every trip.
TEST(MarkupTextTest, FontNumbersGoThroughTheCallbacksBothWays) {
  MarkupExpandContext context{nullptr, DoubleFont, 0};
  MarkupTree tree = ParseMarkup("<SP3W2<T1xa>>", nullptr, &context);
  ASSERT_NE(tree.get(), nullptr);
  EXPECT_EQ(MarkupPrivate<StyleSpanNode>(tree.get())->style.fields[kStyleFont], 6);
  const MarkupWriteOptions options{HalveFont, nullptr, 0};
  char buffer[64] = {};
  MarkupSerialize(tree.get(), buffer, &options);
  EXPECT_STREQ(buffer, "<SP3W2<T1xa>>");
}

// Malformed texts answer their result code; none leaves anything allocated (the leak checker
// of the sanitizer build watches) or reads past the text.
TEST(MarkupTextTest, MalformedTextsAnswerTheirResultCodes) {
  struct Case {
    const char* text;
    ResultCode result;
  };
  // In a break record the digits after the 1 give the length of its body, in hexadecimal. F18 is
  // followed by an x and then x64x1x8x, which is 8 characters, so the closing bracket is found
  // where expected. The record with width 0 is one character shorter and says F17, which leaves
  // the zero width as its only fault.
  const Case cases[] = {
      {"", kMarkupParseSyntaxError},
      {"T1xa", kMarkupParseSyntaxError},          // no "<"
      {"<", kMarkupParseSyntaxError},             // ends after "<"
      {"<Z>", kMarkupParseSyntaxError},           // no kind has the tag
      {"<H<T1xa>", kMarkupParseSyntaxError},      // no closing ">"
      {"<H<T1xa>x>", kMarkupParseSyntaxError},    // other character where ">" belongs
      {"<T5xab>", kMarkupParseSyntaxError},       // length past the end of the text
      {"<T2ab>", kMarkupParseSyntaxError},        // no "x" after the length
      {"<T'abc>", kMarkupParseSyntaxError},       // unclosed quote
      {"<%12>", kMarkupParseSyntaxError},         // two digits and no "x"
      {"<%'ab>", kMarkupParseSyntaxError},        // unclosed quoted code
      {"<%[ab>", kMarkupParseSyntaxError},        // unclosed bracket
      {"<%9xab>", kMarkupParseSyntaxError},       // code length past the end
      {"<?2<T1xa>>", kMarkupParseSyntaxError},    // selected beyond the alternatives
      {"<?1<T1xa>", kMarkupParseSyntaxError},     // unclosed choice
      {"<SW2", kMarkupParseSyntaxError},          // style span ends in its letters
      {"<VL<T1xa><F1", kMarkupParseSyntaxError},  // record cut short
      {"<VL<T1xa><T1xb><F18xx64x1x8x>>", kMarkupParseOk},           // a good record
      {"<VL<T1xa><F18xx64x1x8x>>", kMarkupParseOk},  // one line: the record gives a wrap width
      {"<VL<T1xa><T1xb><F17xx0x1x8x>>", kMarkupParseSyntaxError},    // zero wrap width
      {"<VL<T1xa><T1xb><F18xx64x1xGx>>", kMarkupParseSyntaxError},   // digit not hexadecimal
      {"<VL<T1xa><T1xb><F19xx64x1x8x>>>", kMarkupParseSyntaxError},  // length does not match
      {"<VL<T1xa><T1xb><F17xx64x1x8x>>", kMarkupParseSyntaxError},   // n places on is no "<" or ">"
      {"<VL<T1xa><T1xb><F18x64x1x8x>>", kMarkupParseSyntaxError},    // no "x" after the width
      {"<VL<T1xa><T1xb><F18xx64x1x8x<T1xa>>>", kMarkupParseSyntaxError},  // nested non-record
      {"<VL<T1xa><T1xb><F18xx64x1x8x", kMarkupParseSyntaxError},     // no ">" at the end
      {"<F", kMarkupParseSyntaxError},
      {"<F15xab>", kMarkupParseSyntaxError},      // record length past the end
      {"<V", kMarkupParseSyntaxError},
      {"<VQ<T1xa><T1xb>>", kMarkupParseWarning},  // unknown alignment: centred
      {"<F18xx64x1x8x>", kMarkupParseWarning},             // a record outside a stack is dropped
      {"<H<%1>>", kMarkupParseWarning},           // a reference without an expander
      {"</<T1xa>>", kMarkupParseWarning},         // a missing part becomes an empty element
      {"<(>", kMarkupParseWarning},
  };
  for (const Case& c : cases) {
    ResultCode result = 99;
    MarkupTree tree = ParseMarkup(c.text, &result);
    EXPECT_EQ(result, c.result) << c.text;
    // The result codes are ordered: up to the warning there is a tree, and above it there is none.
    // A new error code must therefore sort after the warning.
    EXPECT_EQ(tree.get() == nullptr, c.result > kMarkupParseWarning) << c.text;
  }
}

// The run counts as a level too, so kMarkupMaxDepth - 1 sequences around it reach the limit
// exactly and must still parse. The tree is written without normalizing, which would fold the
// nested sequences together.
TEST(MarkupTextTest, NestingDeeperThanTheLimitIsASyntaxErrorNotACrash) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<H";
  deep += "<T1xa>";
  for (int i = 0; i < 100000; ++i) deep += ">";
  ResultCode result = 0;
  MarkupTree tree = ParseMarkup(deep.c_str(), &result);
  EXPECT_EQ(result, kMarkupParseSyntaxError);
  std::string allowed;
  for (int i = 0; i < kMarkupMaxDepth - 1; ++i) allowed += "<H";
  allowed += "<T1xa>";
  for (int i = 0; i < kMarkupMaxDepth - 1; ++i) allowed += ">";
  MarkupTree fine = ParseMarkup(allowed.c_str(), &result);
  EXPECT_EQ(result, kMarkupParseOk);
  EXPECT_EQ(SerializeMarkup(fine.get()), allowed);
}

// The parser stops at its depth limit, but editing and the kinds' own builders link nodes to any
// depth; freeing such a tree must not call itself per level. Siblings at every level are freed
// too, and a subtree freed out of a tree leaves its parent's other children in place.
TEST(MarkupTextTest, FreesATreeNestedFarPastTheLimitAndLeavesTheRestOfItsParent) {
  // Built from the innermost node out, so each link is made while the outer node has no parent.
  MarkupNode* root = NewTextRun("x", 1, nullptr);
  ASSERT_NE(root, nullptr);
  // Brackets and sequences alternate, and each level also gets a run of its own, so freeing has
  // siblings to deal with at a million levels. One call per level would use up the stack.
  for (int i = 0; i < 1000000; ++i) {
    MarkupNode* outer = MarkupNodeNew(i % 2 == 0 ? kMarkupParentheses : kMarkupSequence, nullptr, 0);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(NewTextRun("s", 1, outer), nullptr);
    MarkupAppendChild(outer, root);
    root = outer;
  }
  MarkupNodeFree(root);

  MarkupTree parent(ParseMarkup("<H<T1xa><H<T1xb><T1xc>><T1xd>>"));
  ASSERT_NE(parent.get(), nullptr);
  MarkupNode* middle = MarkupChildAt(parent.get(), 1);
  ASSERT_NE(middle, nullptr);
  ASSERT_EQ(middle->kind, kMarkupSequence);
  // Freeing a child also unlinks it and marks the parent as changed, so the count drops from 3 to
  // 2 and a and d become neighbours.
  MarkupNodeFree(middle);
  EXPECT_EQ(MarkupChildCount(parent.get()), 2);
  EXPECT_NE(parent->dirty, kMarkupClean);
  EXPECT_EQ(SerializeMarkup(parent.get()), "<H<T1xa><T1xd>>");
}

// Choices nested in memory deeper than the writer's frames are refused as a whole, in the
// counting pass and the writing pass alike, also when a run splices them in; up to the limit
// they are written whole and read back.
TEST(MarkupTextTest, ChoicesNestedPastTheLimitAreRefusedNotCut) {
  // Builds the choices from the inside out: each level holds the tree so far as its first
  // alternative and a run with b as its second, and selects the first. The result owns the
  // outermost choice, or is null if a step fails.
  const auto nested = [](int depth) {
    MarkupNode* tree = NewTextRun("a", 1, nullptr);
    for (int level = 0; level < depth && tree != nullptr; ++level) {
      MarkupNode* choice = MarkupNodeNew(kMarkupChoice, nullptr, 0);
      if (choice == nullptr || ChoiceAppendAlternative(choice, tree) == 0) return MarkupTree(nullptr);
      ChoiceAppendAlternative(choice, NewTextRun("b", 1, nullptr));
      MarkupSetAlignmentOrChoice(choice, 1);
      tree = choice;
    }
    return MarkupTree(tree);
  };
  for (const int depth : {kMarkupMaxDepth + 1, kMarkupMaxDepth + 40}) {
    MarkupTree deep = nested(depth);
    ASSERT_NE(deep.get(), nullptr);
    EXPECT_EQ(MarkupSerialize(deep.get(), nullptr, nullptr), kMarkupSerializeRefused) << depth;
    // A refused count gives no length to size the buffer with, so a fixed size is used for the
    // writing pass.
    std::string buffer(200000, '\0');
    EXPECT_EQ(MarkupSerialize(deep.get(), buffer.data(), nullptr), kMarkupSerializeRefused) << depth;
    const MarkupWriteOptions chosen{nullptr, nullptr, kMarkupWriteChosenOnly};
    EXPECT_EQ(MarkupSerialize(deep.get(), nullptr, &chosen), kMarkupSerializeRefused) << depth;

    MarkupTree run(NewTextRun("x^Ay", 3, nullptr));
    // Without a buffer this writer only counts. Splicing reports a refusal through the writer's
    // flag, so the flag is what has to be checked here.
    MarkupWriter writer{nullptr, 0, nullptr};
    SerializeRunSplicing(run.get(), "^A", deep.get(), &writer, nullptr);
    EXPECT_TRUE(writer.refused) << depth;
  }
  MarkupTree allowed = nested(kMarkupMaxDepth - 1);
  ASSERT_NE(allowed.get(), nullptr);
  const std::string written = SerializeMarkup(allowed.get());
  // Every level adds one b, so counting them shows that no alternative was left out. The plain
  // text follows only the selected alternatives and comes down to the innermost a.
  EXPECT_EQ(std::count(written.begin(), written.end(), 'b'), kMarkupMaxDepth - 1);
  ResultCode result = 99;
  MarkupTree read = ParseMarkup(written.c_str(), &result);
  EXPECT_EQ(result, kMarkupParseOk);
  EXPECT_EQ(SerializeMarkup(read.get()), written);
  EXPECT_EQ(PlainText(allowed.get()), "a");
}

TEST(MarkupTextTest, LongTextsReadAndNormalizeInLinearTime) {
  constexpr int kCount = 20000;
  std::string runs = "<H";
  std::string lines = "<VL";
  std::string records = "<VL<T1xa><T1xb>";
  // Three shapes that grow differently: many runs that merge into one, many lines that stay apart,
  // and many records nested in one another. The records need one closing bracket each, plus one
  // for the stack around them.
  for (int i = 0; i < kCount; ++i) {
    runs += "<T1xa>";
    lines += "<T1xa>";
    records += "<F18xx64x1x8x";
  }
  runs += ">";
  lines += ">";
  records += std::string(kCount, '>') + ">";
  MarkupTree joined = ParseNormalized(runs.c_str());
  ASSERT_NE(joined.get(), nullptr);
  EXPECT_EQ(joined->kind, kMarkupRun);
  std::int32_t length = 0;
  TextRunGetText(joined.get(), &length);
  EXPECT_EQ(length, kCount);
  MarkupTree stack = ParseMarkup(lines.c_str());
  ASSERT_NE(stack.get(), nullptr);
  EXPECT_EQ(MarkupChildCount(stack.get()), kCount);
  EXPECT_EQ(SerializeMarkup(stack.get()), lines);
  ResultCode result = 99;
  MarkupTree nested = ParseMarkup(records.c_str(), &result);
  EXPECT_EQ(result, kMarkupParseOk);
  EXPECT_EQ(LineBreakValue(nested.get(), 0), 1);
}

// Every prefix of good texts, and random bytes, parse to a result without a crash, and whatever
// parses writes back to a text that parses again.
TEST(MarkupTextTest, TruncatedAndRandomBytesNeverCrashTheParser) {
  const std::string samples[] = {
      "<H<T9xDistance ><SR100G1L1O5<H<!102><T2xab>>><?1x3<T1xa><0>>>",
      "<VL<T3xone><T3xtwo><T5xthree><F19xx64x20x4x<F18xx64x1x8x>>>",
      "</<+<T1xx><T1x2>><R<(<-<T1xa><T1x1>>>>>",
      "<H<%'ab'><%[c]><%2x12><%>>",
  };
  for (const std::string& sample : samples) {
    // Length 0 and the full length are both included, so the empty text and the complete sample
    // run through the same check as the cuts between them.
    for (std::size_t length = 0; length <= sample.size(); ++length) {
      const std::string prefix = sample.substr(0, length);
      ResultCode result = 0;
      MarkupTree tree = ParseMarkup(prefix.c_str(), &result);
      if (tree.get() != nullptr) {
        EXPECT_LE(result, kMarkupParseWarning);
      }
    }
  }
  // A fixed seed gives the same bytes on every run. Taking the remainder instead of using a
  // library distribution keeps them equal across standard libraries too, so a failing round can be
  // repeated.
  std::mt19937 random(12345);
  const char alphabet[] = "<>HVTSR/+-!0%?F([{|x'\"1A9fLCR#WPO ";
  for (int round = 0; round < 4000; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) {
      // Even rounds draw from characters that mean something in markup and so get deeper into the
      // parser; odd rounds draw any byte from 1 to 255. Zero is left out because it would end the
      // text early, and the size of the alphabet is reduced by one for its terminator.
      bytes += round % 2 == 0 ? alphabet[random() % (sizeof(alphabet) - 1)] : static_cast<char>(1 + random() % 255);
    }
    ResultCode result = 0;
    MarkupTree tree = ParseMarkup(bytes.c_str(), &result);
    if (tree.get() == nullptr) continue;
    // The random bytes themselves are not compared, because the first parse may mend them. From
    // the first written text on, reading and writing must not change anything more.
    const std::string written = SerializeMarkup(tree.get());
    MarkupTree again = ParseMarkup(written.c_str(), &result);
    EXPECT_NE(again.get(), nullptr) << bytes << " -> " << written;
    EXPECT_EQ(SerializeMarkup(again.get()), written);
  }
}

TEST(MarkupTextTest, OutOfMemoryWhileParsingFreesEverythingAndAnswersTwo) {
  // Mixes runs, a span, a symbol, a choice, an empty element and a stack with a break record, so
  // the failing request falls into the building of different kinds as the number goes up.
  const char* text = "<H<T9xDistance ><SW2<H<!102><T2xab>>><?1<T1xa><0>><VL<T1xa><T1xb><F18xx64x1x8x>>>";
  for (int failing = 1; failing < 40; ++failing) {
    FailingAllocator allocator;
    allocator.FailOnlyRequest(failing);
    ResultCode result = 0;
    MarkupTree tree = ParseMarkup(text, &result);
    // No failure means the text needs fewer requests than this number, so every request has had
    // its turn and the loop can end.
    if (allocator.Failures() == 0) {
      EXPECT_EQ(result, kMarkupParseOk);
      break;
    }
    EXPECT_EQ(result, kMarkupParseOutOfMemory) << failing;
    EXPECT_EQ(tree.get(), nullptr);
  }
}

TEST(MarkupTextTest, WriteOptionsChangeTheForm) {
  struct Case {
    const char* input;
    std::uint16_t flags;
    const char* output;
  };
  // Each option still has to give a text that parses without a warning. A choice with nothing
  // selected is written as <0>, and a stack on one line becomes a sequence with a run of one space
  // between lines: a, b and c turn into five runs.
  const Case cases[] = {
      {"<H<T1xa><SW2<T1xb>>>", kMarkupWriteOmitSpans, "<H<T1xa><T1xb>>"},
      {"<?2<T1xa><T1xb>>", kMarkupWriteChosenOnly, "<T1xb>"},
      {"<?0<T1xa>>", kMarkupWriteChosenOnly, "<0>"},
      {"<H<T1xa><?1<SW2<T1xb>>>>", kMarkupWriteChosenOnly | kMarkupWriteOmitSpans, "<H<T1xa><T1xb>>"},
      {"<VC<T1xa><T1xb><T1xc>>", kMarkupWriteOneLine, "<H<T1xa><T1x ><T1xb><T1x ><T1xc>>"},
      // A one-line stack keeps no records, which a sequence could not hold.
      {"<VL<T1xa><T1xb><F18xx64x1x8x>>", kMarkupWriteOneLine, "<H<T1xa><T1x ><T1xb>>"},
      // Spans that are not one child wide give way to a sequence, never to nothing.
      {"<SW2<T1xa><T1xb>>", kMarkupWriteOmitSpans, "<H<T1xa><T1xb>>"},
      {"<SW2>", kMarkupWriteOmitSpans, "<H>"},
  };
  for (const Case& c : cases) {
    MarkupTree tree = ParseMarkup(c.input);
    ASSERT_NE(tree.get(), nullptr);
    const std::string written = SerializeMarkup(tree.get(), c.flags);
    EXPECT_EQ(written, c.output) << c.input;
    // What one set of options writes, the parser reads back.
    ResultCode result = 99;
    MarkupTree again = ParseMarkup(written.c_str(), &result);
    EXPECT_EQ(result, kMarkupParseOk) << written;
  }
}

// The options must stay the first member, because the callback casts the pointer it gets back to
// this struct to reach the counter.
struct SplicingOptions {
  MarkupWriteOptions options;
  int calls;
};

// Returning 1 tells the writer that the node is done; returning 0 lets it write the node in the
// usual way and go on to the children. Casting the const away is allowed because the object behind
// the pointer is not const.
std::int32_t WriteRunsUpperCase(const MarkupNode* node, MarkupWriter* writer, const MarkupWriteOptions* options) {
  auto* splicing = reinterpret_cast<SplicingOptions*>(const_cast<MarkupWriteOptions*>(options));
  ++splicing->calls;
  if (node->kind != kMarkupRun) return 0;
  MarkupWriterPut(writer, "<T1xX>", 6);
  return 1;
}

TEST(MarkupTextTest, TheNodeCallbackMayWriteANodeItself) {
  MarkupTree tree = ParseMarkup("<H<T1xa><SW2<T1xb>>>");
  SplicingOptions splicing{{nullptr, WriteRunsUpperCase, 0}, 0};
  const std::int32_t count = MarkupSerialize(tree.get(), nullptr, &splicing.options);
  std::string text(static_cast<std::size_t>(count), '\0');
  MarkupSerialize(tree.get(), text.data(), &splicing.options);
  EXPECT_EQ(text, "<H<T1xX><SW2<T1xX>>>");
  // The tree has four nodes: the sequence, a run, the span and its run. The callback sees each in
  // the counting pass and again in the writing pass, 4 * 2 = 8.
  EXPECT_EQ(splicing.calls, 8);
}

// A run without the marker makes the splice write nothing and return 0, which is passed on so that
// the run is written normally. The value is parsed anew for each run and freed when the callback
// returns.
std::int32_t SpliceValue(const MarkupNode* node, MarkupWriter* writer, const MarkupWriteOptions* options) {
  if (node->kind != kMarkupRun) return 0;
  MarkupTree value = ParseMarkup("<!B0>");
  return SerializeRunSplicing(node, "^v", value.get(), writer, options) > 0 ? 1 : 0;
}

TEST(MarkupTextTest, RunsSpliceASubtreeInPlaceOfTheirMarker) {
  const MarkupWriteOptions options{nullptr, SpliceValue, 0};
  struct Case {
    const char* markup;
    const char* written;
  };
  // The run is replaced by a sequence of the text before the marker, the subtree and the text
  // after it. Empty sides are kept as <Tx>, and a run inside a sequence gives a nested sequence,
  // since nothing is normalized here.
  const Case cases[] = {
      {"<T5xa^v b>", "<H<T1xa><!B0><T2x b>>"},
      {"<T3xabc>", "<T3xabc>"},
      {"<T2x^v>", "<H<Tx><!B0><Tx>>"},
      {"<H<T1xx><T4xy^vz>>", "<H<T1xx><H<T1xy><!B0><T1xz>>>"},
  };
  for (const Case& c : cases) {
    MarkupTree tree = ParseMarkup(c.markup);
    const std::int32_t count = MarkupSerialize(tree.get(), nullptr, &options);
    std::string text(static_cast<std::size_t>(count), '\0');
    // The buffer is sized by the count, so a writing pass that produced more than the counting
    // pass would run past its end.
    EXPECT_EQ(MarkupSerialize(tree.get(), text.data(), &options), count);
    EXPECT_EQ(text, c.written) << c.markup;
  }
}

TEST(MarkupTextTest, LabelsWithABracketedSubscriptBecomeSubscripts) {
  struct Case {
    const char* label;
    const char* markup;
  };
  // The split is made at the first bracket and needs text before it, text inside it and a closing
  // bracket at the end. So m[a[2]] has the subscript a[2], while [1], A[] and x[1 stay plain runs.
  const Case cases[] = {
      {"A", "<T1xA>"},
      {"A[1]", "<-<T1xA><T1x1>>"},
      {"AB[12]", "<-<T2xAB><T2x12>>"},
      {"m[a[2]]", "<-<T1xm><T4xa[2]>>"},
      {"[1]", "<T3x[1]>"},
      {"A[]", "<T3xA[]>"},
      {"x[1", "<T3xx[1>"},
  };
  for (const Case& c : cases) {
    MarkupTree tree(LabelTextToMarkup(c.label, static_cast<std::int32_t>(std::strlen(c.label)), nullptr));
    EXPECT_EQ(SerializeMarkup(tree.get()), c.markup) << c.label;
  }
  std::int16_t start = -1;
  FindLabelSubscript(&start, 4, "A[1]");
  EXPECT_EQ(start, 1);
}

TEST(MarkupTextTest, SerializingANullRootWritesNothing) { EXPECT_EQ(MarkupSerialize(nullptr, nullptr, nullptr), 0); }

TEST(MarkupTextTest, LineBreakRecordsRoundTripAndSetTheBreakTable) {
  // Lines a, b, c, d, e: breaks after a (space), b (hard), c (space), d (soft without character).
  const char* text = "<VL<T1xa><T1xb><T1xc><T1xd><T1xe><F18xx64x1x1x<F19xx64x20xAx>>>";
  MarkupExpandContext keep{nullptr, nullptr, kMarkupKeepWrapWidth};
  ResultCode result = 99;
  MarkupTree tree = ParseMarkup(text, &result, &keep);
  ASSERT_NE(tree.get(), nullptr);
  EXPECT_EQ(result, kMarkupParseOk);
  EXPECT_EQ(MarkupPrivate<StackNode>(tree.get())->wrapWidth, 0x64);
  const std::int32_t expected[] = {0x20, 0, 0x20, 1};
  for (int line = 0; line < 4; ++line) EXPECT_EQ(LineBreakValue(tree.get(), line), expected[line]) << line;
  EXPECT_EQ(SerializeMarkup(tree.get()), text);
  // A space break is written as a space and a hard break as a line end, while the break with value
  // 1 adds nothing, which puts d and e together.
  EXPECT_EQ(PlainText(tree.get()), "a b\r\nc de");

  MarkupTree measured = ParseMarkup(text);
  // The stored width is only taken over with the keep flag. Without it the stack is marked with
  // -1, and when breaks are ignored the width is 0 and no records are written back.
  EXPECT_EQ(MarkupPrivate<StackNode>(measured.get())->wrapWidth, -1);
  MarkupExpandContext ignore{nullptr, nullptr, kMarkupIgnoreLineBreaks};
  MarkupTree ignored = ParseMarkup(text, &result, &ignore);
  EXPECT_EQ(MarkupPrivate<StackNode>(ignored.get())->wrapWidth, 0);
  EXPECT_EQ(LineBreakValue(ignored.get(), 0), 0);
  EXPECT_EQ(SerializeMarkup(ignored.get()), "<VL<T1xa><T1xb><T1xc><T1xd><T1xe>>");
}

// A stack of more than five lines needs a digit for every group of four breaks; each digit is
// read on its own, and the stored form written before this change reads as it did.
TEST(MarkupTextTest, LineBreakRecordsOfLongStacksReadBackDigitByDigit) {
  struct Case {
    const char* text;
    std::int32_t spaceBreaks;  // bit i set: the break after line i removed a space
    const char* plain;
  };
  const Case cases[] = {
      {"<VL<T1xa><T1xb><T1xc><T1xd><T1xe><T1xf><F1Axx64x20x80x>>", 0x01, "a b\r\nc\r\nd\r\ne\r\nf"},
      {"<VL<T1xa><T1xb><T1xc><T1xd><T1xe><T1xf><F1Axx64x20x08x>>", 0x10, "a\r\nb\r\nc\r\nd\r\ne f"},
      {"<VL<T1xa><T1xb><T1xc><T1xd><T1xe><T1xf><T1xg><T1xh><T1xi><T1xj><F1Bxx64x20xF18x>>", 0x18F,
       "a b c d e\r\nf\r\ng\r\nh i j"},
      {"<VL<T1xa><T1xb><T1xc><T1xd><T1xe><T1xf><F1Axx64x20xa8x>>", 0x15, "a b\r\nc d\r\ne f"},  // lower case
      {"<VL<T1xa><T1xb><T1xc><F19xx64x20x8x>>", 0x01, "a b\r\nc"},  // one digit: the old form
  };
  MarkupExpandContext keep{nullptr, nullptr, kMarkupKeepWrapWidth};
  for (const Case& c : cases) {
    ResultCode result = 99;
    MarkupTree tree = ParseMarkup(c.text, &result, &keep);
    ASSERT_NE(tree.get(), nullptr) << c.text;
    EXPECT_EQ(result, kMarkupParseOk) << c.text;
    const std::int32_t lines = MarkupChildCount(tree.get());
    for (std::int32_t line = 0; line + 1 < lines; ++line) {
      EXPECT_EQ(LineBreakValue(tree.get(), line), (c.spaceBreaks >> line & 1) != 0 ? 0x20 : 0) << c.text << " " << line;
    }
    EXPECT_EQ(PlainText(tree.get()), c.plain) << c.text;
    const std::string written = SerializeMarkup(tree.get());
    MarkupTree again = ParseMarkup(written.c_str(), &result, &keep);
    ASSERT_NE(again.get(), nullptr) << written;
    EXPECT_EQ(SerializeMarkup(again.get()), written);
  }
}

// The program's own output for a long wrapped stack opens again with every break in place.
TEST(MarkupTextTest, AWrappedStackOfManyLinesIsWrittenInAFormThatReadsBack) {
  std::string text = "<VL";
  // 23 lines have 22 breaks, which takes six digits of four, the last one only half used.
  for (int line = 0; line < 23; ++line) text += "<T1xa>";
  text += ">";
  MarkupTree tree = ParseMarkup(text.c_str());
  ASSERT_NE(tree.get(), nullptr);
  MarkupNode* root = tree.release();
  // Setting the width takes the address of the root and may change it, so the tree gives up its
  // root before the call and a new owner takes whatever is there afterwards.
  MarkupSetWrapWidth(&root, 120, 1);
  MarkupTree wrapped(root);
  // The values 0x20, 1 and 2 take turns, so more than one record has to be written and each marks
  // breaks in several digits.
  for (int line = 0; line < 22; ++line) SetLineBreakValue(root, line, line % 3 == 0 ? 0x20 : line % 3);
  const std::string written = SerializeMarkup(root);
  MarkupExpandContext keep{nullptr, nullptr, kMarkupKeepWrapWidth};
  ResultCode result = 99;
  MarkupTree read = ParseMarkup(written.c_str(), &result, &keep);
  ASSERT_NE(read.get(), nullptr) << written;
  EXPECT_EQ(result, kMarkupParseOk);
  EXPECT_EQ(MarkupPrivate<StackNode>(read.get())->wrapWidth, 120);
  for (int line = 0; line < 22; ++line) EXPECT_EQ(LineBreakValue(read.get(), line), LineBreakValue(root, line)) << line;
  EXPECT_EQ(SerializeMarkup(read.get()), written);
}

TEST(PlainTextTest, EachKindWritesItsPlainForm) {
  struct Case {
    const char* markup;
    std::uint16_t flags;
    const char* plain;
  };
  // Fractions and superscripts are put in brackets so that they stay one unit within a line of
  // text. A choice gives its selected alternative, or nothing when none is selected, and the last
  // symbol in the row of four comes out as a question mark.
  const Case cases[] = {
      {"<H<T3xab ><SW2<T1xc>><0>>", 0, "ab c"},
      {"<VL<T3xone><T3xtwo>>", 0, "one\r\ntwo"},
      {"<VL<T3xone><T3xtwo>>", kMarkupWriteOneLine, "one two"},
      {"</<T1x1><T1x2>>", 0, "(1/2)"},
      {"<R<T1xx>>", 0, "sqrt(x)"},
      {"<+<T1xx><T1x2>>", 0, "(x^2)"},
      {"<-<T1xx><T1x1>>", 0, "x[1]"},
      {"<(<T1xa>>", 0, "(a)"},
      {"<[<T1xa>>", 0, "[a]"},
      {"<{<T1xa>>", 0, "{a}"},
      {"<|<T1xa>>", 0, "|a|"},
      {"<H<!70><!D0><!102><!A5>>", 0, "piAngle Triangle ?"},
      {"<?2<T1xa><T1xb>>", 0, "b"},
      {"<?0<T1xa>>", 0, ""},
  };
  for (const Case& c : cases) {
    MarkupTree tree = ParseMarkup(c.markup);
    ASSERT_NE(tree.get(), nullptr) << c.markup;
    EXPECT_EQ(PlainText(tree.get(), c.flags), c.plain) << c.markup;
  }
}

TEST(PlainTextTest, PlainTextBecomesARunOrAStackOfLines) {
  struct Case {
    const char* text;
    bool multiLine;
    const char* markup;
  };
  // A return and a line feed next to each other are one break in either order, but two returns are
  // two breaks with an empty line between them. A break at the very end starts no further line.
  // When one line is asked for, a break becomes a single space, including one at the end.
  const Case cases[] = {
      {"", false, "<Tx>"},
      {"", true, "<Tx>"},
      {"one line", true, "<T8xone line>"},
      {"a\r\nb", false, "<T3xa b>"},
      {"a\r\nb", true, "<VL<T1xa><T1xb>>"},
      {"a\n\rb\nc", true, "<VL<T1xa><T1xb><T1xc>>"},
      {"a\r\rb", true, "<VL<T1xa><0><T1xb>>"},
      {"a\r\n", true, "<VL<T1xa>>"},
      {"a\nb\n", false, "<T4xa b >"},
  };
  for (const Case& c : cases) {
    MarkupTree tree(MarkupFromPlainText(c.text, static_cast<std::int32_t>(std::strlen(c.text)), c.multiLine));
    ASSERT_NE(tree.get(), nullptr) << c.text;
    EXPECT_EQ(SerializeMarkup(tree.get()), c.markup) << c.text;
  }
}

TEST(PlainTextTest, OutOfMemoryGivesNullAndFreesThePartialTree) {
  // Fails a later request each time until the text is built without reaching it, which ends the
  // loop. Until then the lines already built must not come back as a shorter stack, so the answer
  // has to be null.
  for (int failing = 1; failing < 12; ++failing) {
    FailingAllocator allocator;
    allocator.FailOnlyRequest(failing);
    MarkupTree tree(MarkupFromPlainText("a\nb\nc", 5, true));
    if (allocator.Failures() == 0) break;
    EXPECT_EQ(tree.get(), nullptr);
  }
}

}  // namespace
