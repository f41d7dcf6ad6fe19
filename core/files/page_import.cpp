#include "core/files/page_import.h"

#include "core/files/sketch_stream.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/transfer/class_data_transfer.h"

namespace {

constexpr std::uint32_t kFirstBlockSize = 16384;

// The stream record of a link-to-page button carries the page id itself, so the copy needs no
// change of its links on the way through the stream.
[[nodiscard]] ResultCode CopyPageThroughStream(StreamHandle stream, DocumentRecord* document, SketchRecord* source,
                                               SketchRecord** copy) {
  ResultCode result = SaveSketchStream(stream, source, false, false, nullptr);
  if (IsFatalResult(result)) return result;
  const ResultCode rewound = StreamSeekTo(stream, 0);
  if (rewound != kResultSuccess) return rewound;
  const StreamContext context{kSectionPage, kNativeVersion, kNativeVersion};
  std::int32_t writerPlatform = 0;
  RaiseResult(&result,
              LoadSketchStream(stream, copy, document, document->shellDocument, context, nullptr, &writerPlatform));
  return result;
}

}  // namespace

[[nodiscard]] ResultCode ImportDocumentPage(DocumentRecord* document, SketchRecord* source) {
  if (document == nullptr || source == nullptr) return kResultSuccess;
  StreamHandle stream = 0;
  ResultCode result = StreamOpenMemory(kFirstBlockSize, &stream);
  if (result != kResultSuccess) return result;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(source, &previous);
  SketchRecord* copy = nullptr;
  result = CopyPageThroughStream(stream, document, source, &copy);
  if (!IsFatalResult(result) && copy != nullptr) {
    const ResultCode added = DocumentAddEntry(document, copy, kEntryPages, document->shellDocument);
    if (added != kResultSuccess) result = added;
  }
  if (IsFatalResult(result) || copy == nullptr) {
    FreeSketch(copy);
  } else {
    SetDocumentModified(document, 1);
  }
  // Freeing fails only for an unknown handle, and this one was opened above.
  (void)StreamFree(stream);
  SetCurrentSketch(previous, nullptr);
  return result;
}
