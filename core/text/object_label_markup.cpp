/*
 * Turns an object's label into markup by parsing a small template whose reference codes call back
 * into the code here. ObjectLabelMarkup picks a row of LabelTemplateTable through TemplateOf and
 * parses it with the object carried in a LabelContext. The callback answers the empty code with
 * the label itself and hands other codes to ExpandLabelReference, which may call ObjectLabelMarkup
 * again for a parent. Labels made of parents are joined by walking up those parents, so the calls
 * recurse until they reach a label with its own text.
 */
#include "core/text/object_label_markup.h"

#include <cstring>
#include <iterator>

#include "core/model/graph/object_labels.h"
#include "core/model/objects/category_names.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_record.h"
#include "core/services/strings.h"
#include "core/text/label_markup.h"
#include "core/text/markup_normalize.h"
#include "core/text/markup_text.h"
#include "core/text/number_text.h"
#include "core/text/text_run.h"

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
// The count is checked here, the order is not: TemplateOf returns bare row numbers, so moving a
// row would put another kind's mark on a label without stopping the build.
static_assert(std::size(LabelTemplateTable) == kLabelTemplateCount);

namespace {

constexpr std::int32_t kMiscellaneousGroup = 3;
constexpr std::int32_t kCommaItem = 19;
constexpr std::int32_t kAndItem = 28;
// Six parents are listed in full, while with eight the first six are followed by a comma and the
// ellipsis.
constexpr std::int32_t kMostListedParents = 6;
constexpr std::int32_t kMostParentDigits = 9;

// Carries the object through MarkupParse to the callbacks. The base must stay the first member,
// because the callbacks receive a pointer to it and cast that back to LabelContext.
struct LabelContext {
  MarkupExpandContext base;
  ObjectRecord* object;
};

ResultCode LabelTemplateCallback(MarkupNode** node, const char* code, std::int32_t length, MarkupNode* parent,
                                 MarkupExpandContext* context);

std::int32_t ParentCount(const ObjectRecord* object) { return PointerListLength(object->parents); }

// A parent is required as well as the level, so LabelParentRange is asked only about objects that
// have parents. A composite label counts here although TemplateOf gives it no kind mark.
bool BuiltFromParents(const ObjectRecord* object) {
  return ParentCount(object) > 0 &&
         (object->label.level == kLabelFromParents || object->label.level == kLabelComposite);
}

bool IsDerivative(const ObjectRecord* object) { return CategoryIsA(object->category, kDerivativeFamilyCategory); }

// The template of a label joined from parents, and whether it already shows the object's kind.
std::int32_t TemplateOf(const ObjectRecord* object, bool* kindShown) {
  *kindShown = false;
  // Labels of any other level, composite ones included, take the plain row and report no kind, so
  // kNameUnlessMarked puts the category name before them.
  if (object->label.level != kLabelFromParents) return 0;
  switch (object->objectClass) {
    case kStraightObjectClass:
      *kindShown = true;
      if (CategoryIsA(object->category, kSegmentCategory)) return 3;
      if (CategoryIsA(object->category, kRayCategory)) return 4;
      if (CategoryIsA(object->category, kLineCategory)) return 2;
      return 0;
    case kCircleClass:
    case kCircleInteriorClass:
      *kindShown = true;
      return 5;
    case kPolygonInteriorClass:
      // Only the triangle category itself has a sign. Another polygon leaves kindShown false and
      // is told apart by its category name when the caller passes kNameUnlessMarked.
      if (object->category != kTriangleCategory) return 0;
      *kindShown = true;
      return 6;
    case kArcClass:
    case kArcInteriorClass:
      *kindShown = true;
      return 1;
    default:
      return 0;
  }
}

ResultCode ParseWith(const char* text, ObjectRecord* object, MarkupNode** root) {
  LabelContext context{{LabelTemplateCallback, nullptr, 0}, object};
  return MarkupParse(root, text, &context.base);
}

// A parent's label: joined again from its own parents when it was made of them, else its text.
MarkupNode* ParentLabelMarkup(ObjectRecord* object) {
  GetLabelText(object, kLabelFromParents, nullptr);
  std::int32_t first = 0;
  std::int32_t last = 0;
  bool composed = false;
  if (BuiltFromParents(object)) LabelParentRange(object, &first, &last, &composed);
  // Parsing the plain row leads back through the callback to OwnLabel for this parent, so its own
  // parents are joined in turn. With A' derived from A alone and A'' from A' alone, the label of
  // A'' is built as A, a prime, then a second prime.
  if (BuiltFromParents(object) && (composed || IsDerivative(object))) {
    MarkupNode* root = nullptr;
    return ParseWith(LabelTemplateTable[0], object, &root) <= kMarkupParseWarning ? root : nullptr;
  }
  return LabelTextToMarkup(LabelText(&object->label), LabelTextLength(&object->label), &object->label);
}

// "<%>": the label, as the joined labels of its parents where it was made of them.
ResultCode OwnLabel(MarkupNode** node, MarkupNode* parent, ObjectRecord* object) {
  std::int32_t first = 0;
  std::int32_t last = -1;
  bool composed = false;
  if (BuiltFromParents(object)) LabelParentRange(object, &first, &last, &composed);
  if (!composed && !(IsDerivative(object) && BuiltFromParents(object))) {
    MarkupNode* own = LabelTextToMarkup(LabelText(&object->label), LabelTextLength(&object->label), &object->label);
    if (own == nullptr) return kMarkupParseOutOfMemory;
    MarkupAppendChild(parent, own);
    *node = own;
    return kMarkupParseOk;
  }
  MarkupNode* sequence = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (sequence == nullptr) return kMarkupParseOutOfMemory;
  const ObjectRecord* previous = nullptr;
  for (std::int32_t i = first; i <= last; ++i) {
    ObjectRecord* each = ObjectParent(object, static_cast<std::uint32_t>(i));
    // Only neighbours are compared: A, A, B gives AB, while A, B, A keeps both A's. An absent
    // parent is passed over without ending the run.
    if (each == nullptr || each == previous) continue;
    previous = each;
    MarkupNode* item = ParentLabelMarkup(each);
    if (item == nullptr) {
      MarkupNodeFree(sequence);
      return kMarkupParseOutOfMemory;
    }
    MarkupAppendChild(sequence, item);
  }
  // A derivative whose range is one parent gets a prime after that parent's label. With a wider
  // range none is added here; the joined labels bring their own primes.
  if (first == last && IsDerivative(object) && NewTextRun("'", 1, sequence) == nullptr) {
    MarkupNodeFree(sequence);
    return kMarkupParseOutOfMemory;
  }
  sequence = MarkupNormalize(sequence, nullptr);
  MarkupAppendChild(parent, sequence);
  *node = sequence;
  return kMarkupParseOk;
}

ResultCode LabelTemplateCallback(MarkupNode** node, const char* code, std::int32_t length, MarkupNode* parent,
                                 MarkupExpandContext* context) {
  if (length != 0) return ExpandLabelReference(node, code, length, parent, context);
  auto* label = reinterpret_cast<LabelContext*>(context);
  if (label->object == nullptr) return kMarkupParseSyntaxError;
  return OwnLabel(node, parent, label->object);
}

MarkupNode* ListedParent(std::int32_t index, ObjectRecord* object) {
  return ObjectLabelMarkup(ObjectParent(object, static_cast<std::uint32_t>(index)), nullptr, kLabelAlone, true);
}

}  // namespace

MarkupNode* LabelListMarkup(std::int32_t count, std::int32_t maximum, bool useAnd, LabelListItem item,
                            ObjectRecord* object) {
  MarkupNode* list = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (list == nullptr) return nullptr;
  char comma[256];
  char with[256];
  const std::int32_t commaLength = GetIndexedString256(kMiscellaneousGroup, kCommaItem, comma);
  const std::int32_t andLength = GetIndexedString256(kMiscellaneousGroup, kAndItem, with);
  for (std::int32_t i = 0; i < count; ++i) {
    // Tested before the separator and the item, so the ellipsis stands for item maximum and all
    // after it, and the and-text never appears in a cut list. With count 7 and maximum 6, six
    // items come out, then the comma and the ellipsis.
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
    // The and-text replaces the comma instead of following it, so two items are joined by it
    // alone.
    if (i > 0 && NewTextRun(useAnd && last ? with : comma, useAnd && last ? andLength : commaLength, list) == nullptr) {
      MarkupNodeFree(list);
      return nullptr;
    }
    MarkupNode* each = item(i, object);
    if (each == nullptr) {
      MarkupNodeFree(list);
      return nullptr;
    }
    MarkupAppendChild(list, each);
  }
  return list;
}

ResultCode ExpandLabelReference(MarkupNode** node, const char* code, std::int32_t length, MarkupNode* parent,
                                MarkupExpandContext* context) {
  auto* label = reinterpret_cast<LabelContext*>(context);
  ObjectRecord* object = label->object;
  if (length <= 0) return kMarkupParseSyntaxError;
  // Handled before the null check, as plain markup needs no object. An R with fewer than three
  // characters after it falls through and ends as a syntax error.
  if (code[0] == 'R' && length > 3) {
    char text[256];
    const std::int32_t count = length - 1 < 255 ? length - 1 : 255;
    std::memcpy(text, code + 1, static_cast<std::size_t>(count));
    text[count] = '\0';
    MarkupNode* root = nullptr;
    // The same context goes down, so references inside the text resolve against the same object.
    const ResultCode result = MarkupParse(&root, text, context);
    if (result > kMarkupParseWarning) return result;
    root = MarkupNormalize(root, nullptr);
    MarkupAppendChild(parent, root);
    *node = root;
    return result;
  }
  if (object == nullptr) return kMarkupParseSyntaxError;
  if (code[0] == '@') {
    if (length != 2 || code[1] != '1') return kMarkupParseSyntaxError;
    MarkupNode* list = LabelListMarkup(ParentCount(object), kMostListedParents, true, ListedParent, object);
    if (list == nullptr) return kMarkupParseOutOfMemory;
    MarkupAppendChild(parent, list);
    *node = list;
    return kMarkupParseOk;
  }
  std::int32_t at = 0;
  std::int32_t field = kLabelAlone;
  if (code[0] == 'L') {
    field = kNameUnlessMarked;
    at = 1;
    const char separator = GetNumberTexts().fieldSeparator;
    if (at + 1 < length && code[at] == separator) {
      // The letter after the separator chooses the name field: a gives 0, the same as no letter,
      // and b gives 1. For L, separator, b, 2 the field is 1 and at ends on the 2.
      field = code[at + 1] - 'a';
      at += 2;
    }
  }
  if (at >= length) return kMarkupParseSyntaxError;
  // Each digit is expanded in turn; only the last one's expansion stays.
  MarkupNode* made = nullptr;
  // The digits 12 therefore give the second parent alone. A bad digit fails the whole code and
  // frees what an earlier digit made.
  for (; at < length; ++at) {
    const char digit = code[at];
    if (digit < '0' || digit > '9') {
      if (made != nullptr) MarkupNodeFree(made);
      return kMarkupParseSyntaxError;
    }
    const std::int32_t index = digit - '0';
    // Digit 0 is the object and 1 to 9 are its parents, so with two parents 0, 1 and 2 are valid
    // and 3 is a syntax error.
    const std::int32_t parents = ParentCount(object) < kMostParentDigits ? ParentCount(object) : kMostParentDigits;
    if (index > parents) {
      if (made != nullptr) MarkupNodeFree(made);
      return kMarkupParseSyntaxError;
    }
    if (made != nullptr) MarkupNodeFree(made);
    ObjectRecord* named = index == 0 ? object : ObjectParent(object, static_cast<std::uint32_t>(index - 1));
    made = ObjectLabelMarkup(named, nullptr, field, true);
    if (made == nullptr) return kMarkupParseOutOfMemory;
  }
  MarkupAppendChild(parent, made);
  *node = made;
  return kMarkupParseOk;
}

MarkupNode* ObjectLabelMarkup(ObjectRecord* object, MarkupNode* parent, std::int32_t nameField, bool) {
  if (object == nullptr) return nullptr;
  // Comes before TemplateOf, which reads the label's level.
  GetLabelText(object, kLabelFromParents, nullptr);
  bool kindShown = false;
  const std::int32_t index = TemplateOf(object, &kindShown);
  MarkupNode* label = nullptr;
  if (ParseWith(LabelTemplateTable[index], object, &label) > kMarkupParseWarning) return nullptr;
  MarkupNode* result = label;
  if (nameField >= 1 || (nameField == kNameUnlessMarked && !kindShown)) {
    char name[256];
    // The limit is one below the buffer size, which leaves a byte for the space put after the
    // name. No terminator is needed, since the run is given its length.
    const std::int32_t nameLength = CategoryNameField(EffectiveObjectCategory(object), kCategorySingular,
                                                      nameField, name, static_cast<std::int32_t>(sizeof name) - 1);
    name[nameLength] = ' ';
    MarkupNode* sequence = MarkupNodeNew(kMarkupSequence, nullptr, 0);
    // The label joins the sequence only after the name's run exists, so freeing the sequence on
    // failure cannot take the label with it; the label is then returned without its name.
    if (sequence != nullptr && NewTextRun(name, nameLength + 1, sequence) != nullptr) {
      MarkupAppendChild(sequence, label);
      result = MarkupNormalize(sequence, nullptr);
    } else if (sequence != nullptr) {
      MarkupNodeFree(sequence);
    }
  }
  if (parent != nullptr) MarkupAppendChild(parent, result);
  return result;
}
