#include "core/tools/commands/text_style_step.h"

#include <cstring>
#include <functional>

#include "core/foundation/text_style.h"
#include "core/model/graph/object_text_layout.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/text/markup/markup_node.h"
#include "core/text/objects/caption_editing.h"
#include "core/tools/commands/selection_summary.h"

namespace {

// One entry per selected object.
struct StyleEntry {
  ObjectRecord* object;
  TextStyleBlock block;
  std::uint32_t colour;
  MarkupNode* markup;  // a caption's own styled text, or null
};

bool HasOwnTextPart(const ObjectRecord* object) {
  if (!IsObjectClass(object->objectClass) || !HasTextPart(object)) return false;
  const std::int32_t kind = ObjectClassTable[object->objectClass].textKind;
  return kind == kTextKindTextObject || kind == kTextKindValueBox;
}

bool HasOwnStyledText(const ObjectRecord* object) {
  return IsObjectClass(object->objectClass) && ObjectClassTable[object->objectClass].textKind == kTextKindTextObject &&
         HasTextPart(object);
}

StyleEntry ReadEntry(const std::uint8_t* at) {
  StyleEntry entry{};
  std::memcpy(&entry, at, sizeof entry);
  return entry;
}

void Swap(std::uint8_t* at) {
  StyleEntry kept = ReadEntry(at);
  ObjectRecord* object = kept.object;
  // The step gave the object its block when it was recorded, and a block stays with its object.
  TextStyleBlock* own = MutableObjectTextStyle(object);
  if (own == nullptr) return;
  StyleEntry present{object, *own, object->colour, nullptr};
  InvalidateObject(object);
  *own = kept.block;
  object->colour = kept.colour;
  if (kept.markup != nullptr && HasOwnStyledText(object)) {
    TextObjectPart* part = TextData(object);
    present.markup = part->markup;
    part->markup = kept.markup;
    if (TextMarkup().markDirty != nullptr) TextMarkup().markDirty(part->markup);
  }
  // Captions and value boxes keep the style in their own text part as well.
  if (HasOwnTextPart(object)) SetTextObjectStyle(object, &own->style, own->fontSlot);
  RelayoutObjectText(object, false);
  InvalidateObject(object);
  std::memcpy(at, &present, sizeof present);
}

[[nodiscard]] ResultCode ReplayTextStyle(bool, std::uint32_t length, std::uint8_t* data) {
  if (length % sizeof(StyleEntry) != 0) return kResultDamagedUndoRecord;
  for (std::uint32_t offset = 0; offset < length; offset += sizeof(StyleEntry)) Swap(data + offset);
  InvalidateSelectionSummary();
  MarkCommandGroupDirty(kGroupTextStyle);
  MarkCommandGroupDirty(kGroupSelection);
  return kResultSuccess;
}

void ReleaseTextStyle(std::uint32_t length, std::uint8_t* data, bool) {
  for (std::uint32_t offset = 0; offset + sizeof(StyleEntry) <= length; offset += sizeof(StyleEntry)) {
    const StyleEntry entry = ReadEntry(data + offset);
    if (entry.markup != nullptr) MarkupNodeFree(entry.markup);
  }
}

}  // namespace

[[nodiscard]] ResultCode RecordSelectionStyleStep(const UndoNameSpec& name, const std::function<void()>& change) {
  SketchRecord* sketch = CurrentSketch;
  std::uint32_t count = 0;
  for (ObjectRecord* o = sketch->selectionHead; o != nullptr && o != kNotLinked; o = o->selectionLink) ++count;
  std::uint8_t* cursor = nullptr;
  const std::size_t length = UndoListSize(count, sizeof(StyleEntry));
  // The selection comes back with the styles, so that the palette and the menus show them. The
  // entries are in as many chunks as they need; each swaps on its own.
  PendingUndoRecord record(NewUndoRecord(&name, 2, length + UndoObjectListSize(kUndoReselectBoth, count), &cursor));
  if (!record) return kResultOutOfMemory;
  // Empty entries, so that the uncommitted record releases only the copies made.
  UndoListWriter clear(cursor, kUndoTextStyle, sizeof(StyleEntry), count);
  for (std::uint32_t i = 0; i < count; ++i) std::memset(clear.Next(), 0, sizeof(StyleEntry));
  UndoListWriter styles(cursor, kUndoTextStyle, sizeof(StyleEntry), count);
  for (ObjectRecord* o = sketch->selectionHead; o != nullptr && o != kNotLinked; o = o->selectionLink) {
    std::uint8_t* at = styles.Next();
    // Each object takes its block now, so that neither the change nor undoing it needs memory.
    if (MutableObjectTextStyle(o) == nullptr) return kResultOutOfMemory;
    StyleEntry entry{o, (*ObjectTextStyle(o)), o->colour, nullptr};
    if (HasOwnStyledText(o) && TextData(o)->markup != nullptr) {
      entry.markup = MarkupCopyTree(TextData(o)->markup);
      if (entry.markup == nullptr) {
        // Without the copy the step could not give the text back: nothing changes, and the
        // uncommitted record releases the copies made so far (the entries after them are empty).
        return kResultOutOfMemory;
      }
    }
    std::memcpy(at, &entry, sizeof entry);
  }
  (void)PutUndoObjectList(styles.End(), count, ChainSelection(), kUndoReselectBoth);  // the last chunk: the cursor after it is not needed
  change();
  CommitUndoRecord(record.release());
  return kResultSuccess;
}

[[nodiscard]] ResultCode ApplyTextStyleAsStep(const TextStyle* change, std::int32_t sizeStep, bool objectsOnly) {
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr || sketch->editor != nullptr || sketch->selectionHead == nullptr) {
    ApplyTextStyle(change, sizeStep, objectsOnly);
    return kResultSuccess;
  }
  const UndoNameSpec name{kUndoNameChange, kUndoVariantDerived, false, nullptr};
  return RecordSelectionStyleStep(name, [&] { ApplyTextStyle(change, sizeStep, objectsOnly); });
}

void RegisterTextStyleUndo() { RegisterUndoChunkType(kUndoTextStyle, ReplayTextStyle, ReleaseTextStyle); }
