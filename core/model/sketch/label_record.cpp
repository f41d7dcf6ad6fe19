/*
 * Keeps a label's text either in its record or in an owned heap block, with the length alone
 * telling which, so bytes and length must change together. New text goes in through
 * SetLabelRecordText, which makes any heap copy before it frees the old text and then finds the
 * subscript again. Copying uses the same routine, so that no two records own one heap block.
 */
#include "core/model/sketch/label_record.h"

#include <cstring>

#include "core/foundation/memory.h"

namespace {

// The bytes sit at an offset not aligned for a pointer, so the address is copied out rather than
// read in place.
char* HeapText(const LabelRecord* label) {
  char* heap = nullptr;
  std::memcpy(&heap, label->text.bytes, sizeof heap);
  return heap;
}

// Empties the text, freeing a heap copy.
void FreeText(LabelRecord* label) {
  if (LabelTextOnHeap(label)) FreeCoreMemory(HeapText(label));
  std::memset(label->text.bytes, 0, sizeof label->text.bytes);
  label->text.length = 0;
}

}  // namespace

const char* LabelText(const LabelRecord* label) {
  return LabelTextOnHeap(label) ? HeapText(label) : label->text.bytes;
}

bool LabelTextEquals(const LabelRecord* label, const char* text, std::int32_t length) {
  return length == label->text.length &&
         (length == 0 || std::memcmp(LabelText(label), text, static_cast<std::size_t>(length)) == 0);
}

[[nodiscard]] ResultCode SetLabelRecordText(LabelRecord* label, const char* text, std::int32_t length) {
  if (length < 0 || text == nullptr) length = 0;
  if (length > kLabelTextLimit) length = kLabelTextLimit;
  char* heap = nullptr;
  if (length > kLabelInlineCapacity) {
    heap = static_cast<char*>(AllocCoreMemory(static_cast<std::size_t>(length) + 1, 0));
    if (heap == nullptr) return kResultOutOfMemory;
    std::memcpy(heap, text, static_cast<std::size_t>(length));
    heap[length] = '\0';
  }
  // A short text is copied only after this, so it must not lie in the label's own storage.
  FreeText(label);
  if (heap != nullptr) {
    std::memcpy(label->text.bytes, &heap, sizeof heap);
  } else if (length > 0) {
    // FreeText zeroed all 16 bytes, so at most 15 copied ones leave a NUL behind them.
    std::memcpy(label->text.bytes, text, static_cast<std::size_t>(length));
  }
  label->text.length = static_cast<std::uint16_t>(length);
  FindLabelSubscript(&label->subscriptStart, length, LabelText(label));
  return kResultSuccess;
}

[[nodiscard]] ResultCode CopyLabelRecord(LabelRecord* destination, const LabelRecord* source) {
  *destination = *source;
  // The struct copy brought the source's heap address along; unless it is dropped here, FreeText
  // would free the source's text.
  destination->text.length = 0;
  std::memset(destination->text.bytes, 0, sizeof destination->text.bytes);
  const ResultCode result = SetLabelRecordText(destination, LabelText(source), source->text.length);
  destination->subscriptStart = source->subscriptStart;
  return result;
}

void ClearLabelRecord(LabelRecord* label) {
  FreeText(label);
  label->subscriptStart = 0;
  label->shown = 0;
}

void FindLabelSubscript(std::int16_t* start, std::int32_t length, const char* text) {
  *start = 0;
  if (length <= 3 || text[length - 1] != ']' || text[length - 2] == '[') return;
  std::int32_t depth = 1;
  // In "A[b[1]]" the "]" at 5 raises the depth to 2, the "[" at 3 lowers it to 1, and the "[" at 1
  // is the match.
  for (std::int32_t i = length - 2; i > 0; --i) {
    if (text[i] == ']') {
      ++depth;
    } else if (text[i] == '[') {
      if (depth == 1) {
        *start = static_cast<std::int16_t>(i);
        return;
      }
      --depth;
    }
  }
}
