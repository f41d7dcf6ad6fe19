/*
 * Builds the short markup texts that dialogs show about marked objects, and labels the selected
 * objects one after another. For the texts, an item number leads to mark roles of the current
 * sketch or to the request's object; the objects found go into a context, and a numbered template
 * string is parsed with a callback that puts their labels in place of its codes. For labelling,
 * the command seeds SharedText with the first object's label, runs the dialog, whose callback
 * compares each edit with SharedText, and then passes one sequence buffer from object to object.
 * Both halves depend on CurrentSketch and do nothing without one.
 */
#include "core/text/objects/marked_object_texts.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/pointer_list.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/auto_label_counters.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/dialogs.h"
#include "core/strings/indexed_strings.h"
#include "core/expr/calculation_objects.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/markup_text.h"
#include "core/text/objects/measurement_text.h"
#include "core/text/objects/object_label_markup.h"
#include "core/text/objects/table_object.h"
#include "core/text/descriptions/typed_label_sequences.h"

namespace {

constexpr std::int32_t kDialogTextGroup = 17;
constexpr std::int32_t kCentreItem = 25;
constexpr std::int32_t kAngleOfPointsItem = 26;
constexpr std::int32_t kSegmentRatioItem = 27;
constexpr std::int32_t kPointRatioItem = 28;
constexpr std::int32_t kDomainItem = 29;
// Size of the dialog's text buffer, of SharedText and of the template buffers alike. The callback
// and the command copy between the first two, so they have to stay equally large.
constexpr std::int32_t kTextSize = 256;
// Fails the range check in RoleObject, so an unused role becomes a null object without a test of
// its own.
constexpr std::int32_t kNoRole = -1;

// MarkRoles the texts name.
constexpr std::int32_t kCentreRole = 0;
constexpr std::int32_t kVectorStartRole = 3;
constexpr std::int32_t kVectorEndRole = 4;
constexpr std::int32_t kAngleFirstRole = 6;
constexpr std::int32_t kAngleVertexRole = 7;
constexpr std::int32_t kAngleLastRole = 8;
constexpr std::int32_t kAngleMeasurementRole = 9;
constexpr std::int32_t kRatioMeasurementRole = 10;
constexpr std::int32_t kFirstSegmentRole = 12;
constexpr std::int32_t kSecondSegmentRole = 13;
constexpr std::int32_t kRatioFirstPointRole = 15;
constexpr std::int32_t kRatioSecondPointRole = 16;
constexpr std::int32_t kRatioThirdPointRole = 17;
constexpr std::int32_t kFirstDistanceRole = 18;
constexpr std::int32_t kSecondDistanceRole = 19;

// The label sequence dialog's text, kept between uses of the command.
char SharedText[kTextSize] = "";
CORE_STATE(SharedText);

// Objects 1 to 4 of a marked-object template; object 1 also serves the label codes.
struct MarkedContext {
  // Has to stay the first member: the parser is given the address of label.base, and the callback
  // casts that pointer back to the whole MarkedContext.
  LabelExpandContext label;
  ObjectRecord* objects[4];
};

// Expands one code of a template. The single digits 1 to 4 pick a slot, so code 2 gives the label
// of objects[1]; other codes go to the ordinary label expansion, which works on the object held in
// the label context, here object 1.
[[nodiscard]] ResultCode MarkedObjectsCallback(MarkupNode** node, const char* code, std::int32_t length,
                                               MarkupNode* parent, MarkupExpandContext* context) {
  auto* marked = reinterpret_cast<MarkedContext*>(context);
  if (length == 1 && code[0] >= '1' && code[0] <= '4') {
    ObjectRecord* object = marked->objects[code[0] - '1'];
    // A template that names an empty slot is refused instead of being shown with a gap.
    if (object == nullptr) return kMarkupParseSyntaxError;
    MarkupNode* label = ObjectLabelMarkup(object, parent, kLabelAlone, false);
    if (label == nullptr) return kMarkupParseOutOfMemory;
    *node = label;
    return kMarkupParseOk;
  }
  return ExpandLabelReference(node, code, length, parent, context);
}

// Reads CurrentSketch without a null test when the role is in range, so callers must have a sketch
// by then.
ObjectRecord* RoleObject(std::int32_t role) {
  return role >= 0 && role < kSlotMarkRoleCount ? CurrentSketch->marks.roles[role].object : nullptr;
}

// Fills in template number item of the dialog text group. Slot 4 stays null here, so a template
// used this way can name the objects 1 to 3 only. Null objects are accepted as long as the
// template does not name them.
MarkupNode* ExpandWithObjects(std::int32_t item, ObjectRecord* first, ObjectRecord* second, ObjectRecord* third) {
  MarkedContext context{{{MarkedObjectsCallback, nullptr, 0}, first}, {first, second, third, nullptr}};
  char text[kTextSize];
  GetIndexedString256(kDialogTextGroup, item, text);
  MarkupNode* root = nullptr;
  if (MarkupParse(&root, text, &context.label.base) > kMarkupParseWarning) return nullptr;
  return MarkupNormalize(root, nullptr);
}

bool IsValueObject(const ObjectRecord* object) {
  return object->objectClass == kMeasurementClass || object->objectClass == kCalculationClass;
}

// Only for value objects: whatever is not a measurement is read as a calculation.
bool ShowsValueWithLabel(const ObjectRecord* object) {
  if (object->objectClass == kMeasurementClass) return Measurement(object)->captionMode == kCaptionLabel;
  return Calculation(object)->measurement.captionMode == kCaptionLabel;
}

// The class number is checked before it indexes the class table, and a class without a
// labelAllowed routine takes no label.
bool AllowsLabel(ObjectRecord* object) {
  if (!IsObjectClass(object->objectClass)) return false;
  const LabelAllowedRoutine allowed = ObjectClassTable[object->objectClass].labelAllowed;
  return allowed != nullptr && allowed(object);
}

// Whether the object shows its label: its label flag, or for a value object its caption mode.
bool LabelIsShown(ObjectRecord* object) {
  // An object that neither takes a label nor shows a value counts as shown, so that it does not
  // keep the dialog's check box from saying that all labels are shown.
  if (AllowsLabel(object)) return IsLabelShown(object);
  return !IsValueObject(object) || ShowsValueWithLabel(object);
}

// The target needs kTypedLabelLimit + 1 bytes. Longer text is cut at the limit and still
// terminated.
void CopyCut(char* to, const char* from) {
  const std::size_t count = strnlen(from, kTypedLabelLimit);
  std::memcpy(to, from, count);
  to[count] = '\0';
}

// One object of the sequence: its label, the automatic counters kept only when they gave the same
// label, and its label shown when asked. An object left without memory for its label keeps the
// one it had (and the counters theirs); the answer says so, and the sequence goes on.
[[nodiscard]] ResultCode LabelInSequence(ObjectRecord* object, char* sequence, bool show) {
  SketchRecord* sketch = CurrentSketch;
  char label[kLabelSequenceSize];
  // The same buffer comes back for the next object, so whatever this call leaves in sequence is
  // where the next label starts.
  NextTypedLabel(sequence, label, kLabelSequenceSize);
  AutoLabelCounter counters[kAutoLabelCategoryCount];
  // The copy must be taken before TakeAutoLabelIfSame, which may move the sketch's counters on. If
  // the label then cannot be set, the counters go back to this copy and do not count a label that
  // no object carries.
  if (sketch != nullptr) CopyAutoLabelCounters(counters, sketch->labelCounters);
  TakeAutoLabelIfSame(sketch, object, label);
  const ResultCode labelled = SetLabelText(object, label, true);
  if (labelled != kResultSuccess) {
    if (sketch != nullptr) CopyAutoLabelCounters(sketch->labelCounters, counters);
    return labelled;
  }
  // Without show, visibility is left as it is; labels already shown are not hidden.
  if (!show) return kResultSuccess;
  if (AllowsLabel(object)) {
    if (!IsLabelShown(object)) return SetLabelShown(object, true, true);
  } else if (IsValueObject(object) && !ShowsValueWithLabel(object)) {
    // A value object that allows no label flag shows its label through its caption mode instead.
    ShowValueWithLabel(object);
  }
  return kResultSuccess;
}

}  // namespace

MarkupNode* MarkedRoleObjectMarkup(std::int32_t role) {
  if (!IsMarkGroupSet(role)) return nullptr;
  ObjectRecord* object = RoleObject(role);
  if (object == nullptr) return nullptr;
  // Both the class and the category must match for the measurement's own label text; other
  // objects, including measurement-class objects of other categories, are named the general way.
  if (object->objectClass == kMeasurementClass && CategoryIsA(object->category, kMeasurementCategory)) {
    return MeasurementLabelMarkup(object, nullptr);
  }
  return ObjectLabelMarkup(object, nullptr, kNameUnlessMarked, false);
}

namespace {

// Serializes twice: the first call, without a buffer, only yields the length, the second fills a
// string of that size. A null node or a length of zero or less gives an empty string.
std::string MarkupTextOf(const MarkupNode* node) {
  if (node == nullptr) return {};
  const std::int32_t length = MarkupSerialize(node, nullptr, nullptr);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  MarkupSerialize(node, text.data(), nullptr);
  return text;
}

// The heading tree is freed here because only its text is used. An empty heading becomes an empty
// text run, so the pair caption still has something valid on each side of the comma.
std::string ColumnHeadingText(ObjectRecord* table, std::int32_t column) {
  MarkupNode* heading = TableColumnHeading(table, column);
  std::string text = MarkupTextOf(heading);
  if (heading != nullptr) MarkupNodeFree(heading);
  return text.empty() ? std::string("<T''>") : text;
}

// "(first, second)" of the two columns' headings, each as the table shows it.
MarkupNode* ColumnPairCaption(ObjectRecord* table, std::int32_t first, std::int32_t second) {
  // The caption is put together as markup text and parsed as a whole, so the result is a new tree
  // that shares no nodes with the headings. Columns headed x and y give (x, y).
  const std::string text =
      "<(<H" + ColumnHeadingText(table, first) + "<T', '>" + ColumnHeadingText(table, second) + ">>";
  MarkupNode* tree = nullptr;
  if (MarkupParse(&tree, text.c_str(), nullptr) > kMarkupParseWarning) return nullptr;
  return tree;
}

}  // namespace

MarkupNode* MarkedRolesMarkup(std::int32_t item, std::int32_t role1, std::int32_t role2, std::int32_t role3) {
  // One used role with an incomplete mark group makes the whole text null, before a template is
  // even read.
  for (const std::int32_t role : {role1, role2, role3}) {
    if (role != kNoRole && !IsMarkGroupSet(role)) return nullptr;
  }
  return ExpandWithObjects(item, RoleObject(role1), RoleObject(role2), RoleObject(role3));
}

MarkupNode* MarkedObjectMarkup(std::int32_t item, const MarkedTextRequest* request) {
  // Needed before the cases below, since RoleObject reads the sketch's marks.
  if (CurrentSketch == nullptr) return nullptr;
  switch (item) {
    case 1: return MarkedRoleObjectMarkup(kVectorStartRole);
    case 2: return MarkedRoleObjectMarkup(kVectorEndRole);
    case 3:
      // A marked angle measurement wins over three marked points, even when both are set.
      if (IsMarkGroupSet(kAngleMeasurementRole)) return MarkedRoleObjectMarkup(kAngleMeasurementRole);
      return MarkedRolesMarkup(kAngleOfPointsItem, kAngleFirstRole, kAngleVertexRole, kAngleLastRole);
    case 4:
      // Tried in order: a ratio measurement, two segments, three points. With just the first
      // segment marked, the points are tried, and the answer is null if their groups are not set
      // either.
      if (IsMarkGroupSet(kRatioMeasurementRole)) return MarkedRoleObjectMarkup(kRatioMeasurementRole);
      if (IsMarkGroupSet(kFirstSegmentRole) && IsMarkGroupSet(kSecondSegmentRole)) {
        return MarkedRolesMarkup(kSegmentRatioItem, kFirstSegmentRole, kSecondSegmentRole, kNoRole);
      }
      return MarkedRolesMarkup(kPointRatioItem, kRatioFirstPointRole, kRatioSecondPointRole, kRatioThirdPointRole);
    case 5: return MarkedRoleObjectMarkup(kFirstDistanceRole);
    case 6: return MarkedRoleObjectMarkup(kSecondDistanceRole);
    case 7: return MarkedRolesMarkup(kCentreItem, kCentreRole, kNoRole, kNoRole);
    case 8:
      if (request == nullptr || request->object == nullptr) return nullptr;
      return ExpandWithObjects(kDomainItem, request->object, nullptr, nullptr);
    case 9:
      return request != nullptr ? LabelExampleMarkup(request->typedLabel) : nullptr;
    case 0:
      if (request == nullptr || request->object == nullptr) return nullptr;
      return ColumnPairCaption(request->object, request->firstColumn, request->secondColumn);
    default:
      return nullptr;
  }
}

// The text is cut before it is compared, so typing beyond the limit is no change and answers 0.
// SharedText already holds the starting label when the dialog opens, so a call with untouched text
// answers 0 too.
std::int32_t LabelSequenceDialogCallback(LabelSequenceRecord* dialog) {
  char typed[kTextSize];
  CopyCut(typed, dialog->text);
  if (std::strcmp(typed, SharedText) == 0) return 0;
  std::memcpy(SharedText, typed, std::strlen(typed) + 1);
  dialog->state = IsBlankText(typed) ? 2 : 3;
  return 1;
}

void RelabelSelectedObjects() {
  if (CurrentSketch == nullptr) return;
  std::uint32_t count = 0;
  PointerList selected = 0;
  if (!SelectionToPointerList(&count, &selected, 0) || count == 0) {
    // The list can exist even when nothing was selected or the call failed, so it is released on
    // this path as well.
    if (selected != 0) PointerListFree(&selected);
    return;
  }
  bool allShown = true;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!LabelIsShown(static_cast<ObjectRecord*>(PointerListAt(selected, i)))) allShown = false;
  }
  std::int32_t length = 0;
  const char* first = GetLabelText(static_cast<ObjectRecord*>(PointerListAt(selected, 0)), kLabelFromAlphabet, &length);
  // Leaves room for the terminator: a label of 300 bytes is cut to 255, and the zero goes to
  // SharedText[255].
  if (length > kTextSize - 1) length = kTextSize - 1;
  std::memcpy(SharedText, first, static_cast<std::size_t>(length));
  SharedText[length] = '\0';
  char text[kTextSize];
  // The dialog edits its own copy. If it edited SharedText itself, the callback would compare the
  // text with itself and find no change.
  std::memcpy(text, SharedText, static_cast<std::size_t>(length) + 1);
  LabelSequenceRecord record{3, text, static_cast<std::uint16_t>(allShown ? 2 : 3), 1};
  // On any other answer the command ends before a label or counter has been touched.
  if (RunDialogByKind(kLabelSequenceDialog, &record, LabelSequenceDialogCallback, 0, 0) != 1) {
    PointerListFree(&selected);
    return;
  }
  const bool show = record.showLabels == 1;
  char sequence[kLabelSequenceSize];
  CopyCut(sequence, record.text);
  ResultCode refused = kResultSuccess;
  for (std::uint32_t i = 0; i < count; ++i) {
    (void)RaiseResult(&refused, LabelInSequence(static_cast<ObjectRecord*>(PointerListAt(selected, i)), sequence, show));
  }
  PointerListFree(&selected);
  // The objects that could not take their labels are told of once, after the rest took theirs.
  if (refused != kResultSuccess) (void)AlertByCode(refused, false);  // OK is the only answer
}
