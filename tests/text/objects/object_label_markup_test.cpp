// Labels as markup: kind marks, labels joined from parents, category names, reference codes and
// label lists.
#include "core/text/objects/object_label_markup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/current_sketch.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/text_run.h"
#include "tests/support/labelled_sketch.h"

namespace {

// Builds small labelled figures and compares the markup of their labels, written out as text, with
// exact strings. The fixture's Markup frees the tree once its text is taken, so the tests on
// figures compare plain strings. Two further tests work beneath that level: one hands reference
// codes straight to the expander with a triangle as context, the other joins lettered items into a
// list through a callback. In the expected strings a text run is T, its length in hexadecimal, x
// and the characters, so TA opens a run of ten.
class LabelMarkup : public LabelledSketchTest {
 protected:
  static std::string Markup(ObjectRecord* object, std::int32_t field) {
    MarkupNode* root = ObjectLabelMarkup(object, nullptr, field, false);
    const std::string text = root != nullptr ? MarkupTextOf(root) : "(null)";
    MarkupNodeFree(root);
    return text;
  }
};

TEST_F(LabelMarkup, KindMarksAndCategoryNames) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(100, 0);
  ObjectRecord* c = Point(0, 100);
  ObjectRecord* ab = Build(SegmentThroughTwoPointsConstruction, {a, b});
  ObjectRecord* line = Build(LineThroughTwoPointsConstruction, {b, c});
  ObjectRecord* circle = Build(CircleByCentreAndPointConstruction, {a, c});
  // The first vertex is given again as the last parent. The label leaves the repeat out and reads
  // ABC, not ABCA.
  ObjectRecord* triangle = Build(PolygonInteriorConstruction, {a, b, c, a});
  EXPECT_EQ(Markup(a, kLabelAlone), "<T1xA>");
  EXPECT_EQ(Markup(a, kNameUnlessMarked), "<T7xPoint A>");
  EXPECT_EQ(Markup(ab, kLabelAlone), "<SO2<T2xAB>>");
  EXPECT_EQ(Markup(ab, kNameUnlessMarked), "<SO2<T2xAB>>");  // the bar shows the kind
  EXPECT_EQ(Markup(ab, 1), "<H<TAxa segment ><SO2<T2xAB>>>");
  EXPECT_EQ(Markup(line, kLabelAlone), "<SO4<T2xBC>>");
  EXPECT_EQ(Markup(circle, kLabelAlone), "<H<!100><T2xAC>>");
  EXPECT_EQ(Markup(triangle, kLabelAlone), "<H<!102><T3xABC>>");
}

TEST_F(LabelMarkup, ReferenceCodesNameTheObjectAndItsParents) {
  ObjectRecord* a = Point(0, 0);
  ObjectRecord* b = Point(100, 0);
  ObjectRecord* c = Point(0, 100);
  ObjectRecord* triangle = Build(PolygonInteriorConstruction, {a, b, c, a});
  GetLabelText(triangle, kLabelFromParents, nullptr);
  struct Case {
    const char* code;
    ResultCode result;
    const char* text;
  };
  // The triangle's parents count from 1 and are A, B, C and A again. An @ code lists from that
  // parent to the last, so @1 gives four names, while 7 and @9 lie beyond the fourth parent.
  const Case cases[] = {
      {"1", kMarkupParseOk, "<T1xA>"},
      {"23", kMarkupParseOk, "<T1xC>"},  // several digits leave the last one's expansion
      {"L2", kMarkupParseOk, "<T7xPoint B>"},
      {"@1", kMarkupParseOk, "<H<T1xA><T2x, ><T1xB><T2x, ><T1xC><T5x and ><T1xA>>"},
      {"7", kMarkupParseSyntaxError, ""},
      {"@9", kMarkupParseSyntaxError, ""},
      {"Q", kMarkupParseSyntaxError, ""},
  };
  for (const Case& c : cases) {
    MarkupNode* holder = MarkupNodeNew(kMarkupSequence, nullptr, 0);
    MarkupNode* made = nullptr;
    // The expander is handed the address of base alone, yet has to find the object whose parents
    // the codes name. It reaches it behind the base in the same block, so base must stay first and
    // object must follow it.
    struct {
      MarkupExpandContext base;
      ObjectRecord* object;
    } context{{ExpandLabelReference, nullptr, 0}, triangle};
    EXPECT_EQ(ExpandLabelReference(&made, c.code, static_cast<std::int32_t>(std::strlen(c.code)), holder,
                                   &context.base),
              c.result)
        << c.code;
    if (c.result == kMarkupParseOk) {
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(MarkupTextOf(made), c.text) << c.code;
    }
    MarkupNodeFree(holder);
  }
}

MarkupNode* Letter(std::int32_t index, ObjectRecord*, const void*) {
  const char letter = static_cast<char>('A' + index);
  return NewTextRun(&letter, 1, nullptr);
}

TEST(LabelLists, JoinWithAndAndStopAtTheMaximum) {
  struct Case {
    std::int32_t count;
    bool useAnd;
    const char* text;
  };
  // The maximum passed below is 6, so eight items give A to F and then an ellipsis after a comma;
  // the "and" asked for is not used once the list is cut. A single item is still wrapped in a
  // sequence.
  const Case cases[] = {
      {1, true, "<H<T1xA>>"},
      {3, true, "<H<T1xA><T2x, ><T1xB><T5x and ><T1xC>>"},
      {3, false, "<H<T1xA><T2x, ><T1xB><T2x, ><T1xC>>"},
      {8, true, "<H<T1xA><T2x, ><T1xB><T2x, ><T1xC><T2x, ><T1xD><T2x, ><T1xE><T2x, ><T1xF><T2x, ><T3x...>>"},
  };
  for (const Case& c : cases) {
    MarkupNode* list = LabelListMarkup(c.count, 6, c.useAnd, Letter, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(MarkupTextOf(list), c.text) << c.count;
    MarkupNodeFree(list);
  }
}

}  // namespace
