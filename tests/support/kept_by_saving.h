// Test check: what a document read accepted is kept when it is saved natively and read back.
//
//   const LoadedDocument loaded(damaged);
//   if (!IsFatalResult(loaded.result)) ExpectKeptBySaving(loaded.document, "a cut at 40");
#pragma once

#include <string>

struct DocumentRecord;

// Test failures unless the saved document reads back without a notice with the same pages, the
// same objects in the same classes and constructions, and saves again to the same bytes.
void ExpectKeptBySaving(DocumentRecord* document, const std::string& what);
