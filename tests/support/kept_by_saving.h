// Test check: what a document read accepted is kept when it is saved natively and read back.
//
//   const LoadedDocument loaded(damaged);
//   if (!IsFatalResult(loaded.result)) ExpectKeptBySaving(loaded.document, "a cut at 40");
//   ExpectReopensAsRead(loaded.document, "an old table");  // and object by object as first read
#pragma once

#include <string>

struct DocumentRecord;

// Test failures unless the saved document reads back without a notice with the same pages, the
// same objects in the same classes and constructions, and saves again to the same bytes.
void ExpectKeptBySaving(DocumentRecord* document, const std::string& what);

// Where two documents differ object by object, page by page (class, construction, category,
// defined flag, hidden state, a shown object's bounds, label text and whether it is shown), a
// line for each object that differs; empty when they do not differ.
std::string ObjectDifferences(DocumentRecord* before, DocumentRecord* after);

// Test failures unless the document, saved natively and read back, is the same object by object
// as ObjectDifferences compares them: what a person saw before saving is what reopens.
void ExpectReopensAsRead(DocumentRecord* document, const std::string& what);
