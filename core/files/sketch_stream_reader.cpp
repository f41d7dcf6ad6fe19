#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "core/expr/calculation_objects.h"
#include "core/files/chunks.h"
#include "core/foundation/growing_array.h"
#include "core/files/label_stream_record.h"
#include "core/files/object_header_record.h"
#include "core/files/picture_records.h"
#include "core/foundation/platform_text.h"
#include "core/foundation/prefetch.h"
#include "core/files/preferences_file.h"
#include "core/files/sketch_stream.h"
#include "core/files/style_tables.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/model/documents/document_record.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/button_face.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/polygons.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/auto_label_counters.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/transfer/class_data_transfer.h"

namespace {

constexpr std::uint32_t kSketchHeaderSize = 36;
constexpr std::int32_t kLastUnit = 2;
constexpr std::int32_t kLongestTraceFading = 16;
constexpr std::int32_t kMarkedSystemRole = 20;
constexpr std::uint32_t kLongestParentChunk = 0x40000;
// The least an object record can take: the header chunk of a handheld object.
constexpr std::uint32_t kSmallestObjectRecord = kChunkHeaderSize + kHandheldObjectHeaderSize;
// Room for the attributes any class's init takes from its extra record (a calculation's the largest).
constexpr std::uint32_t kLargestExtraRecord = 128;
static_assert(sizeof(CalculationSettings) <= kLargestExtraRecord);
// What an object's lists take of the pool on average: a header word and a few entries each.
constexpr std::uint32_t kListWordsPerObject = 8;
// Room is made ahead for at most this many objects, whatever count a stream claims.
constexpr std::uint32_t kMostObjectsAhead = 1u << 18;
constexpr std::uint32_t kGroupColourChunk = 6;
constexpr std::uint32_t kStoredGroupColours = 9;
constexpr std::uint16_t kPageIdBit = 0x8000;

enum ChunkPhase { kPreamble, kBetweenObjects, kTrailer };

struct SketchReader {
  StreamHandle stream;
  SketchRecord* sketch;
  DocumentRecord* document;
  StreamContext context;
  std::int32_t* writerPlatform;
  // The objects read so far by number (entry 0 unused, null for a skipped object); it grows as
  // they are read, from room reserved for as many as the rest of the stream can hold.
  GrowingArray<ObjectRecord*> loadTable;
  std::uint32_t tableSize;  // the header's object count + 1: the numbers a record may name
  LoadStyleTables styles;
  // The tag last peeked and where: every record asks for the next tag several times.
  StreamSlot* slot = nullptr;
  std::uint32_t peekedAt = 0xFFFFFFFF;
  std::uint32_t peekedTag = 0;
  // The objects read so far, and the independent ones among them, which a tool's givens must cover.
  std::uint32_t loaded = 0;
  std::uint32_t independents = 0;
};

std::uint32_t NextTag(SketchReader& reader);

// 0 when the next chunk has the tag; else the stream's error when it has ended, or 35.
[[nodiscard]] ResultCode ExpectTag(SketchReader& reader, std::uint32_t tag) {
  return NextTag(reader) == tag ? kResultSuccess : UnexpectedChunkResult(reader.slot);
}

std::uint32_t NextTag(SketchReader& reader) {
  if (reader.slot->position != reader.peekedAt || reader.slot->stickyError != kResultSuccess) {
    reader.peekedTag = PeekChunkTag(reader.stream);
    reader.peekedAt = reader.slot->position;
  }
  return reader.peekedTag;
}

bool IsPage(const SketchReader& reader) { return reader.context.sectionKind == kSectionPage; }

// The object of a number from the stream, null when the number names none read so far.
ObjectRecord* LoadedObject(const SketchReader& reader, std::uint32_t number) {
  return number >= 1 && number < reader.loadTable.Count() ? reader.loadTable[number] : nullptr;
}

// A stored text (bounded by its chunk) as a new NUL-terminated block.
char* CopyStoredText(const std::uint8_t* data, std::uint32_t length) {
  const std::uint32_t used =
      data != nullptr ? static_cast<std::uint32_t>(strnlen(reinterpret_cast<const char*>(data), length)) : 0;
  auto* text = static_cast<char*>(AllocCoreMemory(used + 1, 0));
  if (text == nullptr) return nullptr;
  if (used != 0) std::memcpy(text, data, used);
  text[used] = 0;
  return text;
}

[[nodiscard]] ResultCode ReadTitle(SketchReader& reader, const std::uint8_t* data, std::uint32_t length) {
  char* text = CopyStoredText(data, length);
  if (text == nullptr) return kResultOutOfMemory;
  const ResultCode named = SetSketchName(reader.sketch, text);
  FreeCoreMemory(text);
  return named;
}

[[nodiscard]] ResultCode ReadToolComment(SketchReader& reader, const std::uint8_t* data, std::uint32_t length) {
  char* text = CopyStoredText(data, length);
  if (text == nullptr) return kResultOutOfMemory;
  FreeCoreMemory(reader.sketch->toolComment);
  reader.sketch->toolComment = text;
  return kResultSuccess;
}

void ReadBuildStamp(SketchReader& reader, const std::uint8_t* data, std::uint32_t length) {
  if (reader.writerPlatform == nullptr || *reader.writerPlatform != 0 || data == nullptr) return;
  const char* stamp = reinterpret_cast<const char*>(data);
  const std::uint32_t used = static_cast<std::uint32_t>(strnlen(stamp, length));
  auto contains = [&](const char* part) {
    const std::uint32_t partLength = static_cast<std::uint32_t>(std::strlen(part));
    for (std::uint32_t i = 0; i + partLength <= used; ++i) {
      if (std::memcmp(stamp + i, part, partLength) == 0) return true;
    }
    return false;
  };
  if (contains("_M_")) {
    *reader.writerPlatform = kPlatformOtherEdition;
  } else if (contains("_W_")) {
    *reader.writerPlatform = kPlatformThisEdition;
  }
}

// Every listed number is checked against the objects read before it is used.
void ReadSelection(SketchReader& reader, const std::uint8_t* data, std::uint32_t length) {
  for (std::uint32_t at = 0; at + 4 <= length; at += 4) {
    ObjectRecord* object = LoadedObject(reader, GetLittleU32(data + at));
    if (object != nullptr) SelectObject(object);
  }
}

[[nodiscard]] ResultCode ReadMarkedSystem(SketchReader& reader, const std::uint8_t* data, std::uint32_t length) {
  if (length != 4) return kDocumentDamaged;
  ObjectRecord* object = LoadedObject(reader, GetLittleU32(data));
  if (object != nullptr) SetMarkedRole(kMarkedSystemRole, object, false);
  return kResultSuccess;
}

// One chunk the loop reads whole; answers its result.
[[nodiscard]] ResultCode ReadWholeChunk(SketchReader& reader, ChunkPhase phase, std::uint32_t tag) {
  std::uint32_t readTag = 0;
  std::uint32_t length = 0;
  std::uint8_t* data = nullptr;
  const ResultCode read = ReadChunk(reader.stream, &readTag, &length, &data);
  if (read != kResultSuccess) return read;
  switch (tag) {
    case kTagTitle: return ReadTitle(reader, data, length);
    case kTagBuildStamp: ReadBuildStamp(reader, data, length); return kResultSuccess;
    case kTagSelection:
      if (!IsPage(reader)) return kResultSuccess;
      if (phase != kTrailer) return kNewerDataIgnored;
      ReadSelection(reader, data, length);
      return kResultSuccess;
    case kTagPageId:
      if (IsPage(reader) && length >= 2)
        reader.sketch->pageId = static_cast<std::uint16_t>(GetLittleU16(data) | kPageIdBit);
      return kResultSuccess;
    case kTagGroupColour:
      if (length >= kGroupColourChunk && GetLittleU16(data) < kStoredGroupColours) {
        reader.sketch->preferences.colours[GetLittleU16(data)] = static_cast<std::uint32_t>(data[2]) |
                                                                 static_cast<std::uint32_t>(data[3]) << 8 |
                                                                 static_cast<std::uint32_t>(data[4]) << 16;
      }
      return kResultSuccess;
    case kTagMarkedSystem: return IsPage(reader) ? ReadMarkedSystem(reader, data, length) : kResultSuccess;
    case kTagToolComment: return ReadToolComment(reader, data, length);
    default: return kResultSuccess;
  }
}

// The chunks that may stand before, between and after the object records. Unlike a reader that
// stops at the first notice, this one reads on and keeps the largest notice, so that a chunk it
// ignores does not make the next record look misplaced.
[[nodiscard]] ResultCode ReadSketchChunks(SketchReader& reader, ChunkPhase phase) {
  ResultCode result = kResultSuccess;
  for (;;) {
    const std::uint32_t tag = NextTag(reader);
    ResultCode step = kResultSuccess;
    if (tag == kTagTitle || tag == kTagBuildStamp || tag == kTagSelection || tag == kTagPageId ||
        tag == kTagGroupColour || tag == kTagMarkedSystem) {
      step = ReadWholeChunk(reader, phase, tag);
    } else if (tag == kTagToolComment) {
      // Only tools carry a comment; in a page it stands where handheld counters would.
      step = IsPage(reader)
                 ? (reader.context.sectionVersion == kHandheldVersion ? SkipChunk(reader.stream) : kDocumentDamaged)
                 : ReadWholeChunk(reader, phase, tag);
    } else if (tag == kTagOldTitle) {
      step = SkipChunk(reader.stream);
    } else if (tag == kTagHandheldLabelCounters || tag == kTagExtraLabelCounters ||
               (tag >= kTagLabelCountersBase && tag <= kTagLastLabelCounters)) {
      step = ReadLabelCounterChunk(reader.stream, reader.sketch, reader.context);
    } else if (tag == kTagFont || tag == kTagStyle) {
      if (phase == kPreamble) {
        step = tag == kTagFont ? ReadFontChunks(reader.stream, &reader.styles)
                               : ReadStyleChunks(reader.stream, &reader.styles);
      } else {
        step = SkipChunk(reader.stream);
        RaiseResult(&step, kNewerDataIgnored);
      }
    } else if (tag >= kTagFirstPicture && tag < 9000) {
      step = SkipChunk(reader.stream);
      RaiseResult(&step, kNewerDataIgnored);
    } else if (tag >= kTagFirstDocumentPreference && tag <= kTagLastDocumentPreference) {
      step = ReadDocumentPreferenceChunk(reader.stream, &reader.sketch->preferences);
    } else if (tag >= 9000) {
      step = SkipChunk(reader.stream);
    } else {
      return result;
    }
    if (RaiseResult(&result, step)) return result;
  }
}

[[nodiscard]] ResultCode ReadSketchHeader(SketchReader& reader) {
  const ResultCode present = ExpectTag(reader, IsPage(reader) ? kTagPageHeader : kTagToolHeader);
  if (present != kResultSuccess) return present;
  std::uint8_t header[kSketchHeaderSize] = {};
  std::uint32_t tag = 0;
  std::uint32_t length = 0;
  ResultCode result = ReadChunkIntoBuffer(reader.stream, &tag, &length, header, kSketchHeaderSize);
  if (IsFatalResult(result)) return result;
  if (length < kSketchHeaderSize) return kDocumentDamaged;
  SketchRecord* sketch = reader.sketch;
  DocumentRecord* document = reader.document;
  ShortRect& window = sketch->windowRect;
  window.left = static_cast<std::int16_t>(GetLittleU16(header + 4));
  window.top = static_cast<std::int16_t>(GetLittleU16(header + 6));
  std::int32_t width = document != nullptr ? document->settings.windowWidth : 0;
  std::int32_t height = document != nullptr ? document->settings.windowHeight : 0;
  if (reader.context.sectionVersion > 1) {
    sketch->pageId = GetLittleU16(header + 8);
    sketch->snapPoints = GetLittleU16(header + 10) & 1;
  } else {
    const auto right = static_cast<std::int16_t>(GetLittleU16(header + 8));
    const auto bottom = static_cast<std::int16_t>(GetLittleU16(header + 10));
    if (document != nullptr && document->settings.windowWidth == 0 && document->settings.windowHeight == 0) {
      document->settings.windowWidth = static_cast<std::int16_t>(right - window.left);
      document->settings.windowHeight = static_cast<std::int16_t>(bottom - window.top);
    }
    width = right - window.left;
    height = bottom - window.top;
    sketch->pageId = 0;
  }
  window.right = static_cast<std::int16_t>(window.left + width);
  window.bottom = static_cast<std::int16_t>(window.top + height);
  const std::int32_t angle = GetLittleU16(header + 16);
  const std::int32_t lengthUnit = GetLittleU16(header + 18);
  sketch->preferences.angleUnit = angle <= kLastUnit ? angle : 0;
  sketch->preferences.lengthUnit = lengthUnit <= kLastUnit ? lengthUnit : 1;
  const std::int32_t fading = GetLittleU16(header + 20);
  if (fading <= kLongestTraceFading) sketch->preferences.traceFading = fading;
  const std::uint32_t count = GetLittleU32(header + 24);
  // Room is reserved only for as many objects as the rest of the stream can hold: a stream cut
  // short keeps the objects before the cut, and a count no stream could hold reserves nothing.
  const std::uint32_t room = StreamRemaining(reader.slot) / kSmallestObjectRecord;
  reader.tableSize = count < 0xFFFFFFFFu ? count + 1 : count;
  const std::uint32_t reserved = count < room ? count : room;
  if (!reader.loadTable.Reserve(reserved + 1) || !reader.loadTable.Append(nullptr)) return kResultOutOfMemory;
  // The objects' records, and their lists (parents, children, construction data) in the
  // sketch's pool: room for them is made once, rather than again and again as they are read.
  // Without that room they are still made as they come.
  const std::uint32_t ahead = reserved < kMostObjectsAhead ? reserved : kMostObjectsAhead;
  (void)ReserveObjectRecords(ahead);                           // room only: see above
  (void)ReservePointerListWords(ahead * kListWordsPerObject);  // room only: see above
  return result == 3 ? kResultSuccess : result;
}

// Chunks up to and including the object's end; in a section without end chunks, up to the next
// record or section chunk.
[[nodiscard]] ResultCode SkipRestOfObject(SketchReader& reader) {
  const bool ended = reader.context.sectionVersion > 1;
  for (;;) {
    const std::uint32_t tag = NextTag(reader);
    if (tag == 0) return FindStreamSlot(reader.stream)->stickyError;
    if (!ended && (tag == kTagPageEnd || tag == kTagToolEnd || tag == kTagObjectHeader || tag >= kTagFirstPicture)) {
      return kResultSuccess;
    }
    const ResultCode skipped = SkipChunk(reader.stream);
    if (skipped != kResultSuccess) return skipped;
    if (ended && tag == kTagObjectEnd) return kResultSuccess;
  }
}

[[nodiscard]] ResultCode ReadObjectTrailerChunks(SketchReader& reader, ObjectRecord* object) {
  if (reader.context.sectionVersion < 2) return kResultSuccess;
  ResultCode result = kResultSuccess;
  for (std::uint32_t tag = NextTag(reader); tag >= kTagFirstPicture; tag = NextTag(reader)) {
    if (tag <= kTagLastPicture && object->objectClass == kPictureClass) {
      if (RaiseResult(&result, ReadPictureObjectData(reader.stream, object))) return result;
      continue;
    }
    if (RaiseResult(&result, SkipChunk(reader.stream))) return result;
    // Any other chunk below 9000 is newer data.
    if (tag < 9000 && tag != kTagFixedObject) RaiseResult(&result, kNewerDataIgnored);
  }
  return result;
}

// A copy from a stored record, bounded by its chunk, into destination. The block is filled field
// by field: written as one initialiser, it was cleared as a whole before its fields were set, a
// cost paid for nearly every object read.
TransferBlock StoredRecordCopy(const SketchReader& reader, std::uint8_t* record, std::uint32_t length,
                               const TransferSide& destination) {
  TransferBlock block;
  block.operation = kTransferCopy;
  block.advance = 0;
  block.source = StreamSideIn(reader.context, record, static_cast<std::int32_t>(length));
  block.destination = destination;
  return block;
}

[[nodiscard]] ResultCode ReadParents(SketchReader& reader, PointerList* parents) {
  std::uint32_t length = 0;
  std::uint8_t* data = nullptr;
  const ResultCode read = ReadExpectedChunk(reader.stream, NextTag(reader), kTagParents, &length, &data);
  if (read != kResultSuccess) return read;
  if (length < 4 || length % 4 != 0 || length >= kLongestParentChunk) return kDocumentDamaged;
  const std::uint32_t count = GetLittleU32(data);
  if (count == 0 || count > (length - 4) / 4) return kDocumentDamaged;
  ResultCode result = kResultSuccess;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t number = GetLittleU32(data + 4 + 4 * i);
    if (number < 1 || number >= reader.tableSize) return kDocumentDamaged;
    if (LoadedObject(reader, number) == nullptr) result = kObjectsNotRecognised;
  }
  if (result != kResultSuccess) return result;
  if (!PointerListNew(count, 0, parents)) return kResultOutOfMemory;
  for (std::uint32_t i = 0; i < count; ++i) {
    ObjectRecord* parent = LoadedObject(reader, GetLittleU32(data + 4 + 4 * i));
    // The new object checks each parent's category and joins its children once the rest of its
    // record is read: a parent read long before is fetched meanwhile.
    PrefetchForReading(parent);
    PrefetchForReading(reinterpret_cast<const std::uint8_t*>(parent) + offsetof(ObjectRecord, children));
    if (!PointerListAppend(parents, parent)) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// The bytes a point's stored parameter on each kind of path takes, which its handlers read.
constexpr std::uint32_t kStoredParameterBytes[kPathKindCount] = {
    /* segment */ sizeof(double),
    /* ray */ sizeof(double),
    /* line */ sizeof(double),
    /* polygon */ sizeof(PolygonStoredParameter),
    /* circle */ sizeof(CircleStoredParameter),
    /* locus */ sizeof(double),
    /* arc */ sizeof(double),
};

// A point on a path keeps a parameter whose form its path decides: the record must have been
// written for the kind of path the point lies on, and hold all of it.
bool PathParameterFits(const std::uint8_t* record, std::uint32_t length, PointerList parents, PointerList data) {
  const auto* path = static_cast<const ObjectRecord*>(PointerListAt(parents, 0));
  if (path == nullptr || length < 4 || !IsCategory(path->category)) return false;
  const std::int32_t stored = StoredCategoryToCategory(GetLittleU16(record + 2));
  if (!IsCategory(stored)) return false;
  const std::int32_t row = ObjectCategoryTable[path->category].pathRow;
  if (row < 0 || row >= kPathKindCount || ObjectCategoryTable[stored].pathRow != row) return false;
  return 4 * PointerListLength(data) >= kStoredParameterBytes[row];
}

[[nodiscard]] ResultCode ReadConstructionData(SketchReader& reader, std::int32_t construction, PointerList parents,
                                              PointerList* data) {
  const ConstructionRecordHook hook = ConstructionDescriptorTable[construction].recordHook;
  // Without a record the object has no data, which its update handler takes as undefined.
  if (NextTag(reader) != kTagConstructionData) return kResultSuccess;
  std::uint32_t tag = 0;
  std::uint32_t length = 0;
  std::uint8_t* record = nullptr;
  const ResultCode read = ReadChunk(reader.stream, &tag, &length, &record);
  if (read != kResultSuccess) return read;
  if (hook == nullptr) return kNewerDataIgnored;
  // No object yet: the hook makes the construction's data block and hands it back.
  TransferBlock block = StoredRecordCopy(reader, record, length, ObjectTransferSide(nullptr));
  ResultCode result = hook(&block);
  *data = block.destination.dataHandle;
  if (IsFatalResult(result)) return result;
  if (result == kObjectsLeftOut || *data == 0) return kDocumentDamaged;
  if (construction == PointOnObjectConstruction && !PathParameterFits(record, length, parents, *data))
    return kDocumentDamaged;
  return result == kStoredRecordShorter ? kResultSuccess : result;
}

// The class's extra record, converted into the attributes its init routine takes.
[[nodiscard]] ResultCode ReadClassExtraRecord(SketchReader& reader, std::int32_t objectClass, std::uint8_t* attributes,
                                              bool* present) {
  *present = false;
  const std::uint32_t tag = NextTag(reader);
  // The class's init takes its attributes from this record: without it there is no object to build.
  if (tag < kTagClassExtraBase || tag >= kTagExtraLabelCounters) {
    const ResultCode sticky = reader.slot->stickyError;
    return sticky != kResultSuccess ? sticky : kDocumentDamaged;
  }
  std::uint32_t readTag = 0;
  std::uint32_t length = 0;
  std::uint8_t* record = nullptr;
  const ResultCode read = ReadChunk(reader.stream, &readTag, &length, &record);
  if (read != kResultSuccess) return read;
  if (StoredClassToObjectClass(tag - kTagClassExtraBase) != objectClass) return kObjectsNotRecognised;
  // The record goes straight into the attributes the init takes: an object side whose fields
  // all live at the given address. What a shorter record leaves out, the init takes as zero.
  std::memset(attributes, 0, kLargestExtraRecord);
  TransferBlock block =
      StoredRecordCopy(reader, record, length, AttributesTransferSide(attributes, static_cast<std::int32_t>(kLargestExtraRecord)));
  const ResultCode result = ObjectClassTable[objectClass].streamTransfer(&block);
  if (IsFatalResult(result)) return result;
  *present = true;
  return result == kStoredRecordShorter ? kResultSuccess : result;
}

[[nodiscard]] ResultCode ReadClassData(SketchReader& reader, ObjectRecord* object) {
  const ObjectClassRow& row = ObjectClassTable[object->objectClass];
  const std::uint32_t expected = kTagClassDataBase + ObjectClassStoredCode(object->objectClass);
  const std::uint32_t tag = NextTag(reader);
  if (row.classDataTransfer == nullptr) return tag == expected ? SkipChunk(reader.stream) : kResultSuccess;
  // Buttons were first written without their class data; their face position is in their record.
  if (tag != expected && tag != kTagOldClassData && object->objectClass == kActionButtonClass) return kResultSuccess;
  if (tag != expected && tag != kTagOldClassData) return ExpectTag(reader, expected);
  std::uint32_t readTag = 0;
  std::uint32_t length = 0;
  std::uint8_t* record = nullptr;
  const ResultCode read = ReadChunk(reader.stream, &readTag, &length, &record);
  if (read != kResultSuccess) return read;
  TransferBlock block = StoredRecordCopy(reader, record, length, ObjectTransferSide(object));
  const ResultCode result = row.classDataTransfer(&block);
  if (IsFatalResult(result)) return result;
  object->defined = 1;
  // A button's stored bounds keep its face where it was; the face's size follows from its label
  // in this program's fonts, and is laid out again from the corner (the label may have been
  // given after the face was first laid out, or the file written where fonts measure otherwise).
  if (object->objectClass == kActionButtonClass) LayoutButtonFace(object, nullptr);
  return result == kStoredRecordShorter ? kResultSuccess : result;
}

[[nodiscard]] ResultCode ReadObjectStyle(SketchReader& reader, ObjectRecord* object) {
  TextStyle style{};
  bool found = false;
  const std::uint32_t tag = NextTag(reader);
  ResultCode result = kResultSuccess;
  if (tag == kTagStyleIndex) result = ReadObjectStyleIndex(reader.stream, reader.styles, &style, &found);
  if (tag == kTagInlineStyle) result = ReadObjectStyleInline(reader.stream, reader.styles, &style, &found);
  if (found && !IsFatalResult(result)) RaiseResult(&result, SetObjectTextStyleFields(object, &style, 10));
  return result;
}

// What follows the parents once the object exists.
[[nodiscard]] ResultCode ReadObjectBody(SketchReader& reader, ObjectRecord* object) {
  ResultCode result = ReadObjectTrailerChunks(reader, object);
  if (!IsFatalResult(result)) RaiseResult(&result, ReadObjectStyle(reader, object));
  if (!IsFatalResult(result)) RaiseResult(&result, ReadObjectTrailerChunks(reader, object));
  if (!IsFatalResult(result) && object->constructionIndex == IndependentObjectConstruction) {
    RaiseResult(&result, ReadClassData(reader, object));
  }
  if (!IsFatalResult(result)) RaiseResult(&result, ReadObjectTrailerChunks(reader, object));
  if (IsFatalResult(result)) return result;
  // A text is laid out in its object's own style, which the stream keeps apart from the text.
  if (HasTextPart(object)) SetTextObjectStyle(object, &ObjectTextStyle(object)->style, ObjectTextStyle(object)->fontSlot);
  // A table keeps its cells, not their measures: they are measured once, so that its bounds
  // hold them before anything is drawn or saved.
  if (object->objectClass == kTableClass && TextMarkup().layoutTable != nullptr) TextMarkup().layoutTable(object);
  const LabelAllowedRoutine allowed = ObjectClassTable[object->objectClass].labelAllowed;
  if (ObjectLabelShown(object) && allowed != nullptr && !allowed(object)) HideObjectLabel(object);
  if (reader.context.sectionVersion > 1) {
    const ResultCode ended = ExpectTag(reader, kTagObjectEnd);
    if (ended != kResultSuccess) return ended;
    RaiseResult(&result, SkipChunk(reader.stream));
  }
  return result;
}

[[nodiscard]] ResultCode ReadObjectRecord(SketchReader& reader) {
  std::uint32_t length = 0;
  std::uint8_t* record = nullptr;
  ResultCode result = ReadExpectedChunk(reader.stream, NextTag(reader), kTagObjectHeader, &length, &record);
  if (result != kResultSuccess) return result;
  ObjectTemplate objectTemplate{};
  result = ReadObjectHeaderRecord(record, length, reader.context, reader.sketch, &objectTemplate);
  if (IsFatalResult(result)) return result;
  // A header without its colour belongs to older sections; in a current one it names no object
  // this reader could build, and what follows it is skipped with it.
  const bool shortHeader = length < kObjectHeaderSize && reader.context.sectionVersion >= kNativeVersion;
  if (result == kObjectsNotRecognised || shortHeader) {
    const ResultCode skipped = SkipRestOfObject(reader);
    return IsFatalResult(skipped) ? skipped : kObjectsNotRecognised;
  }
  if (result == kStoredRecordShorter) result = kResultSuccess;

  PointerList parents = 0;
  PointerList data = 0;
  LabelRecord label{};
  bool labelRead = false;  // an object stored without its label gets a placeholder, as a new one does
  // Only a class with an extra record has attributes, and that read clears them first: the
  // objects without one (most of a sketch) are read without clearing the block.
  alignas(std::max_align_t) std::uint8_t attributes[kLargestExtraRecord];
  bool hasAttributes = false;
  ObjectRecord* object = nullptr;
  const std::int32_t construction = objectTemplate.constructionIndex;
  if (construction != IndependentObjectConstruction) RaiseResult(&result, ReadParents(reader, &parents));
  if (result == kResultSuccess || result == kNewerDataIgnored) {
    RaiseResult(&result, ReadConstructionData(reader, construction, parents, &data));
  }
  if ((result == kResultSuccess || result == kNewerDataIgnored) &&
      ObjectClassTable[objectTemplate.objectClass].streamTransfer != nullptr) {
    RaiseResult(&result, ReadClassExtraRecord(reader, objectTemplate.objectClass, attributes, &hasAttributes));
  }
  if ((result == kResultSuccess || result == kNewerDataIgnored) && NextTag(reader) == kTagLabel) {
    std::uint8_t* stored = nullptr;
    const ResultCode read = ReadExpectedChunk(reader.stream, kTagLabel, kTagLabel, &length, &stored);
    RaiseResult(&result, read == kResultSuccess ? ReadLabelStreamRecord(&label, stored, length) : read);
    labelRead = label.level > kLabelWrittenAbove;
    if (!labelRead) ClearLabelRecord(&label);
  }
  if (hasAttributes && objectTemplate.objectClass == kCalculationClass &&
      (result == kResultSuccess || result == kNewerDataIgnored)) {
    // A definition that does not compile is a damaged record, not a want of memory.
    RaiseResult(&result, CheckStoredCalculation(reinterpret_cast<const CalculationSettings*>(attributes),
                                                construction, parents));
  }
  if ((result == kResultSuccess || result == kNewerDataIgnored) &&
      ClassOfNewObject(&objectTemplate, parents) != objectTemplate.objectClass) {
    // The stored class must be the one the construction builds; the attributes were read as the
    // stored class's and would be taken for another's.
    RaiseResult(&result, kObjectsNotRecognised);
  }
  if (hasAttributes && result != kResultSuccess && result != kNewerDataIgnored) {
    // The attributes may own memory (a calculation's tokens); an init without an object frees it.
    ObjectClassTable[objectTemplate.objectClass].init(nullptr, attributes);
    hasAttributes = false;
  }
  if (result == kResultSuccess || result == kNewerDataIgnored) {
    const CreatedObject created = ConstructObjectFromTemplate(&objectTemplate, hasAttributes ? attributes : nullptr,
                                                              parents, data, labelRead ? &label : nullptr, false);
    object = created.object;
    parents = 0;
    data = 0;
    if (object == nullptr) {
      RaiseResult(&result, created.result == kResultOutOfMemory ? kResultOutOfMemory : kObjectsNotRecognised);
    } else if (object->objectClass != objectTemplate.objectClass) {
      // The stored class must be the one the construction builds.
      RaiseResult(&result, kObjectsNotRecognised);
    } else {
      object->colour = objectTemplate.colour;
      RaiseResult(&result, ReadObjectBody(reader, object));
    }
  }
  if (result == kResultSuccess || result == kNewerDataIgnored) {
    if (!reader.loadTable.Append(object)) {
      DeleteSketchObject(object, true, true);
      return kResultOutOfMemory;
    }
    ++reader.loaded;
    if (object->constructionIndex == IndependentObjectConstruction) ++reader.independents;
    return result;
  }
  if (object != nullptr) DeleteSketchObject(object, true, true);
  if (parents != 0) PointerListFree(&parents);
  if (data != 0) PointerListFree(&data);
  ClearLabelRecord(&label);
  if (result == kObjectsNotRecognised) {
    const ResultCode skipped = SkipRestOfObject(reader);
    if (IsFatalResult(skipped)) return skipped;
  }
  return result;
}

[[nodiscard]] ResultCode ReadToolGivens(SketchReader& reader) {
  std::uint32_t length = 0;
  std::uint8_t* data = nullptr;
  const ResultCode read = ReadExpectedChunk(reader.stream, NextTag(reader), kTagToolGivens, &length, &data);
  if (read != kResultSuccess) return read;
  const std::uint32_t independents = reader.independents;
  const std::uint32_t loaded = reader.loaded;
  if (loaded == 0 || independents == 0 || length < 4) return kDocumentDamaged;
  const std::uint32_t count = GetLittleU32(data);
  if (count < independents || count > (length - 4) / 4) return kDocumentDamaged;
  std::uint32_t named = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (LoadedObject(reader, GetLittleU32(data + 4 + 4 * i)) != nullptr) ++named;
  }
  if (named != count) return kDocumentDamaged;
  ToolGiven* givens = AllocCoreRecords<ToolGiven>(count, kMemoryZeroFill);
  if (givens == nullptr) return kResultOutOfMemory;
  // The givens are spread over the objects read: each is fetched a few givens ahead of its category.
  constexpr std::uint32_t kGivensAhead = 8;
  for (std::uint32_t i = 0; i < count && i < kGivensAhead; ++i) PrefetchForReading(LoadedObject(reader, GetLittleU32(data + 4 + 4 * i)));
  for (std::uint32_t i = 0; i < count; ++i) {
    if (i + kGivensAhead < count) PrefetchForReading(LoadedObject(reader, GetLittleU32(data + 4 + 4 * (i + kGivensAhead))));
    ObjectRecord* given = LoadedObject(reader, GetLittleU32(data + 4 + 4 * i));
    givens[i] = ToolGiven{given, given->category};
  }
  FreeCoreMemory(reader.sketch->givens);
  reader.sketch->givens = givens;
  reader.sketch->givenCount = static_cast<std::int32_t>(count);
  return kResultSuccess;
}

// The labels a sketch gives out next follow the automatic ones its objects carry already: a tool
// stream keeps no label counters, and a page's stored counters are 16 bits wide and may have
// wrapped, so that neither a step labelled later nor a new object takes an existing label.
void ContinueAutoLabels(SketchRecord* sketch) {
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    const std::int32_t level = ObjectLabel(object)->level;
    if (level == kLabelFromAlphabet) {
      CountAutoLabelGivenOut(sketch, LabelCategory(object), ObjectLabelText(object));
    } else if (level == kLabelNumbered) {
      CountNumberedLabelGivenOut(sketch, LabelCategory(object), ObjectLabelText(object));
    }
  }
}

void TranslateSketchTexts(SketchRecord* sketch, std::int32_t writerPlatform) {
  if (!HasPlatformTextTable(writerPlatform, kPlatformThisEdition)) return;
  for (char** text : {&sketch->name, &sketch->toolComment}) {
    if (*text == nullptr) continue;
    std::int32_t length = 0;
    TranslateAllocatedText(text, static_cast<std::int32_t>(std::strlen(*text)), true, &length, writerPlatform,
                           kPlatformThisEdition, 0);
  }
  for (ObjectRecord* object = sketch->firstObject; object != nullptr; object = object->next) {
    const TextTranslationRoutine translate = ObjectClassTable[object->objectClass].translateTexts;
    if (translate != nullptr) translate(object, writerPlatform, kPlatformThisEdition);
  }
}

[[nodiscard]] ResultCode ReadSketchBody(SketchReader& reader, FileProgress* progress) {
  ResultCode result = PrepareLoadStyleTables(&reader.styles, reader.context);
  if (result != kResultSuccess) return result;
  SetActiveStyleTables(nullptr, &reader.styles);
  RaiseResult(&result, ReadSketchHeader(reader));
  if (!IsFatalResult(result)) RaiseResult(&result, ReadSketchChunks(reader, kPreamble));
  const std::uint32_t count = reader.tableSize > 0 ? reader.tableSize - 1 : 0;
  for (std::uint32_t k = 1; k <= count && !IsFatalResult(result); ++k) {
    ReportStreamProgress(reader.stream, progress);
    RaiseResult(&result, ReadObjectRecord(reader));
    // A skipped object keeps its number, with no object behind it.
    if (!IsFatalResult(result) && reader.loadTable.Count() == k && !reader.loadTable.Append(nullptr)) {
      RaiseResult(&result, kResultOutOfMemory);
    }
    if (k < count && !IsFatalResult(result)) RaiseResult(&result, ReadSketchChunks(reader, kBetweenObjects));
  }
  if (!IsFatalResult(result)) RaiseResult(&result, ReadSketchChunks(reader, kTrailer));
  if (!IsFatalResult(result) && !IsPage(reader)) {
    RaiseResult(&result, ReadToolGivens(reader));
    if (!IsFatalResult(result)) RaiseResult(&result, ReadSketchChunks(reader, kTrailer));
  }
  if (!IsFatalResult(result)) ContinueAutoLabels(reader.sketch);
  if (!IsFatalResult(result)) {
    const ResultCode ended = ExpectTag(reader, IsPage(reader) ? kTagPageEnd : kTagToolEnd);
    RaiseResult(&result, ended == kResultSuccess ? SkipChunk(reader.stream) : ended);
  }
  SetActiveStyleTables(nullptr, nullptr);
  if (result == kStreamEndOfData && IsPage(reader)) {
    result = reader.sketch->firstObject != nullptr ? kObjectsNotRecognised : kSectionsSkipped;
  }
  if (!IsFatalResult(result) && reader.writerPlatform != nullptr)
    TranslateSketchTexts(reader.sketch, *reader.writerPlatform);
  return result;
}

}  // namespace

[[nodiscard]] ResultCode LoadSketchStream(StreamHandle stream, SketchRecord** sketch, DocumentRecord* document,
                            ShellDocument* shellDocument, const StreamContext& context, FileProgress* progress,
                            std::int32_t* writerPlatform) {
  *sketch = nullptr;
  const bool page = context.sectionKind == kSectionPage;
  SketchRecord* loaded = CreateSketch(0, page ? document : nullptr);
  if (loaded == nullptr) return kResultOutOfMemory;
  loaded->shellDocument = shellDocument;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(loaded, &previous);
  loaded->creationMode = page ? kCreationReadingPage : kCreationReadingTool;
  SketchReader reader{stream, loaded, document, context, writerPlatform, {}, 0, {}};
  reader.slot = FindStreamSlot(stream);
  if (reader.slot == nullptr) {
    SetCurrentSketch(previous, nullptr);
    FreeSketch(loaded);
    return kStreamUnknown;
  }
  ResultCode result = ReadSketchBody(reader, progress);
  loaded->creationMode = kCreationOrdinary;
  if (!IsFatalResult(result) && page) RecomputeAllObjects(false);
  SetCurrentSketch(previous, nullptr);
  if (IsFatalResult(result)) {
    FreeSketch(loaded);
    return result;
  }
  loaded->savedMark = loaded->undoHead;
  *sketch = loaded;
  return result;
}

[[nodiscard]] ResultCode AppendToolStream(StreamHandle stream) {
  SketchRecord* target = CurrentSketch;
  if (target == nullptr) return kResultSuccess;
  // The tool's settings land in a sketch of their own; the objects are made in the current one.
  SketchRecord* settings = CreateSketch(0, nullptr);
  if (settings == nullptr) return kResultOutOfMemory;
  ObjectRecord* before = target->lastObject;
  const StreamContext context{kSectionTool, kNativeVersion, kNativeVersion};
  SketchReader reader{stream, settings, nullptr, context, nullptr, {}, 0, {}};
  reader.slot = FindStreamSlot(stream);
  ResultCode result = kStreamUnknown;
  if (reader.slot != nullptr) {
    // The objects are made as pasted ones: whole objects of the sketch, with their sample
    // buffers and the tables of the values their texts show, unlike those of a tool being read.
    const std::int32_t mode = target->creationMode;
    target->creationMode = kCreationPasting;
    result = ReadSketchBody(reader, nullptr);
    target->creationMode = mode;
  }
  reader.loadTable.Clear();
  if (IsFatalResult(result)) {
    while (target->lastObject != before && target->lastObject != nullptr)
      DeleteSketchObject(target->lastObject, true, true);
  }
  FreeSketch(settings);
  return result;
}
