// Fuzz target: a document's bytes as the program reads a file, in this format or the previous
// one. What reads without a fatal result is saved and reopened twice, as a person saving and
// reopening it would: each save must reopen, and after the first save (which may convert what an
// older or damaged file held) saving again changes nothing, bytes and objects alike: each page's
// objects come back in order with their bounds, category, defined flag and label. A file of this
// format read without any notice already comes back so from its first save. Built as the previous
// format's target (FIGURETTE_FUZZ_FIRST_READ_KEPT), the first save must also reopen object by
// object as the page was first read: a converted page is what a person saw before saving.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/files/document_file.h"
#include "core/foundation/memory.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/label_record.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/fuzz/fuzz_start.h"
#include "tests/support/kept_by_saving.h"
#include "tests/support/sample_documents.h"

namespace {

// The document saved to bytes, the current sketch let go; empty when the save failed.
std::vector<std::uint8_t> Saved(DocumentRecord* document) {
  ResultCode written = kResultSuccess;
  std::vector<std::uint8_t> bytes = DocumentBytes(document, false, &written);
  SetCurrentSketch(nullptr, nullptr);
  if (IsFatalResult(written)) bytes.clear();
  return bytes;
}

// The saved bytes reopened and saved again; a save that does not reopen is a fault.
std::vector<std::uint8_t> Resaved(const std::vector<std::uint8_t>& saved) {
  const LoadedDocument reopened(saved);
  SetCurrentSketch(nullptr, nullptr);
  if (reopened.result == kResultOutOfMemory) return {};
  if (IsFatalResult(reopened.result) || reopened.document == nullptr) __builtin_trap();
  return Saved(reopened.document);
}

// What a person sees of an object, page by page.
struct ObjectFacts {
  ShortRect bounds;
  std::int32_t category;
  std::int32_t defined;
  std::string label;
  bool operator==(const ObjectFacts& other) const {
    return bounds.left == other.bounds.left && bounds.top == other.bounds.top && bounds.right == other.bounds.right &&
           bounds.bottom == other.bounds.bottom && category == other.category && defined == other.defined &&
           label == other.label;
  }
};
using DocumentFacts = std::vector<std::vector<ObjectFacts>>;

DocumentFacts FactsOf(DocumentRecord* document) {
  DocumentFacts facts;
  SketchRecord** pages = DocumentPages(document);
  for (std::uint32_t page = 0; page < DocumentPageCount(document); ++page) {
    std::vector<ObjectFacts>& objects = facts.emplace_back();
    for (ObjectRecord* object = pages[page]->firstObject; object != nullptr; object = object->next) {
      const char* label = ObjectLabelText(object);
      objects.push_back(ObjectFacts{object->bounds, object->category, object->defined, label != nullptr ? label : ""});
    }
  }
  return facts;
}

// The facts of saved bytes reopened; empty when memory ran out.
bool ReopenedFacts(const std::vector<std::uint8_t>& saved, DocumentFacts* facts) {
  const LoadedDocument reopened(saved);
  SetCurrentSketch(nullptr, nullptr);
  if (reopened.result == kResultOutOfMemory) return false;
  if (IsFatalResult(reopened.result) || reopened.document == nullptr) __builtin_trap();
  *facts = FactsOf(reopened.document);
  SetCurrentSketch(nullptr, nullptr);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartFuzzedCore();
  const StreamHandle stream = FuzzedStream(data, size);
  if (stream == 0) return 0;
  DocumentRecord* document = nullptr;
  bool openAsCopy = false;
  char* notice = nullptr;
  const ResultCode read = LoadDocumentRecord(stream, &document, &openAsCopy, nullptr, &notice, false);
  (void)StreamFree(stream);
  FreeCoreMemory(notice);
  SetCurrentSketch(nullptr, nullptr);
  if (document == nullptr) return 0;
  if (IsFatalResult(read)) __builtin_trap();  // a failed read leaves no document
  const DocumentFacts asRead = FactsOf(document);
  SetCurrentSketch(nullptr, nullptr);
  const std::vector<std::uint8_t> first = Saved(document);
#ifdef FIGURETTE_FUZZ_FIRST_READ_KEPT
  if (!first.empty()) {
    const LoadedDocument reopened(first);
    SetCurrentSketch(nullptr, nullptr);
    if (reopened.document != nullptr && !ObjectDifferences(document, reopened.document).empty()) __builtin_trap();
  }
#endif
  FreeDocumentRecord(document);
  SetCurrentSketch(nullptr, nullptr);
  if (first.empty()) return 0;
  DocumentFacts firstFacts;
  if (!ReopenedFacts(first, &firstFacts)) return 0;
  const bool sameFormat = size >= 4 && std::equal(data, data + 4, first.begin());
  if (sameFormat && read == kResultSuccess && firstFacts != asRead) __builtin_trap();
  const std::vector<std::uint8_t> second = Resaved(first);
  if (second.empty()) return 0;
  DocumentFacts secondFacts;
  if (!ReopenedFacts(second, &secondFacts)) return 0;
  if (secondFacts != firstFacts) __builtin_trap();
  if (Resaved(second) != second) __builtin_trap();
  return 0;
}
