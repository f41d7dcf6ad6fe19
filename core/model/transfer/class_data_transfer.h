// Class-data transfer: each object class's transfer routines receive a single request record,
// the TransferBlock. One routine serves all uses: it reports the byte size of the data in a given
// form (size query), copies the data between an object, memory and a document stream
// record (transfer), and exchanges an object's fields with a saved copy (swap, for undoing motions).
// A routine checks the stored length first (CheckTransferSize), then moves each field in order
// (TransferField).
//
// A stream source is bounded by its record: its length is what remains of the stored record at
// the cursor, and no field transfer reads beyond it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"

struct ObjectRecord;

enum TransferOperation : std::int32_t {
  kTransferCopy = 0,       // from the source into the destination
  kTransferSizeQuery = 1,  // the destination's length answers the size
  kTransferSwap = 2,       // object field and saved copy (at the source cursor) change places
};

enum TransferSideKind : std::int32_t {
  kTransferSideObject = 0,
  kTransferSideMemory = 1,
  kTransferSideStream = 2,  // a stored record of a document
};

// Addressing modes of an object side: 0 and 1 find a field at its offset inside the object; 2, 5
// and 7 take the side's field address; any other mode takes the offset itself as the address.
inline constexpr std::int32_t kAddressInObject = 0;
inline constexpr std::int32_t kAddressGiven = 2;
inline constexpr std::int32_t kAddressIsOffset = 3;

// Format versions of a stream side: this program writes 4; the handheld form is 1.
inline constexpr std::int32_t kCurrentTransferFormat = 4;
inline constexpr std::int32_t kHandheldTransferFormat = 1;

// Section kinds of a stream side.
inline constexpr std::int32_t kSectionPage = 1;
inline constexpr std::int32_t kSectionTool = 2;

struct TransferSide {
  std::int32_t kind;  // TransferSideKind
  // A source: the bytes available (for a stream, what remains of the stored record; -1 when not
  // known). A destination: the size a size query answered (callers preset -1).
  std::int32_t length;
  std::uint8_t* cursor;         // memory and stream sides: the current position
  std::int32_t addressingMode;  // object sides
  ObjectRecord* object;         // object sides
  std::uint8_t* fieldAddress;   // object sides in the given-address modes
  PointerList dataHandle;       // an object destination of TransferObjectData: the new data block
  std::int32_t sectionKind;     // stream sides
  std::int32_t sectionVersion;  // stream sides
  std::int32_t documentVersion; // stream sides
};

// The sides transfers are built from.
// An object's own fields; its length is not known.
TransferSide ObjectTransferSide(ObjectRecord* object);
// An object side whose fields all live in the length bytes at address: the attributes a class's
// init takes.
TransferSide AttributesTransferSide(std::uint8_t* address, std::int32_t length);
// Memory at cursor: a source of length bytes, or a destination (-1 before a size query).
TransferSide MemoryTransferSide(std::uint8_t* cursor, std::int32_t length);
// A document's stored record at cursor, in a section of the given kind and format version.
TransferSide StreamTransferSide(std::uint8_t* cursor, std::int32_t length, std::int32_t sectionKind,
                                std::int32_t sectionVersion, std::int32_t documentVersion);

struct TransferBlock {
  std::int32_t operation;  // TransferOperation
  std::int32_t advance;    // not 0: each field moves the memory and stream cursors past it
  TransferSide source;
  TransferSide destination;
};

// A field converter moves one field between an object or memory and a stream record.
inline constexpr std::int32_t kTransferWriting = 0;
inline constexpr std::int32_t kTransferReading = 1;
using FieldConverter = ResultCode (*)(void* destination, const void* source, std::int32_t direction,
                                      const TransferSide* streamSide);

// Where the field at fieldOffset of an object side lives; the side's addressing mode decides.
std::uint8_t* TransferSidePointer(const TransferSide* side, std::uintptr_t fieldOffset);

// Moves one field of memoryLength bytes in memory and streamLength bytes in a stream record.
// Reading from a stream record that holds less than the field reads what there is, the rest as
// zeros, and raises 3. A record longer than the field raises 4 only when the field is read without
// advance, that is when it is the routine's whole record; routines that read several fields in
// turn report a longer record through CheckTransferSize. scratch holds memoryLength bytes (swaps).
// A null converter copies the field unchanged.
[[nodiscard]] ResultCode TransferField(TransferBlock* block, void* scratch, std::uintptr_t fieldOffset,
                                       std::uint32_t memoryLength, std::uint32_t streamLength,
                                       FieldConverter converter);

// For a stream source only: a stored record shorter than minimum raises 35 and answers true (the
// routine stops); a maximum other than 0 that the record exceeds raises 4 and answers false.
bool CheckTransferSize(const TransferBlock* block, ResultCode* result, std::int32_t minimum, std::int32_t maximum);

// The bytes a reader may take from a stored record: `wanted` bytes, of which those beyond the
// record read as zero (from a zeroed copy, freed with the view). From a stream source, the record
// is what remains at its cursor.
class StoredRecordView {
 public:
  StoredRecordView(const TransferSide& source, std::uint32_t wanted);
  StoredRecordView(const std::uint8_t* record, std::uint32_t available, std::uint32_t wanted);
  ~StoredRecordView();
  StoredRecordView(const StoredRecordView&) = delete;
  StoredRecordView& operator=(const StoredRecordView&) = delete;

  // 0, or 100 when the zeroed copy could not be had.
  [[nodiscard]] ResultCode Status() const {
    return bytes_ != nullptr || wanted_ == 0 ? kResultSuccess : kResultOutOfMemory;
  }
  const std::uint8_t* Bytes() const { return bytes_; }
  // How many of the wanted bytes the record really holds.
  std::uint32_t Present() const { return present_; }

 private:
  const std::uint8_t* bytes_;
  std::uint8_t* copy_;
  std::uint32_t wanted_;
  std::uint32_t present_;
};

// The bytes a stream source still holds (0 when its length is not known).
std::uint32_t StreamSourceRemaining(const TransferSide* source);

// Where a stored record read for a class's init goes: a memory side's cursor, or the address an
// object side in a given-address mode names (as the sketch reader hands it); null otherwise.
std::uint8_t* AttributeRecordDestination(const TransferSide* destination);

// With the block's advance set, moves the memory and stream cursors past a field of memoryLength
// and streamLength bytes; a stream source moves only over what its record held.
void AdvanceTransferCursors(TransferBlock* block, std::uint32_t memoryLength, std::uint32_t streamLength);
