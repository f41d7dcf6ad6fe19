/*
 * Turns a sketch, as a page or as a tool, into a run of tagged chunks in an open stream.
 * PrepareAndWriteSketch drives a save: it numbers the objects, builds the style tables, and then
 * lets WriteSketchStream emit the header, tables, objects and closing chunks in that order.
 * Objects refer to one another through exportNumber, where 0 means not in the stream, so parents
 * must come before what depends on them. Numbers become final only as WriteObjects finishes each
 * record, and for that reason the selection, marks and givens follow the objects. When records are
 * refused along the way, the header is rewritten with the smaller count.
 */
#include <cstring>

#include "core/files/chunks.h"
#include "core/foundation/growing_array.h"
#include "core/files/label_stream_record.h"
#include "core/files/object_header_record.h"
#include "core/files/picture_records.h"
#include "core/files/preferences_file.h"
#include "core/files/sketch_stream.h"
#include "core/files/style_tables.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/model/documents/document_record.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_transfer.h"

namespace {

// Records of up to 1024 bytes are built in the one buffer a save allocates; a larger one gets a
// temporary block of its own.
constexpr std::uint32_t kSharedBufferSize = 1024;
constexpr std::uint32_t kSketchHeaderSize = 36;
// Unit codes 0 to 2 go into the header as they are; PutSketchHeader replaces anything else.
constexpr std::int32_t kLastUnit = 2;
constexpr std::int32_t kMarkedSystemRole = 20;

// The state of one save. PrepareAndWriteSketch creates it, and allocates and frees both shared and
// styleIndexes.
struct SketchWriter {
  StreamHandle stream;
  SketchRecord* sketch;
  StreamContext context;
  bool handheld;
  // Reused by SerializeChunk and WriteParents for one chunk after another, so its contents hold
  // only until the next chunk is built.
  std::uint8_t* shared;
  GrowingArray<ObjectRecord*> objects;  // the objects written, by number - 1
  // Counts what NumberObject was given, storable or not; a difference from objects.Count() shows
  // that the numbering pass left something out.
  std::uint32_t sketchObjects;          // all objects of the sketch
  // Runs parallel to objects, so it is indexed by the number from the numbering pass less 1, not
  // by the final exportNumber, which can be lower.
  std::uint32_t* styleIndexes;
  SaveStyleTables styles;
  const ToolStreamEntry* entries = nullptr;  // an explicit object list in place of the sketch's
  std::uint32_t entryCount = 0;
  // The first givenCount entries are the tool's givens; the rest are the objects built on them.
  std::uint32_t givenCount = 0;
};

// Two passes into one chunk: the routine's size, then its record into the shared buffer (or a
// buffer of its own when the record is larger).
[[nodiscard]] ResultCode SerializeChunk(ClassTransferRoutine routine, ObjectRecord* object, std::uint32_t tag, SketchWriter& writer) {
  // The size query passes no destination buffer; the routine answers through destination.length.
  TransferBlock query{kTransferSizeQuery, 0, ObjectTransferSide(object), StreamSideIn(writer.context, nullptr, -1)};
  ResultCode result = routine(&query);
  if (IsFatalResult(result)) return result;
  // A zero or negative length counts as an empty record, which still goes out as a chunk of no
  // bytes unless the routine refuses the object.
  const std::int32_t size = query.destination.length > 0 ? query.destination.length : 0;
  const auto bytes = static_cast<std::uint32_t>(size);
  std::uint8_t* buffer = writer.shared;
  if (bytes > kSharedBufferSize) {
    buffer = static_cast<std::uint8_t*>(AllocCoreMemory(bytes, 0));
    if (buffer == nullptr) return kResultOutOfMemory;
  }
  // The shared buffer still holds the previous record, so bytes the routine does not set would
  // otherwise carry old data into the stream.
  std::memset(buffer, 0, bytes);
  TransferBlock copy{kTransferCopy, 0, ObjectTransferSide(object), StreamSideIn(writer.context, buffer, size)};
  RaiseResult(&result, routine(&copy));
  // A refused object writes no chunk here; the code travels up to WriteObjects, which takes back
  // the chunks already written for it.
  if (!IsFatalResult(result) && result != kObjectsLeftOut)
    RaiseResult(&result, WriteChunk(writer.stream, bytes, tag, buffer));
  if (buffer != writer.shared) FreeCoreMemory(buffer);
  return result;
}

// Numbers the objects that will be written, 1 to n in list order; an object the form cannot hold,
// or one that depends on such an object, gets 0.
[[nodiscard]] ResultCode NumberObject(SketchWriter& writer, ObjectRecord* object) {
  ++writer.sketchObjects;
  bool storable = ObjectHeaderStorable(object, writer.handheld);
  // Numbers start at 1, leaving 0 free to mean that an object is not in the stream.
  const std::uint32_t next = writer.objects.Count() + 1;
  for (std::uint32_t i = 0; storable && i < PointerListLength(object->parents); ++i) {
    const ObjectRecord* parent = ObjectParent(object, i);
    // A parent may still carry a number from an earlier save, so a nonzero number proves nothing
    // by itself. If it holds an old 5 and has not been numbered in this pass, objects[4] is a
    // different object and the test fails. The comparison with next also keeps the index inside
    // the array. A parent that comes later in the list fails too, and its child is left out.
    storable = parent != nullptr && parent->exportNumber != 0 && parent->exportNumber < next &&
               writer.objects[parent->exportNumber - 1] == parent;
  }
  // Cleared only after the parent test and before the early return, so an object that is left out
  // or cannot be appended ends with 0.
  object->exportNumber = 0;
  if (!storable) return kResultSuccess;
  if (!writer.objects.Append(object)) return kResultOutOfMemory;
  object->exportNumber = next;
  return kResultSuccess;
}

// Numbers either the explicit entries or the sketch's own linked list, in the order in which they
// stand.
[[nodiscard]] ResultCode NumberObjects(SketchWriter& writer) {
  if (writer.entries != nullptr) {
    // Old numbers go first, so an entry counts as a parent only once it has been numbered itself.
    // Parents outside the list keep whatever number they had, which the array check in
    // NumberObject rejects.
    for (std::uint32_t k = 0; k < writer.entryCount; ++k) writer.entries[k].object->exportNumber = 0;
    for (std::uint32_t k = 0; k < writer.entryCount; ++k) {
      const ResultCode numbered = NumberObject(writer, writer.entries[k].object);
      if (numbered != kResultSuccess) return numbered;
    }
    return kResultSuccess;
  }
  for (ObjectRecord* object = writer.sketch->firstObject; object != nullptr; object = object->next) {
    const ResultCode numbered = NumberObject(writer, object);
    if (numbered != kResultSuccess) return numbered;
  }
  return kResultSuccess;
}

// Fills the 36 header bytes without writing them, because WriteSketchStream may need the header
// twice with different counts. A replaced unit is reported through result, while the sketch keeps
// its own value.
void PutSketchHeader(std::uint8_t* at, const SketchWriter& writer, std::uint32_t count, ResultCode* result) {
  const SketchRecord* sketch = writer.sketch;
  // Bytes 0 to 3, 12 to 15, 22 to 23 and 28 to 35 are not set below and stay zero.
  std::memset(at, 0, kSketchHeaderSize);
  PutLittleU16(at + 4, static_cast<std::uint16_t>(sketch->windowRect.left));
  PutLittleU16(at + 6, static_cast<std::uint16_t>(sketch->windowRect.top));
  // Offsets 8 and 10 depend on the version: above 1 they hold the page id and the snap flag,
  // otherwise the window's right and bottom edges. With left 40 and a window width of 600, offset
  // 8 gets 640; without a document the width and height count as 0.
  if (writer.context.sectionVersion > 1) {
    PutLittleU16(at + 8, sketch->pageId);
    PutLittleU16(at + 10, sketch->snapPoints != 0 ? 1 : 0);
  } else {
    const DocumentRecord* document = sketch->document;
    const std::int32_t width = document != nullptr ? document->settings.windowWidth : 0;
    const std::int32_t height = document != nullptr ? document->settings.windowHeight : 0;
    PutLittleU16(at + 8, static_cast<std::uint16_t>(sketch->windowRect.left + width));
    PutLittleU16(at + 10, static_cast<std::uint16_t>(sketch->windowRect.top + height));
  }
  std::int32_t angle = sketch->preferences.angleUnit;
  std::int32_t length = sketch->preferences.lengthUnit;
  // An angle unit outside 0 to 2 falls back to 0 but a length unit falls back to 1, so a stored 3
  // becomes 0 in one field and 1 in the other.
  if (angle < 0 || angle > kLastUnit) {
    angle = 0;
    RaiseResult(result, kValueChangedForHandheld);
  }
  if (length < 0 || length > kLastUnit) {
    length = 1;
    RaiseResult(result, kValueChangedForHandheld);
  }
  PutLittleU16(at + 16, static_cast<std::uint16_t>(angle));
  PutLittleU16(at + 18, static_cast<std::uint16_t>(length));
  const std::int32_t fading = sketch->preferences.traceFading;
  // Zero and negative values are kept, the negative ones as 16-bit two's complement, so -1 is
  // stored as 0xFFFF; a positive value is stored as 0.
  PutLittleU16(at + 20, static_cast<std::uint16_t>(fading <= 0 ? fading : 0));
  PutLittleU32(at + 24, count);
}

// Writes the parent count followed by one 32-bit number per parent. With 255 parents the chunk is
// exactly 1024 bytes and fits the shared buffer; 256 parents need 1028 and a block of their own.
[[nodiscard]] ResultCode WriteParents(SketchWriter& writer, const ObjectRecord* object) {
  const std::uint32_t count = PointerListLength(object->parents);
  const std::uint32_t size = 4 + 4 * count;
  std::uint8_t* buffer = writer.shared;
  if (size > kSharedBufferSize) {
    buffer = static_cast<std::uint8_t*>(AllocCoreMemory(size, 0));
    if (buffer == nullptr) return kResultOutOfMemory;
  }
  PutLittleU32(buffer, count);
  // The parents need no null check, since NumberObject admits only objects whose parents are all
  // present and numbered. Their numbers are already final, because parents are written first and
  // renumbered as they are finished.
  for (std::uint32_t i = 0; i < count; ++i) PutLittleU32(buffer + 4 + 4 * i, ObjectParent(object, i)->exportNumber);
  const ResultCode written = WriteChunk(writer.stream, size, kTagParents, buffer);
  if (buffer != writer.shared) FreeCoreMemory(buffer);
  return written;
}

// Writes one object as a series of chunks: header, parents, construction data, class extras,
// label, style, class data, picture data and end mark, each only where it applies. The number is
// the one from the numbering pass and serves only to find the style index.
[[nodiscard]] ResultCode WriteObjectRecord(SketchWriter& writer, ObjectRecord* object, std::uint32_t number) {
  const ObjectClassRow& row = ObjectClassTable[object->objectClass];
  const bool versioned = writer.context.sectionVersion > 1;
  ResultCode result = SerializeChunk(TransferObjectHeader, object, kTagObjectHeader, writer);
  // A refusal by the header routine ends the record at once, since WriteObjects will roll the
  // object back anyway.
  if (IsFatalResult(result) || result == kObjectsLeftOut) return result;
  if (PointerListLength(object->parents) != 0 && RaiseResult(&result, WriteParents(writer, object))) return result;
  const ConstructionRecordHook hook = ConstructionDescriptorTable[object->constructionIndex].recordHook;
  if (hook != nullptr && object->data != 0 && PointerListLength(object->data) != 0) {
    if (RaiseResult(&result, SerializeChunk(hook, object, kTagConstructionData, writer))) return result;
  }
  // The stored class code is added to the tag base, so the tag of a class-specific chunk also
  // tells which class it belongs to.
  const std::uint32_t storedClass = ObjectClassStoredCode(object->objectClass);
  if (row.streamTransfer != nullptr) {
    if (RaiseResult(&result, SerializeChunk(row.streamTransfer, object, kTagClassExtraBase + storedClass, writer)))
      return result;
  }
  const bool labelled = ObjectLabel(object)->level > kLabelWrittenAbove;
  if (labelled && RaiseResult(&result, SerializeChunk(TransferLabelRecord, object, kTagLabel, writer))) return result;
  const std::uint32_t styleIndex = writer.styleIndexes[number - 1];
  // A label's style is written only when the label itself was. The text kinds from text object to
  // table are styled regardless, and the range test relies on those constants staying next to one
  // another in order.
  const bool styled = (row.textKind == kTextKindLabel && labelled) ||
                      (row.textKind >= kTextKindTextObject && row.textKind <= kTextKindTable);
  if (styled && styleIndex != kNoStyleIndex) {
    // From version 3 on the object stores an index into the style tables written earlier; below
    // that the style itself is written with the object.
    const ResultCode written = writer.context.sectionVersion >= 3
                                   ? WriteObjectStyleIndex(writer.stream, styleIndex)
                                   : WriteObjectStyleInline(writer.stream, writer.styles, styleIndex);
    if (RaiseResult(&result, written)) return result;
  }
  // Only independent objects carry class data. The givens of SaveObjectsAsToolStream take this
  // path too, because they are made independent before the save.
  if (object->constructionIndex == IndependentObjectConstruction && row.classDataTransfer != nullptr) {
    if (RaiseResult(&result, SerializeChunk(row.classDataTransfer, object, kTagClassDataBase + storedClass, writer))) {
      return result;
    }
  }
  if (versioned && object->objectClass == kPictureClass) {
    if (RaiseResult(&result, WritePictureObjectData(writer.stream, object))) return result;
  }
  // Version 1 records have no end mark; later versions close each object with an empty chunk.
  if (versioned) RaiseResult(&result, WriteChunk(writer.stream, 0, kTagObjectEnd, nullptr));
  return result;
}

// The objects in number order; an object a record routine refuses (10) is taken back out of the
// stream and its number given up.
[[nodiscard]] ResultCode WriteObjects(SketchWriter& writer, std::uint32_t* written, FileProgress* progress) {
  StreamSlot* slot = FindStreamSlot(writer.stream);
  ResultCode result = kResultSuccess;
  std::uint32_t number = 0;
  for (std::uint32_t k = 0; k < writer.objects.Count(); ++k) {
    ObjectRecord* object = writer.objects[k];
    if (object->exportNumber == 0) continue;
    // Both values are kept because undoing a record must move the position back and also shrink
    // the stream's size; otherwise the refused bytes would still count as data.
    const std::uint32_t start = slot->position;
    const std::uint32_t startSize = slot->size;
    ReportStreamProgress(writer.stream, progress);
    // Passes k + 1 rather than a final number, because styleIndexes is laid out in the order of
    // the numbering pass.
    const ResultCode record = WriteObjectRecord(writer, object, k + 1);
    if (record == kObjectsLeftOut) {
      StreamRestore(slot, start, startSize);
      RaiseResult(&result, kObjectsLeftOut);
      object->exportNumber = 0;
      // What depends on it is left out too.
      for (std::uint32_t later = k + 1; later < writer.objects.Count(); ++later) {
        // One forward sweep is enough even for indirect dependents: parents stand before children,
        // so a child cleared here is seen as 0 when its own children are reached.
        ObjectRecord* each = writer.objects[later];
        for (std::uint32_t i = 0; each->exportNumber != 0 && i < PointerListLength(each->parents); ++i) {
          if (ObjectParent(each, i)->exportNumber == 0) each->exportNumber = 0;
        }
      }
      continue;
    }
    if (RaiseResult(&result, record)) return result;
    // Final numbers close the gaps. If object 2 of four is refused and 3 depends on it, object 1
    // keeps its number, 4 becomes 2, and the count written is 2.
    object->exportNumber = ++number;
  }
  *written = number;
  return result;
}

// Stores the final numbers of the selected objects, so it must run after WriteObjects. Selected
// objects that are not in the stream are skipped, and if none remain no chunk is written.
[[nodiscard]] ResultCode WriteSelection(SketchWriter& writer) {
  GrowingArray<std::uint32_t> numbers;
  // The list may end in null or in kNotLinked, and both stop the walk.
  for (ObjectRecord* each = writer.sketch->selectionHead; each != nullptr && each != kNotLinked;
       each = each->selectionLink) {
    if (each->exportNumber != 0 && !numbers.Append(each->exportNumber)) return kResultOutOfMemory;
  }
  if (numbers.Count() == 0) return kResultSuccess;
  const std::uint32_t size = 4 * numbers.Count();
  auto* stored = static_cast<std::uint8_t*>(AllocCoreMemory(size, 0));
  if (stored == nullptr) return kResultOutOfMemory;
  // The list runs newest first; the stream keeps the order of selecting.
  for (std::uint32_t i = 0; i < numbers.Count(); ++i) PutLittleU32(stored + 4 * i, numbers[numbers.Count() - 1 - i]);
  const ResultCode written = WriteChunk(writer.stream, size, kTagSelection, stored);
  FreeCoreMemory(stored);
  return written;
}

[[nodiscard]] ResultCode WritePageTrailer(SketchWriter& writer) {
  ResultCode result = WriteSelection(writer);
  const SketchRecord* sketch = writer.sketch;
  // Only the handheld form gets the page id as a chunk of its own, and an id of 0 is not written.
  if (result == kResultSuccess && writer.handheld && sketch->pageId != 0) {
    std::uint8_t id[2];
    PutLittleU16(id, sketch->pageId);
    result = WriteChunk(writer.stream, sizeof id, kTagPageId, id);
  }
  // The mark is stored only when it is set and its object made it into the stream; otherwise the
  // chunk is absent.
  const MarkSlot& marked = sketch->marks.roles[kMarkedSystemRole];
  if (result == kResultSuccess && marked.state == kMarkSet && marked.object != nullptr &&
      marked.object->exportNumber != 0) {
    std::uint8_t number[4];
    PutLittleU32(number, marked.object->exportNumber);
    result = WriteChunk(writer.stream, sizeof number, kTagMarkedSystem, number);
  }
  return result;
}

const ObjectRecord* ToolGivenAt(const SketchWriter& writer, std::uint32_t i) {
  // An entry list keeps its givens in table order; the stream lists the last one first.
  if (writer.entries != nullptr) return writer.entries[writer.givenCount - 1 - i].object;
  return writer.sketch->givens[i].object;
}

// Writes the number of givens and then each one's object number. A tool without givens still gets
// the chunk, holding just a zero count, and a negative count is treated as zero.
[[nodiscard]] ResultCode WriteToolGivens(SketchWriter& writer) {
  const SketchRecord* tool = writer.sketch;
  const std::uint32_t count = writer.entries != nullptr ? writer.givenCount
                              : tool->givenCount > 0   ? static_cast<std::uint32_t>(tool->givenCount)
                                                       : 0;
  GrowingArray<std::uint8_t> stored;
  if (!stored.Reserve(4 + 4 * count)) return kResultOutOfMemory;
  std::uint8_t* at = &stored[0];
  PutLittleU32(at, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const ObjectRecord* given = ToolGivenAt(writer, i);
    // A given that is null or was left out is stored as 0 rather than skipped, so the others keep
    // their places in the list.
    PutLittleU32(at + 4 + 4 * i, given != nullptr ? given->exportNumber : 0);
  }
  return WriteChunk(writer.stream, 4 + 4 * count, kTagToolGivens, at);
}

[[nodiscard]] ResultCode WriteSketchStream(SketchWriter& writer, FileProgress* progress) {
  const bool page = writer.context.sectionKind == kSectionPage;
  StreamSlot* slot = FindStreamSlot(writer.stream);
  if (slot == nullptr) return kStreamUnknown;
  // Remembered so that the header can be overwritten in place once the real object count is known.
  const std::uint32_t headerStart = slot->position;
  ResultCode result = kResultSuccess;
  std::uint8_t header[kSketchHeaderSize];
  // This count comes from the numbering pass and is provisional, because a record routine can
  // still refuse an object later.
  PutSketchHeader(header, writer, writer.objects.Count(), &result);
  const std::uint32_t headerTag = page ? kTagPageHeader : kTagToolHeader;
  if (RaiseResult(&result, WriteChunk(writer.stream, kSketchHeaderSize, headerTag, header))) return result;
  if (writer.sketch->name != nullptr &&
      RaiseResult(&result, WriteStringChunk(writer.stream, kTagTitle, writer.sketch->name))) {
    return result;
  }
  if (page) {
    if (RaiseResult(&result, WriteLabelCounters(writer.stream, writer.sketch, writer.handheld))) return result;
    if (RaiseResult(&result, WriteStringChunk(writer.stream, kTagBuildStamp, kStreamBuildStamp))) return result;
    std::uint8_t resolution[4];
    PutLittleU32(resolution, static_cast<std::uint32_t>(Preferences.screenResolution));
    if (RaiseResult(&result, WriteChunk(writer.stream, sizeof resolution, kTagResolution, resolution))) return result;
  }
  // The tables go ahead of the objects because object records may refer to them by index.
  if (RaiseResult(&result, WriteStyleTables(writer.stream, writer.styles, writer.handheld))) return result;
  if (page && !writer.handheld &&
      RaiseResult(&result, WriteDocumentPreferences(writer.stream, writer.sketch->preferences))) {
    return result;
  }
  std::uint32_t written = 0;
  if (RaiseResult(&result, WriteObjects(writer, &written, progress))) return result;
  if (page) {
    if (RaiseResult(&result, WritePageTrailer(writer))) return result;
  } else {
    if (RaiseResult(&result, WriteToolGivens(writer))) return result;
    if (writer.sketch->toolComment != nullptr &&
        RaiseResult(&result, WriteStringChunk(writer.stream, kTagToolComment, writer.sketch->toolComment))) {
      return result;
    }
  }
  if (RaiseResult(&result, WriteChunk(writer.stream, 0, page ? kTagPageEnd : kTagToolEnd, nullptr))) return result;
  if (written != writer.objects.Count()) {
    // Objects were left out while writing: the header gets the count really written.
    const std::uint32_t end = slot->position;
    // The new header has the same size and tag as the first, so it replaces exactly those bytes.
    // The final seek returns to the end of the section; without it, the next write to the stream
    // would land on the chunks after the header.
    PutSketchHeader(header, writer, written, &result);
    if (RaiseResult(&result, StreamSeekTo(writer.stream, headerStart))) return result;
    if (RaiseResult(&result, WriteChunk(writer.stream, kSketchHeaderSize, headerTag, header))) return result;
    RaiseResult(&result, StreamSeekTo(writer.stream, end));
  }
  return result;
}

// Runs a whole save between making the sketch current and putting the previous one back. Failures
// are collected in result instead of returning early, so the buffers are freed and the current
// sketch is restored on every path.
[[nodiscard]] ResultCode PrepareAndWriteSketch(StreamHandle stream, SketchRecord* sketch, std::int32_t sectionKind, bool handheld,
                                 FileProgress* progress, const ToolStreamEntry* entries = nullptr,
                                 std::uint32_t entryCount = 0, std::uint32_t givenCount = 0) {
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  const std::int32_t version = handheld ? kHandheldVersion : kNativeVersion;
  SketchWriter writer{stream,  sketch, StreamContext{sectionKind, version, version}, handheld, nullptr, {}, 0,
                      nullptr, {}, entries, entryCount, givenCount};
  ResultCode result = kResultSuccess;
  writer.shared = static_cast<std::uint8_t*>(AllocCoreMemory(kSharedBufferSize, 0));
  if (writer.shared == nullptr) result = kResultOutOfMemory;
  if (result == kResultSuccess) result = NumberObjects(writer);
  if (result == kResultSuccess) {
    const std::uint32_t count = writer.objects.Count();
    // An empty sketch still gets one record, so a null pointer can only mean that memory ran out.
    // BuildStyleTables is then given null for the objects, since there is no first element to
    // point at.
    writer.styleIndexes = AllocCoreRecords<std::uint32_t>(count != 0 ? count : 1, 0);
    result =
        writer.styleIndexes == nullptr
            ? kResultOutOfMemory
            : BuildStyleTables(&writer.styles, count != 0 ? &writer.objects[0] : nullptr, count, writer.styleIndexes);
    // The handheld form gives each object its style inline; the others refer to the table by a
    // 16-bit index, which must not wrap onto another style.
    if (result == kResultSuccess && !handheld && writer.styles.styles.Count() > kMostStoredStyles) {
      result = kTooManyTextStyles;
    }
  }
  if (result == kResultSuccess) {
    // The active tables point into the local writer, so they must be unset again before this
    // function returns.
    SetActiveStyleTables(&writer.styles, nullptr);
    // Objects the pre-pass left out already count as left out.
    if (writer.objects.Count() != writer.sketchObjects) result = kObjectsLeftOut;
    RaiseResult(&result, WriteSketchStream(writer, progress));
    SetActiveStyleTables(nullptr, nullptr);
  }
  if (writer.styleIndexes != nullptr) FreeCoreMemory(writer.styleIndexes);
  if (writer.shared != nullptr) FreeCoreMemory(writer.shared);
  SetCurrentSketch(previous, nullptr);
  return result;
}

}  // namespace

// Rounds up to an even size with room for at least one terminating zero: length 4 and length 5
// both give 6, and an empty string gives 2.
std::uint32_t StoredStringSize(std::uint32_t length) { return (length + 2) & ~1u; }

// The text must not be null, so callers with an optional string test it first.
[[nodiscard]] ResultCode WriteStringChunk(StreamHandle stream, std::uint32_t tag, const char* text) {
  const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(text));
  const std::uint32_t size = StoredStringSize(length);
  // The zero fill supplies the terminator and any padding byte, as only the characters themselves
  // are copied in.
  auto* stored = static_cast<std::uint8_t*>(AllocCoreMemory(size, kMemoryZeroFill));
  if (stored == nullptr) return kResultOutOfMemory;
  std::memcpy(stored, text, length);
  const ResultCode written = WriteChunk(stream, size, tag, stored);
  FreeCoreMemory(stored);
  return written;
}

[[nodiscard]] ResultCode SaveSketchStream(StreamHandle stream, SketchRecord* page, bool handheld, bool recordSaved,
                            FileProgress* progress) {
  const ResultCode result = PrepareAndWriteSketch(stream, page, kSectionPage, handheld, progress);
  // Any result that is not fatal counts as saved, so the mark moves to the current undo position
  // even when the save reported something less serious.
  if (recordSaved && !IsFatalResult(result)) page->savedMark = page->undoHead;
  return result;
}

[[nodiscard]] ResultCode SaveToolStream(StreamHandle stream, SketchRecord* tool, FileProgress* progress) {
  return PrepareAndWriteSketch(stream, tool, kSectionTool, false, progress);
}

namespace {

// What an entry of an object list changes while it is written, kept to be put back.
struct HeldObjectFields {
  std::int32_t constructionIndex;
  PointerList parents;
  PointerList data;
  std::int16_t hidden;
};

}  // namespace

// Writes a chosen set of objects as a tool without building a separate sketch, by changing the
// objects in place for the duration of the save. Entries must list parents before their
// dependents, with the givens first; an object whose parent is not among the earlier entries is
// left out.
[[nodiscard]] ResultCode SaveObjectsAsToolStream(StreamHandle stream, SketchRecord* sketch, const ToolStreamEntry* entries,
                                   std::uint32_t entryCount, std::uint32_t givenCount) {
  // Refused before any object is touched, so nothing has to be put back.
  if (entryCount == 0 || givenCount == 0 || givenCount > entryCount) return kObjectsLeftOut;
  auto* held = AllocCoreRecords<HeldObjectFields>(entryCount, 0);
  if (held == nullptr) return kResultOutOfMemory;
  for (std::uint32_t k = 0; k < entryCount; ++k) {
    ObjectRecord* object = entries[k].object;
    held[k] = HeldObjectFields{object->constructionIndex, object->parents, object->data, object->hidden};
    object->hidden = entries[k].hidden;
    if (k >= givenCount) continue;
    // A given stands alone in the stream: a free object of its class at its present place.
    object->constructionIndex = IndependentObjectConstruction;
    // Without parents a given passes the parent test in NumberObject even though the objects it
    // was built from may not be in the list.
    object->parents = 0;
    object->data = 0;
  }
  // The objects stay altered until the loop below has run, so nothing may return between the two
  // loops.
  const ResultCode result =
      PrepareAndWriteSketch(stream, sketch, kSectionTool, false, nullptr, entries, entryCount, givenCount);
  for (std::uint32_t k = 0; k < entryCount; ++k) {
    ObjectRecord* object = entries[k].object;
    object->constructionIndex = held[k].constructionIndex;
    object->parents = held[k].parents;
    object->data = held[k].data;
    object->hidden = held[k].hidden;
  }
  FreeCoreMemory(held);
  return result;
}
