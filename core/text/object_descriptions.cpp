/*
 * Describes an object in words by choosing a template string for its construction and expanding
 * the caret escapes in it. ExpandCaretTemplate calls back through CaretCallbackOf for each escape,
 * and EscapeText turns the escape into names, labels, counts or an existence note. A note is a
 * template too and is expanded with the same callback, so expansions can nest.
 */
#include "core/text/object_descriptions.h"

#include <cstdio>
#include <cstring>

#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/model/graph/object_labels.h"
#include "core/model/objects/category_names.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/strings.h"
#include "core/text/text_templates.h"

namespace {

constexpr std::int32_t kTemplateSize = 256;
constexpr std::int32_t kEscapeSize = 1024;
constexpr std::int32_t kOneParentMissingNote = 2;
constexpr std::int32_t kParentsMissingNote = 3;

// Handed through ExpandCaretTemplate as an untyped pointer. It lives on the stack of the function
// that starts the expansion and is needed only until that call returns.
struct DescriptionContext {
  ObjectRecord* object;
  std::int32_t precision;
};

std::int32_t ParentCount(const ObjectRecord* object) { return PointerListLength(object->parents); }

// The data list holds plain integers in its pointer slots, and this reads one back as a number.
std::uintptr_t DataWord(const ObjectRecord* object, std::uint32_t index) {
  return reinterpret_cast<std::uintptr_t>(PointerListAt(object->data, index));
}

// The letters that name a parent: B to Y for parent 0 on, less the letters of their own.
bool IsParentEscape(char upper) {
  return upper >= 'B' && upper <= 'Y' && std::strchr("IWXY", upper) == nullptr;
}

// Answers the full length when there is no buffer or no room, which is what the sizing pass in
// DescriptionFromTemplate counts with. Otherwise it answers the bytes copied, and it writes no
// NUL.
std::int32_t Copy(const char* text, std::int32_t length, std::int32_t count, char* buffer) {
  if (buffer == nullptr || count <= 0) return length;
  const std::int32_t copied = count < length ? count : length;
  std::memcpy(buffer, text, static_cast<std::size_t>(copied));
  return copied;
}

// Declared ahead because the calls form a ring: ExpandFor passes this callback on, and the
// callback can come back to ExpandFor through an existence note.
std::int32_t CaretCallbackOf(char code, std::int32_t field, void* context, std::int32_t count, char* output);

// Expands a caret template with the object's escapes into a buffer of size bytes (NUL written).
std::int32_t ExpandFor(ObjectRecord* object, std::int32_t precision, const char* text, char* buffer, std::int32_t size) {
  DescriptionContext context{object, precision};
  const auto length = static_cast<std::int32_t>(std::strlen(text));
  // One byte of the buffer is held back for the NUL.
  const std::int32_t written = ExpandCaretTemplate(text, length, kCutExpansion, size - 1, buffer, CaretCallbackOf, &context);
  buffer[written] = '\0';
  return written;
}

// Why an undefined object does not exist: the note of its construction, or the one that names
// its missing parent.
std::int32_t ExistenceNote(ObjectRecord* object, std::int32_t precision, char* buffer, std::int32_t size) {
  buffer[0] = '\0';
  if (object->defined != 0) return 0;
  // While a stored sketch is being built no note is given, even for an object that is undefined.
  const SketchRecord* sketch = CurrentSketch;
  if (sketch != nullptr && (sketch->creationMode == kCreationBuildingStored ||
                            sketch->creationMode == kCreationBuildingStoredAlternate)) {
    return 0;
  }
  ObjectRecord* missing = nullptr;
  std::int32_t missingCount = 0;
  for (std::int32_t i = 0; i < ParentCount(object); ++i) {
    ObjectRecord* parent = ObjectParent(object, static_cast<std::uint32_t>(i));
    if (parent != nullptr && parent->defined == 0) {
      missing = parent;
      // Counts places in the parent list, so one undefined parent listed twice counts as two.
      ++missingCount;
    }
  }
  std::int32_t item = IsConstructionIndex(object->constructionIndex)
                          ? ConstructionDescriptorTable[object->constructionIndex].existenceNote
                          : 0;
  ObjectRecord* named = object;
  // With a single missing parent the note speaks about that parent, so its escapes are expanded
  // for the parent and not for the object. With several, the object stays the subject.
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
  std::int32_t common = EffectiveObjectCategory(ObjectParent(object, 0));
  for (std::int32_t i = 1; i < count; ++i) {
    // Narrows step by step: the category shared so far is compared with that of the next parent.
    common = CommonCategory(common, EffectiveObjectCategory(ObjectParent(object, static_cast<std::uint32_t>(i))));
  }
  return CategoryNameField(common, count == 1 ? kCategorySingular : kCategoryPlural, kNameField, buffer, size);
}

// Writes the text of one escape, with its NUL, into a buffer of kEscapeSize bytes and answers its
// length. For letters that name an object the case matters: upper case gives category and label,
// lower case the label alone. An escape that is not known gives an empty text.
std::int32_t EscapeText(char escape, std::int32_t field, ObjectRecord* object, std::int32_t precision, char* text) {
  text[0] = '\0';
  const char upper = escape >= 'a' && escape <= 'z' ? static_cast<char>(escape - 'a' + 'A') : escape;
  const bool labelOnly = escape >= 'a' && escape <= 'z';
  if (upper == 'A' || IsParentEscape(upper)) {
    // The parent's index is the letter's distance from 'B': 'B' is parent 0, 'C' parent 1 and 'J'
    // parent 8.
    ObjectRecord* named = upper == 'A' ? object : ObjectParent(object, static_cast<std::uint32_t>(upper - 'B'));
    if (named == nullptr) return 0;
    // An answer of 0 becomes -1 here, which DescriptionEscapeValue raises to 0.
    if (!labelOnly) return CategoryAndLabelText(named, field, kLabelFromParents, text, kEscapeSize, true) - 1;
    std::int32_t length = 0;
    const char* label = GetLabelText(named, kLabelFromParents, &length);
    if (length > kEscapeSize - 1) length = kEscapeSize - 1;
    std::memcpy(text, label, static_cast<std::size_t>(length));
    text[length] = '\0';
    return length;
  }
  // Tests the letter as written, because 'X' and 'x' count the parents in different ways.
  switch (escape) {
    case 'X':
      return std::snprintf(text, kEscapeSize, "%i", static_cast<int>(PointerListCyclicDistinctCount(object->parents)));
    case 'x':
      return std::snprintf(text, kEscapeSize, "%i", static_cast<int>(ParentCount(object)));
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

// Works out the whole text in a buffer of its own, then hands over as much as the caller has room
// for. Nested expansions therefore do not overwrite each other. When memory is short the escape
// expands to nothing.
std::int32_t DescriptionEscapeValue(char escape, std::int32_t field, ObjectRecord* object, std::int32_t precision,
                                    std::int32_t count, char* buffer) {
  char* text = static_cast<char*>(AllocCoreMemory(kEscapeSize, 0));
  if (text == nullptr) return 0;
  std::int32_t length = EscapeText(escape, field, object, precision, text);
  if (length < 0) length = 0;
  // snprintf answers the length it would have needed, which may be more than the buffer holds.
  if (length > kEscapeSize - 1) length = kEscapeSize - 1;
  const std::int32_t answer = Copy(text, length, count, buffer);
  FreeCoreMemory(text);
  return answer;
}

// Turns a construction into the number of its description template. Most entries in the
// construction table are the number itself; 107 to 115 stand for a choice that depends on the
// object's parents, class or data. 0 is the answer when nothing fits.
std::int32_t DescriptionTemplateIndex(const ObjectRecord* object, bool forSteps) {
  if (!IsConstructionIndex(object->constructionIndex)) return 0;
  const std::int32_t index = ConstructionDescriptorTable[object->constructionIndex].descriptionTemplate;
  const std::int32_t parents = ParentCount(object);
  switch (index) {
    case 107:  // ratio
      return parents == 3 ? 53 : 52;
    case 108:  // arc length
      if (parents == 4) return 49;
      if (parents == 3) return 48;
      // The first parent is tested for null before its class is read.
      return ObjectParent(object, 0) != nullptr && ObjectParent(object, 0)->objectClass == kArcClass ? 92 : 94;
    case 109:  // arc angle
      if (parents == 4) return 47;
      return parents == 3 ? 46 : 93;
    case 110: {  // action button: its type in data word 0, its flags in word 1
      const auto type = static_cast<std::int32_t>(DataWord(object, 0));
      if (forSteps && type == 4 && parents > 4) return 82;
      if (forSteps && (type == 0 || type == 1) && (DataWord(object, 1) & 4) != 0) return 83;
      // The types follow one another in the templates, so type 3 gives 77.
      return 74 + type;
    }
    case 111:  // independent object
      switch (object->objectClass) {
        case kTextObjectClass: return 99;
        case kActionButtonClass: {
          const auto type = static_cast<std::int32_t>(DataWord(object, 0));
          return type == 8 ? 79 : type == 9 ? 80 : 0;
        }
        case kCalculationClass: return CategoryIsA(object->category, kFunctionCategory) ? 100 : 101;
        case kPictureClass: return 98;
        default: return 0;
      }
    case 112:  // calculation of values
      return 54;
    case 113:  // function plot
      // The 114 answered here is a template number and is not looked up again as the case below.
      return forSteps && object->label.level < kLabelFromAlphabet ? 114 : 69;
    case 114:  // iteration rule
      return object->constructionIndex == IterationRuleToDepthConstruction ? 15 : 14;
    case 115:  // parametric colour
      if (parents == 2) return 84;
      // Looks at bits 4 to 7 of the data word: 0x35 gives 3 and so template 85.
      return ((DataWord(object, 0) >> 4) & 0xF) == 3 ? 85 : 86;
    default:
      return index;
  }
}

// Expands the template twice, first without a buffer to learn the length and then into a block of
// that size. The caller owns the block and gets null when memory is short.
char* DescriptionFromTemplate(ObjectRecord* object, std::int32_t precision, std::int32_t group, std::int32_t index) {
  char text[kTemplateSize];
  GetIndexedString(group, index, text, kTemplateSize);
  DescriptionContext context{object, precision};
  const auto length = static_cast<std::int32_t>(std::strlen(text));
  const std::int32_t needed = ExpandCaretTemplate(text, length, kCutExpansion, 0, nullptr, CaretCallbackOf, &context);
  // With 40 characters needed the block has 51 bytes and the second pass may write 50, which
  // leaves a byte for the NUL.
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
