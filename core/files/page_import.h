// Copying a page of another document into a document: the page is written to a memory stream
// and read back as a new page, so the copy shares nothing with its source.
#pragma once

#include "core/foundation/result_code.h"

struct DocumentRecord;
struct SketchRecord;

// Appends a copy of the source page to the document and marks it modified. The copy's page links
// keep naming the pages they named in the source document; a copy whose id is taken gets a new
// one. On failure the document is as before. The current sketch is restored in either case.
[[nodiscard]] ResultCode ImportDocumentPage(DocumentRecord* document, SketchRecord* source);
