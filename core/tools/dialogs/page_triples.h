// The pages of the core's property sheets: each page is a run of typed dialog values that the
// core fills from a constant template, loads from what the page describes, and at the end stores
// back (OK) or releases (Cancel). A page's triple names its value count, its exchange and how its
// record is first filled: a constant record to copy, or a routine that writes it from a row table.
#pragma once

#include <cstdint>

#include "core/model/sketch/dialog_value.h"

enum PageOperation : std::int32_t {
  kPageLoad = 0,
  kPageStore = 1,
  kPageRelease = 2,
};

// Moves the page's values to (load) or from (store) what the page describes (the target), or
// lets go of what loading took (release).
using PageExchange = void (*)(PageOperation operation, void* target, DialogValue* values);
// Fills a zeroed page record with the page's kinds, flags and limits.
using PageTemplate = void (*)(DialogValue* values);

struct DialogPageTriple {
  std::int32_t valueCount;
  PageExchange exchange;
  const DialogValue* pageTemplate;  // valueCount values copied as they stand, or null
  PageTemplate fill;                // used when there is no constant record
};

// One value of a page template.
struct PageValueRow {
  std::int32_t kind;
  std::int32_t flags;
  std::int32_t limit;
  std::int32_t minimum;
};
void FillPageValues(DialogValue* values, const PageValueRow* rows, std::int32_t count);

// A new record filled by the template and loaded from the target; null when memory is short.
DialogValue* BuildPageRecord(const DialogPageTriple& page, void* target);
// Fills and loads a record again in place (the shell keeps pointing at it).
void ReloadPageRecord(const DialogPageTriple& page, void* target, DialogValue* values);
// Hands the record to the exchange for the operation and frees it; null records are skipped.
void EndPageRecord(const DialogPageTriple& page, void* target, DialogValue** values, PageOperation operation);
// Stores the record into the target when asked, then releases and frees it.
void ClosePageRecord(const DialogPageTriple& page, void* target, DialogValue* values, bool store);
