#include "core/text/objects/measurement_text.h"

#include <cstddef>
#include <cstring>

#include "core/foundation/text_style.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_text_layout.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/strings/indexed_strings.h"
#include "core/services/text_drawing.h"
#include "core/text/markup/choice.h"
#include "core/text/descriptions/label_markup.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_positions.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/objects/measurement_record.h"
#include "core/text/markup/markup_text.h"
#include "core/text/descriptions/number_form.h"
#include "core/text/objects/number_markup.h"
#include "core/text/objects/object_label_markup.h"
#include "core/text/markup/stack.h"
#include "core/text/markup/text_run.h"
#include "core/text/objects/unit_markup.h"

namespace {

constexpr std::int32_t kCaptionTemplateGroup = 6;
constexpr std::int32_t kUnitTextGroup = 7;
constexpr std::int32_t kLevelMarkText = 1;  // "m " before a parent's label of level 2
constexpr std::int32_t kUndefinedText = 2;
constexpr double kOneOverPi = 0.31830988618378997;

constexpr char kNameTemplate[] = "<%N>";
// A function's text: its label, its variable in parentheses, " = " and its formula.
constexpr char kFunctionTemplate[] = "<%[R<H<%0><(<%2xd0>><T' = '><%2x+0>>]>";

// The parse context: the object whose text is expanded (first, so that the codes this expander
// does not know go on to the label expansion); whether its nodes are recorded.
struct MeasurementExpandContext {
  LabelExpandContext label;
  bool record;
};

MeasurementExpandContext* Context(MarkupExpandContext* context) {
  return reinterpret_cast<MeasurementExpandContext*>(context);
}

void SetReference(ObjectRecord* object, std::uint32_t slot, MarkupNode* node) {
  const PointerList references = Measurement(object)->text.references;
  if (slot < PointerListLength(references)) PointerListData(references)[slot] = node;
}

MarkupNode* Reference(const ObjectRecord* object, std::uint32_t slot) {
  return static_cast<MarkupNode*>(PointerListAt(Measurement(object)->text.references, slot));
}

// The nodes named go; so does what the number showed, since a new tree shows nothing yet.
void ClearReferences(ObjectRecord* object) {
  ForgetShownValue(object);
  const PointerList references = Measurement(object)->text.references;
  const std::uint32_t count = PointerListLength(references);
  for (std::uint32_t i = 0; i < count; ++i) PointerListData(references)[i] = nullptr;
}

// Parses a template element under parent with the same context.
[[nodiscard]] ResultCode ParseUnder(MarkupNode** node, const char* text, MarkupNode* parent,
                                    MarkupExpandContext* context) {
  MarkupParser parser{text, 0, context};
  return MarkupParseElement(node, &parser, parent);
}

[[nodiscard]] ResultCode Made(MarkupNode** node, MarkupNode* made) {
  *node = made;
  return made != nullptr ? kMarkupParseOk : kMarkupParseOutOfMemory;
}

// "M" and a reference to a parent: the parent's label, after "m " when that label is joined from
// its own parents (m AB); every other code is a label reference.
[[nodiscard]] ResultCode ParentLabel(MarkupNode** node, const char* code, std::int32_t length, MarkupNode* parent,
                                     MarkupExpandContext* context) {
  ObjectRecord* object = Context(context)->label.object;
  if (code[0] != 'M' || length < 2) return ExpandLabelReference(node, code, length, parent, context);
  const char last = code[length - 1];
  if (last < '0' || last > '9') return kMarkupParseSyntaxError;
  const std::uint32_t digit = static_cast<std::uint32_t>(last - '0');
  ObjectRecord* named = digit == 0 ? object : ObjectParent(object, digit - 1);
  if (named == nullptr) return kMarkupParseSyntaxError;
  GetLabelText(named, kLabelFromParents, nullptr);
  if (ObjectLabel(named)->level != kLabelFromParents) return ExpandLabelReference(node, code + 1, length - 1, parent, context);
  MarkupNode* row = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  char mark[256];
  const std::int32_t markLength = GetIndexedString256(kUnitTextGroup, kLevelMarkText, mark);
  MarkupNode* label = nullptr;
  ResultCode result = kMarkupParseOutOfMemory;
  if (row == nullptr || NewTextRun(mark, markLength, row) == nullptr ||
      (result = ExpandLabelReference(&label, code + 1, length - 1, row, context)) > kMarkupParseWarning) {
    if (row != nullptr) MarkupNodeFree(row);
    return result;
  }
  MarkupAppendChild(parent, row);
  return Made(node, row);
}

// Whether a caption template is a row of quoted texts and references to parents by one digit
// ("<H<T'Distance '><%1><T' to '><%2>>"), the form most measurements are named by.
bool PlainNameRowTemplate(const char* text) {
  if (text[0] != '<' || text[1] != 'H') return false;
  const char* cursor = text + 2;
  while (cursor[0] == '<') {
    if (cursor[1] == '%' && cursor[2] >= '0' && cursor[2] <= '9' && cursor[3] == '>') {
      cursor += 4;
    } else if (cursor[1] == 'T' && cursor[2] == '\'') {
      const char* close = std::strchr(cursor + 3, '\'');
      if (close == nullptr || close[1] != '>') return false;
      cursor = close + 2;
    } else {
      return false;
    }
  }
  return cursor[0] == '>' && cursor[1] == '\0';
}

// The tree such a row template reads to, made directly under parent: its runs, and each
// parent's label as a reference expands to. The answer is the worst of the references'; short
// of memory nothing is left under parent.
[[nodiscard]] ResultCode PlainNameRow(MarkupNode** node, const char* text, MarkupNode* parent,
                                      MarkupExpandContext* context) {
  *node = nullptr;
  MarkupNode* row = MarkupNodeNew(kMarkupSequence, parent, 0);
  if (row == nullptr) return kMarkupParseOutOfMemory;
  ResultCode worst = kMarkupParseOk;
  for (const char* cursor = text + 2; cursor[0] == '<';) {
    ResultCode result = kMarkupParseOutOfMemory;
    if (cursor[1] == '%') {
      MarkupNode* label = nullptr;
      result = ExpandMeasurementReference(&label, cursor + 2, 1, row, context);
      cursor += 4;
    } else {
      const char* close = std::strchr(cursor + 3, '\'');
      if (NewTextRun(cursor + 3, static_cast<std::int32_t>(close - cursor - 3), row) != nullptr) result = kMarkupParseOk;
      cursor = close + 2;
    }
    if (result > kMarkupParseWarning) {
      MarkupNodeFree(row);
      return result;
    }
    if (result > worst) worst = result;
  }
  MarkupMarkForNormalize(row);
  MarkupMarkDirty(row);
  *node = row;
  return worst;
}

// The name part by caption mode.
[[nodiscard]] ResultCode NameMarkup(MarkupNode** node, MarkupNode* parent, MeasurementExpandContext* context) {
  ObjectRecord* object = context->label.object;
  const MeasurementData* data = Measurement(object);
  // A given of a tool being played is named by its label.
  const SketchRecord* sketch = CurrentSketch;
  const bool given = object->evaluationOverride != kNoEvaluationOverride && sketch != nullptr &&
                     object->evaluationOverride < sketch->givenCount;
  switch (given ? kCaptionLabel : data->captionMode) {
    case kCaptionTemplateName: {
      char text[256];
      if (GetIndexedString256(kCaptionTemplateGroup, data->captionTemplate, text) == 0) {
        return Made(node, MarkupNodeNew(kMarkupEmpty, parent, 0));
      }
      if (PlainNameRowTemplate(text)) return PlainNameRow(node, text, parent, &context->label.base);
      return ParseUnder(node, text, parent, &context->label.base);
    }
    case kCaptionNoName: return Made(node, MarkupNodeNew(kMarkupEmpty, parent, 0));
    case kCaptionCustom: {
      MarkupNode* copy = data->customCaption != nullptr ? MarkupCopyTree(data->customCaption)
                                                         : MarkupNodeNew(kMarkupEmpty, nullptr, 0);
      if (copy != nullptr) MarkupAppendChild(parent, copy);
      return Made(node, copy);
    }
    case kCaptionLabel:
      // A given named by its template would be sent back here by ObjectLabelMarkup.
      if (data->captionMode == kCaptionTemplateName) {
        GetLabelText(object, kLabelFromParents, nullptr);
        MarkupNode* plain = ParseLabelTemplate(LabelTemplateTable[0], object);
        if (plain != nullptr) MarkupAppendChild(parent, plain);
        return Made(node, plain);
      }
      return Made(node, ObjectLabelMarkup(object, parent, kLabelAlone, LabelNestingDepth > 0));
    default: return kMarkupParseSyntaxError;
  }
}

// A choice under parent showing its one alternative, the tree alternative() makes (null when
// memory is short): what "<?1<...>>" reads to, made directly, since every value text is built
// of such choices and reading their template cost more than making their nodes. Short of memory
// nothing is left under parent.
template <typename MakeAlternative>
[[nodiscard]] ResultCode ChoiceOfOne(MarkupNode** node, MarkupNode* parent, MakeAlternative alternative) {
  *node = nullptr;
  MarkupNode* choice = MarkupNodeNew(kMarkupChoice, parent, 0);
  if (choice == nullptr) return kMarkupParseOutOfMemory;
  MarkupNode* tree = alternative();
  if (tree == nullptr || ChoiceAppendAlternative(choice, tree) == 0) {
    if (tree != nullptr) MarkupNodeFree(tree);
    MarkupNodeFree(choice);
    return kMarkupParseOutOfMemory;
  }
  MarkupSetAlignmentOrChoice(choice, 1);
  *node = choice;
  return kMarkupParseOk;
}

// "=": the run " = " before the value, an empty element when the value shows no name.
MarkupNode* EqualsSign(const MeasurementData* data, MarkupNode* parent) {
  return data->captionMode == kCaptionNoName ? MarkupNodeNew(kMarkupEmpty, parent, 0) : NewTextRun(" = ", 3, parent);
}

// "U": the measurement's unit, by its dimensions.
MarkupNode* MeasurementUnit(ObjectRecord* object, MarkupNode* parent) {
  std::int32_t lengthExponent = 0;
  std::int32_t angleExponent = 0;
  bool inconsistent = false;
  GetMeasureDimensions(object, &lengthExponent, &angleExponent, &inconsistent);
  return UnitMarkup(angleExponent, lengthExponent, parent, Measurement(object)->piMultiples != 0);
}

// "u": the unit in a choice, which shows it with a number and hides it otherwise.
[[nodiscard]] ResultCode UnitChoice(MarkupNode** node, MarkupNode* parent, MeasurementExpandContext* context) {
  ObjectRecord* object = context->label.object;
  const ResultCode result = ChoiceOfOne(node, parent, [object] { return MeasurementUnit(object, nullptr); });
  if (result <= kMarkupParseWarning && context->record) SetReference(object, kUnitChoiceSlot, *node);
  return result;
}

// "C": the value in a choice: the equals sign, the number's run and, for a value with
// dimensions, the unit's choice.
[[nodiscard]] ResultCode ValueChoice(MarkupNode** node, MarkupNode* parent, MeasurementExpandContext* context) {
  ObjectRecord* object = context->label.object;
  std::int32_t lengthExponent = 0;
  std::int32_t angleExponent = 0;
  bool inconsistent = false;
  GetMeasureDimensions(object, &lengthExponent, &angleExponent, &inconsistent);
  const bool unitless = inconsistent || (lengthExponent == 0 && angleExponent == 0);
  const ResultCode result = ChoiceOfOne(node, parent, [&]() -> MarkupNode* {
    MeasurementData* data = Measurement(object);
    MarkupNode* row = MarkupNodeNew(kMarkupSequence, nullptr, 0);
    MarkupNode* part = nullptr;
    if (row == nullptr) return nullptr;
    if (EqualsSign(data, row) == nullptr || !NumberMarkupNewText(data->text.references, kNumberSlots, row, &part) ||
        (!unitless && UnitChoice(&part, row, context) > kMarkupParseWarning)) {
      MarkupNodeFree(row);
      return nullptr;
    }
    return row;
  });
  if (result <= kMarkupParseWarning && context->record) SetReference(object, kValueChoiceSlot, *node);
  return result;
}

// What a write of the shown value leaves to the caller.
enum class ShownValueWrite {
  kUnchanged,      // the text and its layout are as they were
  kExtentChanged,  // laid out already: the bounds follow its width
  kLayoutNeeded,   // marked for a layout
};

// A number written over a number in a text laid out before is laid out alone (the run, and what
// its width moves); the answer is as MarkupRewriteLaidOutRun's.
// A context that measures in a value's text box style on a screen port, for one call.
class ValueTextMeasuring {
 public:
  explicit ValueTextMeasuring(const MeasurementData* data)
      : port_(AcquireScreenDC(CurrentSketch, nullptr)), context_{port_, data->text.style, 0, 0} {
    TextContextPushState(&context_);
    SelectTextStyle(&context_);
  }
  ~ValueTextMeasuring() {
    TextContextPopState(&context_);
    if (port_ != nullptr) ReleaseScreenDC(CurrentSketch, port_);
  }
  ValueTextMeasuring(const ValueTextMeasuring&) = delete;
  ValueTextMeasuring& operator=(const ValueTextMeasuring&) = delete;
  TextDrawContext* context() { return &context_; }

 private:
  DrawingPort* port_;
  TextDrawContext context_;
};

std::int32_t RewriteLaidOutNumber(MeasurementData* data, MarkupNode* choice, MarkupNode* run, const char* text) {
  ValueTextMeasuring measuring(data);
  return MarkupRewriteLaidOutRun(run, text, choice, data->text.markup, measuring.context());
}

// Whether the number run can be laid out alone: its path is found plain once per shape of the
// tree (a rebuild, or a number written with an exponent, forgets it).
bool NumberPathPlain(MeasurementData* data, MarkupNode* run, MarkupNode* choice) {
  if (data->numberPathPlain == 0) data->numberPathPlain = MarkupRunPathPlain(run, choice, data->text.markup) ? 1 : 2;
  return data->numberPathPlain == 1;
}

// Whether the number shown is what the value shows: read off the range of values that show as
// it, so that neither the text nor the markup is read.
bool ShowsValueAlready(const MeasurementData* data) {
  if (data->shownState != kShownNumber || !data->valueDefined || data->shownPrecision != data->precision) return false;
  const double shown = data->piMultiples ? data->value * kOneOverPi : data->value;
  return shown >= data->shownLow && shown <= data->shownHigh;
}

// After a rebuild the object's style is its text box's style with what the whole new text
// shares: a name in a style of its own leaves that part of the box's style as it is.
void AdoptRebuiltTextStyle(ObjectRecord* object, const MeasurementData* data) {
  MarkupNode* markup = data->text.markup;
  if (markup == nullptr) return;
  TextStyle common{};
  if (markup->dirty == kMarkupClean) {
    // The walk over the leaves reads only their laid-out positions and the styles above them,
    // so a text just laid out needs no port, nor its drawing state saved.
    TextDrawContext styles{nullptr, data->text.style, 0, 0};
    MarkupCommonStyle(markup, &styles, 0, markup->metrics.positions, &common);
  } else {
    ValueTextMeasuring measuring(data);
    MarkupCommonStyle(markup, measuring.context(), 0, markup->metrics.positions, &common);
  }
  TextStyle style = data->text.style;
  TextStyleApply(&style, &common);
  // A value box has its block from its creation.
  if (TextStyleBlock* own = MutableObjectTextStyle(object)) own->style = style;
}

// Remembers the values that show as the number just written.
void KeepShownRange(MeasurementData* data, double shown) {
  data->shownState = kShownNumber;
  data->shownPrecision = static_cast<std::int8_t>(data->precision);
  if (!PlainNumberRange(shown, data->precision, &data->shownLow, &data->shownHigh)) {
    data->shownLow = 1;
    data->shownHigh = 0;
  }
}

// The text of a run, empty for none.
const char* RunText(const MarkupNode* run) {
  std::int32_t length = 0;
  const char* text = TextRunGetText(run, &length);
  return text != nullptr ? text : "";
}

// Whether the run holds exactly the text. Compared by length first, so that nothing past the
// run's bytes is read (a short text ends its node).
bool RunHolds(const MarkupNode* run, const char* text) {
  std::int32_t length = 0;
  const char* held = TextRunGetText(run, &length);
  return held != nullptr && std::strlen(text) == static_cast<std::size_t>(length) &&
         std::memcmp(held, text, static_cast<std::size_t>(length)) == 0;
}

// Writes the value, or "undefined", into the number markup, and shows the unit exactly with a
// number. What is already shown is not written again, so that a recompute that changes nothing
// on the screen leaves the markup, and its layout, alone.
ShownValueWrite WriteShownValue(ObjectRecord* object, MeasurementData* data) {
  const std::int8_t before = data->shownState;
  if (ShowsValueAlready(data)) return ShownValueWrite::kUnchanged;
  if (!data->valueDefined && before == kShownUndefined) return ShownValueWrite::kUnchanged;
  MarkupNode* run = Reference(object, kNumberSlots + kNumberRunSlot);
  MarkupNode* value = Reference(object, kValueChoiceSlot);
  NumberForm form;
  bool plain = false;
  double shown = 0;
  if (data->valueDefined) {
    shown = data->piMultiples ? data->value * kOneOverPi : data->value;
    // Outside its range (or where it has none) a value may still show what the run shows.
    const bool shownAsBefore = before == kShownNumber && data->shownPrecision == data->precision && run != nullptr;
    const bool ranged = data->shownLow <= data->shownHigh;
    if (shownAsBefore && !ranged && PlainNumberShows(shown, data->precision, RunText(run))) {
      return ShownValueWrite::kUnchanged;
    }
    ComputeNumberForm(shown, data->precision, kSignPlain, &form);
    plain = form.alternative == kNoExponent && !form.needsExponentChoice;
    if (shownAsBefore && ranged && plain && RunHolds(run, form.mantissa)) {
      KeepShownRange(data, shown);  // just outside the range, the text is still the same
      return ShownValueWrite::kUnchanged;
    }
  }
  // A run still waiting for its layout was written since the value choice was last laid out,
  // and that write marked the choice (laying the choice out lays the run out too).
  const bool awaitingLayout = run != nullptr && run->dirty == kMarkupDirtySelf;
  if (data->valueDefined) {
    // A plain number after a plain number: its exponent choice, if any, already shows none.
    const bool overNumber = plain && before == kShownNumber && run != nullptr;
    if (overNumber && run->dirty == kMarkupClean && NumberPathPlain(data, run, value)) {
      const std::int32_t width = RewriteLaidOutNumber(data, value, run, form.mantissa);
      // Short of memory the run keeps its old text and layout, so the next refresh must write.
      if (width == kMarkupRunKept) {
        data->shownState = kShownUnknown;
        return ShownValueWrite::kUnchanged;
      }
      KeepShownRange(data, shown);
      if (width == kMarkupFullLayoutNeeded) return ShownValueWrite::kLayoutNeeded;
      return width != 0 ? ShownValueWrite::kExtentChanged : ShownValueWrite::kUnchanged;
    }
    const bool written = overNumber ? TextRunSetString(run, form.mantissa) != 0
                                    : WriteNumberForm(data->text.references, kNumberSlots, form);
    if (!overNumber) data->numberPathPlain = 0;  // the number's nodes may have changed shape
    // Short of memory the run keeps its old text, so the next refresh must write again.
    if (plain && written) {
      KeepShownRange(data, shown);
    } else {
      data->shownState = kShownUnknown;
    }
  } else {
    char undefined[256];
    GetIndexedString256(kUnitTextGroup, kUndefinedText, undefined);
    NumberMarkupSetText(data->text.references, kNumberSlots, undefined);
    data->shownState = kShownUndefined;
  }
  const bool wasDefined = before == kShownNumber;
  if (before == kShownUnknown || wasDefined != (data->valueDefined != 0)) {
    if (MarkupNode* unit = Reference(object, kUnitChoiceSlot)) {
      MarkupSetAlignmentOrChoice(unit, data->valueDefined ? 1 : 0);
    }
  }
  // The number lives in the value choice's alternative, which does not pass its changes up.
  if (!awaitingLayout && value != nullptr) MarkupMarkDirty(value);
  return ShownValueWrite::kLayoutNeeded;
}

}  // namespace

[[nodiscard]] ResultCode ExpandMeasurementReference(MarkupNode** node, const char* code, std::int32_t length, MarkupNode* parent,
                                      MarkupExpandContext* context) {
  MeasurementExpandContext* expand = Context(context);
  ObjectRecord* object = expand->label.object;
  MeasurementData* data = Measurement(object);
  if (length < 1) return kMarkupParseSyntaxError;
  if (length == 1) {
    switch (code[0]) {
      case 'N': {
        const ResultCode result = NameMarkup(node, parent, expand);
        if (result <= kMarkupParseWarning && expand->record) SetReference(object, kNameNodeSlot, *node);
        return result;
      }
      case 'C': return ValueChoice(node, parent, expand);
      case '=': return Made(node, EqualsSign(data, parent));
      case 'V': return NumberMarkupNewText(data->text.references, kNumberSlots, parent, node) ? kMarkupParseOk
                                                                                           : kMarkupParseOutOfMemory;
      case 'u': return UnitChoice(node, parent, expand);
      case 'U': return Made(node, MeasurementUnit(object, parent));
      default: break;
    }
  }
  if (code[0] == 'R' && length > 3) {
    char text[256];
    if (length - 1 >= static_cast<std::int32_t>(sizeof text)) return kMarkupParseSyntaxError;
    std::memcpy(text, code + 1, static_cast<std::size_t>(length - 1));
    text[length - 1] = '\0';
    return ParseUnder(node, text, parent, context);
  }
  return ParentLabel(node, code, length, parent, context);
}

bool BuildMeasurementMarkup(ObjectRecord* object) {
  MeasurementData* data = Measurement(object);
  data->text.rebuilding = 1;
  ClearReferences(object);
  std::int32_t lengthExponent = 0;
  std::int32_t angleExponent = 0;
  bool inconsistent = false;
  GetMeasureDimensions(object, &lengthExponent, &angleExponent, &inconsistent);
  // The unit is decided before the tree is built, since the unit node shows it.
  const std::int32_t angleUnit = SketchAngleUnit();
  const std::int32_t piMultiples = data->piMultiples;
  data->piMultiples = angleUnit == kAngleRadians && !inconsistent && lengthExponent == 0 && angleExponent == 1;
  MeasurementExpandContext context{{{ExpandMeasurementReference, nullptr, 0}, object},
                                   object->evaluationOverride == kNoEvaluationOverride};
  // The tree "<H<%N><%C>>" reads to: a row of the name and the value's choice.
  MarkupNode* tree = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  MarkupNode* part = nullptr;
  const bool built = tree != nullptr &&
                     ExpandMeasurementReference(&part, "N", 1, tree, &context.label.base) <= kMarkupParseWarning &&
                     ExpandMeasurementReference(&part, "C", 1, tree, &context.label.base) <= kMarkupParseWarning;
  if (!built && tree != nullptr) MarkupNodeFree(tree);
  // What the name holds nests no deeper than the limit, but a caption sits two levels down.
  if (built) tree = MarkupFlattenBeyondDepth(tree);
  if (!built || tree == nullptr) {
    ClearReferences(object);
    data->piMultiples = piMultiples;
    data->text.rebuilding = 0;
    return false;
  }
  if (data->text.markup != nullptr) MarkupNodeFree(data->text.markup);
  data->text.markup = MarkupNormalize(tree, &data->text.style);
  data->lengthUnit = SketchLengthUnit();
  data->angleUnit = angleUnit;
  data->text.rebuilding = 0;
  return true;
}

MarkupNode* MeasurementTemplateNameMarkup(ObjectRecord* object) {
  char text[256];
  if (GetIndexedString256(kCaptionTemplateGroup, Measurement(object)->captionTemplate, text) == 0) {
    return MarkupNodeNew(kMarkupEmpty, nullptr, 0);
  }
  MeasurementExpandContext context{{{ExpandMeasurementReference, nullptr, 0}, object}, false};
  MarkupNode* tree = nullptr;
  return MarkupParse(&tree, text, &context.label.base) > kMarkupParseWarning ? nullptr : tree;
}

void UpdateMeasurementText(ObjectRecord* object) {
  MeasurementData* data = Measurement(object);
  if (data->text.references == 0) return;
  // Most recomputes leave the number as it is shown, and the markup is not read at all.
  if (data->lengthUnit == SketchLengthUnit() && data->angleUnit == SketchAngleUnit() && ShowsValueAlready(data)) return;
  bool rebuilt = false;
  if (Reference(object, kNameNodeSlot) == nullptr) {
    rebuilt = BuildMeasurementMarkup(object);
  } else if (data->lengthUnit != SketchLengthUnit() || data->angleUnit != SketchAngleUnit()) {
    if (Reference(object, kUnitChoiceSlot) != nullptr) {
      rebuilt = BuildMeasurementMarkup(object);
    } else {
      data->lengthUnit = SketchLengthUnit();
      data->angleUnit = SketchAngleUnit();
    }
  }
  if (Reference(object, kNameNodeSlot) == nullptr) return;
  // An unchanged text keeps its layout and the object its bounds; one laid out already only
  // sizes them again.
  if (WriteShownValue(object, data) != ShownValueWrite::kUnchanged) RelayoutObjectText(object, false);
  if (rebuilt) AdoptRebuiltTextStyle(object, data);
}

void SetValueCaptionMode(ObjectRecord* object, std::int32_t mode, MarkupNode* customCaption) {
  MeasurementData* data = Measurement(object);
  if (data->captionMode == kCaptionCustom && data->customCaption != nullptr && data->customCaption != customCaption) {
    MarkupNodeFree(data->customCaption);
  }
  data->customCaption = mode == kCaptionCustom ? customCaption : nullptr;
  if (mode != kCaptionCustom && customCaption != nullptr) MarkupNodeFree(customCaption);
  if (mode == data->captionMode && mode != kCaptionCustom) return;
  data->captionMode = mode;
  ClearReferences(object);
  if (object->evaluationOverride == kNoEvaluationOverride) UpdateObjectAndRedraw(object);
}

MarkupNode* BuildValueNameMarkup(ObjectRecord* object, MarkupNode* parent) {
  const PointerList references = Measurement(object)->text.references;
  MarkupNode* savedName = references != 0 ? Reference(object, kNameNodeSlot) : nullptr;
  MeasurementExpandContext context{{{ExpandMeasurementReference, nullptr, 0}, object}, false};
  MarkupNode* name = nullptr;
  const ResultCode result = MarkupParse(&name, kNameTemplate, &context.label.base);
  if (references != 0) SetReference(object, kNameNodeSlot, savedName);
  if (result > kMarkupParseWarning) return nullptr;
  name = MarkupNormalize(name, nullptr);
  if (parent != nullptr) MarkupAppendChild(parent, name);
  return name;
}

MarkupNode* MeasurementLabelMarkup(ObjectRecord* object, MarkupNode* parent) {
  if (Measurement(object)->captionMode != kCaptionNoName) return BuildValueNameMarkup(object, parent);
  // Derived as any label that is shown, so that a placeholder never stands for the name.
  std::int32_t length = 0;
  const char* text = GetLabelText(object, kLabelFromParents, &length);
  return NewTextRun(text, length, parent);
}

void ShowValueWithLabel(ObjectRecord* object) {
  if (object->objectClass == kMeasurementClass || object->objectClass == kCalculationClass) {
    SetValueCaptionMode(object, kCaptionLabel, nullptr);
  }
}

void PrefetchMeasurementText(const ObjectRecord* object) {
  const PointerList references = Measurement(object)->text.references;
  std::uint32_t count = 0;
  void* const* slots = PointerListItems(references, &count);
  if (count <= kNumberSlots + kNumberRunSlot || slots[kNumberSlots + kNumberRunSlot] == nullptr) return;
  const char* run = static_cast<const char*>(slots[kNumberSlots + kNumberRunSlot]);
  __builtin_prefetch(run);
  __builtin_prefetch(run + offsetof(TextRunNode, text));
  __builtin_prefetch(run + sizeof(TextRunNode) - 1);
}

void RefreshMeasurementText(ObjectRecord* object) {
  if (object->objectClass == kCalculationClass && !HasMeasuredValue(object)) return UpdateFunctionMarkup(object);
  if (!IsHiddenUnreferenced(object)) UpdateMeasurementText(object);
}

void UpdateFunctionMarkup(ObjectRecord* function) {
  TextObjectPart* text = &Measurement(function)->text;
  if (text->references == 0 || PointerListData(text->references)[0] != nullptr || text->rebuilding) return;
  text->rebuilding = 1;
  MarkupNode* tree = ParseLabelTemplate(kFunctionTemplate, function);
  text->rebuilding = 0;
  if (tree == nullptr) return;
  if (text->markup != nullptr) MarkupNodeFree(text->markup);
  text->markup = MarkupNormalize(tree, &text->style);
  // Not a node: the mark that the text is built, until the cache is dropped.
  PointerListData(text->references)[0] = reinterpret_cast<void*>(~std::uintptr_t{0});
  RelayoutObjectText(function, false);
}
