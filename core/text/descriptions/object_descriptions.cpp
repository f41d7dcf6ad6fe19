/*
 * Builds the sentence that describes an object by picking a template for its construction and
 * expanding the caret escapes in it. DescriptionTemplateIndex picks the template,
 * DescriptionFromTemplate measures and then writes the result, and ExpandCaretTemplate comes back
 * through CaretCallbackOf for the text of each escape. DescriptionEscapeValue has EscapeText write
 * that text into a temporary block and copies out as much as was asked for. The "#" escape nests:
 * its existence note is itself a template, expanded by the same route, possibly for a parent
 * instead of the object. Object and precision travel through these calls in a DescriptionContext.
 */
#include "core/text/descriptions/object_descriptions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/expr/calculation_objects.h"
#include "core/expr/formula_text.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/model/graph/object_labels.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/category_names.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/iteration_counts.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/parametric_colour.h"
#include "core/model/objects/transformations.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/strings/indexed_strings.h"
#include "core/text/descriptions/number_form.h"
#include "core/text/descriptions/number_text.h"
#include "core/text/descriptions/text_templates.h"

namespace {

constexpr std::int32_t kTemplateSize = 256;
// The size of the block DescriptionEscapeValue allocates. The writers below EscapeText take a bare
// char pointer and rely on this many bytes behind it.
constexpr std::int32_t kEscapeSize = 1024;
constexpr std::int32_t kOneParentMissingNote = 2;
constexpr std::int32_t kParentsMissingNote = 3;
constexpr std::int32_t kMiscellaneousGroup = 3;
constexpr std::int32_t kCommaItem = 19;
// This group holds the unit texts in two runs. The stored unit number is added to the base of its
// run, so length unit 2 is item 9 + 2 = 11 and angle unit 1 is item 12 + 1 = 13.
constexpr std::int32_t kUnitTextGroup = 7;
constexpr std::int32_t kLengthUnitNames = 9;  // + length unit
constexpr std::int32_t kAngleUnitNames = 12;  // + angle unit
constexpr std::int32_t kCalculatorGroup = 14;
constexpr std::int32_t kVariableNames = 34;   // + form
constexpr std::int32_t kMostListedLabels = 6;

// What the escapes need to know, handed through the expander as its untyped context. It lives on
// the caller's stack, which is enough because the expander uses it only during the call.
struct DescriptionContext {
  ObjectRecord* object;
  std::int32_t precision;
};

std::int32_t ParentCount(const ObjectRecord* object) { return PointerListLength(object->parents); }

// The data list holds plain words in pointer-typed entries, so an entry is turned back into a
// number here and must not be followed as an address.
std::uintptr_t DataWord(const ObjectRecord* object, std::uint32_t index) {
  return reinterpret_cast<std::uintptr_t>(PointerListAt(object->data, index));
}

// The letters that name a parent: B to Y for parent 0 on, less the letters of their own.
bool IsParentEscape(char upper) {
  // The range test comes first because strchr also finds the terminating NUL, so a zero character
  // would otherwise count as found. Skipped letters still use up a parent number: "H" is parent 6
  // and "J" is parent 8, so no letter names parent 7.
  return upper >= 'B' && upper <= 'Y' && std::strchr("IWXY", upper) == nullptr;
}

// Follows the CaretCallback contract: without a buffer or a positive count it answers the full
// length, otherwise the number of bytes copied. No NUL is added, since the expander keeps track of
// the end itself.
std::int32_t Copy(const char* text, std::int32_t length, std::int32_t count, char* buffer) {
  if (buffer == nullptr || count <= 0) return length;
  const std::int32_t copied = count < length ? count : length;
  std::memcpy(buffer, text, static_cast<std::size_t>(copied));
  return copied;
}

// Declared ahead because the calls form a circle: ExpandFor passes this callback, which leads to
// EscapeText, ExistenceNote and back to ExpandFor.
std::int32_t CaretCallbackOf(char code, std::int32_t field, void* context, std::int32_t count, char* output);

// Expands a caret template with the object's escapes into a buffer of size bytes (NUL written).
std::int32_t ExpandFor(ObjectRecord* object, std::int32_t precision, const char* text, char* buffer, std::int32_t size) {
  DescriptionContext context{object, precision};
  const auto length = static_cast<std::int32_t>(std::strlen(text));
  // The expander writes no NUL, so it is given one byte less than the buffer holds and the
  // terminator goes right after the bytes it reports. A longer text is cut and ends with the
  // ellipsis.
  const std::int32_t written = ExpandCaretTemplate(text, length, kCutExpansion, size - 1, buffer, CaretCallbackOf, &context);
  buffer[written] = '\0';
  return written;
}

// Why an undefined object does not exist: the note of its construction, or the one that names
// its missing parent.
std::int32_t ExistenceNote(ObjectRecord* object, std::int32_t precision, char* buffer, std::int32_t size) {
  buffer[0] = '\0';
  if (object->defined != 0) return 0;
  const SketchRecord* sketch = CurrentSketch;
  // No note is given while the sketch is in one of the two modes that build stored objects, even
  // if the object is undefined at that moment.
  if (sketch != nullptr && (sketch->creationMode == kCreationBuildingStored ||
                            sketch->creationMode == kCreationBuildingStoredAlternate)) {
    return 0;
  }
  // Looks for undefined parents before settling on the construction's own note, since a missing
  // parent explains the object's absence better than its own geometry does. Null entries are
  // passed over.
  ObjectRecord* missing = nullptr;
  std::int32_t missingCount = 0;
  for (std::int32_t i = 0; i < ParentCount(object); ++i) {
    ObjectRecord* parent = ObjectParent(object, static_cast<std::uint32_t>(i));
    if (parent != nullptr && parent->defined == 0) {
      missing = parent;
      ++missingCount;
    }
  }
  std::int32_t item = IsConstructionIndex(object->constructionIndex)
                          ? ConstructionDescriptorTable[object->constructionIndex].existenceNote
                          : 0;
  // The object whose label and parents the note's escapes refer to. With exactly one missing
  // parent it becomes that parent, so "^A" in the note names the parent and not the described
  // object.
  ObjectRecord* named = object;
  if (missingCount == 1) {
    item = kOneParentMissingNote;
    named = missing;
  } else if (missingCount > 1) {
    item = kParentsMissingNote;
  }
  char note[kTemplateSize];
  GetIndexedString256(kExistenceNoteGroup, item, note);
  return ExpandFor(named, precision, note, buffer, size);
}

// Names a common category of the parents: the category all of them are, plural for several.
std::int32_t CommonParentCategoryName(const ObjectRecord* object, char* buffer, std::int32_t size) {
  const std::int32_t count = ParentCount(object);
  buffer[0] = '\0';
  if (count == 0) return 0;
  // Folds the parents' categories pairwise: the first one is the start, and each further parent
  // replaces it with the category that it and the result so far have in common.
  std::int32_t common = EffectiveObjectCategory(ObjectParent(object, 0));
  for (std::int32_t i = 1; i < count; ++i) {
    common = CommonCategory(common, EffectiveObjectCategory(ObjectParent(object, static_cast<std::uint32_t>(i))));
  }
  return CategoryNameField(common, count == 1 ? kCategorySingular : kCategoryPlural, kNameField, buffer, size);
}

// A run of parents (count of them, taken step apart from first): the name they share, in the
// plural when there are several, and their labels joined by commas, six at the most.
std::int32_t ParentListText(const ObjectRecord* object, std::int32_t first, std::int32_t step, std::int32_t count,
                            char* text) {
  text[0] = '\0';
  if (count <= 0) return 0;
  // -1 means that no parent has been seen yet. Null entries are skipped, so the first category may
  // come from a later position, and a run of nothing but nulls ends with an empty text.
  std::int32_t common = -1;
  for (std::int32_t i = 0; i < count; ++i) {
    const ObjectRecord* each = ObjectParent(object, static_cast<std::uint32_t>(first + i * step));
    if (each == nullptr) continue;
    const std::int32_t category = EffectiveObjectCategory(each);
    common = common < 0 ? category : CommonCategory(common, category);
  }
  if (common < 0) return 0;
  CategoryNameField(common, count == 1 ? kCategorySingular : kCategoryPlural, kNameField, text, kEscapeSize);
  char comma[kTemplateSize];
  GetIndexedString256(kMiscellaneousGroup, kCommaItem, comma);
  for (std::int32_t i = 0; i < count; ++i) {
    // Reached with a seventh parent: for eight parents the text has six labels, then a comma and
    // the ellipsis. The name in front still covers the whole run, because the categories were
    // combined before this loop.
    if (i == kMostListedLabels) {
      AppendBounded(text, kEscapeSize, comma, 0);
      AppendBounded(text, kEscapeSize, GetNumberTexts().ellipsis, GetNumberTexts().ellipsisLength);
      break;
    }
    // The category name and the first label are parted by a space, later labels by the comma text.
    AppendBounded(text, kEscapeSize, i == 0 ? " " : comma, 0);
    ObjectRecord* each = ObjectParent(object, static_cast<std::uint32_t>(first + i * step));
    if (each == nullptr) continue;
    std::int32_t length = 0;
    const char* label = GetLabelText(each, kLabelFromParents, &length);
    AppendBounded(text, kEscapeSize, label, length);
  }
  return static_cast<std::int32_t>(std::strlen(text));
}

// The stored fields of a transformation's data, by the order its kind keeps them in.
struct StoredTransformValues {
  bool hasAngle = false;
  double angleRadians = 0;
  double angleValue = 0;
  std::int32_t angleUnit = 0;
  bool hasRatio = false;
  double ratio = 0;
  std::int32_t distances = 0;
  double distanceValue[2] = {0, 0};
  std::int32_t distanceUnit[2] = {0, 0};
};

// Walks the data as packed bytes. The kind's flags tell which records are present, in the fixed
// order angle, ratio, horizontal distance, vertical distance, and "at" moves past each one read,
// so the order of these steps must match the stored layout. A record that would run past the end
// of the data is skipped and its has-flag or count stays unset.
StoredTransformValues ReadStoredTransformValues(const ObjectRecord* object) {
  StoredTransformValues values;
  if (!IsConstructionIndex(object->constructionIndex) || object->data == 0) return values;
  const std::int32_t kind = TransformKindOf(object->constructionIndex);
  if (kind < 0) return values;
  const std::uint32_t flags = TransformKindTable[kind].flags;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(PointerListData(object->data));
  // The list length counts words, while the offsets and record sizes below are in bytes.
  const std::uint32_t size = static_cast<std::uint32_t>(PointerListLength(object->data) * sizeof(PoolWord));
  std::uint32_t at = 0;
  // Copies byte by byte because a record may start at an address that is not aligned for a double.
  auto read = [&](std::uint32_t offset, void* to, std::size_t count) { std::memcpy(to, bytes + at + offset, count); };
  if ((flags & kStoredAngle) != 0 && at + kStoredAngleSize <= size) {
    double sine = 0;
    double cosine = 0;
    read(0, &sine, sizeof sine);
    read(8, &cosine, sizeof cosine);
    read(16, &values.angleValue, sizeof values.angleValue);
    read(24, &values.angleUnit, sizeof values.angleUnit);
    // The angle is rebuilt from its stored sine and cosine with the sign turned round: sine 1 and
    // cosine 0 give -pi/2. angleValue is the separately stored number in the unit angleUnit, and
    // is not converted here.
    values.angleRadians = -std::atan2(sine, cosine);
    values.hasAngle = true;
    at += kStoredAngleSize;
  }
  if ((flags & kStoredRatio) != 0 && at + kStoredRatioSize <= size) {
    read(0, &values.ratio, sizeof values.ratio);
    values.hasRatio = true;
    at += kStoredRatioSize;
  }
  // Distances fill the slots in the order found, not by direction: if a kind stores only the
  // vertical one, it lands in slot 0 and "distances" is 1.
  for (const std::uint32_t bit : {kStoredHorizontal, kStoredVertical}) {
    if ((flags & bit) == 0 || at + kStoredDistanceSize > size) continue;
    read(8, &values.distanceValue[values.distances], sizeof(double));
    read(16, &values.distanceUnit[values.distances], sizeof(std::int32_t));
    ++values.distances;
    at += kStoredDistanceSize;
  }
  return values;
}

// A number with the precision, and the unit text of string group 7 after it when item is not 0.
std::int32_t NumberWithUnit(double value, std::int32_t precision, std::int32_t unitItem, char* text) {
  // printf takes a negative precision as if none were given and writes six decimals, so it is
  // raised to 0 first. With precision 2 the value 2.5 becomes "2.50", followed by the unit text as
  // it stands in the string table.
  if (precision < 0) precision = 0;
  if (precision > kMostDecimals) precision = kMostDecimals;
  std::snprintf(text, kEscapeSize, "%.*f", static_cast<int>(precision), value);
  if (unitItem != 0) {
    char unit[kTemplateSize];
    GetIndexedString256(kUnitTextGroup, unitItem, unit);
    AppendBounded(text, kEscapeSize, unit, 0);
  }
  return static_cast<std::int32_t>(std::strlen(text));
}

// "0" to "9": the numbers a construction keeps in its data: the distances, angle and ratio of a
// transformation, the domain of a parametric colour.
std::int32_t NumericEscape(char digit, const ObjectRecord* object, std::int32_t precision, char* text) {
  text[0] = '\0';
  // These two digits have a meaning for parametric colours alone: "0" is the upper end of the
  // domain and "9" the lower. For other constructions they fall through to the switch and expand
  // to nothing.
  if (object->constructionIndex == ParametricColourConstruction && (digit == '0' || digit == '9')) {
    // The record is read from raw bytes, so data shorter than a whole record gives an empty text.
    if (object->data == 0 || PointerListLength(object->data) * sizeof(PoolWord) < kColourRecordSize) return 0;
    const ColourRecord colour = ReadColourRecord(reinterpret_cast<const std::uint8_t*>(PointerListData(object->data)));
    return NumberWithUnit(digit == '9' ? colour.minimum : colour.maximum, precision, 0, text);
  }
  const StoredTransformValues values = ReadStoredTransformValues(object);
  switch (digit) {
    case '1':
    // "1" and "2" both give the first stored distance, whichever direction it has. "3" needs a
    // second one.
    case '2':
      if (values.distances < 1) return 0;
      return NumberWithUnit(values.distanceValue[0], precision, kLengthUnitNames + values.distanceUnit[0], text);
    case '3':
      if (values.distances < 2) return 0;
      return NumberWithUnit(values.distanceValue[1], precision, kLengthUnitNames + values.distanceUnit[1], text);
    case '4':
      if (!values.hasAngle) return 0;
      return NumberWithUnit(values.angleValue, precision, kAngleUnitNames + values.angleUnit, text);
    case '5':
      if (!values.hasAngle) return 0;
      // Uses the first angle unit text, item 12 itself, because this value comes from atan2 and is
      // in radians whatever unit was stored with the angle.
      return NumberWithUnit(values.angleRadians, precision, kAngleUnitNames, text);
    case '6':
      if (!values.hasRatio) return 0;
      return NumberWithUnit(values.ratio, precision, 0, text);
    case '8':
      if (!values.hasRatio) return 0;
      // The ratio as a percentage: 0.5 reads as 50. No percent sign is added here, so the template
      // has to supply it.
      return NumberWithUnit(values.ratio * 100, precision, 0, text);
    default:
      return 0;
  }
}

// ":" gives the depth and ";" the number of maps. An object without iteration counts gives an
// empty text.
std::int32_t IterationCountText(char escape, const ObjectRecord* object, char* text) {
  IterationCounts counts{0, 0, 0};
  text[0] = '\0';
  if (!GetIterationCounts(object, &counts)) return 0;
  return std::snprintf(text, kEscapeSize, "%i", static_cast<int>(escape == ':' ? counts.depth : counts.maps));
}

// Writes the full text of one escape, NUL-terminated, and answers its length without the NUL. The
// answer may be negative or larger than the block, and DescriptionEscapeValue brings it into
// range. Unknown escapes and those that do not apply to the object give 0.
std::int32_t EscapeText(char escape, std::int32_t field, ObjectRecord* object, std::int32_t precision, char* text) {
  text[0] = '\0';
  // Case matters: "B" gives category and label of the first parent, "b" the label alone. Letters
  // that are not parent escapes are compared in their own case further down, where "W" and "w" are
  // different lists.
  const char upper = escape >= 'a' && escape <= 'z' ? static_cast<char>(escape - 'a' + 'A') : escape;
  const bool labelOnly = escape >= 'a' && escape <= 'z';
  if (upper == 'A' || IsParentEscape(upper)) {
    ObjectRecord* named = upper == 'A' ? object : ObjectParent(object, static_cast<std::uint32_t>(upper - 'B'));
    if (named == nullptr) return 0;
    // The count that comes back includes the NUL, which is taken off here.
    if (!labelOnly) return CategoryAndLabelText(named, field, kLabelFromParents, text, kEscapeSize, true) - 1;
    std::int32_t length = 0;
    const char* label = GetLabelText(named, kLabelFromParents, &length);
    if (length > kEscapeSize - 1) length = kEscapeSize - 1;
    std::memcpy(text, label, static_cast<std::size_t>(length));
    text[length] = '\0';
    return length;
  }
  if (escape >= '0' && escape <= '9') return NumericEscape(escape, object, precision, text);
  switch (escape) {
    case 'I':
    case 'i': {
      IterationCounts counts{0, 0, 0};
      if (!GetIterationCounts(object, &counts)) return 0;
      // In a rule to a depth, one more parent stands between the pre-images and the images. With
      // two pre-images, "I" lists parents 0 and 1, and "i" lists parents 3 and 4, or 2 and 3
      // without the depth parent.
      const std::int32_t depthParent = object->constructionIndex == IterationRuleToDepthConstruction ? 1 : 0;
      return escape == 'I' ? ParentListText(object, 0, 1, counts.preImages, text)
                           : ParentListText(object, counts.preImages + depthParent, 1, counts.preImages, text);
    }
    case 'W':
    case 'w': {
      // Splits interleaved parents into two lists. Of five parents, "W" takes (5 - 0 + 1) / 2 = 3,
      // numbers 0, 2 and 4, and "w" takes (5 - 1 + 1) / 2 = 2, numbers 1 and 3.
      const std::int32_t first = escape == 'W' ? 0 : 1;
      return ParentListText(object, first, 2, (ParentCount(object) - first + 1) / 2, text);
    }
    case ':':
    case ';':
      return IterationCountText(escape, object, text);
    case 'Z':
      if (object->objectClass != kCalculationClass) return 0;
      return FormatCalculationFormula(object, kEscapeSize, text, false) - 1;
    case 'z': {
      if (object->objectClass != kCalculationClass) return 0;
      const ExpressionForm form = Calculation(object)->definition.form;
      if (!IsFunctionForm(form)) return 0;
      return GetIndexedString(kCalculatorGroup, kVariableNames + form, text, kEscapeSize);
    }
    case 'X':
      // Counts distinct parents, while "x" below counts the entries of the list, repeated ones
      // included.
      return std::snprintf(text, kEscapeSize, "%i", static_cast<int>(PointerListCyclicDistinctCount(object->parents)));
    case 'x': {
      // Field b adds the parents' common category, so that one parent reads "1 Point".
      const std::int32_t length = std::snprintf(text, kEscapeSize, "%i", static_cast<int>(ParentCount(object)));
      if (field != 1 || length <= 0 || length + 1 >= kEscapeSize) return length;
      text[length] = ' ';
      const std::int32_t named = CommonParentCategoryName(object, text + length + 1, kEscapeSize - length - 1);
      // Without a category name the space written before it is taken back, so that the number
      // stands alone.
      if (named == 0) text[length] = '\0';
      return named == 0 ? length : length + 1 + named;
    }
    case 'Y':
      return CommonParentCategoryName(object, text, kEscapeSize);
    case '#':
      return ExistenceNote(object, precision, text, kEscapeSize);
    default:
      return 0;
  }
}

std::int32_t CaretCallbackOf(char code, std::int32_t field, void* context, std::int32_t count, char* output) {
  auto* description = static_cast<DescriptionContext*>(context);
  return DescriptionEscapeValue(code, field, description->object, description->precision, count, output);
}

}  // namespace

// Builds the whole text on each call, even when only its length is wanted, so measuring and
// writing agree as long as the object does not change in between. When no block can be allocated,
// the escape counts as empty.
std::int32_t DescriptionEscapeValue(char escape, std::int32_t field, ObjectRecord* object, std::int32_t precision,
                                    std::int32_t count, char* buffer) {
  char* text = static_cast<char*>(AllocCoreMemory(kEscapeSize, 0));
  if (text == nullptr) return 0;
  std::int32_t length = EscapeText(escape, field, object, precision, text);
  if (length < 0) length = 0;
  // snprintf answers the length the text would have had, which can exceed the block, so the copy
  // is held to what the block contains.
  if (length > kEscapeSize - 1) length = kEscapeSize - 1;
  const std::int32_t answer = Copy(text, length, count, buffer);
  FreeCoreMemory(text);
  return answer;
}

// Numbers 107 to 115 in the descriptor table are not templates but cases settled here from the
// object's parents, class or data. Other numbers are used as they stand. With forSteps the answer
// can itself be 113 or 114, which are then template numbers, so an answer must not be passed
// through this switch again. 0 is the answer where no case fits.
std::int32_t DescriptionTemplateIndex(const ObjectRecord* object, bool forSteps) {
  if (!IsConstructionIndex(object->constructionIndex)) return 0;
  const std::int32_t index = ConstructionDescriptorTable[object->constructionIndex].descriptionTemplate;
  const std::int32_t parents = ParentCount(object);
  switch (index) {
    case 107:  // ratio
      return parents == 3 ? 53 : 52;
    case 108:  // arc length
      // Four parents and three parents each have a template. With fewer, the class of the first
      // parent decides between an arc and anything else.
      if (parents == 4) return 49;
      if (parents == 3) return 48;
      return ObjectParent(object, 0) != nullptr && ObjectParent(object, 0)->objectClass == kArcClass ? 92 : 94;
    case 109:  // arc angle
      if (parents == 4) return 47;
      return parents == 3 ? 46 : 93;
    case 110: {  // action button: a script step names a move of several pairs or a toggle apart
      const ActionButtonData* button = ButtonData(object);
      if (forSteps && button->action == kButtonMove && parents > 2) return 82;
      if (forSteps && (button->action == kButtonHide || button->action == kButtonShow) &&
          (button->parameter & kHideShowToggle) != 0) {
        return 83;
      }
      // The button templates follow one another in the order of the action numbers, starting at
      // 74, so a new action number needs a template at the matching place.
      return 74 + button->action;
    }
    case 111:  // independent object
      // Such an object has no construction to tell it apart, so its class decides. Of the buttons
      // only the two link actions have a template here.
      switch (object->objectClass) {
        case kTextObjectClass: return 99;
        case kActionButtonClass: {
          const std::int32_t action = ButtonData(object)->action;
          return action == kButtonLinkToPage ? 79 : action == kButtonLinkToAddress ? 80 : 0;
        }
        case kCalculationClass: return CategoryIsA(object->category, kFunctionCategory) ? 100 : 101;
        case kPictureClass: return 98;
        default: return 0;
      }
    case 112:  // calculation of values
      return forSteps && object->objectClass == kCalculationClass &&
                     Calculation(object)->measurement.captionMode == kCaptionTemplateName
                 ? 113
                 : 54;
    case 113:  // function plot
      return forSteps && ObjectLabel(object)->level < kLabelFromAlphabet ? 114 : 69;
    case 114: {  // iteration rule: one set of images or several, to a depth or not
      // Starts with one map, so that the single-set template is chosen if the call leaves the
      // counts untouched. Several maps add 2 and a depth adds 1: three maps to a depth give 16 + 1
      // = 17.
      IterationCounts counts{0, 1, 0};
      GetIterationCounts(object, &counts);
      return (counts.maps <= 1 ? 14 : 16) + (object->constructionIndex == IterationRuleToDepthConstruction ? 1 : 0);
    }
    case 115:  // parametric colour
      if (parents == 2) return 84;
      // Bits 4 to 7 of the first data word decide: 0x35 holds 3 there and gives 85.
      return ((DataWord(object, 0) >> 4) & 0xF) == 3 ? 85 : 86;
    default:
      return index;
  }
}

// Expands twice: the first pass has no buffer and only adds up the length, the second writes into
// a block of that size. Both use the same context, and the object must stay unchanged between
// them. The caller owns the block.
char* DescriptionFromTemplate(ObjectRecord* object, std::int32_t precision, std::int32_t group, std::int32_t index) {
  char text[kTemplateSize];
  GetIndexedString(group, index, text, kTemplateSize);
  DescriptionContext context{object, precision};
  const auto length = static_cast<std::int32_t>(std::strlen(text));
  const std::int32_t needed = ExpandCaretTemplate(text, length, kCutExpansion, 0, nullptr, CaretCallbackOf, &context);
  // Ten bytes of slack and one for the NUL. For a measured length of 40 the block has 51 bytes and
  // the second pass may write 50, so the terminator fits even if the slack is used up.
  auto* description = static_cast<char*>(AllocCoreMemory(static_cast<std::size_t>(needed) + 11, 0));
  if (description == nullptr) return nullptr;
  const std::int32_t written =
      ExpandCaretTemplate(text, length, kCutExpansion, needed + 10, description, CaretCallbackOf, &context);
  description[written] = '\0';
  return description;
}

char* ObjectDescriptionText(ObjectRecord* object, std::int32_t precision) {
  return DescriptionFromTemplate(object, precision, kDescriptionGroup, DescriptionTemplateIndex(object, false));
}
