/*
 * Builds one text object out of live references to its parents, and takes it apart again.
 * MergeTextCommand tries MergeTextFromTemplate first and falls back to MergedTextMarkup; the
 * markup then goes through ConstructMergedText and RecordMergeStep, and only after that are parts
 * hidden, because the undo step must store their earlier hidden values. A split works the other
 * way round: it writes the wanted values into an undo record and lets the replay apply them. The
 * template expansion shares the file-wide Walk with its serializer callback, so one expansion must
 * end before another starts.
 */
#include "core/text/objects/merged_texts.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/owned_handle.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/caption_placement.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/alerts.h"
#include "core/foundation/colours.h"
#include "core/text/objects/live_references.h"
#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/text_run.h"

namespace {

// The longest placeholder: "{" two numbers of up to 11 characters, "." and "}".
constexpr std::size_t kPlaceholderRoom = 32;

// An entry is an object pointer followed by a pointer-sized integer. Both readers copy with
// memcpy, so an entry may start at any byte of the chunk without an alignment demand.
std::int32_t HiddenValueAt(const std::uint8_t* data, std::size_t entry) {
  std::intptr_t value = 0;
  std::memcpy(&value, data + entry * kUndoHiddenEntrySize + sizeof(ObjectRecord*), sizeof value);
  return static_cast<std::int32_t>(value);
}

ObjectRecord* HiddenObjectAt(const std::uint8_t* data, std::size_t entry) {
  ObjectRecord* object = nullptr;
  std::memcpy(&object, data + entry * kUndoHiddenEntrySize, sizeof object);
  return object;
}

// Swaps each stored hidden value with the object's present one, so the same chunk serves the next
// replay in the other direction. A part that was kShown before a merge is stored as kShown; undo
// shows it and leaves 4 (kHiddenInMergedText) in the entry, and redo puts the 4 back and stores
// kShown again.
void ReplayHiddenStates(bool split, bool undo, std::uint8_t* data, std::uint32_t length) {
  const std::size_t count = length / kUndoHiddenEntrySize;
  for (std::size_t i = 0; i < count; ++i) {
    ObjectRecord* object = HiddenObjectAt(data, i);
    const std::int32_t stored = HiddenValueAt(data, i);
    // Equal values need no swap. This is the usual case for the parts of a template merge, which
    // MergeTextCommand leaves as they were.
    if (stored == object->hidden) continue;
    // The present value has to go into the entry before SetObjectHidden changes it, or the way
    // back would be lost.
    PutUndoHiddenEntry(data + i * kUndoHiddenEntrySize, object, object->hidden);
    SetObjectHidden(object, stored);
  }
  // Redoing a split and undoing a merge bring the parts back: they become the selection.
  if (split == undo) return;
  // A second loop, so that the selection starts only when the hidden values of the whole chunk are
  // in place. Parts that are undefined, still hidden, out of the sketch or already selected are
  // passed over.
  for (std::size_t i = 0; i < count; ++i) {
    ObjectRecord* object = HiddenObjectAt(data, i);
    if (object->defined != 0 && object->hidden == kShown && IsInSketch(object) && !IsSelected(object)) {
      SelectObject(object);
    }
  }
}

[[nodiscard]] ResultCode ReplayMergeChunk(bool undo, std::uint32_t length, std::uint8_t* data) {
  ReplayHiddenStates(false, undo, data, length);
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReplaySplitChunk(bool undo, std::uint32_t length, std::uint8_t* data) {
  ReplayHiddenStates(true, undo, data, length);
  return kResultSuccess;
}

// The colour starts as kNoColor and the object's own colour is replaced only when the conversion
// gives a real one.
void TakeStyleColour(ObjectRecord* object, const TextStyle* style) {
  PackedColor colour = kNoColor;
  RgbTripletToColor(style, &colour);
  if (colour != kNoColor) object->colour = colour;
}

// A merged text of the construction (or the equal one already there); a new one takes the
// style and its colour.
CreatedObject ConstructMergedText(std::int32_t construction, TextObjectSettings* settings, PointerList parents) {
  // The construction gets the settings through a pointer it may write to, so the style needed
  // afterwards is copied first.
  const TextStyle style = settings->style;
  ObjectTemplate mergedTemplate{};
  mergedTemplate.constructionIndex = construction;
  mergedTemplate.objectClass = kTextObjectClass;
  mergedTemplate.style = 1;
  mergedTemplate.category = kMergedTextCategory;
  const CreatedObject made = ConstructObjectFromTemplate(&mergedTemplate, settings, parents, 0, nullptr, true);
  // An equal object that was already in the sketch keeps its own style and colour.
  if (made.object != nullptr && made.status == kCreatedNew) {
    SetTextObjectStyle(made.object, &style, 0);
    TakeStyleColour(made.object, &style);
  }
  return made;
}

// The hidden values of the parts, in as many chunks of the type as they need: each chunk is
// replayed on its own. The record has room for UndoListSize(count, kUndoHiddenEntrySize).
template <typename PartAt>
std::uint8_t* PutHiddenParts(std::uint8_t* cursor, std::uint8_t type, std::uint32_t count, PartAt part) {
  UndoListWriter writer(cursor, type, kUndoHiddenEntrySize, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto [object, hidden] = part(i);
    PutUndoHiddenEntry(writer.Next(), object, hidden);
  }
  return writer.End();
}

// The step of a new merged text: its creation and the hidden values of the parts it shows.
bool RecordMergeStep(ObjectRecord* merged, ObjectRecord* const* parts, std::uint32_t count) {
  const UndoNameSpec name{kUndoNameMergeText, kUndoVariantNone, false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record =
      NewUndoRecord(&name, 2, sizeof(ObjectRecord*) + UndoListSize(count, kUndoHiddenEntrySize), &cursor);
  if (record == nullptr) return false;
  // The object list written next holds this one object, so no link to a neighbour from an earlier
  // chain may remain.
  merged->chainLink = nullptr;
  cursor = PutUndoObjectList(cursor, 1, merged, kUndoCreated);
  PutHiddenParts(cursor, kUndoMergeHidden, count,
                 [parts](std::uint32_t i) { return std::pair<ObjectRecord*, std::int32_t>{parts[i], parts[i]->hidden}; });
  CommitUndoRecord(record);
  return true;
}

// An object without a provider table counts as having no items.
bool HasItems(ObjectRecord* object) {
  const TextProviderTable* providers = ObjectTextProviders(object);
  return providers != nullptr && providers->hasItems(object);
}

// What the template walk knows while the serializer calls back.
struct TemplateWalk {
  PointerList parents;
  std::uint32_t generation;
  bool secondPass;
  bool equalsSeen;
  bool used;
  bool failed;
};
TemplateWalk Walk{};
CORE_STATE(Walk);

// Writes the run with the marker replaced by the node, which it owns and frees afterwards. A null
// node, from a failed allocation, sets Walk.failed, and the callback then ignores the remaining
// runs. The result 1 says that the run has been written here.
std::int32_t Splice(const MarkupNode* run, const char* marker, MarkupNode* node, MarkupWriter* writer,
                    const MarkupWriteOptions* options) {
  if (node == nullptr) {
    Walk.failed = true;
    return 0;
  }
  MarkupWriteOptions inner = *options;
  // The outer walk writes only chosen alternatives. The flag is cleared in a copy of the options,
  // so the spliced node is written with all its alternatives while the caller's options stay
  // unchanged.
  inner.flags = static_cast<std::uint16_t>(inner.flags & ~kMarkupWriteChosenOnly);
  SerializeRunSplicing(run, marker, node, writer, &inner);
  MarkupNodeFree(node);
  return 1;
}

// Called by the serializer for the nodes of the template. It answers 0 for what it leaves alone
// and 1 for a run it wrote through Splice. The first run that starts with "=" loses that sign, as
// an empty node takes its place; in other runs, placeholders turn into live references.
std::int32_t MergePlaceholderCallback(const MarkupNode* node, MarkupWriter* writer, const MarkupWriteOptions* options) {
  if (node->kind != kMarkupRun || Walk.failed) return 0;
  std::int32_t length = 0;
  const char* text = TextRunGetText(node, &length);
  if (text == nullptr || length == 0) return 0;
  if (!Walk.equalsSeen && text[0] == '=') {
    // Set before the splice, so that a later "=" at the start of a run is kept as ordinary text.
    Walk.equalsSeen = true;
    return Splice(node, "=", MarkupNodeNew(kMarkupEmpty, nullptr, 0), writer, options);
  }
  if (std::memchr(text, '{', static_cast<std::size_t>(length)) == nullptr) return 0;
  const std::uint32_t items = PointerListLength(Walk.parents);
  // Counting starts at 1 because parent 0 is the template caption itself, so "{1}" names the first
  // object after it. The search goes by parent and then by item, not by position in the text.
  for (std::uint32_t c = 1; c < items; ++c) {
    auto* item = static_cast<ObjectRecord*>(PointerListAt(Walk.parents, c));
    const TextProviderTable* providers = ObjectTextProviders(item);
    const std::int32_t count = providers != nullptr ? providers->itemCount(item) : 0;
    for (std::int32_t i = 0; i < count; ++i) {
      char marker[kPlaceholderRoom];
      // Item 0 of parent 2 is sought as "{2}" and item 1 as "{2.1}". The closing brace is part of
      // the marker, so "{1}" is not found inside "{12}".
      FormatReferencePlaceholder(marker, c, i, true);
      if (std::strstr(text, marker) == nullptr) continue;
      std::int32_t index = c;
      // The first pass marks the item as used and its output is thrown away, so the old number
      // will do. In the second pass the stamp is the generation plus the new number, and the
      // difference gives the index to write.
      if (Walk.secondPass) {
        index = static_cast<std::int32_t>(item->visitStamp - Walk.generation);
      } else {
        item->visitStamp = Walk.generation;
      }
      Walk.used = true;
      return Splice(node, marker, NewLiveReferenceNode(item, index, i), writer, options);
    }
  }
  return 0;
}

// Serializes twice: without a buffer to learn the length, then into a block with one byte more for
// the closing zero. The caller frees the result with FreeCoreMemory; null means a failed count or
// allocation.
char* SerializeToBuffer(const MarkupNode* tree, const MarkupWriteOptions* options, std::int32_t* length) {
  const std::int32_t count = MarkupSerialize(tree, nullptr, options);
  if (count < 0) return nullptr;
  auto* text = static_cast<char*>(AllocCoreMemory(static_cast<std::size_t>(count) + 1, 0));
  if (text == nullptr) return nullptr;
  MarkupSerialize(tree, text, options);
  text[count] = '\0';
  if (length != nullptr) *length = count;
  return text;
}

// With several merged texts selected, the first one in the chain is answered.
ObjectRecord* SelectedMergedText() {
  for (ObjectRecord* object = ChainSelection(); object != nullptr; object = object->chainLink) {
    if (object->category == kMergedTextCategory) return object;
  }
  return nullptr;
}

}  // namespace

// The ".m" part is left out when m is 0: (2, 0) with braces gives "{2}" and 3, while (2, 1) gives
// "{2.1}" and 5. The output needs room for the answered length and a closing zero; a null output
// only asks for the length.
std::int32_t FormatReferencePlaceholder(char* output, std::int32_t n, std::int32_t m, bool braces) {
  char text[kPlaceholderRoom];
  const char* open = braces ? "{" : "";
  const char* close = braces ? "}" : "";
  const int written = m == 0 ? std::snprintf(text, sizeof text, "%s%i%s", open, static_cast<int>(n), close)
                             : std::snprintf(text, sizeof text, "%s%i.%i%s", open, static_cast<int>(n),
                                             static_cast<int>(m), close);
  if (output != nullptr) std::memcpy(output, text, static_cast<std::size_t>(written) + 1);
  return written;
}

// Mode 1 serializes up to three times: to find the named items, to measure the text with their new
// numbers, and to write it. Parents that were not named are removed only after the text is
// complete, so a failure leaves the list as it came. The caller frees the text.
std::int32_t ExpandMergeTemplate(const MarkupNode* tree, char** text, std::int32_t mode, PointerList* parents,
                                 std::int32_t* length) {
  *text = nullptr;
  if (length != nullptr) *length = 0;
  if (mode == 0) {
    const MarkupWriteOptions plain{nullptr, nullptr, kMarkupWritePlainText};
    *text = SerializeToBuffer(tree, &plain, length);
    return *text != nullptr ? kTemplateMerged : kTemplateFailed;
  }
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr) return kTemplateFailed;
  // A fresh generation makes the stamps of earlier walks differ from this one, so nothing has to
  // be cleared beforehand.
  const std::uint32_t generation = ++sketch->visitGeneration;
  Walk = TemplateWalk{*parents, generation, false, false, false, false};
  const MarkupWriteOptions options{nullptr, MergePlaceholderCallback, kMarkupWriteChosenOnly};
  const std::int32_t counted = MarkupSerialize(tree, nullptr, &options);
  if (Walk.failed || counted < 0) return kTemplateFailed;
  // Without an "=" the result is kTemplateMerged although the text stays null, so callers have to
  // test the text too.
  if (!Walk.equalsSeen) return kTemplateMerged;
  // An "=" but no placeholder that names an existing item: there is nothing to merge.
  if (!Walk.used) return kTemplateFailed;
  // The items used are numbered in parent order; the second pass writes those numbers.
  const std::uint32_t items = PointerListLength(*parents);
  std::uint32_t used = 0;
  for (std::uint32_t c = 1; c < items; ++c) {
    auto* item = static_cast<ObjectRecord*>(PointerListAt(*parents, c));
    // With generation 7 and the placeholders "{1}" and "{3}", items 1 and 3 carry 7 after the
    // first pass and get 8 and 9 here. The second pass writes them as 1 and 2, which are their
    // places once item 2 and the template caption have left the list.
    if (item->visitStamp == generation) item->visitStamp = generation + ++used;
  }
  // Moves the sketch's counter past the stamps just given, 9 in the example above, so the next
  // walk cannot take them for its own.
  sketch->visitGeneration = generation + used;
  // Each pass of the writer starts the walk afresh: which run holds the "=" is found again.
  Walk = TemplateWalk{*parents, generation, true, false, false, false};
  // Measured again, since the new numbers can have fewer digits than the old: an item 10 that
  // becomes 1 shortens the text.
  const std::int32_t count = MarkupSerialize(tree, nullptr, &options);
  if (count >= 0 && !Walk.failed) *text = static_cast<char*>(AllocCoreMemory(static_cast<std::size_t>(count) + 1, 0));
  if (*text != nullptr) {
    Walk = TemplateWalk{*parents, generation, true, false, false, false};
    MarkupSerialize(tree, *text, &options);
    (*text)[count] = '\0';
    if (length != nullptr) *length = count;
  }
  if (*text == nullptr || Walk.failed) {
    FreeCoreMemory(*text);
    *text = nullptr;
    return kTemplateFailed;
  }
  // Runs from the last parent down to 1, so a removal does not shift those still to be looked at.
  // Parent 0, the template caption, is left for the caller to remove.
  for (std::uint32_t c = items; c-- > 1;) {
    auto* item = static_cast<ObjectRecord*>(PointerListAt(*parents, c));
    // A stamp outside generation + 1 to generation + used belongs to an item the template never
    // named.
    if (item->visitStamp <= generation || item->visitStamp > generation + used) {
      PointerListRemove(*parents, item, true);
    }
  }
  return kTemplateMerged;
}

// Answers kNoTemplate when the first parent is not a template, and the caller may then merge side
// by side with the list unchanged. kTemplateFailed means that a template was there or could not be
// examined, and the merge should stop. The style is written only once the expansion has succeeded.
std::int32_t MergeTextFromTemplate(PointerList* parents, MarkupNode** markup, TextStyle* style) {
  *markup = nullptr;
  auto* first = static_cast<ObjectRecord*>(PointerListAt(*parents, 0));
  if (first == nullptr || first->category != kCaptionCategory || first->objectClass != kTextObjectClass) {
    return kNoTemplate;
  }
  const MarkupNode* tree = TextData(first)->markup;
  if (tree == nullptr) return kNoTemplate;
  char* plain = nullptr;
  if (ExpandMergeTemplate(tree, &plain, 0, parents, nullptr) != kTemplateMerged) return kTemplateFailed;
  // A template starts with "=" and names at least item 1 somewhere. A caption such as "=5" is
  // ordinary text, and so is one that mentions only "{2}".
  const bool isTemplate = plain[0] == '=' && std::strstr(plain, "{1}") != nullptr;
  FreeCoreMemory(plain);
  if (!isTemplate) return kNoTemplate;
  char* text = nullptr;
  if (ExpandMergeTemplate(tree, &text, 1, parents, nullptr) != kTemplateMerged) return kTemplateFailed;
  *style = TextData(first)->style;
  // The template caption is used up: it is no part of the merged text.
  PointerListRemove(*parents, first, true);
  // The plain text began with "=", but the walk over the chosen alternatives may still have met no
  // run that starts with it.
  if (text == nullptr) return kTemplateFailed;
  MarkupExpandContext context{nullptr, nullptr, kMarkupIgnoreLineBreaks};
  const ResultCode parsed = MarkupParse(markup, text, &context);
  FreeCoreMemory(text);
  // A parse result of 1 is accepted as long as there is markup. Above that, a partly built tree is
  // freed and the caller gets null.
  if (parsed > 1 || *markup == nullptr) {
    MarkupNodeFree(*markup);
    *markup = nullptr;
    return kTemplateFailed;
  }
  return kTemplateMerged;
}

// The position and style are written only when a caption is found, so the caller's defaults hold
// otherwise.
MarkupNode* MergedTextMarkup(PointerList parents, ShortPoint* position, TextStyle* style) {
  MarkupNode* sequence = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (sequence == nullptr) return nullptr;
  bool placed = false;
  const std::uint32_t count = PointerListLength(parents);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto* parent = static_cast<ObjectRecord*>(PointerListAt(parents, i));
    if (!placed && parent->category == kCaptionCategory && parent->objectClass == kTextObjectClass) {
      placed = true;
      *position = ShortPoint{parent->bounds.left, parent->bounds.top};
      *style = TextData(parent)->style;
    }
    // An object that offers no text has no place in the merged text.
    if (ObjectTextProviders(parent) == nullptr) continue;
    // The number is the place in the parent list, counted from 1, and skipped parents count too.
    // With a textless object in second place the references are 1 and 3.
    MarkupNode* reference = NewLiveReferenceNode(parent, i + 1, 0);
    if (reference == nullptr) {
      MarkupNodeFree(sequence);
      return nullptr;
    }
    MarkupAppendChild(sequence, reference);
  }
  return sequence;
}

namespace {

// The selected text merged to the selected point.
void MergeSelectedTextToPoint() {
  ObjectRecord* point = nullptr;
  ObjectRecord* text = nullptr;
  for (ObjectRecord* object = ChainSelection(); object != nullptr; object = object->chainLink) {
    if (point == nullptr && CategoryIsA(object->category, kPointCategory)) {
      point = object;
    } else {
      text = object;
    }
  }
  if (point != nullptr && text != nullptr) MergeTextToPoint(text, point);
}

}  // namespace

void MergeTextCommand(bool toPoint) {
  if (CurrentSketch == nullptr) return;
  if (toPoint) {
    MergeSelectedTextToPoint();
    return;
  }
  // What cannot be made for want of memory is told; a selection that merges nothing only beeps.
  const std::uint64_t failures = CoreMemoryFailures();
  std::uint32_t count = 0;
  OwnedPointerList parents;
  if (!SelectionToPointerList(&count, parents.slot(), 0) || count == 0) {
    TellRefusal(failures, true);
    return;
  }
  // A part past the last one a reference can name cannot be shown: so many texts are not merged.
  if (count > kLastReferencedParent) {
    SystemBeep();
    return;
  }
  // The defaults for style and position are set first; a template or the first caption among the
  // parts replaces what it has to offer.
  TextStyle style = Preferences.defaultTextStyles[kTextKindTextObject];
  ShortPoint position{0, 0};
  PlaceNewCaption(&position, kTextObjectClass);
  MarkupNode* markup = nullptr;
  const std::int32_t fromTemplate = MergeTextFromTemplate(parents.slot(), &markup, &style);
  if (fromTemplate == kTemplateFailed) {
    TellRefusal(failures, true);
    return;
  }
  if (fromTemplate == kNoTemplate) markup = MergedTextMarkup(parents.get(), &position, &style);
  if (markup == nullptr) {
    TellRefusal(failures, false);
    return;
  }
  // The parts, kept for the step before the new object takes the list.
  const std::uint32_t partCount = PointerListLength(parents.get());
  // The list now holds what the new text will refer to, and a template has already left it. At
  // least one record is asked for, so the allocation is never of size zero.
  CoreBlock<ObjectRecord*> parts = AllocOwnedRecords<ObjectRecord*>(partCount > 0 ? partCount : 1, 0);
  if (!parts) {
    MarkupNodeFree(markup);
    (void)AlertByCode(kResultOutOfMemory, false);  // the alert only tells
    return;
  }
  for (std::uint32_t i = 0; i < partCount; ++i) parts[i] = static_cast<ObjectRecord*>(PointerListAt(parents.get(), i));
  TextObjectSettings settings{markup, style, 0, position.h, position.v};
  // The construction takes the list, made or not.
  const CreatedObject made = ConstructMergedText(MergedTextConstruction, &settings, parents.release());
  ObjectRecord* merged = made.object;
  if (merged == nullptr) {
    // Other result codes have a message of their own. A null object with success or out of memory
    // goes to TellRefusal.
    if (made.result != kResultSuccess && made.result != kResultOutOfMemory) {
      (void)AlertByCode(made.result, false);  // the alert only tells
    } else {
      TellRefusal(failures, true);
    }
    return;
  }
  // A new merged text whose parts' texts could not all be made would show them missing: it is
  // not made either.
  if (made.status == kCreatedNew && !RefreshLiveReferences(merged, false)) {
    DeleteSketchObject(merged, true, true);
    (void)AlertByCode(kResultOutOfMemory, false);  // the alert only tells
    return;
  }
  if (!RecordMergeStep(merged, parts.get(), partCount)) {
    // Without its step the merged text is not made, and the person is told why.
    if (made.status == kCreatedNew) DeleteSketchObject(merged, true, true);
    (void)AlertByCode(kResultOutOfMemory, false);  // the alert only tells
    return;
  }
  UpdateObjectAndRedraw(merged);
  merged->defined = 1;
  // Parts laid into a template stay visible; only a side-by-side merge hides them. Parts without
  // text items stay visible too, and those already taken by another merged text need no change.
  if (fromTemplate == kNoTemplate) {
    for (std::uint32_t i = 0; i < partCount; ++i) {
      if (HasItems(parts[i]) && parts[i]->hidden != kHiddenInMergedText) {
        SetObjectHidden(parts[i], kHiddenInMergedText);
      }
    }
  }
  parts.reset();
  DeselectAll();
  SelectObject(merged);
}

// The parents are the point and then the text, and the reference carries the number 2 to match
// that order.
void MergeTextToPoint(ObjectRecord* text, ObjectRecord* point) {
  MarkupNode* markup = NewLiveReferenceNode(text, 2, 0);
  if (markup == nullptr) {
    SystemBeep();
    return;
  }
  // Starts as 0, so the shared failure branch hands PointerListFree a defined value even when the
  // list was never made.
  PointerList parents = 0;
  if (!PointerListNew(2, 0, &parents) || !PointerListAppend(&parents, point) || !PointerListAppend(&parents, text)) {
    PointerListFree(&parents);
    MarkupNodeFree(markup);
    SystemBeep();
    return;
  }
  ShortPoint position{0, 0};
  PlaceNewCaption(&position, kTextObjectClass);
  // Any object with a text may be merged to a point; its own text style block is there for all.
  const TextStyle style = ObjectTextStyle(text)->style;
  TextObjectSettings settings{markup, style, 0, position.h, position.v};
  // The construction takes the list here as well, so the failure branch below does not free it.
  const CreatedObject made = ConstructMergedText(TextMergedToPointConstruction, &settings, parents);
  ObjectRecord* merged = made.object;
  if (merged == nullptr) {
    SystemBeep();
    return;
  }
  DeselectAll();
  // The step comes before the text is hidden, so that it stores the earlier hidden value.
  if (!RecordMergeStep(merged, &text, 1)) {
    if (made.status == kCreatedNew) DeleteSketchObject(merged, true, true);
    (void)AlertByCode(kResultOutOfMemory, false);  // the alert only tells
    return;
  }
  UpdateObjectAndRedraw(merged);
  merged->defined = 1;
  // The text now shows at the point: where it stood it is taken over, as a merge takes its parts.
  if (HasItems(text) && text->hidden != kHiddenInMergedText) SetObjectHidden(text, kHiddenInMergedText);
  SelectObject(merged);
}

// Looks only at the direct children of a sequence: one that is not a choice counts as text of its
// own. An empty sequence, or a root of another kind, has none.
bool MergedTextHasOwnText(const ObjectRecord* object) {
  if (object->objectClass != kTextObjectClass) return false;
  const MarkupNode* root = TextData(object)->markup;
  if (root == nullptr || root->kind != kMarkupSequence) return false;
  for (const MarkupNode* child = root->firstChild; child != nullptr; child = child->next) {
    if (child->kind != kMarkupChoice) return true;
  }
  return false;
}

// Deletes the merged text when nothing depends on it, hides it when it has children and is shown,
// and leaves it alone when it is already hidden. In each case the parents are shown again.
void SplitMergedText(ObjectRecord* object) {
  const std::uint32_t parentCount = PointerListLength(object->parents);
  const bool childless = PointerListLength(object->children) == 0;
  const bool shown = object->hidden == kShown;
  // The number of chunks, the payload and the branches that write them must agree. A childless
  // text with 3 parents needs 2 chunks: one object pointer for the deletion and 3 hidden entries.
  const int chunks = childless || shown ? 2 : 1;
  std::size_t payload = UndoListSize(parentCount, kUndoHiddenEntrySize);
  if (childless) {
    payload += sizeof(ObjectRecord*);
  } else if (shown) {
    payload += kUndoHiddenEntrySize;
  }
  const UndoNameSpec name{kUndoNameSplitText, kUndoVariantNone, false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, chunks, payload, &cursor);
  if (record == nullptr) {
    AlertByCode(kResultOutOfMemory, false);
    return;
  }
  object->chainLink = nullptr;
  if (childless) {
    cursor = PutUndoObjectList(cursor, 1, object, kUndoDeleted);
  } else if (shown) {
    // A text something depends on stays, hidden.
    cursor = PutUndoChunkHeader(cursor, kUndoHidden, kUndoHiddenEntrySize);
    cursor = PutUndoHiddenEntry(cursor, object, kHiddenByUser);
  }
  PutHiddenParts(cursor, kUndoSplitHidden, parentCount, [object](std::uint32_t i) {
    return std::pair<ObjectRecord*, std::int32_t>{ObjectParent(object, i), kShown};
  });
  // Performing the record selects the parts in ReplayHiddenStates, so the old selection has to be
  // gone first.
  DeselectAll();
  const ResultCode performed = CommitAndPerformUndoRecord(record);
  if (performed != kResultSuccess) AlertByCode(performed, false);
}

void SplitMergedTextCommand() {
  ObjectRecord* merged = SelectedMergedText();
  if (merged == nullptr) return;
  // Only a text with wording of its own needs the question, as the parts cannot bring that back. A
  // text merged to a point is split without asking.
  if (merged->constructionIndex == MergedTextConstruction && MergedTextHasOwnText(merged) &&
      AskByCode(kMessageSplitLosesTemplate, false, false) == 0) {
    return;
  }
  SplitMergedText(merged);
}

void ConfirmSplitMergedText(ObjectRecord* object) {
  ResultCode question = kMessageCannotEditMergedToPoint;
  if (object->constructionIndex == MergedTextConstruction) {
    question = MergedTextHasOwnText(object) ? kMessageSplitLosesTemplateToEdit : kMessageCannotEditMerged;
  }
  if (AskByCode(question, false, false) != 0) SplitMergedText(object);
}

// Follows the parents down through nested merged texts. A level with exactly one measurement or
// function ends the search with it; a level with none but exactly one merged parent goes on there.
// A point beside a merged text counts as neither, so the search passes through. False leaves
// *value null.
bool FindValueBehindMergedText(ObjectRecord* object, ObjectRecord** value) {
  *value = nullptr;
  // The depth limit ends the search even on a very long chain.
  for (std::int32_t depth = 0; object != nullptr && depth < kMarkupMaxDepth; ++depth) {
    if (object->objectClass != kTextObjectClass || (object->constructionIndex != MergedTextConstruction &&
                                                    object->constructionIndex != TextMergedToPointConstruction)) {
      return false;
    }
    ObjectRecord* found = nullptr;
    ObjectRecord* mergedParent = nullptr;
    std::int32_t values = 0;
    std::int32_t merged = 0;
    const std::uint32_t count = PointerListLength(object->parents);
    for (std::uint32_t i = 0; i < count; ++i) {
      ObjectRecord* parent = ObjectParent(object, i);
      if (CategoryIsA(parent->category, kMeasurementCategory) || CategoryIsA(parent->category, kFunctionCategory)) {
        found = parent;
        ++values;
      } else if (CategoryIsA(parent->category, kMergedTextCategory)) {
        mergedParent = parent;
        ++merged;
      }
    }
    if (values == 1) {
      *value = found;
      return true;
    }
    if (values > 1 || merged != 1) return false;
    object = mergedParent;
  }
  return false;
}

// Has to run before a record with one of these chunks is replayed, since the chunk type is what
// leads to the function.
void InstallMergedTextUndo() {
  RegisterUndoChunkType(kUndoMergeHidden, ReplayMergeChunk, nullptr);
  RegisterUndoChunkType(kUndoSplitHidden, ReplaySplitChunk, nullptr);
}
