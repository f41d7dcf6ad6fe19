/*
 * Builds the markup that names an object inside a text. ObjectLabelMarkup tries a formula name,
 * then a measurement caption, and otherwise takes a row of LabelTemplateTable by class, category
 * and label level. ParseLabelTemplate expands that row: the bare code is answered by OwnLabel,
 * longer codes by ExpandLabelReference, and both may ask for the labels of parents, so these
 * functions call each other recursively. LabelNestingDepth and FormulaNames are shared by the
 * whole recursion and must be back at their old values when a name is finished. A tree belongs to
 * the function that made it until it is appended to a parent or returned.
 */
#include "core/text/objects/object_label_markup.h"

#include <cstring>
#include <iterator>

#include "core/expr/calculation_objects.h"
#include "core/foundation/core_state_registry.h"
#include "core/model/graph/object_labels.h"
#include "core/model/objects/category_names.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/iteration_counts.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/objects/transformations.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/strings/indexed_strings.h"
#include "core/text/objects/formula_markup.h"
#include "core/text/descriptions/label_markup.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/measurement_text.h"
#include "core/text/descriptions/number_text.h"
#include "core/text/markup/symbol.h"
#include "core/text/markup/text_run.h"

// LabelTemplateTable, one row per template index.
const char* const LabelTemplateTable[] = {
    /*  0 */ "<%>",                                   // plain label
    /*  1 */ "<SO5<%>>",                              // arc mark over the label
    /*  2 */ "<SO4<%>>",                              // two-arrow mark (lines)
    /*  3 */ "<SO2<%>>",                              // bar (segments)
    /*  4 */ "<SO3<%>>",                              // one-arrow mark (rays)
    /*  5 */ "<H<!100><%>>",                          // circle sign before the label
    /*  6 */ "<H<!102><%>>",                          // triangle sign before the label
    /*  7 */ "<H<%'X2'><T'='><%'1'><(<%'Y2'>>>",       // x = f(y), axis labels
    /*  8 */ "<H<T'x='><%'1'><(<T'y'>>>",              // x = f(y)
    /*  9 */ "<H<%'Y2'><T'='><%'1'><(<%'X2'>>>",       // y = f(x), axis labels
    /* 10 */ "<H<T'y='><%'1'><(<T'x'>>>",              // y = f(x)
    /* 11 */ "<H<T'r='><%'1'><(<!71>>>",               // r = f(theta)
    /* 12 */ "<H<!71><T'='><%'1'><(<T'r'>>>",          // theta = f(r)
    /* 13 */ "<T1xx>",                                // variable x
    /* 14 */ "<T1xy>",                                // variable y
    /* 15 */ "<!71>",                                 // variable theta
    /* 16 */ "<T1xr>",                                // variable r
    /* 17 */ "<H<T' '><%l><!d7><%a>>",                // unit: length times angle
    /* 18 */ "<H<T' '><S+2</<%a><%l>>>>",             // unit: angle per length
    /* 19 */ "<H<T' '><S+2</<%l><%a>>>>",             // unit: length per angle
    /* 20 */ "<%L>",                                  // unit: a length unit's long name
    /* 21 */ "<%A>",                                  // unit: an angle unit's long name
    /* 22 */ "<H<T' '><%l>>",                         // unit: length power
    /* 23 */ "<H<T' '><%a>>",                         // unit: angle power
    /* 24 */ "<!b0>",                                 // unit: degree sign
    /* 25 */ "<H<!70><%A>>",                          // unit: pi radians
};
// Rows are addressed by number: from the template constants below, the bare 1 to 6 in TemplateOf
// and VariableTemplateIndex in the header. A new row therefore goes at the end, together with a
// higher kLabelTemplateCount; inserting one in the middle would shift the others without failing
// here.
static_assert(std::size(LabelTemplateTable) == kLabelTemplateCount);

// Changed through LabelNestingGuard. The labels asked for here pass on whether it is above 0, so a
// parent's label in a top-level text is not yet treated as nested.
std::int32_t LabelNestingDepth = 0;
CORE_STATE(LabelNestingDepth);

namespace {

// A calculation named by its formula names its parents inside it, and a parent named by its own
// formula shows that too. Such names nest for as many calculations as a chain has, each on the
// call stack, and a formula naming one parent many times multiplies the text at every level;
// so formulas nest this deep at most, taking in this many tokens of code for one outermost name,
// and a calculation beyond either is named by its label.
constexpr std::int32_t kMaxNestedFormulaNames = 16;
constexpr std::int32_t kNestedFormulaTokens = 65536;
// Progress of the outermost formula name being built and of the names inside it; ObjectLabelMarkup
// keeps both counts.
struct FormulaNameNesting {
  std::int32_t depth;
  // Code length taken in since the outermost name began. It is not lowered when an inner name
  // ends, so siblings draw on the same budget as deeper levels; depth alone would not bound a
  // formula that names many parents.
  std::int32_t tokens;
};
FormulaNameNesting FormulaNames{};
CORE_STATE(FormulaNames);

// Group and item numbers for GetIndexedString256; they must match the string tables.
constexpr std::int32_t kMiscellaneousGroup = 3;
constexpr std::int32_t kCommaItem = 19;
constexpr std::int32_t kAndItem = 28;
constexpr std::int32_t kUnitTextGroup = 7;
constexpr std::int32_t kLongAngleNames = 12;  // + angle unit
constexpr std::int32_t kCaptionTemplateGroup = 6;
// The limits count the items written out before a list is cut short, not the parents behind them:
// six pairs stand for twelve parents.
constexpr std::int32_t kMostListedParents = 6;
constexpr std::int32_t kMostListedPairs = 4;
constexpr std::int32_t kMostListedMaps = 3;
// A reference code spends one digit on each parent, so parents after the ninth cannot be named
// that way.
constexpr std::int32_t kMostParentDigits = 9;
constexpr std::int32_t kDoubleArrowSymbol = 222;

// Rows of the label template table.
constexpr std::int32_t kPlainTemplate = 0;
constexpr std::int32_t kYOfXWithAxes = 9;
constexpr std::int32_t kYOfXPlain = 10;
constexpr std::int32_t kXOfYWithAxes = 7;
constexpr std::int32_t kXOfYPlain = 8;
constexpr std::int32_t kROfTheta = 11;
constexpr std::int32_t kThetaOfR = 12;

[[nodiscard]] ResultCode LabelTemplateCallback(MarkupNode** node, const char* code, std::int32_t length,
                                               MarkupNode* parent, MarkupExpandContext* context);

std::int32_t ParentCount(const ObjectRecord* object) { return PointerListLength(object->parents); }
// The sign is tested before the cast, which would turn -1 into 4294967295.
ObjectRecord* Parent(const ObjectRecord* object, std::int32_t index) {
  return index < 0 ? nullptr : ObjectParent(object, static_cast<std::uint32_t>(index));
}

// The level alone is not enough: without parents there is nothing to join, and the label's own
// text has to serve.
bool BuiltFromParents(const ObjectRecord* object) {
  return ParentCount(object) > 0 &&
         (ObjectLabel(object)->level == kLabelFromParents || ObjectLabel(object)->level == kLabelComposite);
}

bool IsDerivative(const ObjectRecord* object) { return CategoryIsA(object->category, kDerivativeFamilyCategory); }
bool IsMeasurement(const ObjectRecord* object) { return CategoryIsA(object->category, kMeasurementCategory); }

// The class data is read as a CurveRecord, so the caller must have checked for kCurveClass first,
// as TemplateOf and VariableLabel do.
std::int32_t PlotForm(const ObjectRecord* plot) { return ObjectClassData<CurveRecord>(plot)->domain.form; }

// The template of the object's label at its level, and whether it already shows the object's kind.
std::int32_t TemplateOf(const ObjectRecord* object, bool* kindShown) {
  *kindShown = false;
  // A composite label leaves kindShown false, even for a plot's equation, so kNameUnlessMarked
  // still puts the category name in front.
  if (ObjectLabel(object)->level == kLabelComposite) {
    if (!CategoryIsA(object->category, kFunctionPlotCategory) || object->objectClass != kCurveClass) {
      return kPlainTemplate;
    }
    // With an evaluation override the rows with literal x and y are taken; the other rows ask the
    // second parent, the coordinate system, for its axis labels. The polar rows have no such
    // variant.
    const bool plain = object->evaluationOverride != kNoEvaluationOverride;
    switch (PlotForm(object)) {
      case kFormYOfX: return plain ? kYOfXPlain : kYOfXWithAxes;
      case kFormXOfY: return plain ? kXOfYPlain : kXOfYWithAxes;
      case kFormROfTheta: return kROfTheta;
      case kFormThetaOfR: return kThetaOfR;
      default: return kYOfXPlain;
    }
  }
  if (ObjectLabel(object)->level != kLabelFromParents) return kPlainTemplate;
  switch (object->objectClass) {
    case kStraightObjectClass:
      *kindShown = true;
      if (CategoryIsA(object->category, kSegmentCategory)) return 3;
      if (CategoryIsA(object->category, kRayCategory)) return 4;
      if (CategoryIsA(object->category, kLineCategory)) return 2;
      return kPlainTemplate;
    case kCircleClass:
    case kCircleInteriorClass:
      *kindShown = true;
      return 5;
    case kPolygonInteriorClass:
      // The category must be exactly the triangle's; other polygon interiors keep the plain label
      // and leave kindShown false.
      if (object->category != kTriangleCategory) return kPlainTemplate;
      *kindShown = true;
      return 6;
    case kArcClass:
    case kArcInteriorClass:
      *kindShown = true;
      return 1;
    default:
      return kPlainTemplate;
  }
}

// Ends an expansion: a null tree becomes the out-of-memory result, so callers can hand over the
// result of an allocating call untested. On failure neither node nor parent is touched.
[[nodiscard]] ResultCode Made(MarkupNode** node, MarkupNode* made, MarkupNode* parent) {
  if (made == nullptr) return kMarkupParseOutOfMemory;
  if (parent != nullptr) MarkupAppendChild(parent, made);
  *node = made;
  return kMarkupParseOk;
}

// A parent's label: joined again from its own parents when it was made of them, else its text.
MarkupNode* ParentLabelMarkup(ObjectRecord* object) {
  // The return value is not used. The call stands before the reads of the label's level and text
  // below, as it does in ObjectLabelMarkup, and must keep that place.
  GetLabelText(object, kLabelFromParents, nullptr);
  std::int32_t first = 0;
  std::int32_t last = 0;
  bool composed = false;
  if (BuiltFromParents(object)) LabelParentRange(object, &first, &last, &composed);
  // The same condition as in OwnLabel, which the plain template leads back to. The recursion goes
  // up through the parents and ends at labels that are not made from parents.
  if (BuiltFromParents(object) && (composed || IsDerivative(object))) {
    return ParseLabelTemplate(LabelTemplateTable[kPlainTemplate], object);
  }
  return LabelTextToMarkup(ObjectLabelText(object), ObjectLabelTextLength(object), ObjectLabel(object));
}

// "<%>": the label, as the joined labels of its parents where it was made of them.
[[nodiscard]] ResultCode OwnLabel(MarkupNode** node, MarkupNode* parent, ObjectRecord* object) {
  std::int32_t first = 0;
  std::int32_t last = -1;
  bool composed = false;
  if (BuiltFromParents(object)) LabelParentRange(object, &first, &last, &composed);
  // The stored text is used unless LabelParentRange reports a joined label or the object is a
  // derivative labelled from its parents. In those two cases first and last, both inclusive, say
  // which parents to join.
  if (!composed && !(IsDerivative(object) && BuiltFromParents(object))) {
    return Made(node, LabelTextToMarkup(ObjectLabelText(object), ObjectLabelTextLength(object), ObjectLabel(object)),
                parent);
  }
  MarkupNode* sequence = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (sequence == nullptr) return kMarkupParseOutOfMemory;
  const ObjectRecord* previous = nullptr;
  for (std::int32_t i = first; i <= last; ++i) {
    ObjectRecord* each = Parent(object, i);
    // Only neighbouring repeats are dropped: parents A, A, B give AB, while A, B, A stays ABA. A
    // missing parent is passed over and does not change previous.
    if (each == nullptr || each == previous) continue;
    previous = each;
    MarkupNode* item = ParentLabelMarkup(each);
    if (item == nullptr) {
      MarkupNodeFree(sequence);
      return kMarkupParseOutOfMemory;
    }
    MarkupAppendChild(sequence, item);
  }
  // A derivative with a single parent in its range gets that parent's label and a prime: f gives
  // f'. If that derivative's own label is also made from its parent, its derivative adds another
  // prime, f''.
  if (first == last && IsDerivative(object) && NewTextRun("'", 1, sequence) == nullptr) {
    MarkupNodeFree(sequence);
    return kMarkupParseOutOfMemory;
  }
  return Made(node, MarkupNormalize(sequence, nullptr), parent);
}

[[nodiscard]] ResultCode LabelTemplateCallback(MarkupNode** node, const char* code, std::int32_t length,
                                               MarkupNode* parent, MarkupExpandContext* context) {
  // Length 0 is the bare code, answered here; the codes with letters or digits go on with the same
  // context.
  if (length != 0) return ExpandLabelReference(node, code, length, parent, context);
  auto* label = reinterpret_cast<LabelExpandContext*>(context);
  if (label->object == nullptr) return kMarkupParseSyntaxError;
  return OwnLabel(node, parent, label->object);
}

// A null object gives null, which callers cannot tell from short memory, so a missing parent in a
// list or pair ends as an out-of-memory result.
MarkupNode* NestedLabel(ObjectRecord* object) {
  return ObjectLabelMarkup(object, nullptr, kLabelAlone, LabelNestingDepth > 0);
}

// A pair: the first label, " ", the double arrow, " " and the second label.
MarkupNode* ArrowPairMarkup(ObjectRecord* first, ObjectRecord* second) {
  MarkupNode* pair = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (pair == nullptr) return nullptr;
  MarkupNode* left = NestedLabel(first);
  if (left != nullptr) MarkupAppendChild(pair, left);
  // The chain stops at the first step that fails, so testing right alone covers them all. The
  // pieces already appended belong to pair and are released with it.
  MarkupNode* right = left != nullptr && NewTextRun(" ", 1, pair) != nullptr &&
                              NewSymbol(kDoubleArrowSymbol, pair) != nullptr &&
                              NewTextRun(" ", 1, pair) != nullptr
                          ? NestedLabel(second)
                          : nullptr;
  if (right == nullptr) {
    MarkupNodeFree(pair);
    return nullptr;
  }
  MarkupAppendChild(pair, right);
  return pair;
}

// What the @ lists count: n pre-images, m maps, o the depth parameter in front (construction 17).
struct ListShape {
  std::int32_t n;
  std::int32_t m;
  std::int32_t o;
};

// The parents are laid out as o leading entries, n pre-images, then n images for each map in turn.
// With o = 1, n = 2 and m = 2, parent 0 is the depth, 1 and 2 are the pre-images, 3 and 4 the
// images under map 0, 5 and 6 those under map 1.
ListShape ShapeOf(const ObjectRecord* object) {
  IterationCounts counts{0, 0, 0};
  GetIterationCounts(object, &counts);
  return {counts.preImages, counts.maps, object->constructionIndex == IterationRuleToDepthConstruction ? 1 : 0};
}

MarkupNode* ListedParent(std::int32_t index, ObjectRecord* object, const void*) {
  return NestedLabel(Parent(object, index));
}
// Takes the parents two by two: item 1 is parents 2 and 3.
MarkupNode* ListedPairOfParents(std::int32_t index, ObjectRecord* object, const void*) {
  return ArrowPairMarkup(Parent(object, 2 * index), Parent(object, 2 * index + 1));
}
// Pairs a pre-image with its image under the first map only: with n = 2 and o = 1, item 1 joins
// parents 2 and 4.
MarkupNode* ListedImagePair(std::int32_t index, ObjectRecord* object, const void*) {
  const ListShape shape = ShapeOf(object);
  return ArrowPairMarkup(Parent(object, index + shape.o), Parent(object, index + shape.n + shape.o));
}
MarkupNode* ListedPreImage(std::int32_t index, ObjectRecord* object, const void*) {
  return NestedLabel(Parent(object, index + ShapeOf(object).o));
}
// Item i of map j: the image of pre-image i under map j.
MarkupNode* ListedImageOfMap(std::int32_t index, ObjectRecord* object, const void* data) {
  const ListShape shape = ShapeOf(object);
  const std::int32_t map = *static_cast<const std::int32_t*>(data);
  return NestedLabel(Parent(object, index + (map + 1) * shape.n + shape.o));
}
// Map j: its images, in brackets when there are several.
MarkupNode* ListedMap(std::int32_t index, ObjectRecord* object, const void*) {
  const ListShape shape = ShapeOf(object);
  // The map number travels as a pointer to this function's parameter. That holds because
  // LabelListMarkup calls the item function before it returns and keeps no pointer.
  MarkupNode* images = LabelListMarkup(shape.n, kMostListedPairs, false, ListedImageOfMap, object, &index);
  // A single image needs no brackets to keep it apart from the next map's; null from short memory
  // leaves by the same return.
  if (images == nullptr || shape.n <= 1) return images;
  MarkupNode* brackets = MarkupNodeNew(kMarkupBrackets, nullptr, 0);
  if (brackets == nullptr) {
    MarkupNodeFree(images);
    return nullptr;
  }
  MarkupAppendChild(brackets, images);
  return brackets;
}

// An object with nothing to list gives an empty sequence, not an error; a null list becomes out of
// memory in Made.
[[nodiscard]] ResultCode ListReference(MarkupNode** node, char which, MarkupNode* parent, ObjectRecord* object) {
  const ListShape shape = ShapeOf(object);
  MarkupNode* list = nullptr;
  switch (which) {
    case '1':
      list = LabelListMarkup(ParentCount(object), kMostListedParents, true, ListedParent, object);
      break;
    case '2':
      // Integer division drops a last parent that has no partner: five parents give two pairs.
      list = LabelListMarkup(ParentCount(object) / 2, kMostListedParents, true, ListedPairOfParents, object);
      break;
    case '3':
      list = LabelListMarkup(shape.n, kMostListedPairs, true, ListedImagePair, object);
      break;
    case '4':
      list = LabelListMarkup(shape.n, kMostListedPairs, true, ListedPreImage, object);
      break;
    case '5':
      list = LabelListMarkup(shape.m, kMostListedMaps, true, ListedMap, object);
      break;
    default:
      return kMarkupParseSyntaxError;
  }
  return Made(node, list, parent);
}

// Parses text as markup of its own, with the caller's context, so codes inside it refer to the
// same object. A warning still delivers the tree and is passed on; a worse result leaves node and
// parent as they were.
[[nodiscard]] ResultCode ParseInto(MarkupNode** node, const char* text, MarkupNode* parent,
                                   MarkupExpandContext* context) {
  MarkupNode* root = nullptr;
  const ResultCode result = MarkupParse(&root, text, context);
  if (result > kMarkupParseWarning) return result;
  root = MarkupNormalize(root, nullptr);
  MarkupAppendChild(parent, root);
  *node = root;
  return result;
}

// TA: the fixed angle the object keeps (value, unit), with a multiple of pi shown by the pi sign.
[[nodiscard]] ResultCode FixedAngleReference(MarkupNode** node, MarkupNode* parent, MarkupExpandContext* context,
                                             ObjectRecord* object) {
  // The stored angle leads the block of the transformations that keep one.
  const std::int32_t kind = TransformKindOf(object->constructionIndex);
  // The construction must be of a kind that stores an angle, and the block must be long enough,
  // before any byte is read. Pool words are converted to bytes for the comparison.
  if (kind < 0 || (TransformKindTable[kind].flags & kStoredAngle) == 0 || object->data == 0 ||
      PointerListLength(object->data) * sizeof(PoolWord) < kStoredAngleSize) {
    return kMarkupParseSyntaxError;
  }
  const auto* block = reinterpret_cast<const std::uint8_t*>(PointerListData(object->data));
  double value = 0;
  std::int32_t unit = 0;
  // The value follows two doubles, at byte 16, and the unit follows the value, at byte 24. Copying
  // the bytes avoids relying on the block's alignment for a double.
  std::memcpy(&value, block + 2 * sizeof(double), sizeof value);
  std::memcpy(&unit, block + 3 * sizeof(double), sizeof unit);
  char text[256];
  FormatNumberText(text, sizeof text, value, false);
  char suffix[256];
  GetIndexedString256(kUnitTextGroup, kLongAngleNames + unit, suffix);
  AppendBounded(text, sizeof text, suffix, 0);
  // Only the first Pi is replaced. A text 2Pi/3 is split into a run 2, the pi sign and a run /3; a
  // text without Pi becomes one plain run.
  const char* pi = std::strstr(text, "Pi");
  if (pi == nullptr) return Made(node, NewTextRun(text, static_cast<std::int32_t>(std::strlen(text)), nullptr), parent);
  // Large enough by construction: text holds at most 255 characters, and the markup put around its
  // pieces adds 18.
  char markup[600] = "<H";
  // When Pi leads the text the count would be 0, the value the other calls pass for a whole
  // string, so this test must stay.
  if (pi > text) {
    AppendBounded(markup, sizeof markup, "<T'", 0);
    AppendBounded(markup, sizeof markup, text, static_cast<std::int32_t>(pi - text));
    AppendBounded(markup, sizeof markup, "'>", 0);
  }
  AppendBounded(markup, sizeof markup, "<!70>", 0);
  if (pi[2] != '\0') {
    AppendBounded(markup, sizeof markup, "<T'", 0);
    AppendBounded(markup, sizeof markup, pi + 2, 0);
    AppendBounded(markup, sizeof markup, "'>", 0);
  }
  AppendBounded(markup, sizeof markup, ">", 0);
  MarkupNode* made = nullptr;
  if (ParseInto(&made, markup, parent, context) == kMarkupParseOutOfMemory) return kMarkupParseOutOfMemory;
  if (made != nullptr) *node = made;
  return kMarkupParseOk;
}

// X and Y: the label of a coordinate system's horizontal or vertical axis; inside a tool being
// played, a given stands for the plain variable.
MarkupNode* AxisLabel(char axis, ObjectRecord* named, bool* bad) {
  const SketchRecord* sketch = CurrentSketch;
  if (named->evaluationOverride != kNoEvaluationOverride && sketch != nullptr &&
      named->evaluationOverride < sketch->givenCount) {
    // Column 0 holds the form's domain variable, so the y-of-x form yields x for the code X and
    // the x-of-y form yields y for Y.
    return ParseLabelTemplate(LabelTemplateTable[VariableTemplateIndex[axis == 'X' ? kFormYOfX : kFormXOfY][0]], named);
  }
  // Null with bad set means the code does not suit the object and becomes a syntax error in
  // ExpandLabelReference; null without bad means short memory.
  if (named->constructionIndex != CoordinateSystemOfAxesConstruction) {
    *bad = true;
    return nullptr;
  }
  ObjectRecord* first = Parent(named, 0);
  const bool firstHorizontal = first != nullptr && first->objectClass == kAxisClass &&
                               ObjectClassData<AxisData>(first)->horizontal != 0;
  // The two axes may come in either order, and only the first is examined. If it is horizontal, X
  // takes it and Y takes the second; if it is not, Y takes the first and X the second.
  ObjectRecord* chosen = firstHorizontal == (axis == 'X') ? first : Parent(named, 1);
  if (chosen == nullptr) {
    *bad = true;
    return nullptr;
  }
  return NestedLabel(chosen);
}

// d and r: the variable a function or plot takes or gives; for a rectangular plot the names of
// its coordinate system's axes are used.
MarkupNode* VariableLabel(char which, ObjectRecord* named, bool* bad) {
  // Stays -1 for an object that is neither a function nor a function plot, and the form check
  // below rejects it.
  std::int32_t form = -1;
  if (named->objectClass == kCalculationClass && CategoryIsA(named->category, kFunctionCategory)) {
    form = Calculation(named)->definition.form;
  } else if (named->objectClass == kCurveClass && CategoryIsA(named->category, kFunctionPlotCategory)) {
    form = PlotForm(named);
    ObjectRecord* system = Parent(named, 1);
    if (named->constructionIndex == FunctionPlotConstruction && (form == kFormYOfX || form == kFormXOfY) &&
        system != nullptr) {
      const bool domain = which == 'd';
      // For y of x the domain is X and the range Y; for x of y the domain is Y and the range X.
      const char axis = (form == kFormYOfX) == domain ? 'X' : 'Y';
      return AxisLabel(axis, system, bad);
    }
  }
  // This check also keeps the index into VariableTemplateIndex within its four rows, so it must
  // come before the lookup.
  if (!IsFunctionForm(form)) {
    *bad = true;
    return nullptr;
  }
  return ParseLabelTemplate(LabelTemplateTable[VariableTemplateIndex[form][which == 'd' ? 0 : 1]], named);
}

// +: a function's or calculation's formula as two-dimensional mathematics.
MarkupNode* FormulaOf(ObjectRecord* named, bool* bad) {
  if (named->objectClass != kCalculationClass) {
    *bad = true;
    return nullptr;
  }
  CalculationData* data = Calculation(named);
  return FormulaMarkup(data->definition.form, named, &data->code, nullptr, nullptr);
}

}  // namespace

// The tree comes back without a parent and belongs to the caller. The context lives on this call's
// stack, which is enough because expansion is finished on return.
MarkupNode* ParseLabelTemplate(const char* text, ObjectRecord* object) {
  LabelExpandContext context{{LabelTemplateCallback, nullptr, 0}, object};
  MarkupNode* root = nullptr;
  // The plain label, the template of most texts that name an object, is its one code expanded.
  if (text != nullptr && std::strcmp(text, LabelTemplateTable[kPlainTemplate]) == 0) {
    // This path skips the parser and calls the expander directly. The pointer lies just past the
    // percent sign, and with length 0 nothing is read through it.
    return LabelTemplateCallback(&root, text + 2, 0, nullptr, &context.base) <= kMarkupParseWarning
               ? MarkupFlattenBeyondDepth(root)
               : nullptr;
  }
  return MarkupParse(&root, text, &context.base) <= kMarkupParseWarning ? root : nullptr;
}

MarkupNode* LabelListMarkup(std::int32_t count, std::int32_t maximum, bool useAnd, LabelListItem item,
                            ObjectRecord* object, const void* data) {
  MarkupNode* list = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (list == nullptr) return nullptr;
  char comma[256];
  char with[256];
  const std::int32_t commaLength = GetIndexedString256(kMiscellaneousGroup, kCommaItem, comma);
  const std::int32_t andLength = GetIndexedString256(kMiscellaneousGroup, kAndItem, with);
  for (std::int32_t i = 0; i < count; ++i) {
    // Reached only when count is larger than maximum. With maximum 6, six items are written out in
    // full and the last is joined with the word for "and"; with seven, six items are followed by a
    // comma and the ellipsis, and that word does not appear.
    if (i == maximum) {
      const NumberTexts& texts = GetNumberTexts();
      if (NewTextRun(comma, commaLength, list) == nullptr ||
          NewTextRun(texts.ellipsis, texts.ellipsisLength, list) == nullptr) {
        MarkupNodeFree(list);
        return nullptr;
      }
      return list;
    }
    const bool last = i == count - 1;
    // The separator goes in front of each item but the first, so nothing has to be removed at the
    // end. With useAnd, two items get the "and" text and no comma.
    if (i > 0 && NewTextRun(useAnd && last ? with : comma, useAnd && last ? andLength : commaLength, list) == nullptr) {
      MarkupNodeFree(list);
      return nullptr;
    }
    MarkupNode* each = item(i, object, data);
    // One failed item discards the whole list, including the items already appended, so a caller
    // never gets a shortened list that looks complete.
    if (each == nullptr) {
      MarkupNodeFree(list);
      return nullptr;
    }
    MarkupAppendChild(list, each);
  }
  return list;
}

[[nodiscard]] ResultCode ExpandLabelReference(MarkupNode** node, const char* code, std::int32_t length, MarkupNode* parent,
                                MarkupExpandContext* context) {
  auto* label = reinterpret_cast<LabelExpandContext*>(context);
  ObjectRecord* object = label->object;
  if (length <= 0) return kMarkupParseSyntaxError;
  // Handled before the object is tested, since the nested text may need none. It is copied to get
  // a terminator at the code's end; beyond 255 characters it is cut.
  if (code[0] == 'R' && length > 3) {
    char text[256];
    const std::int32_t count = length - 1 < 255 ? length - 1 : 255;
    std::memcpy(text, code + 1, static_cast<std::size_t>(count));
    text[count] = '\0';
    return ParseInto(node, text, parent, context);
  }
  if (object == nullptr) return kMarkupParseSyntaxError;
  if (code[0] == '@') return length == 2 ? ListReference(node, code[1], parent, object) : kMarkupParseSyntaxError;
  if (length == 2 && code[0] == 'T' && code[1] == 'A') return FixedAngleReference(node, parent, context, object);

  const char prefix = code[0] >= '0' && code[0] <= '9' ? '\0' : code[0];
  // A code that starts with a digit has no prefix and gives the label alone, as if asked for with
  // kLabelAlone.
  if (prefix != '\0' && std::strchr("+LXYdr", prefix) == nullptr) return kMarkupParseSyntaxError;
  std::int32_t at = prefix == '\0' ? 0 : 1;
  std::int32_t field = kLabelAlone;
  if (prefix == 'L') {
    field = kNameUnlessMarked;
    const char separator = GetNumberTexts().fieldSeparator;
    // After L, the separator and a letter choose the name field: a gives 0, the same as no letter,
    // and b gives 1. The digits follow the letter.
    if (at + 1 < length && code[at] == separator) {
      field = code[at + 1] - 'a';
      at += 2;
    }
  }
  if (at >= length) return kMarkupParseSyntaxError;
  // Each digit is expanded in turn; only the last one's expansion stays.
  MarkupNode* made = nullptr;
  for (; at < length; ++at) {
    // The earlier tree is freed before the next digit is checked, so the error returns below have
    // nothing left to release.
    if (made != nullptr) MarkupNodeFree(made);
    made = nullptr;
    const char digit = code[at];
    const std::int32_t parents = ParentCount(object) < kMostParentDigits ? ParentCount(object) : kMostParentDigits;
    // Digit 0 is the object itself and 1 its first parent. With two parents, 0 to 2 are accepted
    // and 3 is a syntax error.
    if (digit < '0' || digit > '9' || digit - '0' > parents) return kMarkupParseSyntaxError;
    const std::int32_t index = digit - '0';
    ObjectRecord* named = index == 0 ? object : Parent(object, index - 1);
    if (named == nullptr) return kMarkupParseSyntaxError;
    bool bad = false;
    switch (prefix) {
      case 'X':
      case 'Y': made = AxisLabel(prefix, named, &bad); break;
      case 'd':
      case 'r': made = VariableLabel(prefix, named, &bad); break;
      case '+': made = FormulaOf(named, &bad); break;
      default: made = ObjectLabelMarkup(named, nullptr, field, LabelNestingDepth > 0); break;
    }
    // Must come before the null test, because an unsuitable object also returns null and would be
    // reported as short memory.
    if (bad) return kMarkupParseSyntaxError;
    if (made == nullptr) return kMarkupParseOutOfMemory;
  }
  return Made(node, made, parent);
}

// A calculation named by its caption template: the template of its measure type (its formula),
// parsed for it; null when the type names nothing.
MarkupNode* CalculationNameMarkup(ObjectRecord* calculation, MarkupNode* parent) {
  const std::int32_t type = MeasureTypeOf(calculation);
  // The type indexes MeasureTable, so its range is checked first.
  if (type < 0 || type >= kMeasureTypeCount) return nullptr;
  const std::int16_t item = MeasureTable[type].captionTemplate;
  if (item == kTemplateByParents || item == kTemplateNone) return nullptr;
  char text[256];
  GetIndexedString256(kCaptionTemplateGroup, item, text);
  MarkupNode* name = ParseLabelTemplate(text, calculation);
  // The parent is touched only once the name exists, so after a failure ObjectLabelMarkup can
  // still append the ordinary label to it.
  if (name != nullptr && parent != nullptr) MarkupAppendChild(parent, name);
  return name;
}

// The name field counts only on the last way, through the template table; a formula name or a
// measurement's caption is returned without the category name.
MarkupNode* ObjectLabelMarkup(ObjectRecord* object, MarkupNode* parent, std::int32_t nameField, bool nested) {
  if (object == nullptr) return nullptr;
  if (object->objectClass == kCalculationClass && IsMeasurement(object) &&
      Calculation(object)->measurement.captionMode == kCaptionTemplateName) {
    const std::int32_t length = Calculation(object)->code.codeLength;
    if (FormulaNames.depth == 0) FormulaNames.tokens = 0;
    // The outermost name is built whatever its length, and the limits apply to those inside it. If
    // it takes 60000 tokens, a nested 5000 still fits, and after that a nested 1000 does not, with
    // 536 left. Subtracting from the limit keeps the comparison from overflowing.
    if (FormulaNames.depth == 0 ||
        (FormulaNames.depth < kMaxNestedFormulaNames && length <= kNestedFormulaTokens - FormulaNames.tokens)) {
      ++FormulaNames.depth;
      FormulaNames.tokens += length;
      MarkupNode* name = nullptr;
      if (nested) {
        // The guard's scope ends with this block, so the nesting depth is restored before the
        // fallback below builds the ordinary label.
        const LabelNestingGuard deeper;
        name = CalculationNameMarkup(object, parent);
      } else {
        name = CalculationNameMarkup(object, parent);
      }
      --FormulaNames.depth;
      // Without a name, because the type has none or the parse failed, the calculation goes on to
      // its ordinary label, as it does when a limit was reached.
      if (name != nullptr) return name;
    }
  }
  // A measurement named by its caption template shows that name wherever its label is asked for;
  // a ratio inside another label is the exception, since its template names it by its parents.
  if (object->objectClass == kMeasurementClass && IsMeasurement(object) &&
      Measurement(object)->captionMode == kCaptionTemplateName &&
      !(nested && object->constructionIndex == MeasureRatioConstruction)) {
    if (!nested) return MeasurementLabelMarkup(object, parent);
    const LabelNestingGuard deeper;
    return MeasurementLabelMarkup(object, parent);
  }
  GetLabelText(object, kLabelFromParents, nullptr);
  bool kindShown = false;
  MarkupNode* label = ParseLabelTemplate(LabelTemplateTable[TemplateOf(object, &kindShown)], object);
  if (label == nullptr) return nullptr;
  MarkupNode* result = label;
  // With kLabelAlone, -1, neither side holds and no name is added.
  if (nameField >= 1 || (nameField == kNameUnlessMarked && !kindShown)) {
    char name[256];
    // One byte is held back for the space written after the name. The space may replace the
    // terminator, which does no harm because the run is made by length.
    const std::int32_t nameLength = CategoryNameField(EffectiveObjectCategory(object), kCategorySingular,
                                                      nameField, name, static_cast<std::int32_t>(sizeof name) - 1);
    name[nameLength] = ' ';
    MarkupNode* sequence = MarkupNodeNew(kMarkupSequence, nullptr, 0);
    if (sequence != nullptr && NewTextRun(name, nameLength + 1, sequence) != nullptr) {
      MarkupAppendChild(sequence, label);
      result = MarkupNormalize(sequence, nullptr);
    } else if (sequence != nullptr) {
      // When memory is short for the name, the sequence goes but the label was not yet part of it,
      // so result is still the bare label and the call succeeds without the name.
      MarkupNodeFree(sequence);
    }
  }
  if (parent != nullptr) MarkupAppendChild(parent, result);
  return result;
}
