/*
 * Builds and refreshes the markup of texts that show coordinates or the equation of a line or
 * circle. UpdateCoordinateText computes the values from the text's two parents, then either builds
 * a whole tree or only rewrites the numbers in the existing one. A build parses one string
 * template for each form of a group into the alternatives of a single choice node, so a change of
 * form within the group needs only another selection. The text's reference list ties the steps
 * together: it holds the choice, the number slots and, for polar texts, the angle unit.
 */
#include "core/text/objects/coordinate_text_markup.h"

#include <iterator>

#include "core/foundation/pointer_list.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/object_text_layout.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/units.h"
#include "core/strings/indexed_strings.h"
#include "core/text/markup/choice.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/number_markup.h"
#include "core/text/objects/object_label_markup.h"
#include "core/text/markup/stack.h"
#include "core/text/objects/unit_markup.h"

// CoordinateTextForms, one row per CoordinateTextForm. A field id is 3 * (letter - 'a') + 1, the
// first of the three reference slots its number takes; mode 4 is a value that is not shown.
//            template  modes           alt  fields (ids step by 3: a at 1 up to l at 34)
const CoordinateTextFormRow CoordinateTextForms[] = {
    /* 0 */ {17, {0, 0, 4, 4}, 1, {1, 4, 0, 0}},      // rectangular coordinates (x, y)
    /* 1 */ {18, {0, 0, 4, 4}, 1, {1, 4, 0, 0}},      // polar coordinates (r, theta)
    /* 2 */ {19, {2, 1, 4, 4}, 1, {1, 4, 0, 0}},      // y = mx + b
    /* 3 */ {20, {0, 4, 4, 4}, 2, {7, 0, 0, 0}},      // x = c
    /* 4 */ {21, {4, 0, 4, 4}, 3, {0, 10, 0, 0}},     // y = b
    /* 5 */ {22, {1, 1, 0, 4}, 1, {1, 4, 7, 0}},      // circle off both axes
    /* 6 */ {23, {4, 1, 0, 4}, 2, {0, 10, 13, 0}},    // circle centred on the y axis
    /* 7 */ {24, {1, 4, 0, 4}, 3, {16, 0, 19, 0}},    // circle centred on the x axis
    /* 8 */ {25, {4, 4, 0, 4}, 4, {0, 0, 22, 0}},     // circle centred at the origin
    /* 9 */ {26, {1, 1, 0, 0}, 5, {25, 28, 31, 34}},  // circle with unequal units
};
// Forms index the table directly, so a row added or removed has to be matched in the constant.
static_assert(std::size(CoordinateTextForms) == kCoordinateTextFormCount);
static_assert(kCircleUnequalUnitsForm + 1 == kCoordinateTextFormCount);

namespace {

constexpr std::int32_t kCaptionTemplateGroup = 6;
// Number fields start at slot 1, which keeps slot 0 free for the choice node.
constexpr std::uint32_t kChoiceSlot = 0;
// Polar texts keep the angle unit their tree was built with (plus one, so that 0 is none).
constexpr std::uint32_t kAngleUnitSlot = 7;

struct CoordinateExpandContext {
  MarkupExpandContext base;  // first, so that the parser's context leads back here
  const CoordinateTextRecord* record;
};

PointerList References(ObjectRecord* text) { return TextData(text)->references; }

void* Slot(ObjectRecord* text, std::uint32_t slot) { return PointerListAt(References(text), slot); }

// The list is not grown: a slot beyond its length is silently skipped.
void SetSlot(ObjectRecord* text, std::uint32_t slot, void* value) {
  const PointerList references = References(text);
  if (slot < PointerListLength(references)) PointerListData(references)[slot] = value;
}

std::intptr_t AngleUnitSlotValue() { return SketchAngleUnit() + 1; }

// Stores the node and turns a null one into the parser's out of memory result.
[[nodiscard]] ResultCode Made(MarkupNode** node, MarkupNode* made) {
  *node = made;
  return made != nullptr ? kMarkupParseOk : kMarkupParseOutOfMemory;
}

// The system's axis of that direction: its first parent when that one's direction matches.
ObjectRecord* SystemAxis(ObjectRecord* system, bool horizontal) {
  ObjectRecord* first = ObjectParent(system, 0);
  ObjectRecord* second = ObjectParent(system, 1);
  // When the first parent is no axis, the second is returned without a look at its direction, and
  // it may be null.
  if (first == nullptr || first->objectClass != kAxisClass) return second;
  const bool firstHorizontal = ObjectClassData<AxisData>(first)->horizontal != 0;
  return firstHorizontal == horizontal ? first : second;
}

// The first and last rows of the choice that holds the form.
void FormGroup(std::int32_t form, std::int32_t* first, std::int32_t* last) {
  // Climbs while the alternative numbers rise, then counts back from the last one. Form 3 has
  // alternative 2, climbs to row 4 with alternative 3 and stops before row 5, which has 1; the
  // first row is 4 - 3 + 1 = 2. This needs the rows of a group to be adjacent and numbered from 1
  // without gaps.
  std::int32_t end = form;
  while (end + 1 < kCoordinateTextFormCount &&
         CoordinateTextForms[end + 1].alternative > CoordinateTextForms[end].alternative) {
    ++end;
  }
  *last = end;
  *first = end - CoordinateTextForms[end].alternative + 1;
}

bool ValidForm(std::int32_t form) { return form >= 0 && form < kCoordinateTextFormCount; }

}  // namespace

// Turns a one-letter template escape into a node: a to l make numbers, the capitals make labels or
// the angle unit. The context must be the one ParseCoordinateTemplate sets up, since the record is
// reached by casting it back.
[[nodiscard]] ResultCode CoordinateTemplateEscape(MarkupNode** node, const char* code, std::int32_t length, MarkupNode* parent,
                                    MarkupExpandContext* context) {
  const CoordinateTextRecord* record = reinterpret_cast<CoordinateExpandContext*>(context)->record;
  if (length != 1) return kMarkupParseSyntaxError;
  const char letter = code[0];
  if (letter >= 'a' && letter <= 'l') {
    // For example, c gives 3 * 2 + 1 = 7, the field that x = c uses in the table.
    const std::int32_t field = 3 * (letter - 'a') + 1;
    return NumberMarkupNewText(References(record->text), field, parent, node) ? kMarkupParseOk
                                                                                : kMarkupParseOutOfMemory;
  }
  switch (letter) {
    case 'A': return Made(node, ObjectLabelMarkup(record->measured, parent, kLabelAlone, false));
    case 'X':
    case 'Y': {
      ObjectRecord* axis = SystemAxis(record->system, letter == 'X');
      if (axis == nullptr) return kMarkupParseSyntaxError;
      return Made(node, ObjectLabelMarkup(axis, parent, kLabelAlone, false));
    }
    case 'U':
      // Remembers the unit so that UpdateCoordinateText can notice a change. The slot is free in
      // polar texts, whose two numbers take slots 1 to 6.
      SetSlot(record->text, kAngleUnitSlot, reinterpret_cast<void*>(AngleUnitSlotValue()));
      return Made(node, UnitMarkup(1, 0, parent, SketchAngleUnit() == kAngleRadians));
    default: return kMarkupParseSyntaxError;
  }
}

MarkupNode* ParseCoordinateTemplate(const CoordinateTextRecord* record, std::int32_t templateIndex) {
  char text[256];
  if (GetIndexedString256(kCaptionTemplateGroup, templateIndex, text) == 0) return nullptr;
  CoordinateExpandContext context{{CoordinateTemplateEscape, nullptr, 0}, record};
  MarkupNode* tree = nullptr;
  if (MarkupParse(&tree, text, &context.base) >= kMarkupParseOutOfMemory) return nullptr;
  return tree;
}

// Parses all alternatives before the old markup is freed, so a failure returns false with
// part->markup still in place.
bool BuildCoordinateText(const CoordinateTextRecord* record) {
  if (!ValidForm(record->values.form)) return false;
  ObjectRecord* text = record->text;
  MarkupNode* choice = MarkupNodeNew(kMarkupChoice, nullptr, 0);
  if (choice == nullptr) return false;
  TextObjectPart* part = TextData(text);
  // While this is set, UpdateCoordinateText returns at once, so an update arriving during the
  // build cannot start another. Both ways out below have to clear it.
  part->rebuilding = 1;
  std::int32_t first = 0;
  std::int32_t last = 0;
  FormGroup(record->values.form, &first, &last);
  // Has to precede the loop, because parsing the templates fills the reference slots anew.
  ClearLiveTextCache(text);
  for (std::int32_t row = first; row <= last; ++row) {
    MarkupNode* tree = ParseCoordinateTemplate(record, CoordinateTextForms[row].templateIndex);
    if (tree == nullptr || ChoiceAppendAlternative(choice, tree) == 0) {
      // A tree that was not appended is still owned here; those already appended go with the
      // choice.
      if (tree != nullptr) MarkupNodeFree(tree);
      MarkupNodeFree(choice);
      ClearLiveTextCache(text);
      part->rebuilding = 0;
      return false;
    }
  }
  // UpdateCoordinateNumbers finds the choice through this slot, so it is set before that call.
  SetSlot(text, kChoiceSlot, choice);
  if (part->markup != nullptr) MarkupNodeFree(part->markup);
  part->markup = choice;
  UpdateCoordinateNumbers(record);
  part->rebuilding = 0;
  return true;
}

void UpdateCoordinateNumbers(const CoordinateTextRecord* record) {
  auto* choice = static_cast<MarkupNode*>(Slot(record->text, kChoiceSlot));
  if (choice == nullptr || !ValidForm(record->values.form)) return;
  const CoordinateTextFormRow& row = CoordinateTextForms[record->values.form];
  MarkupSetAlignmentOrChoice(choice, row.alternative);
  const PointerList references = References(record->text);
  for (int i = 0; i < 4; ++i) {
    // A zero field means the form does not show that value. Each form writes to fields of its own:
    // y = mx + b puts its first two values in fields 1 and 4, while y = b puts only the second, in
    // field 10.
    if (row.fields[i] == 0) continue;
    FormatNumberIntoMarkup(references, row.fields[i], record->values.values[i], record->values.precisions[i],
                           row.modes[i]);
  }
  std::int32_t selected = 0;
  // The selection is read back, and the alternative is touched only if it is really the one
  // selected.
  ChoiceSelected(choice, &selected);
  if (selected == row.alternative) ChoiceTouchAlternative(choice, row.alternative);
}

void UpdateCoordinateText(ObjectRecord* text, ObjectRecord** parents) {
  TextObjectPart* part = TextData(text);
  if (part->rebuilding != 0 || part->references == 0 || IsHiddenUnreferenced(text)) return;
  CoordinateTextRecord record{text, parents[0], parents[1], {}};
  // The parents are the measured object and then the coordinate system. If no values come out, the
  // text becomes undefined and its markup stays as it was.
  if (!ComputeCoordinateText(text->constructionIndex, record.measured, record.system, &record.values)) {
    text->defined = 0;
    return;
  }
  // The unit is part of the parsed tree, so new numbers alone would leave the old unit showing; a
  // changed unit forces a rebuild.
  const bool polarUnitChanged =
      text->constructionIndex == MeasurePolarCoordinatesConstruction &&
      reinterpret_cast<std::intptr_t>(Slot(text, kAngleUnitSlot)) != AngleUnitSlotValue();
  if (Slot(text, kChoiceSlot) == nullptr || polarUnitChanged) {
    if (!BuildCoordinateText(&record)) return;
  } else {
    UpdateCoordinateNumbers(&record);
  }
  // New numbers or another form can change the text's size, so layout follows both paths; a failed
  // build returns before it.
  RelayoutObjectText(text, true);
}

void InstallCoordinateTexts() {
  SetCoordinateTextUpdate(UpdateCoordinateText);
}
