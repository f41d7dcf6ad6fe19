// A drag rewrites the number of every measurement that follows it, and a number written over a
// number in a text laid out before is laid out alone, moving what follows it. Whatever values
// come (wider, narrower, undefined and back, exponents, multiples of pi, no unit, italic), the
// tree and the bounds must end exactly as a full layout of the same text leaves them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/expr/calculation_objects.h"
#include "core/expr/expression_tokens.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_text_layout.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/measurements.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/text/markup/choice.h"
#include "core/text/objects/measurement_text.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/text_run.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/fixed_text_layer.h"
#include "tests/support/markup_fixtures.h"
#include "tests/support/measurement_page.h"
#include "tests/support/program_constructions.h"
#include "tests/support/test_constructions.h"

namespace {

// Every layout field of every node, in tree order, alternatives of choices included.
struct NodeLayout {
  std::int32_t kind;
  std::int32_t dirty;
  std::int32_t childCount;
  std::int16_t offsetH;
  std::int16_t offsetV;
  MarkupMetrics metrics;
  std::vector<std::int32_t> alternativesDirty;  // choices: the selected index, then each flag
  std::string text;
};

void CollectLayout(const MarkupNode* node, std::vector<NodeLayout>* out) {
  for (; node != nullptr; node = node->next) {
    NodeLayout entry{node->kind, node->dirty, node->childCount, node->offsetH, node->offsetV, node->metrics, {}, {}};
    std::int32_t length = 0;
    if (const char* text = TextRunGetText(node, &length)) entry.text.assign(text, static_cast<std::size_t>(length));
    const bool choice = node->kind == kMarkupChoice;
    if (choice) {
      const ChoiceNode* record = MarkupPrivate<ChoiceNode>(node);
      entry.alternativesDirty.push_back(record->selected);
      for (std::int32_t i = 0; i < record->count; ++i) entry.alternativesDirty.push_back(record->alternatives[i].dirty);
    }
    out->push_back(entry);
    if (choice) {
      for (std::int32_t i = 1; i <= ChoiceCount(node); ++i) CollectLayout(ChoiceAlternativeAt(node, i), out);
    }
    CollectLayout(node->firstChild, out);
  }
}

struct TextLayout {
  std::vector<NodeLayout> nodes;
  ShortRect bounds;
};

TextLayout LayoutOf(const ObjectRecord* measurement) {
  TextLayout layout{{}, measurement->bounds};
  CollectLayout(Measurement(measurement)->text.markup, &layout.nodes);
  return layout;
}

void ExpectSameLayout(const TextLayout& laid, const TextLayout& full, const std::string& where) {
  EXPECT_EQ(laid.bounds.left, full.bounds.left) << where;
  EXPECT_EQ(laid.bounds.top, full.bounds.top) << where;
  EXPECT_EQ(laid.bounds.right, full.bounds.right) << where;
  EXPECT_EQ(laid.bounds.bottom, full.bounds.bottom) << where;
  ASSERT_EQ(laid.nodes.size(), full.nodes.size()) << where;
  for (std::size_t i = 0; i < laid.nodes.size(); ++i) {
    const NodeLayout& a = laid.nodes[i];
    const NodeLayout& b = full.nodes[i];
    const std::string at = where + ", node " + std::to_string(i) + " '" + a.text + "'";
    EXPECT_EQ(a.kind, b.kind) << at;
    EXPECT_EQ(a.text, b.text) << at;
    EXPECT_EQ(a.dirty, b.dirty) << at;
    EXPECT_EQ(a.childCount, b.childCount) << at;
    EXPECT_EQ(a.offsetH, b.offsetH) << at;
    EXPECT_EQ(a.offsetV, b.offsetV) << at;
    EXPECT_EQ(a.metrics.width, b.metrics.width) << at;
    EXPECT_EQ(a.metrics.overhang, b.metrics.overhang) << at;
    EXPECT_EQ(a.metrics.textAscent, b.metrics.textAscent) << at;
    EXPECT_EQ(a.metrics.ascent, b.metrics.ascent) << at;
    EXPECT_EQ(a.metrics.descent, b.metrics.descent) << at;
    EXPECT_EQ(a.metrics.positions, b.metrics.positions) << at;
    EXPECT_EQ(a.alternativesDirty, b.alternativesDirty) << at;
  }
}

// The same text laid out whole, as a change of style or font would have it.
TextLayout FullLayoutOf(ObjectRecord* measurement) {
  MarkupMarkSubtreeDirty(Measurement(measurement)->text.markup);
  RelayoutObjectText(measurement, false);
  return LayoutOf(measurement);
}

class MeasurementValueLayout : public MeasurementPageTest {
 protected:
  static std::string Shown(const ObjectRecord* measurement) {
    return PlainText(Measurement(measurement)->text.markup, kMarkupWriteChosenOnly);
  }
};

struct Position {
  double h;
  double v;
};

struct LayoutCase {
  const char* name;
  std::function<ObjectRecord*(ObjectRecord** moved)> build;
  std::vector<Position> drags;
};

TEST_F(MeasurementValueLayout, EveryRewrittenValueEndsAsAFullLayoutOfItsText) {
  const LayoutCase cases[] = {
      {"distance",
       [](ObjectRecord** moved) {
         *moved = Labelled(3, 4, "B");
         return ProgramConstruct(MeasureDistanceConstruction, {Labelled(0, 0, "A"), *moved});
       },
       // 5.00, wider, same width, narrower, far wider, an exponent and back, zero
       {{6, 8}, {6.3, 8}, {3, 4}, {3000, 4000}, {3e6, 4e6}, {30, 40}, {0, 0}, {0.3, 0.4}}},
      {"angle in radians",
       [this](ObjectRecord** moved) {
         sketch_->preferences.angleUnit = kAngleRadians;
         ObjectRecord* a = Labelled(200, 100, "A");
         *moved = a;
         return ProgramConstruct(MeasureAngleConstruction, {a, Labelled(100, 100, "B"), Labelled(100, 0, "C")});
       },
       // onto the vertex: undefined, without unit; then back, and other angles
       {{150, 50}, {100, 100}, {200, 100}, {0, 100}, {100, 100}, {100, 200}, {180, 110}}},
      {"ratio without unit",
       [](ObjectRecord** moved) {
         *moved = Labelled(30, 10, "C");
         return ProgramConstruct(MeasureRatioConstruction, {Labelled(10, 10, "A"), Labelled(20, 10, "B"), *moved});
       },
       {{40, 10}, {120, 10}, {1020, 10}, {25, 10}, {20, 10}, {30, 10}}},
      {"italic distance",
       [](ObjectRecord** moved) {
         *moved = Labelled(3, 4, "Q");
         ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {Labelled(0, 0, "P"), *moved});
         if (distance != nullptr) Measurement(distance)->text.style.fields[kStyleItalic] = kStyleOn;
         return distance;
       },
       {{6, 8}, {60, 80}, {6, 8}, {6.6, 8}}},
  };
  for (const LayoutCase& each : cases) {
    ObjectRecord* moved = nullptr;
    ObjectRecord* measurement = each.build(&moved);
    ASSERT_NE(measurement, nullptr) << each.name;
    FullLayoutOf(measurement);
    for (std::size_t step = 0; step < each.drags.size(); ++step) {
      DragPoint(moved, each.drags[step].h, each.drags[step].v);
      const TextLayout laid = LayoutOf(measurement);
      const std::string shown = Shown(measurement);
      const std::string where = std::string(each.name) + ", step " + std::to_string(step) + ": " + shown;
      ExpectSameLayout(laid, FullLayoutOf(measurement), where);
      EXPECT_EQ(Shown(measurement), shown) << where;
    }
  }
}

// The number alone is measured when it replaces a number: the name, " = " and the unit keep
// their layout.
TEST_F(MeasurementValueLayout, ANumberOverANumberIsTheOnlyTextMeasuredAgain) {
  ObjectRecord* b = Labelled(3, 4, "B");
  ObjectRecord* distance = ProgramConstruct(MeasureDistanceConstruction, {Labelled(0, 0, "A"), b});
  ASSERT_NE(distance, nullptr);
  struct Step {
    Position to;
    std::vector<std::string> measured;
  };
  const Step steps[] = {
      {{6, 8}, {"10.00"}},         // wider
      {{6.3, 8}, {"10.18"}},       // as wide
      {{6.3, 8.0001}, {}},         // the same text
      {{3, 4}, {"5.00"}},          // narrower
      {{3e6, 4e6}, {}},            // an exponent: the whole value is laid out again
  };
  for (const Step& step : steps) {
    ResetFixedTextLayer();
    DragPoint(b, step.to.h, step.to.v);
    if (step.to.h > 1e6) {
      EXPECT_GT(FixedTextLog().measured.size(), 1u) << Shown(distance);
    } else {
      EXPECT_EQ(FixedTextLog().measured, step.measured) << Shown(distance);
    }
  }
}

// A calculation shows its value by the same text, after its formula: the same holds for it.
TEST(CalculationValueLayout, EveryRewrittenValueEndsAsAFullLayoutOfItsText) {
  CalculationSketch sketch;
  sketch.sketch()->preferences.lengthUnit = kUnitPixels;
  ObjectRecord* b = ProgramFreePoint(30, 40);
  ObjectRecord* d = ProgramConstruct(MeasureDistanceConstruction, {ProgramFreePoint(0, 0), b});
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(SetLabelText(d, "d", true), kResultSuccess);
  // sqrt(d - 5): wider and narrower values, and undefined below zero
  ObjectRecord* q = sketch.Calculation(
      {kClassFunction | 7, kClassParentValue, kTokenMinus, 5, kTokenCloseParenthesis}, {d});
  ASSERT_NE(q, nullptr);
  SetValueCaptionMode(q, kCaptionTemplateName, nullptr);
  FullLayoutOf(q);
  struct Step {
    double h;
    const char* shownValue;
  };
  const Step steps[] = {{9, "2.00"}, {9.3, "2.07"}, {30, "5.00"}, {105, "10.00"}, {6, "1.00"},
                        {3, "undefined"}, {9, "2.00"}, {9.0001, "2.00"}, {5, "0.00"}};
  for (const Step& step : steps) {
    DragPoint(b, step.h, 0);
    const TextLayout laid = LayoutOf(q);
    const std::string shown = PlainText(Measurement(q)->text.markup, kMarkupWriteChosenOnly);
    EXPECT_NE(shown.find(std::string(" = ") + step.shownValue), std::string::npos) << shown;
    ExpectSameLayout(laid, FullLayoutOf(q), shown);
  }
}

}  // namespace
