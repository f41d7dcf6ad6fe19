#include "core/model/graph/object_labels.h"

#include <cstring>
#include <utility>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/growing_array.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/short_geometry.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/label_placement.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_text_layout.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/category_names.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/auto_label_counters.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_hooks.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/model/sketch/sketch_record.h"

namespace {

constexpr LabelTextSources kNoSources = {nullptr, nullptr};
const LabelTextSources* Sources = &kNoSources;
CORE_STATE(Sources);

// Labels longer than this are not taken from typed or joined texts.
constexpr std::int32_t kLabelTextMaximum = kLabelBuildSize - 1;
constexpr std::int32_t kMostPlainPolygonVertices = 6;

const ConstructionDescriptor* DescriptorOf(const ObjectRecord* object) {
  return IsConstructionIndex(object->constructionIndex) ? &ConstructionDescriptorTable[object->constructionIndex]
                                                        : nullptr;
}
std::uint32_t FlagsOf(const ObjectRecord* object) {
  const ConstructionDescriptor* row = DescriptorOf(object);
  return row != nullptr ? row->flags : 0;
}
bool IsTransformationObject(const ObjectRecord* object) {
  const ConstructionDescriptor* row = DescriptorOf(object);
  return row != nullptr && row->transformKind != kNotATransformation;
}
bool IsDerivative(const ObjectRecord* object) { return CategoryIsA(object->category, kDerivativeFamilyCategory); }
bool IsFunctionPlot(const ObjectRecord* object) { return CategoryIsA(object->category, kFunctionPlotCategory); }
bool IsButton(const ObjectRecord* object) { return object->objectClass == kActionButtonClass; }
bool IsPolygonOfParents(const ObjectRecord* object) {
  return object->objectClass == kPolygonInteriorClass && object->constructionIndex == PolygonInteriorConstruction;
}

std::int32_t ParentCount(const ObjectRecord* object) { return PointerListLength(object->parents); }

// The parents whose labels make an object's label, before looking at what they are made of.
void OwnLabelParentRange(const ObjectRecord* object, std::int32_t* first, std::int32_t* last) {
  *first = (FlagsOf(object) & kParent0OutOfLabel) != 0 ? 1 : 0;
  *last = 0;
  if (!IsTransformationObject(object) && !IsDerivative(object) && !IsFunctionPlot(object)) {
    *last = ParentCount(object) - 1;
    if (object->constructionIndex == PolygonInteriorConstruction) {
      const ObjectRecord* closing = ObjectParent(object, 0);
      while (*last > *first && ObjectParent(object, static_cast<std::uint32_t>(*last)) == closing) --*last;
    }
  }
}


// Vertices of a polygon of parents, without the repeated closing vertex.
std::int32_t PolygonVertexCount(const ObjectRecord* object) {
  std::int32_t first = 0;
  std::int32_t last = 0;
  OwnLabelParentRange(object, &first, &last);
  return last - first + 1;
}

std::int32_t ClassTextKind(const ObjectRecord* object) {
  return IsObjectClass(object->objectClass) ? ObjectClassTable[object->objectClass].textKind : kTextKindNone;
}

std::int32_t ButtonLabel(ObjectRecord* button, char* buffer, std::int32_t* level) {
  buffer[0] = '\0';
  *level = kLabelFromAlphabet;
  if (Sources->buttonDefaultLabel == nullptr) return 0;
  return Sources->buttonDefaultLabel(button, buffer, kLabelBuildSize, level);
}

// Appends at most what fits a label build buffer.
void AppendLabel(char* buffer, std::int32_t* length, const char* text, std::int32_t count) {
  const std::int32_t room = kLabelTextMaximum - *length;
  if (count > room) count = room;
  if (count <= 0) return;
  std::memcpy(buffer + *length, text, static_cast<std::size_t>(count));
  *length += count;
  buffer[*length] = '\0';
}

[[nodiscard]] ResultCode DeriveLabelFor(ObjectRecord* parent, bool image);

// Whether deriving a parent's label for its child joins the labels of the parent's own parents.
bool DerivingJoinsParents(const ObjectRecord* parent, bool childIsImage) {
  if (ObjectLabel(parent)->level >= kLabelFromParents || (childIsImage && !IsTransformationObject(parent))) return false;
  if (IsFunctionPlot(parent) || IsButton(parent)) return false;
  return (FlagsOf(parent) & kLabelFromParentLabels) != 0 || IsTransformationObject(parent) ||
         (IsPolygonOfParents(parent) && PolygonVertexCount(parent) <= kMostPlainPolygonVertices) ||
         IsDerivative(parent);
}

// An object whose parents' labels are derived before its own, and the next of them.
struct DerivationVisit {
  ObjectRecord* object;
  std::int32_t next;
  std::int32_t last;
};

// Set while the walk below derives an object whose parents it has just derived: that object's
// join takes their labels as they are instead of walking them again.
bool ParentsJustDerived = false;
CORE_STATE(ParentsJustDerived);

// Derives the labels of an object's parents in the order its join would, each joined one after
// its own parents, so that each join finds its parents' labels made however long the chain of
// joined labels is. False without memory for the walk: the labels not yet derived are joined
// with the texts they have.
bool DeriveAncestorLabelsFirst(ObjectRecord* object) {
  GrowingArray<DerivationVisit> pending;
  auto push = [&pending](ObjectRecord* each) {
    std::int32_t first = 0;
    std::int32_t last = 0;
    OwnLabelParentRange(each, &first, &last);
    return pending.Append({each, first, last});
  };
  if (!push(object)) return false;
  while (!pending.Empty()) {
    DerivationVisit& visit = pending.Back();
    if (visit.next > visit.last) {
      ObjectRecord* done = visit.object;
      pending.Pop();
      if (pending.Empty()) break;
      // A parent left without memory for its text lends the text it has.
      ParentsJustDerived = true;
      (void)DeriveLabelFor(done, IsTransformationObject(pending.Back().object));
      ParentsJustDerived = false;
      continue;
    }
    const bool image = IsTransformationObject(visit.object);
    ObjectRecord* parent = ObjectParent(visit.object, static_cast<std::uint32_t>(visit.next++));
    if (parent == nullptr) continue;
    if (!DerivingJoinsParents(parent, image)) {
      (void)DeriveLabelFor(parent, image);
    } else if (!push(parent)) {
      return false;
    }
  }
  return true;
}

// The labels of the parents in the label range, one after the other: AB, f', and for an image
// a prime before the parent's bracketed subscript (A'[1]). *refused tells that a parent lent the
// text it had, not its derived label.
std::int32_t JoinParentLabels(ObjectRecord* object, char* buffer, bool derivative, bool* refused) {
  const bool image = IsTransformationObject(object);
  // Deriving a parent here would nest one join in another for each link of a chain: the walk
  // derives them all first, and a parent it could not derive (no memory for the walk or for the
  // parent's text) lends the text it has, the refusal told.
  const bool walked = std::exchange(ParentsJustDerived, false) || DeriveAncestorLabelsFirst(object);
  *refused = !walked;
  std::int32_t first = 0;
  std::int32_t last = 0;
  OwnLabelParentRange(object, &first, &last);
  std::int32_t length = 0;
  buffer[0] = '\0';
  for (std::int32_t i = first; i <= last; ++i) {
    ObjectRecord* parent = ObjectParent(object, static_cast<std::uint32_t>(i));
    if (parent == nullptr) continue;
    if (ObjectLabel(parent)->level < kLabelFromParents) *refused = true;
    const std::int32_t before = length;
    AppendLabel(buffer, &length, ObjectLabelText(parent), ObjectLabelTextLength(parent));
    if (derivative) {
      AppendLabel(buffer, &length, "'", 1);
    } else if (image) {
      const std::int16_t subscript = ObjectLabel(parent)->subscriptStart;
      const std::int32_t at = before + subscript;
      if (subscript > 0 && at < length && length < kLabelTextMaximum) {
        std::memmove(buffer + at + 1, buffer + at, static_cast<std::size_t>(length - at + 1));
        buffer[at] = '\'';
        ++length;
      } else {
        AppendLabel(buffer, &length, "'", 1);
      }
    }
  }
  if (*refused) AlertByCodeAtIdle(kResultOutOfMemory);
  return length;
}

// A label made of the parents' labels, or false when the object takes one of its own.
bool DeriveLabelFromParents(ObjectRecord* object, char* buffer, std::int32_t* length, bool ownAlphabet,
                            std::int32_t* level) {
  const bool image = IsTransformationObject(object);
  const bool joins = (FlagsOf(object) & kLabelFromParentLabels) != 0 || image ||
                     (IsPolygonOfParents(object) && PolygonVertexCount(object) <= kMostPlainPolygonVertices &&
                      !ownAlphabet) ||
                     IsDerivative(object) || IsFunctionPlot(object) || IsButton(object);
  if (!joins || (ownAlphabet && !image)) return false;
  // A label taking its text from its parents has a block of its own (DeriveLabel made it).
  LabelRecord* own = MutableObjectLabel(object);
  if (own == nullptr) return false;
  const std::int32_t saved = own->level;
  own->level = kLabelDeriving;
  if (IsFunctionPlot(object)) {
    buffer[0] = '\0';
    *length = Sources->plotEquation != nullptr ? Sources->plotEquation(object, buffer, kLabelBuildSize) : 0;
  } else if (IsButton(object)) {
    *length = ButtonLabel(object, buffer, level);
  } else {
    bool refused = false;
    *length = JoinParentLabels(object, buffer, IsDerivative(object), &refused);
    // A label joined from texts its parents merely had stays low, to be derived again when next asked.
    if (refused) *level = kLabelNumbered;
  }
  own->level = saved;
  return true;
}

void InvalidateLabelBox(const ObjectRecord* object) { InvalidateLabel(object); }

bool LabelAllowed(ObjectRecord* object) {
  if (!IsObjectClass(object->objectClass)) return false;
  const LabelAllowedRoutine allowed = ObjectClassTable[object->objectClass].labelAllowed;
  return allowed != nullptr && allowed(object);
}

bool RefreshGuard = false;
CORE_STATE(RefreshGuard);

void DeriveLabelAgain(ObjectRecord* object) {
  // A label at this level has a block of its own already.
  LabelRecord* own = ObjectLabel(object)->level == kLabelFromParents ? MutableObjectLabel(object) : nullptr;
  if (own != nullptr) {
    own->level = kLabelNumbered;
    // Without memory for the new text the label keeps its numbered form.
    (void)DeriveLabel(object, kLabelFromParents, nullptr, true, false);
  }
}

[[nodiscard]] ResultCode SetLabelTextHook(ObjectRecord* object, const char* text, bool invalidate) {
  if (ObjectLabel(object)->level >= kLabelTyped) return kResultSuccess;
  return SetLabelText(object, text, invalidate);
}

}  // namespace

void SetLabelTextSources(const LabelTextSources* sources) { Sources = sources != nullptr ? sources : &kNoSources; }

const LabelTextSources* InstalledLabelTextSources() { return Sources; }

void InstallObjectLabelHooks() {
  LabelHooks.setLabelText = SetLabelTextHook;
  LabelHooks.storeLabelText = StoreLabelText;
  LabelHooks.deriveLabelAgain = DeriveLabelAgain;
  LabelHooks.refreshDependentLabels = RefreshDependentLabels;
  LabelHooks.updateLabelPosition = UpdateLabelPosition;
}

std::int32_t LabelCategory(const ObjectRecord* object) {
  if (object->objectClass != kCalculationClass) return object->objectClass;
  if (CategoryIsA(object->category, kFunctionCategory)) return kCalculationClass;
  if (CategoryIsA(object->category, kParameterCategory)) return kTextObjectClass;
  return kMeasurementClass;
}


std::int32_t LabelParentRange(const ObjectRecord* object, std::int32_t* first, std::int32_t* last, bool* composed) {
  OwnLabelParentRange(object, first, last);
  *composed = *last > *first;
  // A label of one parent is composed when that parent's own label is, down a chain of any length.
  std::int32_t eachFirst = *first;
  std::int32_t eachLast = *last;
  while (!*composed && eachLast >= eachFirst) {
    const ObjectRecord* parent = ObjectParent(object, static_cast<std::uint32_t>(eachFirst));
    if (parent == nullptr || (ObjectLabel(parent)->level != kLabelFromParents && ObjectLabel(parent)->level != kLabelComposite) ||
        ParentCount(parent) <= 0) {
      break;
    }
    object = parent;
    OwnLabelParentRange(object, &eachFirst, &eachLast);
    *composed = eachLast > eachFirst;
  }
  return *last;
}

[[nodiscard]] ResultCode DeriveLabel(ObjectRecord* object, std::int32_t target, const char* typed, bool refresh, bool ownAlphabet) {
  if (ownAlphabet && !IsTransformationObject(object) && target < kLabelFromAlphabet) target = kLabelFromAlphabet;
  if (ObjectLabel(object)->level >= target) return kResultSuccess;
  // Only a numbered label can do without a block of its own.
  if (target != kLabelNumbered && MutableObjectLabel(object) == nullptr) return kResultOutOfMemory;
  const std::int32_t category = LabelCategory(object);
  char buffer[kLabelBuildSize];
  buffer[0] = '\0';
  std::int32_t length = 0;
  std::int32_t level = target;
  SketchRecord* sketch = CurrentSketch;
  auto alphabet = [&]() {
    length = sketch != nullptr ? NextAutoLabel(sketch, category, buffer, kLabelBuildSize) : 0;
    level = kLabelFromAlphabet;
  };
  // Targets 2 to 4 fall through to the next when their own source gives nothing.
  switch (target) {
    case kLabelNumbered:
      if (IsButton(object)) {
        length = ButtonLabel(object, buffer, &level);
      } else {
        length = sketch != nullptr ? NextNumberedLabel(sketch, category, buffer, kLabelBuildSize) : 0;
      }
      break;
    case kLabelFromParents:
      if (DeriveLabelFromParents(object, buffer, &length, false, &level)) break;
      [[fallthrough]];
    case kLabelOnShow:
      if (CategoryIsA(object->category, kMeasurementCategory)) {
        alphabet();
        break;
      }
      [[fallthrough]];
    case kLabelComposite:
      if (IsTransformationObject(object) || IsFunctionPlot(object) || IsDerivative(object) || IsButton(object)) {
        DeriveLabelFromParents(object, buffer, &length, ownAlphabet && !IsTransformationObject(object), &level);
        if (!IsButton(object)) level = kLabelComposite;
      } else {
        alphabet();
      }
      break;
    case kLabelFromAlphabet:
      if (IsButton(object)) {
        length = ButtonLabel(object, buffer, &level);
        level = kLabelFromAlphabet;
      } else {
        alphabet();
      }
      break;
    case kLabelTyped:
      if (typed != nullptr) {
        length = static_cast<std::int32_t>(std::strlen(typed));
        if (length > kLabelTextMaximum) length = kLabelTextMaximum;
        std::memcpy(buffer, typed, static_cast<std::size_t>(length));
        buffer[length] = '\0';
      }
      break;
    default:
      return kResultSuccess;
  }
  return StoreLabelTextAtLevel(object, level, buffer, length, refresh);
}

namespace {

// A parent's label as its child's label joins it: an image's parents take letters of their own.
[[nodiscard]] ResultCode DeriveLabelFor(ObjectRecord* parent, bool image) {
  return DeriveLabel(parent, kLabelFromParents, nullptr, true, image);
}

}  // namespace

namespace {

// Whether a length's text is still to be built: its next refresh builds it from the label and
// lays it out, so a layout now (while a document is read, before any recompute) is wasted. A
// hidden length that nothing shown reads is not refreshed, and a given of a tool being played
// keeps no built tree, so both are laid out as before.
bool ValueTextAwaitsRebuild(ObjectRecord* object) {
  if (object->objectClass != kMeasurementClass || object->evaluationOverride != kNoEvaluationOverride) return false;
  const PointerList references = Measurement(object)->text.references;
  return references != 0 && PointerListAt(references, kNameNodeSlot) == nullptr && !IsHiddenUnreferenced(object);
}

}  // namespace

[[nodiscard]] ResultCode StoreLabelText(ObjectRecord* object, const char* text, std::int32_t length, bool refresh) {
  return StoreLabelTextAtLevel(object, ObjectLabel(object)->level, text, length, refresh);
}

[[nodiscard]] ResultCode StoreLabelTextAtLevel(ObjectRecord* object, std::int32_t level, const char* text,
                                               std::int32_t length, bool refresh) {
  if (ObjectLabelTextEquals(object, text, length)) return SetObjectLabelLevel(object, level);
  if (ObjectLabelShown(object)) InvalidateLabelBox(object);
  const ResultCode result = SetObjectLabelLevelAndText(object, level, text, length);
  if (result != kResultSuccess) return result;
  // Texts that show the label (its box, a value caption, a button face) are laid out again.
  const std::int32_t textKind = ClassTextKind(object);
  if (textKind != kTextKindTextObject && textKind != kTextKindNone && !ValueTextAwaitsRebuild(object)) {
    RelayoutObjectText(object, ObjectLabelShown(object) || IsButton(object));
  }
  if (ObjectLabelShown(object) && LabelHooks.updateLabelPosition != nullptr) LabelHooks.updateLabelPosition(object);
  if (ObjectLabelShown(object)) InvalidateLabelBox(object);
  if (refresh) RefreshDependentLabels(object);
  return kResultSuccess;
}

void InitObjectLabel(ObjectRecord* object, const char* typed) {
  const std::int32_t target =
      ClassTextKind(object) < 5 && object->hidden < 2 ? kLabelNumbered : kLabelNone;
  // Without memory for the text a label keeps the level it has and is derived again when next asked.
  if (typed != nullptr) {
    (void)DeriveLabel(object, kLabelTyped, typed, false, false);
  } else if (target != kLabelNone) {
    (void)DeriveLabel(object, target, nullptr, false, false);
  }
  // An object without a block of its own has the label's default place already.
  if (ObjectLabelBlock* block = ObjectOwnLabelBlock(object)) {
    std::memcpy(&block->label.anchor, &kLabelNotPlacedBits, sizeof block->label.anchor);
    block->label.offsetH = kDefaultLabelOffsetH;
    block->label.offsetV = kDefaultLabelOffsetV;
  }
}

const char* GetLabelText(ObjectRecord* object, std::int32_t minimumLevel, std::int32_t* length) {
  // Without memory for a longer text the caller reads the text the label has.
  if (ObjectLabel(object)->level < minimumLevel) (void)DeriveLabel(object, minimumLevel, nullptr, true, false);
  if (length != nullptr) *length = ObjectLabelTextLength(object);
  return ObjectLabelText(object);
}

[[nodiscard]] ResultCode SetLabelText(ObjectRecord* object, const char* text, bool invalidate) {
  if (invalidate && ObjectLabelShown(object)) InvalidateLabelBox(object);
  std::int32_t length = text != nullptr ? static_cast<std::int32_t>(std::strlen(text)) : 0;
  if (length > kLabelTextMaximum) length = kLabelTextMaximum;
  return StoreLabelTextAtLevel(object, kLabelTyped, text, length, true);
}

std::int32_t EffectiveObjectCategory(const ObjectRecord* object) { return object->category; }

std::int32_t CategoryAndLabelText(ObjectRecord* object, std::int32_t field, std::int32_t minimumLevel, char* buffer,
                                  std::int32_t size, bool terminate) {
  char name[kLabelBuildSize];
  const std::int32_t nameLength =
      CategoryNameField(EffectiveObjectCategory(object), kCategorySingular, field, name, kLabelBuildSize);
  std::int32_t labelLength = 0;
  const char* label = GetLabelText(object, minimumLevel, &labelLength);
  const std::int32_t total = nameLength + 1 + labelLength;
  if (buffer != nullptr && size > 0) {
    const std::int32_t room = terminate ? size - 1 : size;
    std::int32_t written = 0;
    auto put = [&](const char* bytes, std::int32_t count) {
      if (count > room - written) count = room - written;
      if (count <= 0) return;
      std::memcpy(buffer + written, bytes, static_cast<std::size_t>(count));
      written += count;
    };
    put(name, nameLength);
    put(" ", 1);
    put(label, labelLength);
    if (terminate) buffer[written] = '\0';
  }
  return terminate ? total + 1 : total;
}

namespace {

// The flag that marks texts waiting to show a changed label.
constexpr std::int32_t kTextRefreshRole = 23;

// The text whose flag left it the only one flagged, in its sketch; null once another is flagged
// with it. Flags are set only below, so while the sketch's count stays 1 it is that text.
struct LoneFlaggedText {
  SketchRecord* sketch = nullptr;
  ObjectRecord* object = nullptr;
};
LoneFlaggedText LoneFlagged;
CORE_STATE(LoneFlagged);

// Flags an object of the sketch whose text follows a change of that kind.
void FlagTextForRefresh(ObjectRecord* object, std::int32_t changeKind) {
  if (CurrentSketch == nullptr || object->next == kNotLinked || !IsObjectClass(object->objectClass)) return;
  const TextObjectRoutines* routines = ObjectClassTable[object->objectClass].textRoutines;
  if (routines == nullptr || routines->needsRefresh == nullptr || !routines->needsRefresh(object, changeKind)) return;
  SetMarkedRole(kTextRefreshRole, object, false);
  LoneFlagged = CountMarkedRole(kTextRefreshRole) == 1 ? LoneFlaggedText{CurrentSketch, object} : LoneFlaggedText{};
}

void FlagChildrenForRefresh(ObjectRecord* object, std::int32_t changeKind) {
  std::uint32_t count = 0;
  void** children = PointerListItems(object->children, &count);
  for (std::uint32_t i = 0; i < count; ++i) FlagTextForRefresh(static_cast<ObjectRecord*>(children[i]), changeKind);
}

// Refreshes the flagged texts in list order; a refreshed text flags the texts that show it. The
// first pass starts at the object whose label changed, since what shows it comes after it in the
// list, or at the one text flagged, which is where that pass would refresh first (a new value
// text at the list's end, after a parent far before it); a pass stops once nothing is flagged,
// and further passes run through the whole list, no more of them than the list is long, since no
// chain of texts is longer.
void RefreshFlaggedTexts(ObjectRecord* changed) {
  SketchRecord* sketch = CurrentSketch;
  auto pass = [sketch](ObjectRecord* from) {
    for (ObjectRecord* object = from; object != nullptr && CountMarkedRole(kTextRefreshRole) > 0;
         object = object->next) {
      if (!HasMarkFlag(kTextRefreshRole, object)) continue;
      const TextObjectRoutines* routines =
          IsObjectClass(object->objectClass) ? ObjectClassTable[object->objectClass].textRoutines : nullptr;
      if (routines != nullptr && routines->refreshLiveText != nullptr) routines->refreshLiveText(object);
      ClearMarkedRole(&sketch->marks, kTextRefreshRole, object);
      FlagChildrenForRefresh(object, kTextChangeShownText);
    }
  };
  ObjectRecord* from = changed->next != kNotLinked ? changed : sketch->firstObject;
  if (CountMarkedRole(kTextRefreshRole) == 1 && LoneFlagged.sketch == sketch && LoneFlagged.object != nullptr &&
      HasMarkFlag(kTextRefreshRole, LoneFlagged.object)) {
    from = LoneFlagged.object;
  }
  pass(from);
  if (CountMarkedRole(kTextRefreshRole) == 0) return;
  std::uint32_t passes = 0;
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) ++passes;
  while (CountMarkedRole(kTextRefreshRole) > 0 && passes-- > 0) pass(sketch->firstObject);
}

}  // namespace

namespace {

// Objects whose labels changed inside a refresh, whose children are refreshed after theirs: a
// change runs down a chain of labels of any length without nesting calls.
GrowingArray<ObjectRecord*> PendingRefreshes;
CORE_STATE_RESET(PendingRefreshes, kOwnedMemory, [] { PendingRefreshes.Clear(); });

void RefreshChildLabels(ObjectRecord* object) {
  // The object is marked as deriving in its own block; without memory for one, which only a
  // numbered label lacks, its children keep the labels they have.
  LabelRecord* own = MutableObjectLabel(object);
  if (own == nullptr) return;
  const std::int32_t saved = own->level;
  own->level = kLabelDeriving;
  std::uint32_t count = 0;
  void** children = PointerListItems(object->children, &count);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto* child = static_cast<ObjectRecord*>(children[i]);
    const std::int32_t level = ObjectLabel(child)->level;
    // A label at these levels has a block of its own already.
    LabelRecord* childLabel =
        level == kLabelFromParents || level == kLabelComposite || level == kLabelOnShow ? MutableObjectLabel(child) : nullptr;
    if (childLabel != nullptr && level != kLabelOnShow) {
      childLabel->level = kLabelNone;
      // A child left without memory for its new text is derived again when next asked.
      (void)DeriveLabel(child, kLabelFromParents, nullptr, true, false);
      childLabel->level = level;
    } else if (childLabel != nullptr) {
      childLabel->level = kLabelNone;
      // A child left without memory for its new text is derived again when next asked.
      (void)DeriveLabel(child, kLabelOnShow, nullptr, true, false);
    }
    FlagTextForRefresh(child, kTextChangeParentLabel);
    children = PointerListItems(object->children, &count);
  }
  own->level = saved;
}

}  // namespace

void RefreshDependentLabels(ObjectRecord* object) {
  if (RefreshGuard) {
    // Without memory to wait, the children are refreshed at once.
    if (!PendingRefreshes.Append(object)) RefreshChildLabels(object);
    return;
  }
  RefreshGuard = true;
  FlagTextForRefresh(object, kTextChangeSelf);
  RefreshChildLabels(object);
  // Texts refreshed after the labels may change labels again, whose children then follow.
  for (;;) {
    while (!PendingRefreshes.Empty()) {
      ObjectRecord* each = PendingRefreshes.Back();
      PendingRefreshes.Pop();
      RefreshChildLabels(each);
    }
    if (CurrentSketch != nullptr) RefreshFlaggedTexts(object);
    if (PendingRefreshes.Empty()) break;
  }
  PendingRefreshes.Clear();
  RefreshGuard = false;
}

void ReleaseObjectLabel(ObjectRecord* object) {
  if (ObjectLabelBlock* block = ObjectOwnLabelBlock(object)) {
    ClearLabelRecord(&block->label);
  } else {
    object->labelSlot.block = nullptr;
  }
}

bool IsLabelShown(const ObjectRecord* object) {
  if (ObjectLabelShown(object) != 0 || !IsPolygonOfParents(object) || ObjectLabel(object)->level > kLabelFromParents) {
    return ObjectLabelShown(object) != 0;
  }
  if (PolygonVertexCount(object) > kMostPlainPolygonVertices) return false;
  std::uint32_t count = 0;
  void** vertices = PointerListItems(object->parents, &count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto* vertex = static_cast<const ObjectRecord*>(vertices[i]);
    if (vertex->hidden != kShown || ObjectLabelShown(vertex) == 0) return false;
  }
  return true;
}

namespace {

// Every vertex is visible and every typed vertex label is one character, or a letter and a digit
// or prime.
bool VertexLabelsArePlain(const ObjectRecord* polygon) {
  std::uint32_t count = 0;
  void** vertices = PointerListItems(polygon->parents, &count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto* vertex = static_cast<const ObjectRecord*>(vertices[i]);
    if (vertex->hidden != kShown) return false;
    if (ObjectLabel(vertex)->level != kLabelTyped) continue;
    const char* text = ObjectLabelText(vertex);
    const std::int32_t length = ObjectLabelTextLength(vertex);
    const bool letter = (text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z');
    const bool plainTwo = length == 2 && letter && ((text[1] >= '0' && text[1] <= '9') || text[1] == '\'');
    if (length != 1 && !plainTwo) return false;
  }
  return true;
}

}  // namespace

[[nodiscard]] ResultCode SetLabelShown(ObjectRecord* object, bool show, bool redraw) {
  const bool finalInvalidate = object->hidden == kShown && redraw && show && ObjectLabelShown(object) == 0;
  ResultCode result = kResultSuccess;
  if (IsPolygonOfParents(object) && ObjectLabel(object)->level < kLabelOnShow && ObjectLabelShown(object) == 0 &&
      PolygonVertexCount(object) <= kMostPlainPolygonVertices && VertexLabelsArePlain(object)) {
    std::uint32_t count = 0;
    void** vertices = PointerListItems(object->parents, &count);
    for (std::uint32_t i = 0; i < count; ++i) {
      RaiseResult(&result, SetLabelShown(static_cast<ObjectRecord*>(vertices[i]), show, redraw));
    }
  }
  if (show) {
    RaiseResult(&result, DeriveLabel(object, kLabelOnShow, nullptr, true, false));
  } else if (ObjectLabelShown(object) != 0 && object->hidden == kShown && redraw) {
    InvalidateLabelBox(object);
  }
  if (ObjectLabelShown(object) != show) {
    // Only a shown label needs a block: hiding one never makes it.
    LabelRecord* own = MutableObjectLabel(object);
    if (own == nullptr) return kResultOutOfMemory;
    own->shown = show ? 1 : 0;
    // Showing or hiding a label is a change of the document that no undo step holds.
    if (ActivityHooks.sketchModified != nullptr) ActivityHooks.sketchModified(CurrentSketch);
  }
  if (show && object->hidden == kShown && LabelHooks.updateLabelPosition != nullptr && LabelAllowed(object)) {
    LabelHooks.updateLabelPosition(object);
  }
  if (finalInvalidate) InvalidateLabelBox(object);
  return result;
}

bool HitObjectLabel(ShortPoint point, const ObjectRecord* object) {
  ShortRect box;
  return GetLabelRect(object, &box) && ShortRectContainsPoint(point, &box);
}

void InvalidateLabel(const ObjectRecord* object) {
  if (object->defined == 0 || object->hidden != kShown || ObjectLabelShown(object) == 0 || CurrentSketch == nullptr) return;
  ShortRect box;
  if (GetLabelRect(object, &box)) InvalidateSketchRect(&box);
}

namespace {

// A parent whose label is joined from its own parents' labels shows theirs in place of its own.
bool ShowsJoinedLabel(const ObjectRecord* parent) {
  const bool joined = (FlagsOf(parent) & kLabelFromParentLabels) != 0 ||
                      (IsPolygonOfParents(parent) && PolygonVertexCount(parent) <= kMostPlainPolygonVertices);
  return joined && ObjectLabel(parent)->level < kLabelOnShow;
}

// An object whose parents' labels are being shown, and the parent to look at next.
struct LabelVisit {
  ObjectRecord* object;
  std::int32_t next;
};

}  // namespace

void ShowParentLabels(ObjectRecord* object) {
  // Joined labels may be nested: an explicit stack, taken in the parents' order.
  GrowingArray<LabelVisit> pending;
  bool room = pending.Append({object, (FlagsOf(object) & kParent0OutOfLabel) != 0 ? 1 : 0});
  while (room && !pending.Empty()) {
    LabelVisit& visit = pending.Back();
    if (visit.next >= ParentCount(visit.object)) {
      pending.Pop();
      continue;
    }
    ObjectRecord* parent = ObjectParent(visit.object, static_cast<std::uint32_t>(visit.next++));
    if (ShowsJoinedLabel(parent)) {
      room = pending.Append({parent, (FlagsOf(parent) & kParent0OutOfLabel) != 0 ? 1 : 0});
      // Without memory to look further, the parent shows its own label.
      if (room) continue;
    }
    // A label that cannot be shown for want of memory stays hidden; the person is told once the
    // work that asked for it is over.
    if (LabelAllowed(parent)) AlertByCodeAtIdle(SetLabelShown(parent, true, true));
  }
}

void TakeAutoLabelIfSame(SketchRecord* sketch, const ObjectRecord* object, const char* text) {
  if (sketch == nullptr || text == nullptr) return;
  AutoLabelCounter saved[kAutoLabelCategoryCount];
  CopyAutoLabelCounters(saved, sketch->labelCounters);
  char automatic[kLabelBuildSize];
  NextAutoLabel(sketch, LabelCategory(object), automatic, kLabelBuildSize);
  if (std::strcmp(automatic, text) != 0) CopyAutoLabelCounters(sketch->labelCounters, saved);
}

void AutoShowNewPointLabel(ObjectRecord* object) {
  const SketchRecord* sketch = CurrentSketch;
  if (object->objectClass != kPointClass || object->hidden != kShown || sketch == nullptr) return;
  // The point is made either way; a label that cannot be shown for want of memory stays hidden,
  // and the person is told once the work that made the point is over.
  if (sketch->preferences.autoLabelPoints != 0) AlertByCodeAtIdle(SetLabelShown(object, true, true));
}
